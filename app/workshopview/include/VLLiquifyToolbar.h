#pragma once

// The option bar of the liquify tool ("Liquify toolbar"): the brush size,
// the warp's strength ("Pressure:", 1 to 100 %) and the warp mode ("Warp
// Types"). No hardness, opacity or blend list: the digits and the blend
// keys do nothing. It hides its dock button and the popup's hardness, and
// while the tool is active the panel shows no dynamics page and neither its
// opacity nor its hardness. The tool reads GetWarpMode and GetStrength for
// every stroke and keeps the strength in a setting of its own; the warp
// mode is not kept. Its one stored value is "CurrentBrush/LiquifyToolbar".

#include "VLBrushToolbarWidget.h"

class KTCommonComboBox;
class QLabel;
class VLSpinBoxWithSlider;

namespace Liquify {

// The warp the liquify brush makes: the index of its entry in the bar's
// list. The liquify paint function takes it from here.
enum WarpMode { ForwardWarp = 0, Grow = 1, Shrink = 2, SwirlRight = 3, SwirlLeft = 4 };

constexpr int kWarpModeCount = 5;

} // namespace Liquify

class VLLiquifyToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLLiquifyToolbar(QWidget* parent = nullptr);
    ~VLLiquifyToolbar() override;

    Liquify::WarpMode GetWarpMode() const;
    // Selects a warp mode; one outside 0 to 4 gives Forward Warp, with a
    // log line.
    void SetWarpMode(int mode);
    int GetStrength() const;
    // Held to 1..100 (with a log line when outside); a changed value emits
    // StrengthChanged.
    void SetStrengthValue(int strength);
    int GetSize() const;
    int GetSpacing() const;

    void EnableDynamicProperties() override;
    void ConnectSignals() override;

signals:
    void StrengthChanged(int strength);

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpin = nullptr;
    VLSpinBoxWithSlider* m_pStrengthSpin = nullptr;
    KTCommonComboBox* m_pWarpMode = nullptr;
};
