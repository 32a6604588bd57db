#pragma once

// The settings of Color Balance: nine shifts (cyan-red, magenta-green and
// yellow-blue for shadows, midtones and highlights) of which the three of
// the chosen tone range are shown and edited. Switching the range shows its
// shifts without a new preview (the pixels do not change). The preserve
// luminosity switch is kept in the record but hidden and has no effect.
//
// Records come from documents, undo files and imports: reading and SetValue
// clamp the tone range to 0..3 and the shifts to -100..100, so no range
// indexes outside the three shifts of an axis.

#include "KTAdjustmentWidget.h"

#include <QDataStream>

class QCheckBox;
class QRadioButton;
class VLSlider;
class VLSpinBox;

class KTColorBalanceWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        // Shadows, midtones, highlights.
        qint32 cyanRed[3] = {0, 0, 0};
        qint32 magentaGreen[3] = {0, 0, 0};
        qint32 yellowBlue[3] = {0, 0, 0};
        // 0 none, 1 shadows, 2 midtones, 3 highlights.
        qint32 toneRange = 2;
        bool preserveLuminosity = true;

        // The 66-byte record: "VLColorBalance 1.00000", preserve luminosity
        // (1 or 0), the tone range and the nine shifts, axis by axis.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream; values read are brought
        // within limits.
        bool Read(QDataStream& stream);
        void Clamp();
        bool operator==(const Params& other) const;
    };

    explicit KTColorBalanceWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTColorBalanceWidget() override;

    Params GetValue() const;
    // Shows the record (brought within limits) without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    VLSpinBox* SpinBox(int axis) const { return m_spins[axis]; }
    VLSlider* Slider(int axis) const { return m_sliders[axis]; }
    QRadioButton* RangeButton(int range) const { return m_ranges[range]; }
    QCheckBox* LuminosityBox() const { return m_luminosity; }

signals:
    void ValueChanged();

public slots:
    void OnCRChanged(int value);
    void OnMGChanged(int value);
    void OnYBChanged(int value);
    void OnShadowChanged(bool checked);
    void OnMidtoneChanged(bool checked);
    void OnHighLightChanged(bool checked);
    void OnLumChanged(bool checked);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void ShowRange();
    void OnShiftChanged(int axis, int value);
    void OnRangeChosen(int range, bool checked);
    void Announce(bool pixels);

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    VLSlider* m_sliders[3] = {};
    VLSpinBox* m_spins[3] = {};
    QRadioButton* m_ranges[3] = {};
    QCheckBox* m_luminosity = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTColorBalanceWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTColorBalanceWidget::Params& params);
