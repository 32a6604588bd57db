#pragma once

// The option bar of the spot healing tool ("Spot healing toolbar"), the
// smallest brush bar: size and hardness only. It hides its dock button and
// the popup's hardness, and while the tool is active the panel shows no
// dynamics page and neither its opacity nor its hardness (they stay hidden
// until another bar shows them): the bar's field is the one place to set
// the hardness. No opacity or blend list, so the digits and the blend keys
// do nothing. Its one stored value is "CurrentBrush/SpotHealingToolbar".

#include "VLBrushToolbarWidget.h"

class QLabel;
class VLSpinBoxWithSlider;

class VLSpotHealingToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLSpotHealingToolbar(QWidget* parent = nullptr);
    ~VLSpotHealingToolbar() override;

    void EnableDynamicProperties() override;
    void ConnectSignals() override;

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpn = nullptr;
    VLSpinBoxWithSlider* m_pHardnessSpn = nullptr;
};
