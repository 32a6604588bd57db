#pragma once

// The window content of one open document: the document view framed by two
// rulers with an empty corner square, two overlay scroll bars over the
// view's right and bottom edges that mirror its hidden ones and show while
// the pointer is over the view, a thin stylization progress bar, and the
// window's guides (KTDocumentGuides).
//
// The rulers follow the view's zoom and scroll position; a press on a ruler
// dragged into the view makes a guide (LockDocumentWidget and
// UnlockDocumentWidget bracket the drag, so the host can block other
// actions meanwhile). The title reads "<document name> @ <zoom> %".
//
// The document area binds a document to the view (GetView()->SetDocument)
// and puts the widget into a tab or a sub-window. Destroying the widget
// destroys the view, which hands its document to the disposer; the
// document's reference to the window's guide map is cleared first, so no
// writer or backup reads a freed map.
//
// Interface thread only.

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class KTDocumentGuides;
class ScaleSlider;
class VLDocumentView;
class VLDocumentWidgetPrivate;

class VLDocumentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VLDocumentWidget(QWidget* parent = nullptr);
    ~VLDocumentWidget() override;

    VLDocumentView* GetView() const;
    const ScaleSlider* GetHorizontalRuler() const;
    const ScaleSlider* GetVerticalRuler() const;
    KTDocumentGuides* GetKTDocumentGuides() const;
    void SetRulersVisibility(bool visible);
    bool AreRulersVisible() const;

signals:
    void TitleUpdated(QString title);
    void ScaleChanged(int percent);
    void SizeChanged(QSize size);
    void UpdateGuides();
    void LockDocumentWidget();
    void UnlockDocumentWidget();

public slots:
    // Zooms to a percentage (5 to 4000) about the view's centre.
    void SetScale(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnDocumentDestroyed();
    void OnDocumentChanged();
    void OnDocumentNameChanged(QString name);
    void OnStylizing(bool on);
    void OnHorizontalRangeChanged(int minimum, int maximum);
    void OnVerticalRangeChanged(int minimum, int maximum);
    void OnScaleChanged(double scale);
    void OnSizeChanged(QSize size);
    void OnCreateOpenDocumentGuides();

private:
    friend class VLDocumentWidgetPrivate;
    // The tests reach the timer and the overlay bars through the private half.
    friend struct VLDocumentWidgetTesting;
    std::unique_ptr<VLDocumentWidgetPrivate> d;
};
