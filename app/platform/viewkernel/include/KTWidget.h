#pragma once

// The kernel's base window: a frameless window with its own title bar
// (KTTitleBar) above a content widget that receives the caller's form.
//
// Decisions recorded here:
// - SetIntensifyTime() is the length of the fade-in when the window is shown
//   (default 150 ms); SetFadeTime() the length of the fade-out when it is
//   closed (default 0: a fade-out delays the close, and a close filtered by
//   others would be seen twice, so it is asked for explicitly). Fades drive
//   the window opacity and only act on top-level windows.
// - CancelFadeAction(true) ends a fade at once with the window at full
//   opacity (a pending fade-out close is then dropped); with false a fade-in
//   stops where it is and a fade-out finishes its close at once.
// - Content() and GetContent() are the same widget.
// - The third constructor flag asks for a drop shadow around pop-ups; it is
//   cosmetic (a darker outline along the frame) and changes no geometry.
// - The frame: 3-pixel resize bands along the edges (the hit-test border),
//   unless IgnoreResize(true), the window is maximised, or its minimum and
//   maximum size are equal in that direction. A press on the title bar's
//   "TITLECONTENT" caption moves the window unless IgnoreTitleMove(true).
// - Window buttons stand in the title bar in the order they were added.
// - The title bar shows the window title, and the window icon once one is
//   set on the window (KTTitleBar::SetIcon sets a picture of its own).
// - Subclasses that override eventFilter, timerEvent, the mouse, show, hide
//   and close events call the kernel's versions; the kernel acts only on its
//   own objects and events.

#include <QWidget>

class KTTitleBar;
class KTWidgetPrivate;
class QAbstractButton;

class KTWidget : public QWidget
{
    Q_OBJECT
public:
    // Areas of the frame hit test; the numbers match the desktop's own
    // non-client hit-test codes so a native handler can pass them on.
    enum FrameArea {
        NoArea = 0,
        CaptionArea = 2,
        LeftEdge = 10,
        RightEdge = 11,
        TopEdge = 12,
        TopLeftCorner = 13,
        TopRightCorner = 14,
        BottomEdge = 15,
        BottomLeftCorner = 16,
        BottomRightCorner = 17
    };

    explicit KTWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {}, bool dropShadow = false);
    ~KTWidget() override;

    QWidget* Content() const;
    QWidget* GetContent() const;
    // Replaces the content widget; the old one is deleted.
    void SetContent(QWidget* content);

    KTTitleBar* TitleBar() const;
    void SetTitleBarText(const QString& text);

    void IgnoreResize(bool ignore);
    bool IsResizeIgnored() const;
    void IgnoreTitleMove(bool ignore);
    bool IsTitleMoveIgnored() const;

    void SetIntensifyTime(int ms);
    int GetIntensifyTime() const;
    void SetFadeTime(int ms);
    int GetFadeTime() const;
    void CancelFadeAction(bool full);
    bool IsFading() const;

    virtual void ShowMaximized();
    virtual void ShowNormal();
    virtual void ShowMinimized();
    // The geometry kept for the normal state while maximised.
    QRect NormalGeometry() const;

    QAbstractButton* AddMaximizeButton();
    QAbstractButton* AddRestoreButton();
    QAbstractButton* AddMinimizeButton();
    QAbstractButton* MaximizeButton() const;
    QAbstractButton* RestoreButton() const;
    QAbstractButton* MinimizeButton() const;
    QAbstractButton* CloseButton() const;

    void SetHitTestBorder(int pixels);
    int HitTestBorder() const;
    // The frame area under a point given in this window's coordinates.
    FrameArea HitTest(const QPoint& pos) const;
    // The edge part of the hit test on its own: a rectangle of the window,
    // the band width and whether each direction can be resized.
    static FrameArea EdgeHitTest(const QRect& rect, const QPoint& pos, int border,
                                 bool horizontal, bool vertical);

    bool HasDropShadow() const;

    // With the content hidden, the size of the title bar alone.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setVisible(bool visible) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Called on every activation change (WindowActivate, WindowDeactivate).
    virtual void WindowDeactivated(QEvent* event);

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class KTWidgetPrivate;
    KTWidgetPrivate* d;
};
