#pragma once

// The option bar of the dodge tool and of the burn tool, one instance each
// ("Dodge brush toolbar"): size, hardness, the tonal range (0 "Shadows",
// 1 "Midtones", 2 "Highlights") and the exposure (the strength, 50 %). No
// opacity or blend mode: the digit and blend-mode keys do nothing while a
// dodge or burn tool is active. The tools read GetRange and GetExposure
// for every stroke and keep them in settings of their own.
//
// The burn tool, right after making its bar, calls
// SetSettingsName("BurnToolbar") and SetIcon with its picture, and sets the
// window title "Burn brush toolbar".
//
// Decision recorded here: the bar keeps its current brush preset under
// "CurrentBrush/" and its settings name, "DodgeToolbar" unless
// SetSettingsName gives another. With one key for both tools, each exit
// overwrote the other tool's choice; the dodge tool keeps the old key, so a
// stored value still applies, and a bar renamed before it has a key of its
// own starts from the old key's value (once: it then writes its own).

#include "VLBrushToolbarWidget.h"

class KTCommonComboBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLDodgeToolbar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    explicit VLDodgeToolbar(QWidget* parent = nullptr);
    ~VLDodgeToolbar() override;

    // Names the bar's stored values and reads the current brush index from
    // "CurrentBrush/" + name; the destructor writes it there.
    void SetSettingsName(const QString& name);
    QString GetSettingsName() const { return m_settingsName; }

    int GetExposure() const;
    void SetExposure(int exposure);
    // -1 after SetRange with an index outside 0 to 2, until one is chosen.
    int GetRange() const;
    void SetRange(int range);
    void SetIcon(const QString& path);

    void EnableDynamicProperties() override;
    void ConnectSignals() override;

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpin = nullptr;
    VLSpinBoxWithSlider* m_pHardnessSpn = nullptr;
    KTCommonComboBox* m_pRange = nullptr;
    VLSpinBoxWithSlider* m_pExposure = nullptr;
    QString m_settingsName;
};
