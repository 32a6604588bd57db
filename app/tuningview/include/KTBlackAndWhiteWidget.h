#pragma once

// The settings of Black and White: five fixed weightings of red, green and
// blue or custom weights (kept whatever the mode, editable only in Custom).
// The reader also takes a record that opens with "VLDesaturate 1.00000".

#include "KTAdjustmentWidget.h"

#include <QDataStream>

class QRadioButton;
class VLDoubleSpinBox;

class KTBlackAndWhiteWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    enum Mode { Average = 0, Luminance = 1, D65 = 2, NTSC = 3, CIE = 4, Custom = 5 };

    struct Params
    {
        float r = 0.333f;
        float g = 0.333f;
        float b = 0.333f;
        qint32 mode = Average;

        // The effective weights of the mode (the stored ones for Custom and
        // for a mode outside the list).
        float GetR() const;
        float GetG() const;
        float GetB() const;
        // The 51-byte record: "VLBlackAndWhite 1.00000", the mode, then the
        // three weights as the stream writes floats (doubles).
        bool Write(QDataStream& stream) const;
        // False for neither text or a short stream.
        bool Read(QDataStream& stream);
        bool operator==(const Params& o) const { return r == o.r && g == o.g && b == o.b && mode == o.mode; }
    };

    explicit KTBlackAndWhiteWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTBlackAndWhiteWidget() override;

    Params GetValue() const;
    // Shows the record without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    QRadioButton* ModeButton(int mode) const { return m_modes[mode]; }
    VLDoubleSpinBox* WeightBox(int channel) const { return m_weights[channel]; }

signals:
    void ValueChanged();

public slots:
    void OnAverage(bool checked);
    void OnLuminance(bool checked);
    void OnD65(bool checked);
    void OnNTSC(bool checked);
    void OnCIE(bool checked);
    void OnCustom(bool checked);
    void OnRedChanged(double value);
    void OnGreenChanged(double value);
    void OnBlueChanged(double value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void OnMode(int mode, bool checked);
    void OnWeight(float& weight, double value);
    void ShowWeights();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QRadioButton* m_modes[6] = {};
    VLDoubleSpinBox* m_weights[3] = {};
};

QDataStream& operator<<(QDataStream& stream, const KTBlackAndWhiteWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTBlackAndWhiteWidget::Params& params);
