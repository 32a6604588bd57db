/*
 * Shows a zoomed picture around a look point, taken from a document layer or a plain image, over a
 * checkerboard. Requests change the state in d and lead to MakeNew, which copies that state into a
 * task on a worker thread; the watcher brings the result back, and paintEvent draws it. While
 * d->idle is false, requests only leave a pending flag, and ProcessFinished starts one more task
 * for them. The task uses the document and d->transform through pointers, so it has to end before
 * either goes.
 */
#include "CameraView.h"

#include "CameraView_p.h"
#include "KTRenderTaskHook.h"

#include <KTChannelModel.h>
#include <KTColorTransformStack.h>
#include <KTDocumentInterface.h>
#include <KTRGBA32ColorProfileTransform.h>
#include <KTRGBChannelFilter.h>
#include <VLCMSManager.h>

#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// At scale 3 and below the grid would cover every other pixel.
constexpr double kGridFromScale = 3.0;
// Wheel delta of one zoom step.
constexpr int kWheelStep = 40;
// The checkerboard tile's largest side in logical pixels.
constexpr int kLargestTile = 256;

double Fraction(double value)
{
    // Keeps the sign of the value; 12.25 gives 0.25.
    return value - std::trunc(value);
}

// Grid lines on a picture: vertical lines from firstX every step while x
// does not pass the width, horizontal ones likewise.
void DrawGrid(QPainter& painter, unsigned flags, double firstX, double firstY, double step, const QSize& size)
{
    QPainterPath grid;
    for (double x = firstX; x <= size.width(); x += step) {
        grid.moveTo(x, 0);
        grid.lineTo(x, size.height());
    }
    for (double y = firstY; y <= size.height(); y += step) {
        grid.moveTo(0, y);
        grid.lineTo(size.width(), y);
    }
    switch (flags & CameraView::GridMask) {
    case CameraView::GridLighten:
        painter.setPen(QColor(255, 255, 255, 100));
        painter.setCompositionMode(QPainter::CompositionMode_Lighten);
        break;
    case CameraView::GridDarken:
        painter.setPen(QColor(0, 0, 0, 100));
        painter.setCompositionMode(QPainter::CompositionMode_Darken);
        break;
    default:
        break;
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(grid);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The cross of arms 4 pixels long around a 2-pixel gap, inverting what lies
// under it.
void DrawCross(QPainter& painter, const QPointF& centre)
{
    painter.save();
    painter.translate(centre);
    // On an opaque pixel, white in this mode turns a channel value c into 255 - c, so 200 becomes
    // 55.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
    painter.drawLine(QLineF(-5, 0, -1, 0));
    painter.drawLine(QLineF(1, 0, 5, 0));
    painter.drawLine(QLineF(0, -5, 0, -1));
    painter.drawLine(QLineF(0, 1, 0, 5));
    painter.restore();
}

bool ShowsGrid(unsigned flags, double scale)
{
    return (flags & CameraView::GridMask) != CameraView::GridNone && scale > kGridFromScale;
}

} // namespace

CameraView::CameraView(QWidget* parent) : QWidget(parent), d(std::make_unique<CameraViewPrivate>())
{
    MakeTiledPixmap(int(devicePixelRatioF()));
    // The result signal comes before the finished one, so a picture is stored before the next task
    // starts.
    d->watcher = new QFutureWatcher<ProcessNewPosResult>(this);
    connect(d->watcher, &QFutureWatcherBase::resultReadyAt, this, &CameraView::ProcessComplete);
    connect(d->watcher, &QFutureWatcherBase::finished, this, &CameraView::ProcessFinished);
}

CameraView::~CameraView()
{
    // The flags are cleared before the wait so that no follow-up task starts, and the transform is
    // deleted after it because the task may still be using it.
    d->rebuildPending = false;
    d->transformUpdatePending = false;
    d->watcher->future().waitForFinished();
    delete d->transform;
}

// ---- source ----------------------------------------------------------------

void CameraView::SetDocument(KTDocumentInterface* document, unsigned layerIndex)
{
    if (document == d->document)
        return;
    if (d->document) {
        DisconnectDocument();
        // Waiting doesn't set d->idle: the finished signal still has to come through the event
        // loop. The request at the end of this method is therefore noted as pending and served by
        // ProcessFinished.
        d->watcher->future().waitForFinished();
        delete d->transform;
        d->transform = nullptr;
    }
    d->document = document;
    if (document) {
        d->closeConnection =
            connect(document, &KTDocumentInterface::AboutToClose, this, &CameraView::OnAboutDocumentClose);
        if (VLCMSManager* manager = VLCMSManager::GetInstance())
            d->profileConnection =
                connect(manager, &VLCMSManager::WorkingRGBIndexChanged, this, &CameraView::OnWorkingRGBIndex);
        if (KTChannelModel* channels = document->GetChannelModel())
            d->channelConnection =
                connect(channels, &KTChannelModel::VisibilityChanged, this, &CameraView::OnChannelVisibility);
        UpdateColorTransform();
    }
    d->layerIndex = layerIndex;
    RebuildWhenVisible();
}

void CameraView::DisconnectDocument()
{
    // Cutting a connection that was never made does no harm, so a document without a channel model
    // needs no special case.
    disconnect(d->closeConnection);
    disconnect(d->channelConnection);
    disconnect(d->profileConnection);
}

void CameraView::SetImage(const QImage& image)
{
    d->sourceImage = image;
    // Runs even while the widget is hidden. The image is used only when no document is set.
    Rebuild();
}

QImage CameraView::GetImage() const
{
    return d->sourceImage;
}

void CameraView::OnAboutDocumentClose(KTDocumentInterface*)
{
    // Old requests are dropped before the document goes; the last call of this method asks anew,
    // and the view then falls back to the plain image.
    d->rebuildPending = false;
    d->transformUpdatePending = false;
    // The task reads the document.
    d->watcher->future().waitForFinished();
    d->document = nullptr;
    DisconnectDocument();
    delete d->transform;
    d->transform = nullptr;
    d->layerIndex = ~0u;
    RebuildWhenVisible();
}

void CameraView::OnWorkingRGBIndex(int)
{
    // A new working profile needs the same steps as a channel change: a new transform, then a new
    // picture.
    OnChannelVisibility();
}

void CameraView::OnChannelVisibility()
{
    if (!d->idle) {
        // The running task still holds the old transform, so its replacement waits for
        // ProcessFinished.
        d->transformUpdatePending = true;
    } else if (d->document) {
        UpdateColorTransform();
        MakeNew();
    }
}

// May be called only while no task runs, since it deletes the transform a task would read. A
// result of nullptr is valid and makes ProcessNewPos use the previews without colour management.
void CameraView::UpdateColorTransform()
{
    delete d->transform;
    d->transform = nullptr;
    d->transformUpdatePending = false;
    if (!d->document)
        return;
    KTChannelModel* channels = d->document->GetChannelModel();
    const int filter = channels ? channels->CurrentFilter().GetChannelFilter() : KTRGBChannelFilter::AllChannels;
    VLCMSProfile working;
    // Without a manager the working profile stays empty and no conversion takes place.
    if (VLCMSManager* manager = VLCMSManager::GetInstance())
        working = manager->GetRGBProfile(manager->GetWorkingRGBIndex());
    const VLCMSProfile profile = d->document->GetICCProfile();
    // Without a profile on either side there is nothing to convert between.
    const bool convert = !profile.IsEmpty() && !working.IsEmpty() && profile != working;
    const bool filtered = filter != KTRGBChannelFilter::AllChannels;
    if (convert && filtered) {
        auto* stack = new KTColorTransformStack;
        stack->Push(new KTRGBChannelFilter(filter));
        stack->Push(new KTRGBA32ColorProfileTransform(profile, working));
        d->transform = stack;
    } else if (convert) {
        d->transform = new KTRGBA32ColorProfileTransform(profile, working);
    } else if (filtered) {
        d->transform = new KTRGBChannelFilter(filter);
    }
}

// ---- requests ----------------------------------------------------------------

void CameraView::SetLookPoint(const QPoint& point)
{
    if (point == d->lookPoint)
        return;
    d->lookPoint = point;
    Rebuild();
}

QPoint CameraView::GetLookPoint() const
{
    return d->lookPoint;
}

KTDocumentInterface* CameraView::GetDocument() const
{
    return d->document;
}

unsigned CameraView::GetLayerIndex() const
{
    return d->layerIndex;
}

void CameraView::SetGridType(int type)
{
    // The mask drops other bits, which would otherwise mix with ShowCross when MakeNew joins the
    // flags in one word.
    SetGridType(GridType(type & GridMask));
}

void CameraView::SetGridType(GridType type)
{
    if (type == d->gridType)
        return;
    d->gridType = type;
    // The grid is part of the picture made by the task, so a repaint alone wouldn't show the
    // change.
    Rebuild();
    update();
}

CameraView::GridType CameraView::GetGridType() const
{
    return d->gridType;
}

void CameraView::DisplayCursorPos(bool show)
{
    if (show == d->showCross)
        return;
    d->showCross = show;
    Rebuild();
    update();
}

void CameraView::DisplayCurrentZoom(bool show)
{
    if (show == d->showZoomText)
        return;
    d->showZoomText = show;
    // The zoom text is drawn by paintEvent on top of the picture, so no new task is needed.
    update();
}

void CameraView::RebuildView()
{
    RebuildWhenVisible();
}

// While the widget is hidden the request stays pending until showEvent. Rebuild differs in that it
// also works for a hidden widget.
void CameraView::RebuildWhenVisible()
{
    if (d->idle && isVisible())
        MakeNew();
    else
        d->rebuildPending = true;
}

void CameraView::Rebuild()
{
    if (d->idle)
        MakeNew();
    else
        d->rebuildPending = true;
}

void CameraView::MakeNew()
{
    if (d->watcher->isRunning())
        d->watcher->waitForFinished();
    const unsigned flags = unsigned(d->gridType) | (d->showCross ? ShowCross : 0u);
    const double ratio = devicePixelRatioF();
    QFuture<ProcessNewPosResult> future;
    if (d->document) {
        // The task gets a snapshot by value, so later changes to the look point or scale don't
        // reach it. Only the document and the transform are shared, as pointers.
        ProcessData data;
        data.size = size();
        data.lookPoint = d->lookPoint;
        data.document = d->document;
        data.scale = d->scale;
        data.layerIndex = d->layerIndex;
        data.flags = flags;
        data.ratio = ratio;
        data.transform = d->transform;
        data.owner = this;
        // The cast picks one of the two ProcessNewPos overloads, which run can't choose by itself.
        future = QtConcurrent::run(static_cast<ProcessNewPosResult (*)(ProcessData)>(&CameraView::ProcessNewPos), data);
    } else {
        QImageProcessData data;
        data.size = size();
        data.lookPoint = d->lookPoint;
        // A deep copy gives the worker pixels of its own.
        data.image = d->sourceImage.copy();
        data.scale = d->scale;
        data.flags = flags;
        data.ratio = ratio;
        data.owner = this;
        future = QtConcurrent::run(static_cast<ProcessNewPosResult (*)(QImageProcessData)>(&CameraView::ProcessNewPos),
                                   data);
    }
    // The watcher's signals arrive through the event loop, so ProcessFinished can't run before
    // d->idle is set below.
    d->watcher->setFuture(future);
    d->idle = false;
    // The snapshot already holds the latest state. Ten changes during one task thus cost a single
    // further task.
    d->rebuildPending = false;
}

void CameraView::ProcessComplete(int index)
{
    const ProcessNewPosResult result = d->watcher->resultAt(index);
    // An empty result replaces the old picture as well, leaving just the checkerboard.
    d->resultImage = result.image;
    d->resultPosition = result.position;
    update();
}

void CameraView::ProcessFinished()
{
    d->idle = true;
    // Checked first because its MakeNew covers a pending rebuild too.
    if (d->transformUpdatePending) {
        UpdateColorTransform();
        MakeNew();
    } else if (d->rebuildPending) {
        MakeNew();
    }
}

QImage CameraView::GetResultImage() const
{
    return d->resultImage ? *d->resultImage : QImage();
}

// ---- scale ---------------------------------------------------------------------

void CameraView::SetScaleFactor(int scale)
{
    SetScaleFactor(double(scale));
}

void CameraView::SetScaleFactor(double scale)
{
    // Written as a negation so that NaN, for which every comparison fails, is refused as well.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    ChangeScale(scale);
}

void CameraView::SetScaleFactorRange(double minimum, double maximum)
{
    if (!(minimum > 0 && maximum > 0 && minimum <= maximum))
        return;
    d->minimumScale = minimum;
    d->maximumScale = maximum;
    // The current scale is pulled into the new range: 8 with a range from 1 to 4 becomes 4.
    if (d->scale < minimum)
        ChangeScale(minimum);
    else if (d->scale > maximum)
        ChangeScale(maximum);
}

void CameraView::SetZoomStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return;
    d->zoomStep = step;
}

void CameraView::ZoonIn()
{
    // With scale 6, step 2 and maximum 8 the result is 8. At the limit ChangeScale sees no
    // difference and emits nothing.
    ChangeScale(std::min(d->scale * d->zoomStep, d->maximumScale));
}

void CameraView::ZoonOut()
{
    ChangeScale(std::max(d->scale / d->zoomStep, d->minimumScale));
}

double CameraView::GetScaleFactor() const
{
    return d->scale;
}

QString CameraView::GetZoomText() const
{
    // The fraction is cut off: 2.5 reads "2 : 1".
    return QStringLiteral("%1 : 1").arg(int(d->scale));
}

void CameraView::ChangeScale(double scale)
{
    if (scale == d->scale)
        return;
    // The scale, tile and task are settled before the signals, so slots read the new values. Both
    // overloads are emitted; the int one loses the fraction.
    d->scale = scale;
    MakeTiledPixmap(int(devicePixelRatioF()));
    Rebuild();
    update();
    emit ScaleChanged(d->scale);
    emit ScaleChanged(int(d->scale));
}

void CameraView::MakeTiledPixmap(int ratio)
{
    ratio = std::max(1, ratio);
    int side = 16 * ratio;
    // paintEvent shrinks the tile with the picture, so it is made larger below scale 1: at 0.5 and
    // ratio 1 the side is 36, shown as 18, with squares of 9.
    if (d->scale < 1.0)
        side = 2 * int(9.0 / d->scale) * ratio;
    // The cap keeps tiny scales from asking for huge tiles: 0.01 would give 1800 and gets 256.
    side = std::max(2, std::min(side, kLargestTile * ratio));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const int half = side / 2;
    painter.fillRect(0, 0, half, half, Qt::gray);
    painter.fillRect(half, half, side - half, side - half, Qt::gray);
    painter.end();
    d->checkerboard = QPixmap::fromImage(tile);
}

