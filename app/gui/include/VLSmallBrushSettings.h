#pragma once

// The compact brush panel of the brush-type option bars: a small frameless
// tool window with the brush's size, hardness, spacing, angle and roundness
// and the list of the tool's brushes. It never touches a brush: values come
// in through setters that do not echo, and user edits leave as signals.

#include <KTWidget.h>

class BrushGeneralPreviewList;
class IBrush;
class VLSmallBrushSettingsForm;

class VLSmallBrushSettings : public KTWidget
{
    Q_OBJECT

public:
    explicit VLSmallBrushSettings(QWidget* parent = nullptr);
    ~VLSmallBrushSettings() override;

    void SetSize(int size);
    void SetHardness(int hardness);
    void SetSpacing(int spacing);
    void SetAngle(int angle);
    void SetRoundness(int roundness);
    void SetControlSize(int index);
    void HideHardness();
    void HideSpacing();
    void Clear();

    BrushGeneralPreviewList* BrushesList() const;

signals:
    void SizeChanged(int size);
    void HardnessChanged(int hardness);
    void SpacingChanged(int spacing);
    void RoundnessChanged(int roundness);
    void AngleChanged(int angle);
    void ControlSizeChanged(int index);
    void SelectBrush(IBrush* brush);

public slots:
    void SetHardnessEnabled(bool enabled);
    void AddBrush(IBrush* brush);
    void BrushRemoved(IBrush* brush);
    void BrushSelected(IBrush* brush);
    void RepaintCurrentBrush();

private slots:
    void SetSliderValue(int size);
    void SetSpinBoxValue(int position);
    void SetSpinBoxValueFromSliderPress(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VLSmallBrushSettingsForm* m_form;
    bool m_controlSizeLinked = false;
};
