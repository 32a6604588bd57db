#pragma once

// The option bar of the blur brush tool ("Blur brush toolbar"): size,
// hardness, the blur strength and thirteen painting modes ("Painting mode").
// The strength is the opacity of the other bars under another caption:
// "Strength:" on the bar, GetOpacity and OpacityChanged for the tool, and
// the panel's opacity control labelled "Strength:" while the tool is
// active (pages Shape Dynamics and Scattering only). The digits set the
// strength, the blend keys the mode. Both brush buttons keep their form
// names. Its one stored value is "CurrentBrush/BlurToolbar".

#include "VLBrushToolbarWidget.h"

class KTCommonComboBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLBlurToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLBlurToolbar(QWidget* parent = nullptr);
    ~VLBlurToolbar() override;

    // The opacity field is the strength, percent (GetOpacity).

    void EnableDynamicProperties() override;
    void ConnectSignals() override;

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpin = nullptr;
    VLSpinBoxWithSlider* m_pHardnessSpn = nullptr;
    VLSpinBoxWithSlider* m_pOpacitySpin = nullptr;
    KTCommonComboBox* m_pBlendCombo = nullptr;
};
