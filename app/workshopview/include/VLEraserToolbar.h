#pragma once

// The option bar of the eraser tool ("Eraser toolbar"): size, hardness,
// opacity (the strength of the erasing, read by the tool for every stroke)
// and "Anti-aliasing". No blend mode, flow or smoothing: the blend-mode keys
// do nothing while the eraser is active, the digits set the opacity. Its
// one stored value is "CurrentBrush/EraserToolbar".

#include "VLBrushToolbarWidget.h"

class QCheckBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLEraserToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLEraserToolbar(QWidget* parent = nullptr);
    ~VLEraserToolbar() override;

    bool GetAntialiasing() const;
    void SetAntialiasing(bool on);

    void EnableDynamicProperties() override;
    void ConnectSignals() override;
    void UpdateAntialiasing(IBrush* brush) override;
    void UpdateAntialiasing() override;

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpn = nullptr;
    VLSpinBoxWithSlider* m_pHardnessSpn = nullptr;
    VLSpinBoxWithSlider* m_pOpacitySpn = nullptr;
    QCheckBox* m_pAntialiasing = nullptr;
};
