#pragma once

// The tab bar of the tabbed document area: one hand-painted tab per document
// window or batch view, in the theme's document-tab colours. A tab is as
// wide as its title plus 32 pixels, at most 400. When the tabs do not fit,
// two arrows stand at the right end, the tab before the first whole one
// shows as a 60-pixel stub with the end of its title fading out to the
// left, and the tab after the last whole one is clipped at the arrows.
// Clicking selects (a stub or clipped tab scrolls into view), the arrows
// step one tab and wrap, the close button shows on the current and the
// hovered tab, and dragging a tab past its neighbour's middle reorders the
// two. The bar only announces: currentChanged and tabCloseRequested.
// While the document area that holds the bar is blocked it ignores clicks,
// drags, close buttons and arrows; without a document area above it, it
// ignores clicks, drags and close buttons.
//
// Decisions recorded here:
// - A layout that starts from the first whole tab (resize, retitling, a
//   swap while dragging) starts from the current tab, or tab 0,
//   when no tab is whole: with a 400-pixel tab wider than the room left of
//   the arrows less 60 pixels that can happen, and index -1 never reaches
//   the layout.
// - Removing a tab other than the current one keeps the current document;
//   only when the current tab itself goes and it was the last one does the
//   new last tab become current.
// - Retitling a tab stores its title even while no tab is whole.
// - A removal ends a drag in progress, so the dragged index never outlives
//   its tab.
// GUI thread only.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

class MdiArea;
class QToolButton;

class MdiTabBar : public QWidget
{
    Q_OBJECT

public:
    enum Alignment { LeftAligned = 0, RightAligned = 1 };

    // Layout state of a tab.
    enum TabState { Whole = 0, Stub = 1, Clipped = 2, Hidden = 3 };

    static constexpr int StubWidth = 60;
    static constexpr int MaxTabWidth = 400;
    static constexpr int TitlePadding = 32;

    explicit MdiTabBar(QWidget* parent = nullptr);
    ~MdiTabBar() override;

    void AddTab(const QWidget* widget, const QString& title);
    void Remove(const QWidget* widget);
    void SetTitle(const QWidget* widget, const QString& title);
    void Activate(const QWidget* widget);
    void ActivateNext();
    void ActivatePrev();

    // Read access for the area, the tests and the gallery.
    int Count() const;
    int CurrentIndex() const;
    int HoverIndex() const;
    bool IsDragging() const;
    const QWidget* WidgetAt(int index) const;
    int IndexOf(const QWidget* widget) const;
    QString TitleAt(int index) const;
    TabState StateAt(int index) const;
    QRect TabRect(int index) const;
    int TabWidth(int index) const;
    QRect FreeRect() const;
    QToolButton* LeftArrow() const;
    QToolButton* RightArrow() const;
    QToolButton* CloseButtonAt(int index) const;

signals:
    void currentChanged(QWidget* widget);
    void tabCloseRequested(QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnCloseTab();
    void OnClickLeft();
    void OnClickRight();

private:
    struct Tab
    {
        const QWidget* widget = nullptr;
        QString title;
        TabState state = Hidden;
        QRect rect;
        int width = 0;
        int textWidth = 0;
        QToolButton* close = nullptr;
    };

    void LayoutTabs(int width, int index, Alignment alignment);
    void SetActiveIndex(int index);
    void SetHover();
    void SetHoverAt(const QPoint& pos);
    void SetTabTitle(Tab& tab, const QString& title);
    int GetFirstVisibleIndex() const;
    // The first whole tab, else the current one, else 0: where layouts
    // that keep the view start from.
    int LayoutAnchor() const;
    int GetIndex(const QPoint& pos) const;
    bool ValidIndex(int index) const;
    MdiArea* GetMdiArea() const;
    bool IsTabsAvaible() const;
    bool IsAreaBlocked() const;
    void SwapTabs(int a, int b);
    // The close buttons of the current and the hovered tab (while dragging,
    // of the dragged tab) stand at their tab's right end; the others hide.
    void PlaceCloseButtons();
    void Repaint();
    void PaintTab(QPainter& painter, const Tab& tab, const QRect& rect, const QColor& text,
                  const QColor& back) const;

    static const int m_noTab = -1;
    int m_active = -1;
    int m_hover = -1;
    QRect m_hoverRect;
    int m_pressed = -1;
    bool m_dragging = false;
    QRect m_dragRect;
    QPoint m_lastMousePos;
    QRect m_freeRect;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
    QList<Tab*> m_tabs;
};
