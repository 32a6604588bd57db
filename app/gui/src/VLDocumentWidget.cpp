/*
 * Frames a document view with rulers, guides, floating scroll bars and a thin progress bar, and
 * keeps them in step with it. The view's own hidden scroll bars hold the position; the floating
 * bars are tied to them both ways, and rulers and guides follow. Changes of scale, size or
 * document go through FollowView, which reads the state afresh from the view. A new document is
 * taken from the view's model once the old one's connections and guide map are dropped. Documents
 * point at a guide map that belongs to this window, so that pointer must be withdrawn before the
 * guides are deleted.
 */
#include "VLDocumentWidget.h"
#include "VLDocumentWidget_p.h"

#include "KTDocumentGuides.h"
#include "ScaleSlider.h"
#include "VLDocumentView.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <VLApplication.h>
#include <VLStringHelper.h>

#include <QGridLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimerEvent>

#include <cmath>

namespace {

constexpr int kRulerThickness = 20;
// Also the height that resizeEvent gives the bar, as no layout sizes it.
constexpr int kProgressHeight = 3;

int Percent(double scale)
{
    // Adding 0.5 before the cut rounds to the nearest whole percent: 0.667 gives 67 and 0.125
    // gives 13. The title, the ScaleChanged signal and the echo test in SetScale must agree, so
    // they share this rounding.
    return int(std::trunc(scale * 100 + 0.5));
}

QCursor GuideCursor(const char* image, int hotX, int hotY, Qt::CursorShape fallback)
{
    const QPixmap pixmap(VLStringHelper::DPIAdjustImageName(QLatin1String(image)));
    // Without the theme's picture, the platform's own split cursor.
    return pixmap.isNull() ? QCursor(fallback) : QCursor(pixmap, hotX, hotY);
}

} // namespace

// ---- construction ---------------------------------------------------------------