QPixmap CameraView::GetCheckerboardTile() const
{
    return d->checkerboard;
}

// ---- tasks ---------------------------------------------------------------------

CameraView::ProcessNewPosResult CameraView::ProcessNewPos(ProcessData data)
{
    // Runs on a worker thread, so it must take its state from data and not from the widget.
    KTRenderTaskHook::TaskStarted(data.owner);
    ProcessNewPosResult result;
    const QSize size(qRound(data.size.width() * data.ratio), qRound(data.size.height() * data.ratio));
    if (size.isEmpty() || !data.document)
        return result;
    const QRect layer = data.document->GetLayerRect(data.layerIndex);
    const QPoint look = data.lookPoint - layer.topLeft();
    const double s = data.scale;
    // ox and oy are the layer pixel at the top left of the view. Look point 50, width 200 and
    // scale 4 give 50 - 25 = 25.
    double ox = look.x() - size.width() * 0.5 / s;
    double oy = look.y() - size.height() * 0.5 / s;
    // Keeps the view from passing the right edge: with a layer 60 wide, 25 + 50 is too far and ox
    // becomes 10.
    if (ox + size.width() / s > layer.width())
        ox = layer.width() - size.width() / s;
    if (oy + size.height() / s > layer.height())
        oy = layer.height() - size.height() / s;
    // Must follow the right-edge test: a layer 40 wide gave -10 there and is set to 0, so a small
    // layer sits at the top left.
    if (!(ox >= 0))
        ox = 0;
    if (!(oy >= 0))
        oy = 0;

    // The document's previews take their origin in pixels of the scaled
    // picture.
    const QPointF origin(ox * s, oy * s);
    QImage picture;
    // The styled composition is used for layer index 0 alone; other layers get their own preview.
    if (data.layerIndex == 0 && data.document->IsStyleEnabled()) {
        picture = data.transform
                      ? data.document->GetStyledCompositionPreviewColorManaged(origin, s, size, *data.transform)
                      : data.document->GetStyledCompositionPreview(origin, s, size);
    } else {
        picture = data.transform
                      ? data.document->GetLayerPreviewColorManaged(data.layerIndex, origin, s, size, *data.transform)
                      : data.document->GetLayerPreview(data.layerIndex, origin, s, size);
    }
    if (picture.isNull())
        return result;

    auto image = std::make_shared<QImage>(size, QImage::Format_ARGB32);
    // Starts transparent, so the checkerboard shows wherever the preview has no pixels.
    image->fill(0);
    QPainter painter(image.get());
    painter.drawImage(0, 0, picture);
    // The first line starts outside the view to meet the pixel borders: ox 10.25 at scale 4 gives
    // -1, then 3, and layer pixel 11 does begin at 3.
    if (ShowsGrid(data.flags, s))
        DrawGrid(painter, data.flags, -(Fraction(ox) * s), -(Fraction(oy) * s), s, size);
    // Half a scaled pixel moves the cross to the middle of the looked-at pixel: look point 50, ox
    // 10 and scale 4 give 160 + 2 = 162.
    if (data.flags & ShowCross)
        DrawCross(painter, QPointF(std::trunc((look.x() - ox) * s) + s * 0.5, std::trunc((look.y() - oy) * s) + s * 0.5));
    painter.end();
    // Set after painting; a ratio set earlier would make the painter scale the device coordinates
    // used above.
    image->setDevicePixelRatio(data.ratio);
    result.image = image;
    return result;
}

