#pragma once

#include <QList>
#include <QRect>

class KTMdiSubWindow;
class MdiArea;
class MdiAreaWindowedView;

class MdiAreaWindowedViewPrivate
{
public:
    enum Flag {
        // Moves of sub-windows are not tracked (set while they are moved for
        // a scroll and in the maximized mode).
        UntrackedMoves = 1,
        // Resizes are not tracked either (the maximized mode).
        UntrackedResizes = 2,
        // The scroll ranges are being set: the scrolls they cause are not
        // ours to follow.
        SettingRanges = 4
    };

    explicit MdiAreaWindowedViewPrivate(MdiAreaWindowedView* view) : view(view) {}

    KTMdiSubWindow* FindWindow(const QWidget* widget) const;
    void Activate(KTMdiSubWindow* window);
    void Remove(KTMdiSubWindow* window);
    void EnterMaximizedMode();
    void LeaveMaximizedMode();
    // Normal state, normal geometry and the content shown.
    void RestoreNormal(KTMdiSubWindow* window);
    void MinimizeActive();
    void ArrangeMinimized();
    void UpdateScrollRanges();
    void UpdateWindowsRect();
    QRect ViewportRect() const;
    QPoint CascadePosition(int index, const QSize& size, const QSize& room) const;

    MdiAreaWindowedView* view;
    MdiArea* area = nullptr;
    QRect viewportRect;
    QRect windowsRect;
    QList<KTMdiSubWindow*> windows;
    QList<KTMdiSubWindow*> history;
    QList<KTMdiSubWindow*> ring;
    int maximizedMode = 0;
    int flags = 0;
    KTMdiSubWindow* active = nullptr;
    QList<KTMdiSubWindow*> minimized;
};
