#pragma once

// A thumbnail of the whole document (its composite, with layer styles when
// they are on) fitted into the widget, with a frame on the part that the
// document view shows. Dragging the frame, or clicking beside it to jump,
// reports the new view rectangle (document pixels) with ViewRectPosChanged;
// SetViewRect, the host's own update, reports nothing back.
//
// The thumbnail is made on the global thread pool, one task at a time with
// merged follow-ups and deferral while hidden: at most 1024 x 768 pixels,
// through the colour transform the host hands over (the widget owns it).
// The task makes a QImage; the pixmap is made on the GUI thread when the
// result arrives (pixmaps belong to the GUI thread).

#include <QPainterPath>
#include <QTransform>
#include <QWidget>

#include <memory>

class KTColorTransformBase;
class KTDocumentInterface;
class NavigatorWidgetPrivate;

class NavigatorWidget : public QWidget
{
    Q_OBJECT

public:
    struct ProcessingResult
    {
        // Document pixels to thumbnail pixels (a uniform scaling).
        QTransform transform;
        // Null when the task had nothing to show.
        std::shared_ptr<QImage> thumbnail;
        // The composite's size in document pixels (the thumbnail's is
        // truncated from it).
        QSize documentSize;
    };

    explicit NavigatorWidget(QWidget* parent = nullptr);
    ~NavigatorWidget() override;

    void SetDocument(KTDocumentInterface* document);
    // Takes ownership of the transform.
    void SetDocument(KTDocumentInterface* document, KTColorTransformBase* transform);
    void SetColorTransform(KTColorTransformBase* transform);
    // The view's rectangle in document pixels; repaints, emits nothing.
    void SetViewRect(const QRectF& rect);
    void RebuildView();

    // The fit scale of a content size in an area less one pixel; 1.0 when
    // either size is empty.
    static double AdjustScale(const QSize& content, const QSize& area);

    // The thumbnail as last delivered (null before), and the frame in widget
    // pixels.
    QPixmap GetThumbnail() const;
    QRectF GetFrame() const;

signals:
    void ViewRectPosChanged(QRectF newRect);
    void OnWheel(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnResultReady(int index);
    void OnProcessingFinished();

private:
    double AdjustScale() const;
    QTransform AdjustTransform() const;
    QTransform AdjustViewTransform() const;
    QRectF AdjustedImgRect(const QTransform& transform) const;
    QRectF AdjustedViewRect(const QTransform& transform) const;
    void DragStart(const QPoint& point);
    void DragMove(const QPointF& point);
    void Drop(const QPoint& point);
    ProcessingResult ProcessComposition();
    void StartProcessing();
    void Rebuild();
    void UpdateFrame();

    std::unique_ptr<NavigatorWidgetPrivate> d;
};
