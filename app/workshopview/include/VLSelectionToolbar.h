#pragma once

// The option bar of the marquee and the lasso tools: the picture of the
// tool's shape, the four combine modes, the corner radius (0 to 99 px), the
// feather (0 to 1000 px), autoscroll and the refine-selection command. The bar
// keeps the mode the user chose; the tool reports the modifier keys it holds
// (SetModifiers) and the bar shows the mode they imply on top of it, without
// forgetting the chosen one. GetState answers the effective mode, the one a
// shape is combined with; StateChanged carries it whenever it changes.
//
// The refine button runs the refine-selection action the application has
// registered, now or as soon as it is registered; without one it stays
// disabled and reads "Refine selection".

#include <QFlags>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;
class VLCombineModeButtons;
class VLSpinBoxWithSlider;

class VLSelectionToolbar : public QWidget
{
    Q_OBJECT

public:
    enum State { None = 0, Replace = 1, Unite = 2, Subtract = 3, Intersect = 4 };
    enum KeyModifier { Shift = 1, Alt = 2, Control = 4 };
    Q_DECLARE_FLAGS(KeyModifiers, KeyModifier)

    explicit VLSelectionToolbar(QWidget* parent = nullptr);
    ~VLSelectionToolbar() override;

    State GetState() const;
    State GetClearState() const;
    int GetFeather() const;
    int GetRadius() const;
    bool IsAutoscroll() const;
    void SetIcon(const QString& name);
    void SetModifiers(QFlags<KeyModifier> modifiers);

signals:
    void StateChanged(int state);
    void FeatherChanged(int value);
    void RadiusChanged(int value);
    void AutoscrollChanged(bool on);

public slots:
    void HideFeather(bool hide);
    void SetFeather(int value);
    void SetRadius(int value);
    void SetState(int state);
    void SetAutoscroll(bool on);

private slots:
    void OnReplace(bool on);
    void OnUnite(bool on);
    void OnSubract(bool on);
    void OnIntersect(bool on);
    void OnRefineRegistered(QAction* pAction);

private:
    void BuildForm();

    QLabel* m_pPicture = nullptr;
    QToolButton* m_pReplace = nullptr;
    QToolButton* m_pUnite = nullptr;
    QToolButton* m_pSubtract = nullptr;
    QToolButton* m_pIntersect = nullptr;
    QLabel* m_pFeatherLabel_2 = nullptr;
    VLSpinBoxWithSlider* m_pRadius = nullptr;
    QLabel* m_pFeatherLabel = nullptr;
    VLSpinBoxWithSlider* m_pFeather = nullptr;
    QCheckBox* m_pAutoscroll = nullptr;
    QFrame* m_pFeatherSplitter = nullptr;
    QToolButton* m_pRefineSelection = nullptr;
    std::unique_ptr<VLCombineModeButtons> m_modes;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VLSelectionToolbar::KeyModifiers)
