#pragma once

// Loading an image file into a layer: the file reader reads on the global
// thread pool behind a progress dialog that shows itself only when the read
// outlasts the progress timeout. The caller runs Execute(); on a result other
// than 1 it cancels the reader and waits (WaitForFinished), else it reads
// the reader's status and takes the image.

#include <KTOperationProgress.h>
#include <VLImage.h>

#include <QString>

class VLImageFileReader;

class KTLoadImageForLayerDialog : public KTOperationProgress
{
    Q_OBJECT

public:
    // The reader stays the caller's.
    KTLoadImageForLayerDialog(VLImageFileReader* reader, const QString& fileName, QWidget* parent = nullptr);
    ~KTLoadImageForLayerDialog() override;

    VLImage<KTRGBA32i, 128, 128>& GetImage();

protected:
    void Run() override;

private:
    VLImageFileReader* m_reader;
    QString m_fileName;
    VLImage<KTRGBA32i, 128, 128> m_image;
};
