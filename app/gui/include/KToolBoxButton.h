#pragma once

// A tool button of the tool box that shows one tool group. A left press
// selects the group; a long left press (M_POPUPTIMEOUT) or a right press
// pops up the group's menu at the button's bottom-left corner; its shortcut
// presses it, its cycle shortcut steps to the group's next enabled tool.
//
// The toolkit's own press handling never runs: the mouse never clicks or
// toggles the button, whose checked state follows the tool actions only. A
// locked button ignores the mouse; its keys still work.

#include <QToolButton>

class KTShortcut;

class KToolBoxButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int M_POPUPTIMEOUT = 500;

    explicit KToolBoxButton(QWidget* parent = nullptr);
    ~KToolBoxButton() override;

    // Each replaces the previous key of its kind (the old shortcut object is
    // deleted first, so a key never fires twice for one button).
    void SetShortcut(const QKeySequence& key);
    void SetAlternateShortcut(const QKeySequence& key);
    void SetCycleShortcut(const QKeySequence& key);
    void SetAlternateCycleShortcut(const QKeySequence& key);

    void SetLockState(bool locked);
    bool GetLockState() const;

    // The running long-press timer, -1 when none.
    int PopupTimerId() const;

signals:
    void LMousePressed(KToolBoxButton* button);
    void RMousePressed(KToolBoxButton* button);
    void NextCycle();
    void AltenativeTrigger();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void OnShortcutActivated();
    void OnCycleShortcutActivated();
    void OnNextCycle();

private:
    KTShortcut* ReplaceShortcut(KTShortcut* old, const QKeySequence& key);
    void StopPopupTimer();
    void PopupGroupMenu();

    KTShortcut* m_pShortcut = nullptr;
    KTShortcut* m_pAlternateShortcut = nullptr;
    KTShortcut* m_pCycleShortcut = nullptr;
    KTShortcut* m_pAlternateCycleShortcut = nullptr;
    int m_popupTimer = -1;
    bool m_lockState = false;
};
