#pragma once

// The option bar of the quick selection tool ("Quick selection toolbar"):
// "Add to Selection" and "Subtract from Selection" (auto-exclusive), the
// brush size, "Tolerance:", "Soft Edges" and the "Refine selection" button,
// which runs the application's refine-selection action once one is
// registered (disabled until then).
//
// The bar keeps the mode the user chose (the stored state) and draws the
// held Alt key over it: while the tool reports AltKey the buttons show
// Subtract and GetState reports SubtractMode, the stored state untouched.
// StateChanged carries the effective state; one SetState can emit the same
// value twice (once from the button's handler, once after it), which
// listeners must bear.
//
// While the tool is active the panel shows no dynamics page and hides its
// opacity, hardness and spacing; leaving shows the three again. No key acts
// on the bar. GetSoftEdges is a plain read of the box: the tool's commit
// task reads it on the pool while the GUI thread waits for that task, and
// the wait orders the two. Its one stored value is
// "CurrentBrush/QuickSelectionToolBar".

#include "VLBrushToolbarWidget.h"

#include <QFlags>

class QAction;
class QCheckBox;
class QLabel;
class VLSpinBoxWithSlider;

class VLQuickSelectionToolBar : public VLBrushToolbarWidget
{
    Q_OBJECT

public:
    enum State { AddMode = 0, SubtractMode = 1 };
    // Only AltKey means anything: the set is compared with it as a whole.
    enum KeyModifier { NoKey = 0, AltKey = 1 };
    using KeyModifiers = QFlags<KeyModifier>;

    explicit VLQuickSelectionToolBar(QWidget* parent = nullptr);
    ~VLQuickSelectionToolBar() override;

    // The effective state.
    State GetState() const;
    // 0 or 1; the stored value again, or any other value, does nothing.
    void SetState(int state);
    int GetSize() const;
    int GetTolerance() const;
    // Held to the field's range (with a log line when outside).
    void SetTolerance(int tolerance);
    bool GetSoftEdges() const;
    void SetSoftEdges(bool on);
    // The modifier keys the tool holds now.
    void SetModifiers(KeyModifiers modifiers);

    void EnableDynamicProperties() override;
    void ConnectSignals() override;
    void DisconnectSignals() override;

signals:
    void StateChanged(int state);
    void ToleranceChanged(int tolerance);

private slots:
    void OnAdd(bool checked);
    void OnSubtract(bool checked);
    void OnRefineRegistered(QAction* pAction);

private:
    void BuildForm();
    State Effective() const;
    // Makes or cuts the mode buttons' links to OnAdd and OnSubtract.
    void LinkModeButtons(bool link);
    // Shows the panel's opacity, hardness and spacing, or hides them.
    void ShowPanelControls(bool visible);

    QLabel* m_pPictureLabelMain = nullptr;
    QToolButton* m_pSelectSmallBrushSettingsBtn = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    QToolButton* m_pAdd = nullptr;
    QToolButton* m_pSubtract = nullptr;
    VLSpinBoxWithSlider* m_pSizeSpn = nullptr;
    VLSpinBoxWithSlider* m_pToleranceSpn = nullptr;
    QCheckBox* m_pSoftEdgesCB = nullptr;
    QToolButton* m_pRefineSelection = nullptr;
    State m_state = AddMode;
    KeyModifiers m_modifiers = NoKey;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VLQuickSelectionToolBar::KeyModifiers)
