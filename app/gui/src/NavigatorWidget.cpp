/*
 * Shows a reduced picture of a document with a frame around the part in view, and turns dragging
 * that frame into new view positions. A rebuild runs ProcessComposition on a pool thread; a
 * QFutureWatcher brings the result back to OnResultReady, which stores the picture and its
 * transform and recomputes the frame. One task runs at a time: requests made while it runs, or
 * while the widget is hidden, are folded into rebuildPending. The mutex guards the document and
 * color transform pointers, which the task shares with the setters. The view rectangle is kept in
 * document coordinates, the frame in widget coordinates.
 */
#include "NavigatorWidget.h"

#include "KTRenderTaskHook.h"
#include "NavigatorWidget_p.h"

#include <KTColorTransformBase.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <VLConvertImage.h>
#include <VLDiagnostics.h>
#include <VLScaleImage.h>

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int kMaxThumbnailWidth = 1024;
constexpr int kMaxThumbnailHeight = 768;
// A frame narrower or lower than this is drawn as a cross.
constexpr int kSmallestFrame = 8;

// Left and top truncated, width and height rounded.
QRectF IntegerRect(const QRectF& r)
{
    // Width is rounded on its own, so the right edge can move: left 1.6 and width 4.6 end at 6.2,
    // but the result runs from 1 to 6.
    return QRectF(std::trunc(r.left()), std::trunc(r.top()), qRound(r.width()), qRound(r.height()));
}

// Whether a frame edge lies on a bound (moved onto it, or dragged exactly
// there).
bool OnEdge(double edge, double bound)
{
    return std::abs(edge - bound) < 1e-6;
}

} // namespace

// Returns a picture within the thumbnail limits and stores in transform the mapping from document
// to thumbnail pixels. That is the identity when the composite is empty or already fits.
QImage NavigatorThumbnail(const VLImage<KTRGBA32i, 128, 128>& composite, QTransform* transform)
{
    *transform = QTransform();
    if (composite.IsEmpty())
        return QImage();
    if (composite.Width() <= kMaxThumbnailWidth && composite.Height() <= kMaxThumbnailHeight)
        return ConvertImage(composite);
    // The smaller ratio keeps the proportions. A 4000 by 1000 composite gets s = 1023 / 4000 =
    // 0.25575, and its height of 255.75 is then cut to 255, so the thumbnail can cover slightly
    // less than the whole document.
    const double s = std::min(double(kMaxThumbnailWidth - 1) / composite.Width(),
                              double(kMaxThumbnailHeight - 1) / composite.Height());
    *transform = QTransform::fromScale(s, s);
    QImage thumbnail(int(composite.Width() * s), int(composite.Height() * s), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing it makes whatever the scaling doesn't write
    // transparent.
    thumbnail.fill(0);
    ScaleImage(composite, QPointF(0, 0), s, thumbnail);
    return thumbnail;
}

NavigatorWidget::NavigatorWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<NavigatorWidgetPrivate>())
{
    // Without tracking, move events would come only with a button held, and the cursor couldn't
    // change on hovering over the frame.
    setMouseTracking(true);
    d->watcher = new QFutureWatcher<ProcessingResult>(this);
    connect(d->watcher, &QFutureWatcherBase::resultReadyAt, this, &NavigatorWidget::OnResultReady);
    connect(d->watcher, &QFutureWatcherBase::finished, this, &NavigatorWidget::OnProcessingFinished);
    // Four arms of three units each, leaving a gap around the origin. paintEvent moves the origin
    // to the frame's center.
    for (const QLineF& arm : {QLineF(-4, 0, -1, 0), QLineF(4, 0, 1, 0), QLineF(0, -4, 0, -1), QLineF(0, 4, 0, 1)}) {
        d->cross.moveTo(arm.p1());
        d->cross.lineTo(arm.p2());
    }
}

NavigatorWidget::~NavigatorWidget()
{
    // The task works on this object and its private data, so it must end before they go. The color
    // transform is deleted only after the wait because the task may be applying it.
    if (!d->idle) {
        d->rebuildPending = false;
        d->watcher->future().waitForFinished();
    }
    delete d->transform;
}

