#pragma once

// The tool box: the panel of tool-group buttons at the side of the main
// window, a two-column grid with the foreground/background colour widget
// below the buttons. A singleton, created and released by the main window.
//
// Grid: buttons at row position / 2, column position % 2 (positions 0 to
// 75); row 38 a fixed 10-pixel spacer, row 39 the colour widget, row 40 an
// expanding spacer that pushes everything to the top.
//
// Decisions recorded here:
// - The panel does not own its buttons (their grid cell does) and the tools
//   plug-in may delete them before the panel goes: a deleted button leaves
//   the list and stops being the current button. RemoveButton itself still
//   does nothing.
// - The "Tool box" action follows the panel's visibility with its signals
//   blocked, so a show or hide for another reason never reaches whoever
//   listens to it.
// - ButtonsChanged comes after a button is added and after one is deleted,
//   so the window can keep a panel without buttons out of sight.

#include <QPointer>
#include <QWidget>

class KToolBoxButton;
class QAction;
class QGridLayout;

class KToolBoxWidget : public QWidget
{
    Q_OBJECT

public:
    static void InitInstance(QWidget* parent);
    static KToolBoxWidget* GetInstance();
    static void ReleaseInstance();

    void AddToolButton(KToolBoxButton* button, int position);
    // At the next free position: the layout's item count less the two
    // spacers and the colour widget (so add the colour widget first).
    void AddToolButton(KToolBoxButton* button);
    void AddBackgroundForegroundWidget(QWidget* widget);
    void RemoveButton(KToolBoxButton* button);

    void SetCurrentToolBoxButton(KToolBoxButton* button);
    KToolBoxButton* GetCurrentToolBoxButton() const;

    void SetLockState(bool locked);
    bool GetLockState() const;
    void SetTopMargin(int top);
    QAction* GetVisibilityAction() const;

    // The buttons still alive, in the order they were added.
    QList<KToolBoxButton*> GetButtons() const;

signals:
    void ButtonsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KToolBoxWidget(QWidget* parent, Qt::WindowFlags flags);
    ~KToolBoxWidget() override;

    static KToolBoxWidget* m_pInstance;

    QGridLayout* m_pLayout = nullptr;
    QAction* m_pVisibilityAction = nullptr;
    QPointer<KToolBoxButton> m_pCurrentButton;
    bool m_lockState = false;
    // Tool-box buttons, guarded as QObjects: one that is going away is no
    // longer a button and is compared as the object it still is.
    QList<QPointer<QObject>> m_buttons;
};
