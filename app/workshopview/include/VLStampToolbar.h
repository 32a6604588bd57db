#pragma once

// The option bar of the clone stamp tool ("Stamp toolbar"): size, hardness,
// opacity, thirteen painting modes ("Painting mode"), " Clone all layers"
// and "Aligned" (the same offset for each stroke). The tool reads
// GetBlendMode, GetOpacity, IsAllLayers and IsAligned for every stroke,
// follows Aligned and AllLayers while a document view is active and keeps
// the two boxes and the mode in settings of its own. Its one stored value
// is "CurrentBrush/StampToolbar".

#include "VLBrushToolbarWidget.h"

class KTCommonComboBox;
class QCheckBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLStampToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLStampToolbar(QWidget* parent = nullptr);
    ~VLStampToolbar() override;

    bool IsAligned() const;
    void SetAligned(bool on);
    bool IsAllLayers() const;
    void SetAllLayers(bool on);

    void EnableDynamicProperties() override;
    void ConnectSignals() override;

signals:
    void Aligned(bool on);
    void AllLayers(bool on);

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
    QCheckBox* m_pAlignedSample = nullptr;
};
