#pragma once

// The strip at the right end of the main tool bar: the zoom of the active
// document window as an editable percentage with zoom-in and zoom-out
// buttons, the canvas size as a button, and the feedback button. It follows
// one document window at a time; the main window connects the window that
// becomes active and disconnects the previous one. Its buttons only announce
// clicks: the main window binds them to menu actions and the feedback window.

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QPushButton;
class QToolButton;
class VLDocumentWidget;
class ZoomSpinBox;

class ShortcutBar : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutBar(QWidget* parent = nullptr);
    ~ShortcutBar() override;

    void ConnectDocument(VLDocumentWidget* window);
    void DisconnectDocument(VLDocumentWidget* window);

    // Where a feedback window of `size` appears, in global coordinates: left
    // of the feedback button, or at the window's top right, kept on the
    // screen's work area.
    QPoint FeedbackWindowPosition(const QSize& size) const;

    ZoomSpinBox* GetZoomField() const { return m_pZoom; }
    QPushButton* GetSizeButton() const { return m_pSize; }
    QPushButton* GetFeedbackButton() const { return m_pFeedback; }

signals:
    void ZoomInClicked();
    void ZoomOutClicked();
    void SizeClicked();
    void FeedbackClicked();

public slots:
    void OnSizeChanged(QSize size);

private:
    ZoomSpinBox* m_pZoom;
    QToolButton* m_pZoomIn;
    QToolButton* m_pZoomOut;
    QPushButton* m_pSize;
    QPushButton* m_pFeedback;
    QPixmap m_badge;
};

// The placement rule of ShortcutBar::FeedbackWindowPosition on plain
// rectangles: `button` the feedback button's global rectangle (null when
// there is none), `buttonShown` whether it is visible, `window` the
// top-level window's global rectangle, `workArea` the screen's available
// geometry (null without a desktop).
QPoint PlaceFeedbackWindow(const QSize& size, const QRect& button, bool buttonShown, const QRect& window,
                           const QRect& workArea);