void NavigatorWidget::SetDocument(KTDocumentInterface* document)
{
    QMutexLocker lock(&d->mutex);
    if (document == d->document)
        return;
    d->document = document;
    // Rebuild takes no lock of its own, so it may be called with the mutex held. A task started
    // here waits at its first lock until this method returns.
    Rebuild();
}

void NavigatorWidget::SetDocument(KTDocumentInterface* document, KTColorTransformBase* transform)
{
    QMutexLocker lock(&d->mutex);
    if (document == d->document && transform == d->transform)
        return;
    d->document = document;
    // The widget owns the color transform. When only the document changes, the same pointer must
    // survive, hence the second test before the delete.
    if (transform != d->transform) {
        delete d->transform;
        d->transform = transform;
    }
    Rebuild();
}

void NavigatorWidget::SetColorTransform(KTColorTransformBase* transform)
{
    QMutexLocker lock(&d->mutex);
    if (transform == d->transform)
        return;
    // Deleted under the mutex, because the task applies the transform while holding it. A null
    // replacement means that thumbnails stay unconverted.
    delete d->transform;
    d->transform = transform;
    Rebuild();
}

void NavigatorWidget::SetViewRect(const QRectF& rect)
{
    // Sets the view from outside: the frame follows, but ViewRectPosChanged is not emitted, so a
    // caller that answers that signal by calling this starts no loop.
    d->viewRect = IntegerRect(rect);
    UpdateFrame();
    update();
}

void NavigatorWidget::RebuildView()
{
    Rebuild();
}

QPixmap NavigatorWidget::GetThumbnail() const
{
    return d->thumbnail;
}

QRectF NavigatorWidget::GetFrame() const
{
    return d->frame;
}

void NavigatorWidget::Rebuild()
{
    // However many requests arrive while busy or hidden, they cost one rebuild later, started by
    // OnProcessingFinished or showEvent.
    if (d->idle && isVisible())
        StartProcessing();
    else
        d->rebuildPending = true;
}

void NavigatorWidget::StartProcessing()
{
    // The watcher reports through the event loop, so a task that ends at once still can't reach
    // OnProcessingFinished before idle is cleared below.
    d->watcher->setFuture(QtConcurrent::run(this, &NavigatorWidget::ProcessComposition));
    d->idle = false;
    d->rebuildPending = false;
}

// Runs on a pool thread. It reads the shared pointers only under the mutex and hands everything
// else back by value; the picture stays a QImage, since pixmaps belong to the GUI thread.
NavigatorWidget::ProcessingResult NavigatorWidget::ProcessComposition()
{
    KTRenderTaskHook::TaskStarted(this);
    VLImage<KTRGBA32i, 128, 128> composite;
    {
        QMutexLocker lock(&d->mutex);
        try {
            if (d->document) {
                if (d->document->IsStyleEnabled()) {
                    composite = d->document->GetStyledComposition();
                } else {
                    // Held to the end of this block, so the lock spans both fetching layer 0 and
                    // copying it.
                    KTDocumentLayerLockerForRead locker(d->document, 0);
                    if (const VLImage<KTRGBA32i, 128, 128>* image = d->document->GetLayerImage(0))
                        composite = *image;
                }
            }
        } catch (const std::exception& e) {
            // The failure is only logged; the task goes on with whatever composite holds, and an
            // empty one leads to a result without a thumbnail.
            VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        }
    }
    ProcessingResult result;
    result.documentSize = composite.IsEmpty() ? QSize() : QSize(composite.Width(), composite.Height());
    QImage thumbnail;
    try {
        thumbnail = NavigatorThumbnail(composite, &result.transform);
    } catch (const std::exception& e) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        thumbnail = QImage();
    }
    // A result without a thumbnail is still delivered, and OnResultReady then clears the old
    // picture.
    if (thumbnail.isNull())
        return result;
    {
        // The mutex was free during scaling, so the setters weren't held up by it. If the color
        // transform was replaced meanwhile, the new one is applied here, and its setter has also
        // asked for another rebuild.
        QMutexLocker lock(&d->mutex);
        if (d->transform)
            (*d->transform)(thumbnail);
    }
    result.thumbnail = std::make_shared<QImage>(std::move(thumbnail));
    return result;
}

