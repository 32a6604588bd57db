// The document view: binding, zoom, scrolling, coordinates and painting.
// Input, overlays, the mask view and the split preview are in
// VLDocumentViewInput.cpp.

#include "VLDocumentView.h"
#include "VLDocumentView_p.h"

#include "KTPathSelectionModel.h"
#include "KestAppKeyHook.h"
#include "LayersWidget.h"

#include <GuideItem.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTDocumentUtilizer.h>
#include <KTPathsListModel.h>
#include <KTViewport.h>
#include <KestUndoStack.h>
#include <PathStrokeItem.h>
#include <VLSplitter.h>

#include <QAction>
#include <QBackingStore>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPaintEngine>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 40.0;

// Registers the guide relays' argument types once, so they can also travel
// through queued connections.
void RegisterGuideTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QList<int>>("QList<int>");
        qRegisterMetaType<QList<QLineF>>("QList<QLineF>");
        return true;
    }();
    Q_UNUSED(registered);
}

bool RangeIsEmpty(const QScrollBar* bar)
{
    return bar->minimum() == bar->maximum();
}

// Where the view stands along an axis on which the canvas, shown this long,
// fits into the viewport's extent: centred (zero or negative).
int CentredPosition(double shown, int extent)
{
    return int(std::trunc(shown + std::ldexp(1.0, -52))) / 2 - extent / 2;
}

} // namespace

// ---- private half ---------------------------------------------------------

VLDocumentViewPrivate::VLDocumentViewPrivate(VLDocumentView* owner) : q(owner)
{
    if (QGuiApplication::instance() && qGuiApp->devicePixelRatio() > 1.0)
        pixelRatio = 2.0;
}

bool VLDocumentViewPrivate::HasDocument() const
{
    return model && model->GetDocument();
}

void VLDocumentViewPrivate::UpdateMaskKeys()
{
    // Every view has the keys, and two enabled on one key fire neither:
    // only the active view's are on.
    const bool on = maskKeysAllowed && !keyHookConnections.isEmpty() &&
                    KestAppKeyHook::instance()->IsAllShortcutsEnabled();
    showMaskAction->setEnabled(on);
    hideMaskAction->setEnabled(on);
}

void VLDocumentViewPrivate::TellViewportScale()
{
    keepShownPicture = true;
    scaledPictureShown = false;
    viewport->Scale(scale, QPoint(q->GetXViewportPosition(), q->GetYViewportPosition()));
    q->UpdateCoordinateConverter();
}

