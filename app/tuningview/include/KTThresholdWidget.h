#pragma once

// The settings of Threshold: the level in a spin box (1..255) and as the
// handle of a one-handle slider under the luminosity histogram of the image.
// The histogram shows the widget's copy of each new source (dialogs), or an
// image the caller attaches (adjustment layers) until the next source.

#include "KTAdjustmentWidget.h"
#include "KTHistogramFeed.h"

#include <KTSharedImage.h>

#include <QDataStream>
#include <QImage>

class HistogramWidget;
class KestCustomSlider;
class VLSpinBox;

class KTThresholdWidget : public KTAdjustmentWidget, public KTHistogramFeed
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 level = 128;

        // The 23-byte record: "VLThreshold 1.00000" and the level.
        bool Write(QDataStream& stream) const;
        // False (level untouched) for another text or a short stream.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const { return level == other.level; }
    };

    explicit KTThresholdWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTThresholdWidget() override;

    Params GetValue() const;
    // Takes the level (clamped to 1..255) without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void ValueChanged();

private slots:
    void OnSourceChanged();
    void OnLevelChanged(int value);
    void OnLevelChanged(unsigned int handle, int value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void ShowLevel(int level);

    qint32 m_level = 128;
    VLSpinBox* m_spin = nullptr;
    KestCustomSlider* m_slider = nullptr;
    bool m_silent = false;
};

QDataStream& operator<<(QDataStream& stream, const KTThresholdWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTThresholdWidget::Params& params);