void NavigatorWidget::OnResultReady(int index)
{
    const ProcessingResult result = d->watcher->resultAt(index);
    // NoOpaqueDetection spares Qt a scan of the pixels for transparency during the conversion on
    // the GUI thread.
    d->thumbnail = result.thumbnail ? QPixmap::fromImage(*result.thumbnail, Qt::NoOpaqueDetection) : QPixmap();
    d->documentToThumbnail = result.transform;
    d->documentSize = result.documentSize;
    // The frame depends on both the new thumbnail and its transform, so it is recomputed only
    // after they are stored together.
    UpdateFrame();
    update();
}

void NavigatorWidget::OnProcessingFinished()
{
    d->idle = true;
    if (d->rebuildPending)
        StartProcessing();
}

double NavigatorWidget::AdjustScale(const QSize& content, const QSize& area)
{
    if (content.isEmpty() || area.isEmpty())
        return 1.0;
    // The smaller ratio fits both sides, and the - 1 keeps the picture one pixel short of the
    // area. Content of 200 by 100 in an area of 101 by 101 gives min(100 / 100, 100 / 200) = 0.5.
    // The result may exceed 1, which enlarges small pictures.
    return std::min(double(area.height() - 1) / content.height(), double(area.width() - 1) / content.width());
}

double NavigatorWidget::AdjustScale() const
{
    if (d->thumbnail.isNull())
        return 1.0;
    return std::min(double(height() - 1) / d->thumbnail.height(), double(width() - 1) / d->thumbnail.width());
}

QTransform NavigatorWidget::AdjustTransform() const
{
    const double s = AdjustScale();
    const QPoint m = rect().center();
    // The shift is applied before the scale, so it is measured in thumbnail pixels, hence the
    // division by s. A 200 by 100 thumbnail in a 101 by 101 widget has s = 0.5 and center 50, so
    // dy = (50 - 25) / 0.5 = 50, which is 25 widget pixels.
    double dx = (m.x() - d->thumbnail.width() * 0.5 * s) / s;
    double dy = (m.y() - d->thumbnail.height() * 0.5 * s) / s;
    // The negated test also turns NaN into 0. That occurs in a widget one pixel wide, where s is 0
    // and the division is 0 / 0.
    if (!(dx >= 0))
        dx = 0;
    if (!(dy >= 0))
        dy = 0;
    QTransform transform;
    transform.scale(s, s);
    transform.translate(dx, dy);
    return transform;
}

QTransform NavigatorWidget::AdjustViewTransform() const
{
    // Qt applies the left factor first: document to thumbnail, then thumbnail to widget. The order
    // can't be swapped.
    return d->documentToThumbnail * AdjustTransform();
}

QRectF NavigatorWidget::AdjustedImgRect(const QTransform& transform) const
{
    return transform.mapRect(QRectF(d->thumbnail.rect()));
}

QRectF NavigatorWidget::AdjustedViewRect(const QTransform& transform) const
{
    // The part of the document that the thumbnail covers. Cutting the view to it keeps the frame
    // on the picture when the view reaches past the document.
    const QRectF extent = d->documentToThumbnail.inverted().mapRect(QRectF(d->thumbnail.rect()));
    return IntegerRect(transform.mapRect(d->viewRect.intersected(extent)));
}

void NavigatorWidget::UpdateFrame()
{
    d->frame = AdjustedViewRect(AdjustViewTransform());
}

void NavigatorWidget::DragStart(const QPoint& point)
{
    // Records the pointer, the frame's corner and the allowed area once. DragMove works from these
    // rather than from the previous step, so a pointer that overshoots a bound and returns finds
    // the frame at the same place under it.
    d->dragging = true;
    d->dragStart = point;
    d->frameOriginAtDragStart = d->frame.topLeft();
    d->dragBounds = AdjustedImgRect(AdjustTransform());
}