VLDocumentWidget::VLDocumentWidget(QWidget* parent) : QWidget(parent), d(new VLDocumentWidgetPrivate(this))
{
    // A hot spot of -1 makes Qt take the middle of the picture on that axis.
    d->horizontalGuideCursor = GuideCursor("theme:drag_horizontal_guide_24.png", 0, -1, Qt::SplitVCursor);
    d->verticalGuideCursor = GuideCursor("theme:drag_vertical_guide_24.png", -1, 0, Qt::SplitHCursor);

    d->corner = new QWidget(this);
    d->corner->setObjectName(QStringLiteral("Dummy"));
    d->horizontalRuler = new ScaleSlider(this);
    d->horizontalRuler->setObjectName(QStringLiteral("m_pHorizontalRuler"));
    d->horizontalRuler->setOrientation(Qt::Horizontal);
    // Each ruler is fixed across its thickness and free along its length, so the grid stretches it
    // with the view.
    d->horizontalRuler->setFixedHeight(kRulerThickness);
    d->horizontalRuler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d->verticalRuler = new ScaleSlider(this);
    d->verticalRuler->setObjectName(QStringLiteral("m_pVerticalRuler"));
    d->verticalRuler->setOrientation(Qt::Vertical);
    d->verticalRuler->setFixedWidth(kRulerThickness);
    d->verticalRuler->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    d->guides = new KTDocumentGuides(this);

    d->view = new VLDocumentView(this);
    d->view->setObjectName(QStringLiteral("m_pDocumentView"));
    // The view's bars are out of sight but still carry range, value and page step; the floating
    // bars below are driven by them.
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setMouseTracking(true);
    // The rulers count document pixels as the view lays them out, whatever
    // the screen's own (possibly fractional) ratio.
    d->horizontalRuler->setSceneRatio(d->view->GetPixelRatio());
    d->verticalRuler->setSceneRatio(d->view->GetPixelRatio());
    // The ruler position lines follow moves over the viewport widget.
    d->view->viewport()->setMouseTracking(true);
    d->view->setStyleSheet(QStringLiteral("border: 0px"));
    // Mouse events over a graphics view arrive at its viewport widget, so the filter has to sit
    // there and not on the view.
    d->view->viewport()->installEventFilter(this);

    // Created after the view, so the bars are stacked above it in the grid cell they share.
    d->verticalBar = new QScrollBar(Qt::Vertical, this);
    d->verticalBar->setObjectName(QStringLiteral("DocumentScroll"));
    d->verticalBar->setRange(0, 0);
    d->verticalBar->installEventFilter(this);
    d->horizontalBar = new QScrollBar(Qt::Horizontal, this);
    d->horizontalBar->setObjectName(QStringLiteral("DocumentScroll"));
    d->horizontalBar->setRange(0, 0);
    d->horizontalBar->installEventFilter(this);
    // Each shows once its range is not empty: a canvas that fits from the
    // start never announces a range, and its bars showed full length.
    d->verticalBar->hide();
    d->horizontalBar->hide();

    // A child of the view and in no layout: it lies over the top edge of the canvas and takes no
    // room from it.
    d->progress = new QProgressBar(d->view);
    d->progress->setObjectName(QStringLiteral("m_pProgress"));
    d->progress->setMaximumHeight(kProgressHeight);
    d->progress->setMaximum(1);
    d->progress->setValue(0);
    d->progress->setTextVisible(false);
    // No stylization runs yet. A disabled bar would still be drawn, a line
    // under the tab bar at the value it last reached: the bar shows only
    // while it is enabled.
    d->progress->setEnabled(false);
    d->progress->hide();

    // The first layout is made without rulers and sets rulersShown to match.
    d->Layout(false);

    connect(this, &VLDocumentWidget::UpdateGuides, d->guides, &KTDocumentGuides::OnUpdateGuides);
    connect(d->view, &VLDocumentView::EmitRemoveGuides, d->guides, &KTDocumentGuides::OnRemoveGuides);
    connect(d->view, &VLDocumentView::EmitInsertGuides, d->guides, &KTDocumentGuides::OnInsertGuides);
    connect(d->view, &VLDocumentView::EmitMoveGuides, d->guides, &KTDocumentGuides::OnMoveGuides);
    connect(d->view, &VLDocumentView::CheckDocumentGuides, this, &VLDocumentWidget::OnCreateOpenDocumentGuides);

    QScrollBar* viewVertical = d->view->verticalScrollBar();
    connect(viewVertical, &QScrollBar::rangeChanged, this, &VLDocumentWidget::OnVerticalRangeChanged);
    // The two bars drive each other. The circle ends by itself, because setValue with the value a
    // bar already has sends no signal.
    connect(viewVertical, &QScrollBar::valueChanged, d->verticalBar, &QScrollBar::setValue);
    connect(d->verticalBar, &QScrollBar::valueChanged, viewVertical, &QScrollBar::setValue);
    // The ruler hangs on the floating bar, which gets both the view's scrolling and the user's
    // drags, so one connection covers the two.
    connect(d->verticalBar, &QScrollBar::valueChanged, d->verticalRuler, qOverload<int>(&ScaleSlider::setOffset));
    // A shifted ruler passes on through the UpdateGuides signal, which makes the guides place
    // themselves anew.
    connect(d->verticalRuler, &ScaleSlider::offsetChanged, this, &VLDocumentWidget::UpdateGuides);

    QScrollBar* viewHorizontal = d->view->horizontalScrollBar();
    connect(viewHorizontal, &QScrollBar::rangeChanged, this, &VLDocumentWidget::OnHorizontalRangeChanged);
    connect(viewHorizontal, &QScrollBar::valueChanged, d->horizontalBar, &QScrollBar::setValue);
    connect(d->horizontalBar, &QScrollBar::valueChanged, viewHorizontal, &QScrollBar::setValue);
    connect(d->horizontalBar, &QScrollBar::valueChanged, d->horizontalRuler, qOverload<int>(&ScaleSlider::setOffset));
    connect(d->horizontalRuler, &ScaleSlider::offsetChanged, this, &VLDocumentWidget::UpdateGuides);

    connect(d->view, &VLDocumentView::DocumentChanged, this, &VLDocumentWidget::OnDocumentChanged);
    connect(d->view, &VLDocumentView::ScaleChanged, this, &VLDocumentWidget::OnScaleChanged);
}

