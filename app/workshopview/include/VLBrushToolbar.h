#pragma once

// The option bar of the brush tool ("Brush toolbar"): size, hardness,
// opacity and flow, thirteen painting modes ("Set Painting Mode"),
// "Anti-aliasing" and the stroke smoothing (a check box and an amount). It
// is the one bar with flow and smoothing and the one that takes part in the
// panel's dual brush.
//
// What the brush tool reads: GetOpacity, GetFlow and GetBlendMode when it
// prepares a stroke; IsSmoothingEnabled and GetSmoothingValue when a stroke
// begins. Its settings call the base slot SetBlendMode.
//
// Stored values (read at construction, written at destruction):
// "CurrentBrush/BrushToolbar" (0), "SmoothingEnabled" (false),
// "SmoothingValue" (15), "FlowValue" (100), "DualBrush/Enable" (false),
// "DualBrush/Index" (0).
//
// Smoothing and the dual brush: strokes are never smoothed while the dual
// brush is on, so the box is unchecked and disabled then; the user's choice
// (what "SmoothingEnabled" stores) comes back when the dual brush goes off.
// Showing a brush's antialiasing state never writes it back.

#include "VLBrushToolbarWidget.h"

class KTCommonComboBox;
class QCheckBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLBrushToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLBrushToolbar(QWidget* parent = nullptr);
    ~VLBrushToolbar() override;

    int GetFlow() const;
    bool GetAntialiasing() const;
    void SetAntialiasing(bool on);

    void EnableDynamicProperties() override;
    void ConnectSignals() override;
    void UpdateAntialiasing(IBrush* brush) override;
    void UpdateAntialiasing() override;
    bool IsSmoothingEnabled() const override;
    int GetSmoothingValue() const override;

    // The dual-brush state as the panel last announced it.
    bool IsDualBrushEnabled() const { return m_dualBrushOn; }
    int GetDualBrushIndex() const { return m_dualBrushIndex; }

private slots:
    void SetDualBrushEnabled(bool on);
    void SetDualBrushPatternIndex(int index);

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpn = nullptr;
    VLSpinBoxWithSlider* m_pHardnessSpn = nullptr;
    VLSpinBoxWithSlider* m_pOpacitySpn = nullptr;
    VLSpinBoxWithSlider* m_pFlowSpn = nullptr;
    KTCommonComboBox* m_pBlendCombo = nullptr;
    QCheckBox* m_pAntialiasing = nullptr;
    QCheckBox* m_pSmoothingCheckBox = nullptr;
    VLSpinBoxWithSlider* m_pSmoothingSpn = nullptr;
    bool m_dualBrushOn = false;
    int m_dualBrushIndex = 0;
    bool m_smoothingChoice = false;
};