void NavigatorWidget::DragMove(const QPointF& point)
{
    const QRectF old = d->frame;
    // A drag begun at (40, 30) with the frame at (35, 25) puts the frame at (55, 25) once the
    // pointer is at (60, 30).
    d->frame.moveTopLeft(point - QPointF(d->dragStart) + d->frameOriginAtDragStart);
    const QRectF& bounds = d->dragBounds;
    if (d->frame.left() < bounds.left())
        d->frame.moveLeft(bounds.left());
    else if (d->frame.right() > bounds.right())
        d->frame.moveRight(bounds.right());
    if (d->frame.top() < bounds.top())
        d->frame.moveTop(bounds.top());
    else if (d->frame.bottom() > bounds.bottom())
        d->frame.moveBottom(bounds.bottom());

    // A small frame was drawn as a cross that reaches beyond it, so the area to erase is taken
    // around its center instead.
    QRectF dirty = old;
    if (old.width() < kSmallestFrame || old.height() < kSmallestFrame)
        dirty = QRectF(old.center() - QPointF(5, 5), QSizeF(10, 10));
    update(dirty.united(d->frame).toAlignedRect().adjusted(-2, -2, 2, 2));

    // Only the position is mapped back; the view keeps its size in document pixels, free of the
    // frame's rounding.
    d->viewRect.moveTopLeft(AdjustViewTransform().inverted().map(d->frame.topLeft()));
    // A frame pushed against the right or bottom bound brings the view to
    // the picture's edge. Mapped back from the frame's whole-pixel size and
    // the truncated thumbnail, its corner would leave the view short of the
    // edge by up to a thumbnail pixel, which on a large picture is many
    // document pixels that no drag could reach.
    if (!d->documentSize.isEmpty()) {
        // A frame that fills the picture's width touches both bounds. The test on the left edge
        // excludes it, as it was not pushed to the right.
        if (d->frame.left() > bounds.left() && OnEdge(d->frame.right(), bounds.right()))
            d->viewRect.moveRight(d->documentSize.width());
        if (d->frame.top() > bounds.top() && OnEdge(d->frame.bottom(), bounds.bottom()))
            d->viewRect.moveBottom(d->documentSize.height());
    }
    // A press or release that leaves the frame where it was emits nothing.
    if (!(qFuzzyCompare(d->frame.left(), old.left()) && qFuzzyCompare(d->frame.top(), old.top()) &&
          qFuzzyCompare(d->frame.width(), old.width()) && qFuzzyCompare(d->frame.height(), old.height())))
        emit ViewRectPosChanged(d->viewRect);
}

void NavigatorWidget::Drop(const QPoint& point)
{
    // The release point counts as a last move, so the frame ends exactly there, within the bounds.
    DragMove(point);
    setCursor(d->frame.contains(point) ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    d->dragging = false;
}

void NavigatorWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton) {
        const QPoint point = event->pos();
        // A press outside first brings the frame's center to the pointer, as a complete drag from
        // center to point. The drag proper must start after that, because Drop ends dragging and
        // the frame may have stopped at a bound.
        if (!d->frame.contains(point)) {
            DragStart(d->frame.center().toPoint());
            Drop(point);
        }
        DragStart(point);
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void NavigatorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (d->dragging)
        DragMove(event->pos());
    else
        setCursor(d->frame.contains(event->pos()) ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void NavigatorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->dragging)
        Drop(event->pos());
    QWidget::mouseReleaseEvent(event);
}

void NavigatorWidget::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement wins, and y wins a tie. The sign is kept.
    emit OnWheel(std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y());
}

void NavigatorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    if (!d->thumbnail.isNull()) {
        painter.setTransform(AdjustTransform());
        painter.drawPixmap(0, 0, d->thumbnail);
        // Back to widget coordinates, in which the frame is kept; otherwise it would be scaled a
        // second time.
        painter.resetTransform();
    }
    painter.setBrush(Qt::NoBrush);
    if (d->frame.width() >= kSmallestFrame && d->frame.height() >= kSmallestFrame) {
        // A white outline with a black one just inside it stays visible on both light and dark
        // pictures. The cross below gets the same effect from a wide white stroke under a thin
        // black one.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(d->frame);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(d->frame.adjusted(1, 1, -1, -1));
    } else {
        painter.translate(d->frame.center());
        painter.strokePath(d->cross, QPen(Qt::white, 3));
        painter.strokePath(d->cross, QPen(Qt::black, 1));
    }
}

void NavigatorWidget::resizeEvent(QResizeEvent* event)
{
    // The picture's scale and position depend on the widget's size, so the frame has to be mapped
    // anew.
    UpdateFrame();
    QWidget::resizeEvent(event);
}

void NavigatorWidget::showEvent(QShowEvent* event)
{
    if (d->idle && d->rebuildPending && isVisible())
        StartProcessing();
    QWidget::showEvent(event);
}