VLDocumentWidget::~VLDocumentWidget()
{
    // The guides die with this window before the view hands the document to
    // the disposer; the document must not keep pointing at their map.
    d->DetachGuideMap(d->view->GetModel()->GetDocument());
    // The model's document and the one last followed here may differ, so both are checked. A null
    // document, or one that uses another map, is left alone.
    d->DetachGuideMap(d->document);
    for (const QMetaObject::Connection& c : qAsConst(d->documentConnections))
        disconnect(c);
    // The guides go first (their items leave the view's scene while it
    // stands), then the view; nothing they emit on the way reaches this
    // half-destroyed window.
    d->view->viewport()->removeEventFilter(this);
    // Deleting the guides and the view can still set off signals from the view and its bars; the
    // slots here would then work on members already gone.
    for (QObject* sender : {static_cast<QObject*>(d->view), static_cast<QObject*>(d->view->horizontalScrollBar()),
                            static_cast<QObject*>(d->view->verticalScrollBar())})
        disconnect(sender, nullptr, this, nullptr);
    delete d->guides;
    // DetachGuideMap tests this pointer before it uses the guides.
    d->guides = nullptr;
    delete d->view;
    d->view = nullptr;
}

VLDocumentView* VLDocumentWidget::GetView() const
{
    return d->view;
}

const ScaleSlider* VLDocumentWidget::GetHorizontalRuler() const
{
    return d->horizontalRuler;
}

const ScaleSlider* VLDocumentWidget::GetVerticalRuler() const
{
    return d->verticalRuler;
}

KTDocumentGuides* VLDocumentWidget::GetKTDocumentGuides() const
{
    return d->guides;
}

// ---- layout -----------------------------------------------------------------------

void VLDocumentWidgetPrivate::Layout(bool rulers)
{
    // A widget takes one layout at a time, so the old one goes first. Deleting a layout does not
    // delete the widgets it arranged.
    delete q->layout();
    auto* grid = new QGridLayout(q);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(horizontalRuler), static_cast<QWidget*>(verticalRuler), corner})
        w->setVisible(rulers);
    // With rulers the view sits in row 1, column 1, behind the corner and the two rulers; without
    // them it moves to row 0, column 0.
    const int row = rulers ? 1 : 0, column = rulers ? 1 : 0;
    if (rulers) {
        // The filter is on the rulers only while they show; through it a press on a ruler starts a
        // new guide.
        horizontalRuler->installEventFilter(q);
        verticalRuler->installEventFilter(q);
        grid->addWidget(corner, 0, 0);
        grid->addWidget(horizontalRuler, 0, 1);
        grid->addWidget(verticalRuler, 1, 0);
    } else {
        horizontalRuler->removeEventFilter(q);
        verticalRuler->removeEventFilter(q);
    }
    grid->addWidget(view, row, column);
    // The bars share the view's cell and are aligned to its right and bottom edges, so showing or
    // hiding them does not resize the canvas.
    grid->addWidget(verticalBar, row, column, Qt::AlignRight);
    grid->addWidget(horizontalBar, row, column, Qt::AlignBottom);
    // The view takes its new room now, not at the next event round: a fit
    // made right after (a window placed with its rulers shown) measured the
    // viewport without the rulers, and the photo's last rows and columns
    // hid behind them.
    grid->activate();
    rulersShown = rulers;
}

void VLDocumentWidget::SetRulersVisibility(bool visible)
{
    // Skips rebuilding the layout when nothing would change.
    if (visible == d->rulersShown)
        return;
    d->Layout(visible);
}

bool VLDocumentWidget::AreRulersVisible() const
{
    return d->rulersShown;
}

