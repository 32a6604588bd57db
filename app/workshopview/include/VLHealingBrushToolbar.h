#pragma once

// The option bar of the healing brush tool ("Healing brush toolbar"): size,
// hardness, opacity, thirteen painting modes ("Painting mode") and
// " Clone all layers". Its dock button stays hidden: the user reaches the
// brush settings through the popup, and while the tool is active the panel
// shows no dynamics page. The tool reads GetBlendMode, GetOpacity and
// IsAllLayers for every stroke, follows AllLayers while a document view is
// active and keeps the box and the mode in settings of its own. Every
// non-null brush the panel reports is announced by CurrentBrushChanged()
// after the bar has shown it. Its one stored value is
// "CurrentBrush/HealingBrushToolbar".

#include "VLBrushToolbarWidget.h"

class KTCommonComboBox;
class QCheckBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLHealingBrushToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLHealingBrushToolbar(QWidget* parent = nullptr);
    ~VLHealingBrushToolbar() override;

    bool IsAllLayers() const;
    void SetAllLayers(bool on);

    void EnableDynamicProperties() override;
    void ConnectSignals() override;

signals:
    void AllLayers(bool on);
    void CurrentBrushChanged();

protected slots:
    void OnCurrentBrushChanged(IBrush* brush) override;

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpn = nullptr;
    VLSpinBoxWithSlider* m_pHardnessSpn = nullptr;
    VLSpinBoxWithSlider* m_pOpacitySpn = nullptr;
    KTCommonComboBox* m_pBlendCombo = nullptr;
    QCheckBox* m_pCloneAllLayers = nullptr;
};
