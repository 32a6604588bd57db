#pragma once

// Loading an image file into a layer mask: the reader reads on the global
// thread pool behind a progress dialog, then the picture becomes a mask in
// place: every pixel black with the opacity (min + max) / 2 of its colour
// channels (its lightness), row by row on the pool with a progress step per
// row. Cancelling the dialog stops the conversion before its next row; the
// caller then drops the half-converted image. A read that fails (reader
// status not 0) is left as read, without conversion.

#include <KTOperationProgress.h>
#include <VLImage.h>
#include <VLIterativeProcess.h>

#include <QString>

#include <algorithm>
#include <atomic>

class VLImageFileReader;

class KTLoadImageForMaskDialog : public KTOperationProgress
{
    Q_OBJECT

public:
    // The conversion: the target image in place over a rectangle, with no
    // vector form, keeping the mask type it was made for (the conversion does
    // not depend on it).
    class CreateMask : public VLRegionProcessor
    {
    public:
        CreateMask(VLImage<KTRGBA32i, 128, 128>& target, const QRect& rect, bool vectorisable, bool maskType);
        void ProcessRun(KTRGBA32i* pixels, int count) const override;
        bool GetMaskType() const { return m_maskType; }

        // One pixel: black with the lightness of its colour as opacity.
        static quint32 Convert(quint32 pixel)
        {
            const quint32 c0 = pixel & 0xFF;
            const quint32 c1 = (pixel >> 8) & 0xFF;
            const quint32 c2 = (pixel >> 16) & 0xFF;
            const quint32 low = std::min(c0, std::min(c1, c2));
            const quint32 high = std::max(c0, std::max(c1, c2));
            return ((low + high) / 2) << 24;
        }

    private:
        bool m_maskType;
    };

    // The reader stays the caller's; maskType is the layer's mask type.
    KTLoadImageForMaskDialog(VLImageFileReader* reader, const QString& fileName, bool maskType,
                             QWidget* parent = nullptr);
    ~KTLoadImageForMaskDialog() override;

    VLImage<KTRGBA32i, 128, 128>& GetImage();

public slots:
    void OnCancel();

signals:
    void ConversionProgressRange(int minimum, int maximum);
    void ConversionPosition(int position);
    void ConversionLabel(QString label);

protected:
    void Run() override;

private:
    VLImageFileReader* m_reader;
    QString m_fileName;
    bool m_maskType;
    VLImage<KTRGBA32i, 128, 128> m_image;
    std::atomic<int> m_cancel{0};
};