// ---- rulers, title, scale -----------------------------------------------------------

void VLDocumentWidgetPrivate::FollowView()
{
    // The view sets its page steps after the ranges it announces.
    horizontalBar->setPageStep(view->horizontalScrollBar()->pageStep());
    verticalBar->setPageStep(view->verticalScrollBar()->pageStep());
    const double scale = view->GetScale();
    horizontalRuler->scale(scale);
    verticalRuler->scale(scale);
    // The rulers are placed by where the scene's origin falls in the view, not by the bar values,
    // which say nothing of the margin around a small canvas. Scrolled 120 pixels right, the origin
    // is at -120 and the offset 120; a canvas centred with a margin of 50 gives -50.
    const QPoint origin = view->mapFromScene(QPointF(0, 0));
    horizontalRuler->setOffset(-origin.x());
    verticalRuler->setOffset(-origin.y());
}

void VLDocumentWidgetPrivate::UpdateTitle()
{
    QString title;
    // Without a document the title is empty, and it is still set and announced, so the previous
    // document's name does not linger.
    if (document)
        title = QStringLiteral("%1 @ %2 %").arg(document->GetDocumentName()).arg(Percent(view->GetScale()));
    q->setWindowTitle(title);
    emit q->TitleUpdated(title);
}

void VLDocumentWidget::OnScaleChanged(double scale)
{
    // The rulers take the new scale before the guides are placed again and the title is written.
    d->FollowView();
    d->guides->OnUpdateGuides();
    d->UpdateTitle();
    emit ScaleChanged(Percent(scale));
}

void VLDocumentWidget::OnSizeChanged(QSize size)
{
    d->FollowView();
    emit SizeChanged(size);
}

void VLDocumentWidget::OnDocumentNameChanged(QString)
{
    d->UpdateTitle();
}

void VLDocumentWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->FollowView();
    d->guides->OnUpdateGuides();
    // The bar is in no layout, so its width has to follow the view's here.
    d->progress->setGeometry(0, 0, d->view->width(), kProgressHeight);
}

void VLDocumentWidget::SetScale(int percent)
{
    // The zoom field echoes every zoom back here rounded to a whole
    // percent; taking that echo as a request would pull a fitted or
    // wheel-zoomed view onto the rounded zoom about the centre, and a fitted
    // photo would no longer fit. A percentage the view already shows is no
    // request.
    if (percent >= 5 && percent <= 4000 && percent != Percent(d->view->GetScale())) {
        // The zoom keeps the middle of the viewport in place. Asking for 200 sets a factor of 2.0
        // about that point; the limits 5 and 4000 stand for factors 0.05 and 40.
        const QSize size = d->view->viewport()->size();
        const QPointF centre = d->view->ConvertCoordinates(QPointF(size.width() / 2.0, size.height() / 2.0));
        d->view->SetFactor(percent / 100.0, centre);
    }
    // Runs for an ignored percentage as well, so the guides are refreshed either way.
    d->guides->OnUpdateGuides();
}

// ---- overlay scroll bars -------------------------------------------------------------

void VLDocumentWidget::OnHorizontalRangeChanged(int minimum, int maximum)
{
    // The range has to be in place before the view's value is copied over, as a scroll bar clamps
    // values to its range.
    d->horizontalBar->setRange(minimum, maximum);
    d->horizontalBar->setPageStep(d->view->horizontalScrollBar()->pageStep());
    // A range of 0 to 0 means the canvas fits in this direction and there is nothing to scroll.
    d->horizontalBar->setVisible(minimum != 0 || maximum != 0);
}

void VLDocumentWidget::OnVerticalRangeChanged(int minimum, int maximum)
{
    d->verticalBar->setRange(minimum, maximum);
    d->verticalBar->setPageStep(d->view->verticalScrollBar()->pageStep());
    d->verticalBar->setVisible(minimum != 0 || maximum != 0);
}