CameraView::ProcessNewPosResult CameraView::ProcessNewPos(QImageProcessData data)
{
    KTRenderTaskHook::TaskStarted(data.owner);
    ProcessNewPosResult result;
    if (data.image.isNull())
        return result;
    const QSize size(qRound(data.size.width() * data.ratio), qRound(data.size.height() * data.ratio));
    if (size.isEmpty())
        return result;
    const QTransform transform = MakeImageTransform(size, data.image.size(), data.lookPoint, data.scale);
    auto image = std::make_shared<QImage>(size, QImage::Format_ARGB32);
    image->fill(0);
    QPainter painter(image.get());
    painter.setTransform(transform);
    painter.drawImage(0, 0, data.image);
    // The grid is given in device pixels, so the picture's transform must be gone by then.
    painter.resetTransform();
    if (ShowsGrid(data.flags, data.scale))
        DrawGrid(painter, data.flags, 0, 0, data.scale, size);
    if (data.flags & ShowCross)
        DrawCross(painter, transform.map(QPointF(data.lookPoint.x() + 0.5, data.lookPoint.y() + 0.5)));
    painter.end();
    image->setDevicePixelRatio(data.ratio);
    result.image = image;
    return result;
}

// Works out the shift in image pixels, then scales. For a device of 200, scale 4 and look point
// 90, the middle m is 25, dx is -65 and the view spans 65 to 115. An image 100 wide ends 15 too
// early, so dx becomes -50 and the view shows 50 to 100.
QTransform CameraView::MakeImageTransform(const QSize& deviceSize, const QSize& imageSize, const QPoint& lookPoint,
                                          double scale)
{
    const QTransform scaling = QTransform::fromScale(scale, scale);
    const QTransform inverse = scaling.inverted();
    const QPointF m = inverse.map(QPointF(deviceSize.width() / 2, deviceSize.height() / 2));
    // The limit of 0 keeps the left edge from moving inwards: look point 10 would give 15 and gets
    // 0.
    double dx = std::min(0.0, m.x() - lookPoint.x());
    double dy = std::min(0.0, m.y() - lookPoint.y());
    const QRectF view = inverse.mapRect(QRectF(QPointF(0, 0), QSizeF(deviceSize))).translated(QPoint(int(-dx), int(-dy)));
    // An image narrower than the view is centred: a width of 30 in a view of 50 gives dx 10.
    if (imageSize.width() < view.width())
        dx = m.x() - imageSize.width() * 0.5;
    else if (imageSize.width() < view.right())
        dx += view.right() - imageSize.width();
    if (imageSize.height() < view.height())
        dy = m.y() - imageSize.height() * 0.5;
    else if (imageSize.height() < view.bottom())
        dy += view.bottom() - imageSize.height();
    QTransform transform = scaling;
    // Added after the scaling, the shift counts in image pixels: -50 at scale 4 moves the picture
    // by 200 device pixels.
    transform.translate(dx, dy);
    return transform;
}

