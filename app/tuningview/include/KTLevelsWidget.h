#pragma once

// The settings of Levels: for each channel (0 the composite, 1 red, 2 green,
// 3 blue) the input black and white levels, a gamma and the output black and
// white levels. The histogram of the image shows the channel; under it a
// three-handle input slider (black, grey, white) and a two-handle output
// slider move with the five spin boxes. Auto sets the colour channels' input
// levels from the histogram's counts.
//
// Records come from documents, undo files and imports: reading and SetValue
// bring every value within its limits (channel 0..3, levels 0..255 with the
// inputs at least 2 apart, gammas 0.01..9.99), so no computation divides by
// zero and no channel is indexed outside the four.

#include "KTAdjustmentWidget.h"
#include "KTHistogramFeed.h"

#include <HistogramWidget.h>
#include <KTSharedImage.h>

#include <QDataStream>
#include <QImage>

class KestCustomSlider;
class KTColorWidget;
class KTCommonComboBox;
class QPushButton;
class VLDoubleSpinBox;
class VLSpinBox;

class KTLevelsWidget : public KTAdjustmentWidget, public KTHistogramFeed
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 channel = 0;
        qint32 inputs[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
        // The grey handle's position per channel, derived from the inputs
        // and the gamma; not stored.
        qint32 middles[4] = {128, 128, 128, 128};
        qint32 outputs[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
        double gammas[4] = {1.0, 1.0, 1.0, 1.0};

        // The 116-byte record: "VLLevels 1.00000", the channel, the input
        // pairs, the output pairs and the gammas.
        bool Write(QDataStream& stream) const;
        // False (record untouched) for another text or a short stream;
        // values read are brought within limits and the middles recomputed.
        bool Read(QDataStream& stream);
        // Every value within its limits (middles kept within their inputs).
        void Clamp();
        bool operator==(const Params& other) const;
    };

    explicit KTLevelsWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTLevelsWidget() override;

    Params GetValue() const;
    // Takes the record (brought within limits) and shows its channel,
    // without a signal.
    void SetValue(const Params& params);

    // The grey handle's position for a gamma between low and high (32-bit
    // integer arithmetic, truncating).
    static int MiddleValue(int low, int high, double gamma);
    // The gamma for a grey handle position, the inverse of MiddleValue.
    static double ToneValue(int low, int high, int middle);
    // The histogram's colour channel of a channel: 7, 1, 2, 4 (7 otherwise).
    static HistogramWidget::ColorChannel IndexToHistogrammChannel(int index);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void ValueChanged();

public slots:
    void OnAutoAdjust();

private slots:
    void OnSourceChanged();
    void OnChannelChanged(int index);
    void OnInputChanged(unsigned int index, int value);
    void OnLowInputChanged(int value);
    void OnMiddleInputChanged(double gamma);
    void OnHighInputChanged(int value);
    void OnOutputChanged(unsigned int index, int value);
    void OnLowOutputChanged(int value);
    void OnHighOutputChanged(int value);
    void OnHistogrammComplete();

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void BuildForm();
    void Connect();
    void Disconnect();
    void SetChannel(int channel);
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;

    KTCommonComboBox* m_channel = nullptr;
    QPushButton* m_auto = nullptr;
    KestCustomSlider* m_inputSlider = nullptr;
    VLSpinBox* m_lowInput = nullptr;
    VLDoubleSpinBox* m_middleInput = nullptr;
    VLSpinBox* m_highInput = nullptr;
    KTColorWidget* m_inputLabel = nullptr;
    VLSpinBox* m_lowOutput = nullptr;
    VLSpinBox* m_highOutput = nullptr;
    KTColorWidget* m_outputLabel = nullptr;
    KestCustomSlider* m_outputSlider = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTLevelsWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTLevelsWidget::Params& params);
