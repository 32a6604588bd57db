#pragma once

// The windowed mode of the document area: each document window or batch
// view in a floating sub-window (KTMdiSubWindow) inside a scroll area. The
// mode manages the sub-windows itself: which one is active (its history,
// most recent first, and the ring that next and previous walk), the
// maximized mode in which only the active window is shown and fills the
// viewport (every new window starts there), minimized windows shrunk to
// their title bars in rows along the bottom edge, and scroll ranges that
// cover the windows from the origin on.
//
// Decisions recorded here:
// - The active sub-window carries Qt::WindowActive, so its caption shows as
//   the key window; the one it replaces loses it.
// - A window added while the area is blocked ignores its title-bar actions
//   like the others.
// - A close is refused before the question when the area is blocked: the
//   user is not asked about a close that cannot happen (the tabbed mode does
//   the same).
// - The scroll ranges end where the last window column or row is in view
//   (right + 1 - viewport width), so no pixel stays out of reach.
// GUI thread only.

#include "IMdiAreaView.h"

#include <QAbstractScrollArea>

#include <memory>

class KTMdiSubWindow;
class MdiArea;
class MdiAreaWindowedViewPrivate;

class MdiAreaWindowedView : public QAbstractScrollArea, public IMdiAreaView
{
    Q_OBJECT
    Q_INTERFACES(IMdiAreaView)

public:
    // The parent must be the document area; the view adds itself to its
    // layout.
    explicit MdiAreaWindowedView(QWidget* parent);
    ~MdiAreaWindowedView() override;

    void Block(bool blocked) override;
    int DocumentsCount() const override;
    QWidget* CurrentDocument() const override;
    QList<QWidget*> Documents() const override;
    QList<QWidget*> TakeDocuments() override;
    void AddDocument(QWidget* widget) override;
    void ShowDocument(QWidget* widget) override;
    bool CloseDocument(QWidget* widget) override;
    void ActivateNextDocument() override;
    void ActivatePrevDocument() override;

    // Read access for the area's tests and the gallery.
    QList<KTMdiSubWindow*> SubWindows() const;
    QList<KTMdiSubWindow*> History() const;
    QList<KTMdiSubWindow*> Ring() const;
    QList<KTMdiSubWindow*> MinimizedWindows() const;
    KTMdiSubWindow* ActiveSubWindow() const;
    bool IsMaximizedMode() const;
    QRect WindowsRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

private:
    friend class MdiAreaWindowedViewPrivate;
    std::unique_ptr<MdiAreaWindowedViewPrivate> d;
};