// ---- events --------------------------------------------------------------------

void CameraView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Small deltas of one direction add up, and a change of direction drops the rest. Three of 15
    // make 45: one step, with 5 left over.
    d->wheelRemainder = d->wheelRemainder * delta > 0 ? d->wheelRemainder + delta : delta;
    const int steps = d->wheelRemainder / kWheelStep;
    d->wheelRemainder %= kWheelStep;
    // One event zooms at most once, so a delta of 120, worth three steps, still gives a single
    // one.
    if (steps > 0)
        ZoonIn();
    else if (steps < 0)
        ZoonOut();
}

void CameraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.scale(d->scale, d->scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(d->checkerboard));
    painter.drawRect(QRectF(0, 0, width(), height()));
    // The result is already zoomed by the task, so it is drawn without the scale used for the
    // checkerboard.
    painter.resetTransform();
    painter.setPen(Qt::black);
    if (d->resultImage && !d->resultImage->isNull())
        painter.drawImage(d->resultPosition, *d->resultImage);
    if (d->showZoomText) {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(QColor(255, 255, 255, 100));
        painter.drawText(QPoint(5, 20), GetZoomText());
    }
}

void CameraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture is made for one widget size, so a new size needs a new one.
    RebuildWhenVisible();
}

void CameraView::showEvent(QShowEvent* event)
{
    // If a task is still running, nothing starts here; ProcessFinished finds the pending flag.
    if (d->idle && d->rebuildPending && isVisible())
        MakeNew();
    QWidget::showEvent(event);
}