namespace {

// The logical pixels a rectangle of device pixels touches.
QRect LogicalRect(const QRect& device, double ratio)
{
    if (ratio == 1.0)
        return device;
    const int left = int(std::floor(device.left() / ratio)), top = int(std::floor(device.top() / ratio));
    const int right = int(std::ceil((device.right() + 1) / ratio)), bottom = int(std::ceil((device.bottom() + 1) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

void VLDocumentViewPrivate::OnScreenChanged()
{
    QWidget* area = q->viewport();
    const QPixmap& screen = viewport->Screen();
    const KTViewport::ScreenChange& change = viewport->Change();
    bool placed = false;
    const QPoint at = viewport->ScreenPosition(&placed);
    const double ratio = screen.isNull() ? 1.0 : screen.devicePixelRatio();
    const QSize size = screen.isNull() ? QSize() : (QSizeF(screen.size()) / ratio).toSize();
    if (change.whole || !placed || !shownPlaced) {
        // A screen of another zoom than the one asked (one asked before)
        // changes nothing the window's picture should show meanwhile.
        keepShownPicture = keepShownPicture || !placed;
        scaledPictureShown = false;
        area->update();
    } else {
        // What the widget shows is the screen before, at its own offset
        // (the widget's scrolls moved it there, the strips they uncovered
        // were painted so). Only the new screen's changed pixels and what
        // either screen covers alone need painting.
        const QPoint asked = change.offset - at;
        QRegion region = QRegion(QRect(shownOffset - asked, shownSize)).xored(QRect(at, size));
        for (const QRect& rect : change.region)
            region += LogicalRect(rect, ratio).translated(at);
        if (!region.isEmpty())
            area->update(region);
    }
    shownOffset = change.offset;
    shownSize = size;
    shownPlaced = placed && !screen.isNull();
    screenUpdatePending = true;
}

void VLDocumentViewPrivate::DropDocumentState()
{
    q->RemovePathFromScene();
    delete pathSelection;
    pathSelection = nullptr;
    delete history;
    history = nullptr;
    delete layerSelection;
    layerSelection = nullptr;
}

void VLDocumentViewPrivate::StopTimer(int& id)
{
    if (id != -1)
        q->killTimer(id);
    id = -1;
}

// ---- construction and binding ----------------------------------------------

VLDocumentView::VLDocumentView(QWidget* parent) : QGraphicsView(parent), d(new VLDocumentViewPrivate(this))
{
    RegisterGuideTypes();
    setAttribute(Qt::WA_Hover);
    setScene(new QGraphicsScene(this));

    d->model = new KTDocumentModel(this);
    d->viewport = new KTViewport(this);
    // The screen is painted on the viewport widget, so that is what must
    // repaint when a new one is ready.
    connect(d->viewport, &KTViewport::ScreenChanged, viewport(), [this] { d->OnScreenChanged(); });
    // Every paint covers all it repaints (see paintEvent), so Qt need not
    // fill it with the background first: a screenful of memory less to
    // write on every repaint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A canvas that fits is centred by the view's own rule (see SceneSpan).
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    viewport()->installEventFilter(this);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &VLDocumentView::OnXViewportPosChanged);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &VLDocumentView::OnXViewportRangeChnaged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &VLDocumentView::OnYViewportPosChanged);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &VLDocumentView::OnYViewportRangeChnaged);

    KestAppKeyHook* hook = KestAppKeyHook::instance();
    auto makeAction = [this](const QKeySequence& keys, void (VLDocumentView::*slot)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    d->showMaskAction = makeAction(QKeySequence(Qt::SHIFT + Qt::Key_1), &VLDocumentView::OnActivateMaskView);
    d->hideMaskAction = makeAction(QKeySequence(Qt::SHIFT + Qt::Key_2), &VLDocumentView::OnDeactivateMaskView);
    connect(hook, &KestAppKeyHook::ShortcutsStateChanged, this, [this] { d->UpdateMaskKeys(); });
    d->UpdateMaskKeys();

    setContextMenuPolicy(Qt::PreventContextMenu);
}

VLDocumentView::~VLDocumentView()
{
    emit AboutToBeDestroyed();
    for (const QMetaObject::Connection& c : qAsConst(d->documentConnections))
        disconnect(c);
    d->documentConnections.clear();
    Deactivate();
    d->StopWatchingPopup();

    RemovePathFromScene();
    delete d->viewport;
    d->viewport = nullptr;
    delete d->history;
    d->history = nullptr;
    if (d->layerSelection)
        d->layerSelection->deleteLater();
    if (d->pathSelection)
        d->pathSelection->deleteLater();
    d->layerSelection = nullptr;
    d->pathSelection = nullptr;

    KTDocumentInterface* document = d->model->GetDocument();
    d->model->SetDocument(nullptr);
    delete d->model;
    d->model = nullptr;
    if (!document)
        return;
    if (KTDocumentUtilizer* utilizer = KTDocumentUtilizer::Instance())
        utilizer->Push(document);
    else if (KTDocumentFactory* factory = KTDocumentFactory::Instance())
        factory->Release(document);
}

void VLDocumentView::SetDocument(KTDocumentInterface* document)
{
    if (document == d->model->GetDocument())
        return;

    for (const QMetaObject::Connection& c : qAsConst(d->documentConnections))
        disconnect(c);
    d->documentConnections.clear();

    d->DropDocumentState();
    // A mask shown for the previous document means nothing for this one, and
    // the renderer must go back to rendering documents.
    if (!d->visibleMaskLayer.isEmpty())
        d->viewport->DetachFromMask();
    d->visibleMaskLayer.clear();

    d->model->SetDocument(document);

    if (document) {
        d->history = new KestUndoStack(this);
        d->history->SetDocument(document);
        auto& c = d->documentConnections;
        c << connect(document, &QObject::destroyed, this, &VLDocumentView::OnDocumentDestroyed);
        c << connect(document, &KTDocumentInterface::SizeChanged, this, &VLDocumentView::OnDocumentSize);
        c << connect(document, &KTDocumentInterface::EmitInsertGuides, this, &VLDocumentView::EmitInsertGuides);
        c << connect(document, &KTDocumentInterface::EmitClearGuides, this, &VLDocumentView::EmitRemoveGuides);
        c << connect(document, &KTDocumentInterface::EmitMoveGuides, this, &VLDocumentView::EmitMoveGuides);
        c << connect(document, &KTDocumentInterface::EmitLockGuides, this, &VLDocumentView::EmitLockGuides);
        c << connect(document, &KTDocumentInterface::EmitUnlockGuides, this, &VLDocumentView::EmitUnlockGuides);

        d->layerSelection = new QItemSelectionModel(d->model, nullptr);
        if (d->model->rowCount() > 0) {
            d->model->SetMaskSelected(0, false);
            d->model->SetLayerSelected(0, true);
            d->layerSelection->setCurrentIndex(d->model->index(0, 0), QItemSelectionModel::SelectCurrent);
        }

        if (KTPathsListModel* paths = document->GetPathListModel()) {
            d->pathSelection = new KTPathSelectionModel(paths);
            connect(d->pathSelection, &QItemSelectionModel::selectionChanged, this, &VLDocumentView::OnPathChanged);
            c << connect(paths, &KTPathsListModel::SubpathInserted, this, &VLDocumentView::OnSubpathInserted);
            c << connect(paths, &KTPathsListModel::SubpathChanged, this, &VLDocumentView::OnSubpathChanged);
            c << connect(paths, &KTPathsListModel::SubpathRemoved, this, &VLDocumentView::OnSubpathRemoved);
        }
    }

    d->viewport->SetDocument(document);
    d->viewport->Resize(viewport()->width(), viewport()->height());

    if (document && d->scale == 1.0) {
        // ActualPixels changes nothing at zoom 1, but the scene rectangle and
        // the scroll range still belong to the previous canvas (or none).
        {
            VLFlagScope sync(d->scrollSyncSuppressed);
            UpdateScrollBars();
        }
        d->TellViewportScale();
    }
    ActualPixels();
    emit DocumentChanged();
    emit CheckDocumentGuides();
}

void VLDocumentView::OnDocumentDestroyed(QObject*)
{
    d->documentConnections.clear();
    d->DropDocumentState();
}

void VLDocumentView::Activate()
{
    if (!d->keyHookConnections.isEmpty())
        return;
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    d->keyHookConnections << connect(hook, &KestAppKeyHook::KeyPressed, this, &VLDocumentView::OnKeyPress);
    d->keyHookConnections << connect(hook, &KestAppKeyHook::KeyReleased, this, &VLDocumentView::OnKeyRelease);
    d->UpdateMaskKeys();
}

void VLDocumentView::Deactivate()
{
    // The space bar's release will reach the view in front instead, so a
    // pan it holds on ends here (a tool's pan, or a drag under way, stays).
    if (d->panningOn && !d->panDrag && !d->keyHookConnections.isEmpty() &&
        KestAppKeyHook::KeyState(Qt::Key_Space))
        d->StopPanning();
    for (const QMetaObject::Connection& c : qAsConst(d->keyHookConnections))
        disconnect(c);
    d->keyHookConnections.clear();
    d->UpdateMaskKeys();
}

KTDocumentModel* VLDocumentView::GetModel() const
{
    return d->model;
}

KestUndoStack* VLDocumentView::GetHistory() const
{
    return d->history;
}

QItemSelectionModel* VLDocumentView::GetLayerSelection() const
{
    return d->layerSelection;
}

KTPathSelectionModel* VLDocumentView::GetPathSelection() const
{
    return d->pathSelection;
}

KTColorTransformBase* VLDocumentView::GetColorTransform() const
{
    return d->model ? d->model->CreateComplexFilter() : nullptr;
}

KTViewport* VLDocumentView::GetViewport() const
{
    return d->viewport;
}

// ---- zoom -------------------------------------------------------------------

void VLDocumentViewPrivate::ZoomTo(double wanted, const QPointF& scenePoint)
{
    if (wanted < kMinScale) {
        if (scale <= kMinScale)
            return;
        scale = kMinScale;
    } else if (wanted > kMaxScale) {
        if (scale >= kMaxScale)
            return;
        scale = kMaxScale;
    } else {
        scale = wanted;
    }
    {
        VLFlagScope sync(scrollSyncSuppressed);
        q->UpdateScrollBars(scenePoint);
    }
    TellViewportScale();
    emit q->ScaleChanged(scale);
}

void VLDocumentView::Scale(double factor, const QPointF& scenePoint)
{
    if (!d->HasDocument() || factor == 0.0 || factor == 1.0 || !std::isfinite(factor))
        return;
    d->ZoomTo(d->scale * factor, scenePoint);
}

void VLDocumentView::SetFactor(double scale, const QPointF& scenePoint)
{
    // The zoom itself, not the old zoom times the quotient: that product
    // can miss by the last bit, and 100 % would then not be actual pixels.
    if (!d->HasDocument() || scale == 0.0 || scale == d->scale || !std::isfinite(scale))
        return;
    d->ZoomTo(scale, scenePoint);
}

void VLDocumentView::ActualPixels()
{
    if (!d->HasDocument() || d->scale == 1.0)
        return;
    d->scale = 1.0;
    {
        VLFlagScope sync(d->scrollSyncSuppressed);
        UpdateScrollBars();
    }
    d->TellViewportScale();
    emit ScaleChanged(1.0);
}

void VLDocumentView::FitSizeToViewPort()
{
    if (!d->HasDocument())
        return;
    const KTDocumentInterface* document = d->model->GetDocument();
    const double width = document->GetWidth(), height = document->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    const double rw = (viewport()->width() - 5) * d->pixelRatio / width;
    const double rh = (viewport()->height() - 5) * d->pixelRatio / height;
    const double fit = std::max(kMinScale, std::min(kMaxScale, std::min(rw, rh)));
    if (fit == d->scale)
        return;
    d->scale = fit;
    {
        VLFlagScope sync(d->scrollSyncSuppressed);
        UpdateScrollBars();
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
            bar->setValue(int((bar->minimum() + bar->maximum()) * 0.5));
    }
    d->TellViewportScale();
    emit ScaleChanged(d->scale);
}

double VLDocumentView::GetScale() const
{
    return d->scale;
}

void VLDocumentView::MoveViewportTo(const QPointF& scenePoint)
{
    if (!d->HasDocument())
        return;
    QRectF shown = mapToScene(viewport()->rect()).boundingRect();
    shown.moveTopLeft(scenePoint);
    ensureVisible(shown, 0, 0);
}

QRectF VLDocumentView::GetActualSceneRect() const
{
    return d->actualSceneRect;
}

int VLDocumentView::GetPixelRatio() const
{
    return int(d->pixelRatio);
}

bool VLDocumentView::IsToolEnabled() const
{
    return d->toolEnabled;
}

// ---- scroll bars and coordinates ------------------------------------------

int VLDocumentViewPrivate::ViewportPosition(Qt::Orientation orientation, double zoom) const
{
    const bool horizontal = orientation == Qt::Horizontal;
    const QScrollBar* bar = horizontal ? q->horizontalScrollBar() : q->verticalScrollBar();
    if (RangeIsEmpty(bar) && HasDocument()) {
        // The canvas fits: the view centres it.
        const KTDocumentInterface* document = model->GetDocument();
        const double scaled = (horizontal ? document->GetWidth() : document->GetHeight()) * zoom / pixelRatio;
        return CentredPosition(scaled, horizontal ? q->viewport()->width() : q->viewport()->height());
    }
    return bar->value();
}

int VLDocumentView::GetXViewportPosition() const
{
    return d->ViewportPosition(Qt::Horizontal, d->scale);
}

int VLDocumentView::GetYViewportPosition() const
{
    return d->ViewportPosition(Qt::Vertical, d->scale);
}

namespace {

// The scene rectangle along one axis (start and length in scene units) for
// a canvas of the length in document pixels. Where the canvas is larger than the
// viewport, a quarter of the viewport of empty space lies on either side.
// Where it fits there is nothing to scroll (with the margin a fitted photo
// had a range and its scroll bars showed): the rectangle then starts at the
// viewport edge of the centred view, so that the toolkit, aligned left and
// top, maps scene points (and paints the items) where the picture stands.
// Its own centring can lie a pixel away. The quarter pixel keeps its
// truncation of the start on the whole pixel.
QPair<double, double> SceneSpan(int extent, double scale, int pixels, double ratio)
{
    // Computed as the view's position computes it, to the last bit.
    const double shown = pixels * scale / ratio;
    const double length = pixels / ratio;
    if (shown > extent) {
        const double margin = extent / (4 * scale);
        return {-margin, 2 * margin + length};
    }
    const double start = (CentredPosition(shown, extent) - 0.25) / scale;
    return {start, length - start};
}

QRectF SceneRect(const QSize& viewportSize, double scale, const QSize& canvas, double ratio)
{
    const QPair<double, double> across = SceneSpan(viewportSize.width(), scale, canvas.width(), ratio);
    const QPair<double, double> down = SceneSpan(viewportSize.height(), scale, canvas.height(), ratio);
    return QRectF(across.first, down.first, across.second, down.second);
}

} // namespace

void VLDocumentView::UpdateScrollBars()
{
    if (!d->HasDocument())
        return;
    const QSize size = viewport()->size();
    setTransform(QTransform::fromScale(d->scale, d->scale));
    d->actualSceneRect = SceneRect(size, d->scale, d->model->GetDocument()->GetDocumentSize(), d->pixelRatio);
    setSceneRect(d->actualSceneRect);
    horizontalScrollBar()->setPageStep(size.width());
    verticalScrollBar()->setPageStep(size.height());
    // The view's own position, as every other request gives it: the
    // toolkit centres a canvas that fits by a rule of its own, up to a
    // pixel away, and the picture would stand apart from the coordinates
    // the tools use.
    d->keepShownPicture = true;
    d->scaledPictureShown = false;
    d->viewport->Scale(d->scale, QPoint(GetXViewportPosition(), GetYViewportPosition()));
    emit SceneAreaChanged();
}

void VLDocumentView::UpdateScrollBars(const QPointF& scenePoint)
{
    if (!d->HasDocument())
        return;
    // Where the view stood at the zoom it showed (a centred canvas stands
    // where the old zoom put it).
    const double oldScale = transform().m11();
    const int oldX = d->ViewportPosition(Qt::Horizontal, oldScale);
    const int oldY = d->ViewportPosition(Qt::Vertical, oldScale);
    const QSize size = viewport()->size();
    setTransform(QTransform::fromScale(d->scale, d->scale));
    d->actualSceneRect = SceneRect(size, d->scale, d->model->GetDocument()->GetDocumentSize(), d->pixelRatio);
    {
        VLFlagScope tool(d->toolEnabled, false);
        setSceneRect(d->actualSceneRect);
    }
    horizontalScrollBar()->setValue(qRound(oldX + (d->scale - oldScale) * scenePoint.x()));
    verticalScrollBar()->setValue(qRound(oldY + (d->scale - oldScale) * scenePoint.y()));
    horizontalScrollBar()->setPageStep(size.width());
    verticalScrollBar()->setPageStep(size.height());
    emit SceneAreaChanged();
}

void VLDocumentView::UpdateCoordinateConverter()
{
    const QTransform toViewport = QTransform::fromScale(d->scale, d->scale) *
                                  QTransform::fromTranslate(-GetXViewportPosition(), -GetYViewportPosition());
    d->converter = toViewport.inverted();
}

QPointF VLDocumentView::ConvertCoordinates(const QPointF& viewportPoint) const
{
    return d->converter.map(viewportPoint);
}

QPointF VLDocumentView::RatioRound(const QPointF& point) const
{
    return QPointF(RatioRound(point.x()), RatioRound(point.y()));
}

QRectF VLDocumentView::RatioRound(const QRectF& rect) const
{
    return QRectF(RatioRound(rect.topLeft()), RatioRound(rect.bottomRight()));
}

double VLDocumentView::RatioRound(double value) const
{
    if (d->pixelRatio != 1.0)
        return std::trunc(d->pixelRatio * value) / d->pixelRatio;
    return std::trunc(value);
}

void VLDocumentView::OnXViewportPosChanged(int)
{
    if (d->scrollSyncSuppressed)
        return;
    d->viewport->ScrollContents(QPoint(GetXViewportPosition(), GetYViewportPosition()));
    UpdateCoordinateConverter();
}

void VLDocumentView::OnYViewportPosChanged(int value)
{
    OnXViewportPosChanged(value);
}

void VLDocumentView::OnXViewportRangeChnaged(int, int)
{
    if (d->scrollSyncSuppressed)
        return;
    d->TellViewportScale();
}

void VLDocumentView::OnYViewportRangeChnaged(int minimum, int maximum)
{
    OnXViewportRangeChnaged(minimum, maximum);
}

void VLDocumentView::OnDocumentSize(QSize)
{
    UpdateScrollBars();
    d->TellViewportScale();
}

// ---- resize and painting -------------------------------------------------------

void VLDocumentView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const bool emptyBefore = RangeIsEmpty(horizontalScrollBar()) && RangeIsEmpty(verticalScrollBar());
    UpdateScrollBars();
    const bool emptyAfter = RangeIsEmpty(horizontalScrollBar()) && RangeIsEmpty(verticalScrollBar());
    if (emptyBefore && emptyAfter && d->HasDocument()) {
        // No scroll bar announces anything, yet the centred canvas moved.
        d->viewport->ScrollContents(QPoint(GetXViewportPosition(), GetYViewportPosition()));
        UpdateCoordinateConverter();
    }
}

void VLDocumentView::paintEvent(QPaintEvent* event)
{
    bool intoWindow = false;
    {
        const QPixmap screen = d->viewport->Screen();
        // The screen stands at the offset it was made for: after a scroll
        // the screen at hand shows moved at once, until the new one comes.
        bool placed = false;
        const QPoint at = d->viewport->ScreenPosition(&placed);
        QPainter painter(viewport());
        // Whether this paint goes into the window's backing store, the
        // same one as the last paint of a screen: a grab or a render
        // paints into a picture of its own, and a new store holds nothing
        // of ours.
        QBackingStore* store = viewport()->backingStore();
        intoWindow = store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
        const bool sameStore = intoWindow && store == d->paintedStore && store->size() == d->paintedStoreSize &&
                               d->paintedSize == viewport()->size();
        if (!placed && !screen.isNull() && sameStore && d->keepShownPicture) {
            // A zoom is on its way and this is the view's own repaint for
            // it: the window keeps the picture it shows (the viewport is
            // opaque, so Qt leaves its pixels alone) until the new zoom's
            // screen comes. Painting the old screen again, and the items at
            // the new zoom over it, would cost a screenful on this thread
            // just when the new screen is to be taken. Any other paint
            // meanwhile (a part of the window uncovered, the view shown
            // again, a picture taken of it) has no pixels of ours to keep.
            d->keepShownPicture = false;
            return;
        }
        if (intoWindow) {
            d->keepShownPicture = false;
            // A part painted with the screen scaled would stand beside the
            // rest of the old picture: all of it shows the new zoom, once.
            if (!placed && !screen.isNull() && !d->scaledPictureShown) {
                const QRegion rest = QRegion(viewport()->rect()) - event->region();
                if (rest.isEmpty())
                    d->scaledPictureShown = true;
                else
                    viewport()->update(rest);
            }
        }
        // Where the screen goes: at its own offset when it shows the zoom
        // asked, else scaled to that zoom from the offset and zoom it was
        // made for, so that it lies under the items as the new screen will.
        const QSizeF size = screen.isNull() ? QSizeF() : QSizeF(screen.size()) / screen.devicePixelRatio();
        QRectF target(QPointF(at), size);
        if (!placed && !screen.isNull()) {
            const KTViewport::ScreenChange& change = d->viewport->Change();
            const double factor = d->scale / change.zoom;
            target = QRectF(QPointF(change.offset) * factor - QPointF(GetXViewportPosition(), GetYViewportPosition()),
                            size * factor);
        }
        // The viewport is marked opaque, so nothing fills it first: its
        // background goes only where the screen leaves it to show (around
        // a small canvas, beside a screen not yet moved up to a scroll, or
        // under a screen that is not opaque).
        QRegion background = event->region();
        if (!screen.isNull() && !screen.hasAlphaChannel()) {
            // The whole pixels the screen covers.
            const QPoint topLeft(int(std::ceil(target.left())), int(std::ceil(target.top())));
            const QPoint bottomRight(int(std::floor(target.right())) - 1, int(std::floor(target.bottom())) - 1);
            background -= QRect(topLeft, bottomRight);
        }
        const QBrush brush = viewport()->palette().brush(viewport()->backgroundRole());
        for (const QRect& rect : background)
            painter.fillRect(rect, brush);
        if (placed)
            painter.drawPixmap(QPointF(at), screen);
        else if (!screen.isNull())
            painter.drawPixmap(target, screen, QRectF(screen.rect()));
        if (!screen.isNull() && intoWindow) {
            d->paintedSize = viewport()->size();
            d->paintedStore = store;
            d->paintedStoreSize = store->size();
        }
    }
    // A grab or a render does not show what the window is to show.
    if (intoWindow)
        d->screenUpdatePending = false;
    QGraphicsView::paintEvent(event);
}

void VLDocumentView::scrollContentsBy(int dx, int dy)
{
    if (d->scrollSyncSuppressed) {
        // The scroll bars move for a zoom or a new layout, which repaints
        // the whole viewport for its new screen: moving the old picture
        // first would copy a screenful of pixels for nothing.
        const ViewportUpdateMode mode = viewportUpdateMode();
        setViewportUpdateMode(NoViewportUpdate);
        QGraphicsView::scrollContentsBy(dx, dy);
        setViewportUpdateMode(mode);
        viewport()->update();
        if (dx != 0 || dy != 0)
            emit SceneAreaChanged();
        return;
    }
    QGraphicsView::scrollContentsBy(dx, dy);
    // A repaint asked for by a new screen and not yet made was asked where
    // the picture stood before this scroll.
    if (d->screenUpdatePending && (dx != 0 || dy != 0))
        viewport()->update();
    if (dx != 0 || dy != 0)
        emit SceneAreaChanged();
}

// ---- renderer settings and panels -----------------------------------------------

void VLDocumentView::EnableSelectionAnts(bool enable)
{
    d->viewport->EnableSelectionAnts(enable);
}

void VLDocumentView::SetSelectionMode(unsigned int mode)
{
    d->viewport->SetSelectionMode(KTViewport::SelectionMode(mode));
}

void VLDocumentView::SetSelectionShieldColor(const QColor& color)
{
    d->viewport->SetSelectionShieldColor(color);
}

void VLDocumentView::SetDynamicResolutionScalingActive(bool active)
{
    d->viewport->SetDynamicResolutionScalingActive(active);
}

void VLDocumentView::SetDynamicResolutionScalingEnabled(bool enabled)
{
    d->viewport->SetDynamicResolutionScalingEnabled(enabled);
}

void VLDocumentView::SetDynamicResolutionScalingValue(float value)
{
    d->viewport->SetDynamicResolutionScalingValue(value);
}

void VLDocumentView::BlockLayerOrderOperations(bool block)
{
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->BlockLayerOrderOperations(block);
    emit BlockLayerOrder(block);
}

void VLDocumentView::BlockPathOrderOperations(bool block)
{
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->BlockPathOrderOperations(block);
    emit BlockPathOrder(block);
}

void VLDocumentView::BlockStylizationView(bool block)
{
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->BlockStylization(block);
}

void VLDocumentView::SetDeleteState(bool state)
{
    d->deleteState = state;
}

bool VLDocumentView::GetDeleteState() const
{
    return d->deleteState;
}
