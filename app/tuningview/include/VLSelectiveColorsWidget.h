#pragma once

// The settings of Selective Color: a colour range chosen from nine, its
// cyan, magenta, yellow and black shifts (-100..100 %, a spin box and a
// slider each) and the mode, relative or absolute. The widget keeps one set
// of four values per range; previews and ConvertImage apply all nine.

#include "KTAdjustmentWidget.h"

#include <SelectiveParamsList.h>

#include <QDataStream>

class KTCommonComboBox;
class QRadioButton;
class VLSlider;
class VLSpinBox;

class VLSelectiveColorsWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    explicit VLSelectiveColorsWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VLSelectiveColorsWidget() override;

    SelectiveParamsList GetValue() const;
    // Takes the list (missing ranges neutral, extra ones dropped, values
    // clamped) without a signal.
    void SetValue(const SelectiveParamsList& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

signals:
    void ValueChanged();

private slots:
    void OnValueChanged();
    void OnTargetColorsChanged();
    void OnModeChanged();

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void InsertTargetColors();
    void ShowRange();

    SelectiveParamsList m_params;
    KTCommonComboBox* m_colors = nullptr;
    VLSpinBox* m_spins[4] = {};
    VLSlider* m_sliders[4] = {};
    QRadioButton* m_relative = nullptr;
    QRadioButton* m_absolute = nullptr;
    bool m_silent = false;
};

QDataStream& operator<<(QDataStream& stream, const SelectiveParamsList& params);
QDataStream& operator>>(QDataStream& stream, SelectiveParamsList& params);