void VLDocumentWidgetPrivate::ShowOverlayBars()
{
    for (QScrollBar* bar : {verticalBar, horizontalBar}) {
        // A bar with an empty range stays hidden even when the mouse enters the canvas.
        if (bar->minimum() != 0 || bar->maximum() != 0)
            bar->show();
    }
}

void VLDocumentWidgetPrivate::HideOverlayBars()
{
    verticalBar->hide();
    horizontalBar->hide();
}

namespace {

bool CursorInside(const QWidget* widget)
{
    // A hidden widget does not count, even if the cursor is over the place it would take.
    return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

} // namespace

// ---- events --------------------------------------------------------------------------

bool VLDocumentWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == d->view->viewport()) {
        if (type == QEvent::Enter) {
            d->ShowOverlayBars();
        } else if (type == QEvent::Leave) {
            // Moving from the canvas onto a floating bar also leaves the viewport. Hiding the bars
            // then would take the bar away from under the cursor just as the user reaches for it.
            if (!CursorInside(d->verticalBar) && !CursorInside(d->horizontalBar))
                d->HideOverlayBars();
        } else if (type == QEvent::MouseMove) {
            // The position is relative to the viewport, which starts where the rulers' scales do,
            // so it goes to them unchanged.
            const QPointF position = static_cast<QMouseEvent*>(event)->localPos();
            d->horizontalRuler->setRulerPos(position.x());
            d->verticalRuler->setRulerPos(position.y());
        }
    } else if (watched == d->verticalBar || watched == d->horizontalBar) {
        // The counterpart of the viewport's case: from a bar back onto the canvas the bars stay,
        // and anywhere else they go.
        if (type == QEvent::Enter)
            d->ShowOverlayBars();
        else if (type == QEvent::Leave && !CursorInside(d->view))
            d->HideOverlayBars();
    } else if (watched == d->horizontalRuler || watched == d->verticalRuler) {
        // True swallows the event before the ruler sees it; otherwise the ruler handles it as
        // well.
        if (d->HandleRulerEvent(static_cast<ScaleSlider*>(watched), event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool VLDocumentWidgetPrivate::HandleRulerEvent(ScaleSlider* ruler, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        KTDocumentInterface* bound = view->GetModel()->GetDocument();
        // Without a document, or with a locked one, the press is swallowed and guideDrag stays
        // false, so the move and release that follow do nothing here.
        if (!bound || bound->GetLockState())
            return true;
        guideDrag = true;
        // The horizontal ruler's cursor is saved for both rulers, and the release gives it back to
        // both.
        savedCursor = horizontalRuler->cursor();
        horizontalRuler->setCursor(horizontalGuideCursor);
        verticalRuler->setCursor(verticalGuideCursor);
        // The lock is announced before the guide exists and lifted after it is in the history, so
        // listeners can hold off other work for the whole drag.
        emit q->LockDocumentWidget();
        // The guide runs parallel to the ruler it is pulled from.
        guides->CreateNewGuide(ruler == verticalRuler ? Qt::Vertical : Qt::Horizontal);
        return false;
    }
    case QEvent::MouseMove:
        // Qt keeps sending moves to the pressed widget until the button is up, so the drag goes on
        // over the canvas, with positions relative to the ruler.
        if (guideDrag)
            guides->MoveActiveGuide(static_cast<QMouseEvent*>(event)->localPos());
        return false;
    case QEvent::MouseButtonRelease:
        if (!guideDrag)
            return false;
        guideDrag = false;
        // The guide takes its final place before it is recorded, so the history holds the spot
        // where the button was released.
        guides->MoveActiveGuide(static_cast<QMouseEvent*>(event)->localPos());
        guides->AddToHistoryStackActiveGuide();
        horizontalRuler->setCursor(savedCursor);
        verticalRuler->setCursor(savedCursor);
        emit q->UnlockDocumentWidget();
        return false;
    default:
        return false;
    }
}

// ---- the document ------------------------------------------------------------------------

void VLDocumentWidgetPrivate::DetachGuideMap(KTDocumentInterface* followed)
{
    // The pointer is cleared only if it leads to this window's map. A document that meanwhile uses
    // another window's guides keeps them.
    if (followed && guides && followed->GetGuidesRef() == guides->GetGuides())
        followed->SetGuidesRef(nullptr);
}

void VLDocumentWidget::OnDocumentChanged()
{
    // Cut before the new document is linked; otherwise the old one could still move this window's
    // progress bar and change its title.
    for (const QMetaObject::Connection& c : qAsConst(d->documentConnections))
        disconnect(c);
    d->documentConnections.clear();
    // The previous document no longer shows here; its writer must not save
    // this window's guides.
    d->DetachGuideMap(d->document);

    d->document = d->view->GetModel()->GetDocument();
    d->FollowView();
    d->UpdateTitle();
    if (!d->document) {
        // With no document a waiting timer is stopped and the bar hidden, as after a finished run.
        OnStylizing(false);
        return;
    }
    KTDocumentInterface* document = d->document;
    // The connections are collected here so that the next change of document or the destructor can
    // cut exactly these.
    auto& c = d->documentConnections;
    c << connect(document, &KTDocumentInterface::SizeChanged, this, &VLDocumentWidget::OnSizeChanged);
    c << connect(document, &KTDocumentInterface::Stylizing, this, &VLDocumentWidget::OnStylizing);
    c << connect(document, &KTDocumentInterface::StylizingProgressRangeChanged, d->progress, &QProgressBar::setRange);
    c << connect(document, &KTDocumentInterface::StylizingProgressChanged, d->progress, &QProgressBar::setValue);
    c << connect(document, &KTDocumentInterface::DocumentNameChanged, this, &VLDocumentWidget::OnDocumentNameChanged);
    c << connect(document, &QObject::destroyed, this, &VLDocumentWidget::OnDocumentDestroyed);
    // The document may have been stylizing before it came to this view, and its start signal has
    // then passed; its present state is asked for instead.
    OnStylizing(document->IsStylizing());
}

void VLDocumentWidget::OnDocumentDestroyed()
{
    // The object is being destroyed, so it is only forgotten and no method of it is called. Its
    // connections end with it, and the list is emptied to match.
    d->document = nullptr;
    d->documentConnections.clear();
}

void VLDocumentWidget::OnCreateOpenDocumentGuides()
{
    KTDocumentInterface* document = d->view->GetModel()->GetDocument();
    if (!document)
        return;
    // Guides the document brought along are copied into view first and released after. From then
    // on the document refers to the live map, which is also set when it brought none.
    if (document->HasGuides()) {
        d->guides->OnCreateOpenDocumentGuides(document->GetGuides());
        document->ReleaseGuides();
    }
    document->SetGuidesRef(d->guides->GetGuides());
}

// ---- stylization progress ------------------------------------------------------------------

void VLDocumentWidgetPrivate::StopStylizationTimer()
{
    if (stylizationTimer != -1)
        q->killTimer(stylizationTimer);
    // Timer ids are reused by Qt, so a stopped one must not stay here and match another timer
    // later.
    stylizationTimer = -1;
}

void VLDocumentWidget::OnStylizing(bool on)
{
    // A second start signal replaces the waiting timer rather than adding one, and a stop signal
    // cancels it.
    d->StopStylizationTimer();
    if (on) {
        // The bar waits for this timeout, so a run that ends sooner never makes it flash up.
        d->stylizationTimer = startTimer(VLApplication::GetProgressTimeout());
    } else {
        d->progress->setEnabled(false);
        d->progress->hide();
    }
}

void VLDocumentWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->stylizationTimer || d->stylizationTimer == -1) {
        QWidget::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed; this one is meant to fire once per run.
    d->StopStylizationTimer();
    // The range now begins at the progress already made, so the bar starts empty: at 40 of 100 it
    // runs from 40 to 100 and fills over the remaining 60.
    d->progress->setRange(d->progress->value(), d->progress->maximum());
    d->progress->setEnabled(true);
    d->progress->show();
}
