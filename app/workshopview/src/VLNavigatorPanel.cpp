/*
 * Shows a document view in three tabs: a thumbnail with zoom controls, a magnifier and a
 * histogram. SetSourceView changes the followed view: it drops the old connections, gives the
 * document to the three displays and connects the new view. Zoom runs both ways: slider and spin
 * box set each other and the spin box scales the view, while a scale change in the view returns
 * through the slider. Several handlers briefly disconnect a signal so that their own change does
 * not come back to them. Style and content changes rebuild all three displays.
 */
#include "VLNavigatorPanel.h"

#include <CameraView.h>
#include <HistogramWidget.h>
#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <NavigatorWidget.h>
#include <VLDocumentView.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString NavigatorText(const char* text)
{
    return QCoreApplication::translate("Navigator", text);
}

// The slider's scale is percent x 100, truncated; the small allowance keeps
// a percentage of two decimals (33.33, held as 33.329999...) on its own
// slider step, else the box and the slider walked each other down a step at
// a time.
int NavigatorSliderValue(double percent)
{
    // A value of 33.33 that multiplies to 3332.9999999 still lands on 3333, while 33.339 is cut to
    // 3333 as well.
    return int(std::floor(percent * 100.0 + 1e-6));
}

QLabel* NavigatorCaption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(NavigatorText(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* NavigatorValue(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(60);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

// Must stay in ascending order: OnZoomIn takes the first larger entry and OnZoomOut the first
// smaller one from the end. The first and last entries equal the limits of the zoom box.
const QVector<double>& VLNavigatorPanel::ZoomPresets()
{
    static const QVector<double> presets{5, 25, 50, 100, 200, 400, 600, 800, 1000, 1600, 3200, 4000};
    return presets;
}

VLNavigatorPanel::VLNavigatorPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Navigator"));
    resize(299, 271);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(0);
    grid->setContentsMargins(9, 9, 9, 9);
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("m_pTabWidget"));
    m_pTabWidget->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_pTabWidget, 0, 0);

    // Navigator: thumbnail over the zoom row.
    auto* navigatorTab = new QWidget;
    auto* navigatorLayout = new QVBoxLayout(navigatorTab);
    m_pNavigator = new NavigatorWidget(navigatorTab);
    m_pNavigator->setObjectName(QStringLiteral("m_pNavigator"));
    m_pNavigator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    navigatorLayout->addWidget(m_pNavigator);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSizeConstraint(QLayout::SetMinimumSize);
    m_pZoomSpn = new VLDoubleSpinBox(navigatorTab);
    m_pZoomSpn->setObjectName(QStringLiteral("m_pZoomSpn"));
    m_pZoomSpn->setRange(5, 4000);
    m_pZoomSpn->setSuffix(QStringLiteral("%"));
    m_pZoomSpn->setMinimumHeight(24);
    m_pZoomSpn->setValue(100);
    m_pZoomOut = new QToolButton(navigatorTab);
    m_pZoomOut->setObjectName(QStringLiteral("m_pZoomOut"));
    m_pZoomOut->setText(NavigatorText("Zoom out"));
    m_pZoomOut->setMinimumHeight(24);
    m_pZoomSldr = new VLSlider(Qt::Horizontal, navigatorTab);
    m_pZoomSldr->setObjectName(QStringLiteral("m_pZoomSldr"));
    // The limits are those of the spin box times 100, so 100% stands at 10000. Both ranges have to
    // change together, or one control would clamp what the other allows.
    m_pZoomSldr->setRange(500, 400000);
    m_pZoomSldr->setValue(10000);
    m_pZoomIn = new QToolButton(navigatorTab);
    m_pZoomIn->setObjectName(QStringLiteral("m_pZoomIn"));
    m_pZoomIn->setText(NavigatorText("Zoom in"));
    m_pZoomIn->setMinimumHeight(24);
    zoomRow->addWidget(m_pZoomSpn);
    zoomRow->addWidget(m_pZoomOut);
    zoomRow->addWidget(m_pZoomSldr);
    zoomRow->addWidget(m_pZoomIn);
    navigatorLayout->addLayout(zoomRow);
    m_pTabWidget->addTab(navigatorTab, NavigatorText("Navigator"));

    // Zoom: the magnifier over the grid choice.
    auto* zoomTab = new QWidget;
    auto* zoomLayout = new QVBoxLayout(zoomTab);
    QMargins margins = zoomLayout->contentsMargins();
    margins.setTop(0);
    zoomLayout->setContentsMargins(margins);
    m_pZoom = new CameraView(zoomTab);
    m_pZoom->setObjectName(QStringLiteral("m_pZoom"));
    m_pZoom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    zoomLayout->addWidget(m_pZoom);
    auto* gridRow = new QHBoxLayout;
    gridRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* gridLabel = NavigatorCaption("Grid type:", zoomTab);
    gridLabel->setObjectName(QStringLiteral("m_pGridTypeLbl"));
    m_pGridType = new KTCommonComboBox(zoomTab);
    m_pGridType->setObjectName(QStringLiteral("m_pGridType"));
    // The row number goes directly to CameraView::SetGridType through the connection made below,
    // so the order of the entries matters.
    m_pGridType->addItems({NavigatorText("None"), NavigatorText("Standard"), NavigatorText("Lighten"),
                           NavigatorText("Darken")});
    m_pGridType->setMinimumHeight(24);
    gridRow->addWidget(gridLabel, 1);
    gridRow->addWidget(m_pGridType, 2);
    zoomLayout->addLayout(gridRow);
    m_pTabWidget->addTab(zoomTab, NavigatorText("Zoom"));

    // Histogram with its read-outs.
    auto* histogramTab = new QWidget;
    auto* histogramLayout = new QGridLayout(histogramTab);
    margins = histogramLayout->contentsMargins();
    margins.setTop(18);
    histogramLayout->setContentsMargins(margins);
    m_pHistogram = new HistogramWidget(histogramTab);
    m_pHistogram->setObjectName(QStringLiteral("m_pHistogram"));
    histogramLayout->addWidget(m_pHistogram, 0, 0, 1, 8);
    histogramLayout->setRowStretch(0, 1);
    histogramLayout->addItem(new QSpacerItem(6, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    m_pRange = NavigatorValue("m_pRange", histogramTab);
    m_pLevel = NavigatorValue("m_pLevel", histogramTab);
    m_pPixels = NavigatorValue("m_pPixels", histogramTab);
    m_pCount = NavigatorValue("m_pCount", histogramTab);
    histogramLayout->addWidget(NavigatorCaption("Range:", histogramTab), 2, 0);
    histogramLayout->addWidget(m_pRange, 2, 1);
    histogramLayout->addWidget(NavigatorCaption("Level:", histogramTab), 2, 2);
    histogramLayout->addWidget(m_pLevel, 2, 3);
    histogramLayout->addWidget(NavigatorCaption("Pixels:", histogramTab), 3, 0);
    histogramLayout->addWidget(m_pPixels, 3, 1);
    histogramLayout->addWidget(NavigatorCaption("Count:", histogramTab), 3, 2);
    histogramLayout->addWidget(m_pCount, 3, 3);
    auto* viewCombo = new QComboBox(histogramTab);
    viewCombo->setObjectName(QStringLiteral("comboBox"));
    viewCombo->addItem(NavigatorText("8-bit"));
    m_pChannel = new KTCommonComboBox(histogramTab);
    m_pChannel->setObjectName(QStringLiteral("m_pChannel"));
    m_pChannel->setSizePolicy(QSizePolicy::Expanding, m_pChannel->sizePolicy().verticalPolicy());
    m_pChannel->setToolTip(NavigatorText("Select a channel for input signal"));
    // The rows must stay in the order of the table in OnHistogrammChanngel, which is indexed by
    // row number.
    m_pChannel->addItems({NavigatorText("RGB"), NavigatorText("Luminance"), NavigatorText("Red"),
                          NavigatorText("Green"), NavigatorText("Blue"), NavigatorText("Red + Green"),
                          NavigatorText("Red + Blue"), NavigatorText("Green + Blue")});
    histogramLayout->addWidget(NavigatorCaption("View:", histogramTab), 4, 0);
    histogramLayout->addWidget(viewCombo, 4, 1);
    histogramLayout->addWidget(NavigatorCaption("Channel:", histogramTab), 4, 2);
    histogramLayout->addWidget(m_pChannel, 4, 3, 1, 5);
    m_pTabWidget->addTab(histogramTab, NavigatorText("Histogram"));
    m_pTabWidget->setCurrentIndex(0);

    // The connections come after all initial values and entries are set, so filling the controls
    // does not run the handlers. OnZoomChanged exists twice: the int version serves the slider,
    // the double version the spin box.
    connect(m_pZoomSldr, &QSlider::valueChanged, this, qOverload<int>(&VLNavigatorPanel::OnZoomChanged));
    connect(m_pZoomSpn, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&VLNavigatorPanel::OnZoomChanged));
    connect(m_pZoomIn, &QToolButton::clicked, this, &VLNavigatorPanel::OnZoomIn);
    connect(m_pZoomOut, &QToolButton::clicked, this, &VLNavigatorPanel::OnZoomOut);
    connect(m_pNavigator, &NavigatorWidget::ViewRectPosChanged, this, &VLNavigatorPanel::OnFrameChanged);
    connect(m_pChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLNavigatorPanel::OnHistogrammChanngel);
    connect(m_pHistogram, &HistogramWidget::CurrentLevelRangeChanged, this,
            &VLNavigatorPanel::OnHistogramRangeChanged);
    connect(m_pHistogram, &HistogramWidget::StatsChanged, this, &VLNavigatorPanel::OnHistogramStatus);
    connect(m_pHistogram, &HistogramWidget::CountChanged, this, &VLNavigatorPanel::OnHistogramCount);
    connect(m_pHistogram, &HistogramWidget::StatsNoInfo, this, &VLNavigatorPanel::OnHistogramNoInfo);
    connect(m_pGridType, qOverload<int>(&QComboBox::currentIndexChanged), m_pZoom,
            qOverload<int>(&CameraView::SetGridType));
}

VLNavigatorPanel::~VLNavigatorPanel()
{
    // A view among the panel's own children goes after this body, while the
    // panel's displays are already gone: it must find nobody listening.
    if (VLDocumentView* view = m_view.data())
        disconnect(view, nullptr, this, nullptr);
}

// Connects or disconnects everything the panel hears from the view and its document. It finds the
// document through m_view, so a disconnect must come while m_view still points to the old view.
// Without a view it does nothing.
void VLNavigatorPanel::ConnectView(bool connecting)
{
    VLDocumentView* view = m_view.data();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!view)
        return;
    if (connecting) {
        // The displays read the document on pool threads: they drop it
        // before the going view releases it, not at QObject::destroyed.
        connect(view, &VLDocumentView::AboutToBeDestroyed, this, &VLNavigatorPanel::OnViewAboutToBeDestroyed);
        connect(view, &VLDocumentView::ScaleChanged, this, &VLNavigatorPanel::OnScaleChanged);
        connect(view, &VLDocumentView::SceneAreaChanged, this, &VLNavigatorPanel::OnSceneAreaChanged);
        connect(view, &VLDocumentView::StyleChanged, this, &VLNavigatorPanel::OnStyleChanged);
        // A view may have no model or document; then just the view's own signals are connected.
        if (document) {
            connect(document, &KTDocumentInterface::CompositionChanged, this,
                    &VLNavigatorPanel::OnCompositionChanged);
            connect(document, &KTDocumentInterface::StyleStateChanged, this, &VLNavigatorPanel::OnStyleStateChanged);
        }
    } else {
        // Mirrors the connections above one by one. A signal added there needs its counterpart
        // here, or the panel would go on hearing a view it no longer follows.
        disconnect(view, &VLDocumentView::AboutToBeDestroyed, this, &VLNavigatorPanel::OnViewAboutToBeDestroyed);
        disconnect(view, &VLDocumentView::ScaleChanged, this, &VLNavigatorPanel::OnScaleChanged);
        disconnect(view, &VLDocumentView::SceneAreaChanged, this, &VLNavigatorPanel::OnSceneAreaChanged);
        disconnect(view, &VLDocumentView::StyleChanged, this, &VLNavigatorPanel::OnStyleChanged);
        if (document) {
            disconnect(document, &KTDocumentInterface::CompositionChanged, this,
                       &VLNavigatorPanel::OnCompositionChanged);
            disconnect(document, &KTDocumentInterface::StyleStateChanged, this,
                       &VLNavigatorPanel::OnStyleStateChanged);
        }
    }
}

void VLNavigatorPanel::SetSourceView(VLDocumentView* view)
{
    // A null view always clears: the followed one may have gone unannounced.
    if (view && view == m_view.data())
        return;
    // Has to run before m_view changes, since ConnectView takes the sender from it.
    ConnectView(false);
    m_view = view;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    // A view without a document is treated like no view: m_view is cleared and all three displays
    // let go of their document.
    if (!document) {
        m_view.clear();
        m_pNavigator->SetDocument(nullptr, nullptr);
        m_pZoom->SetDocument(nullptr, 0);
        m_pHistogram->SetDocument(nullptr);
        return;
    }
    m_pNavigator->SetDocument(document, model->CreateComplexFilter());
    // Needs m_view already set, because the visible area is read from it.
    UpdateNavigatorFrame();
    m_pZoom->SetDocument(document, 0);
    m_pHistogram->SetDocument(document);
    // The spin box is still connected here, so a changed value runs OnZoomChanged and scales the
    // view to a whole percentage: a scale of 0.3337 gives 33 and the view is set to 0.33. The
    // view's signals are connected only afterwards, so its answer to this does not reach the
    // panel.
    m_pZoomSpn->setValue(std::trunc(view->GetScale() * 100.0));
    ConnectView(true);
}

void VLNavigatorPanel::OnViewAboutToBeDestroyed()
{
    SetSourceView(nullptr);
}

// The visible part of the scene, as the upright rectangle around the mapped viewport. It uses
// m_view unchecked, so callers must test it first, as both do.
QRectF VLNavigatorPanel::VisibleSceneRect() const
{
    return m_view->mapToScene(m_view->viewport()->rect()).boundingRect();
}

void VLNavigatorPanel::UpdateNavigatorFrame()
{
    if (!m_view)
        return;
    const QRectF visible = VisibleSceneRect();
    const double ratio = m_view->devicePixelRatioF();
    // Scales both corners from scene units to device pixels: at ratio 2, a visible area from (100,
    // 50) to (300, 150) becomes a frame from (200, 100) to (600, 300).
    const QRectF frame(visible.topLeft() * ratio, visible.bottomRight() * ratio);
    // While the frame is set from the view, the thumbnail must not report it back as a move by the
    // user, which would scroll the view again.
    disconnect(m_pNavigator, &NavigatorWidget::ViewRectPosChanged, this, &VLNavigatorPanel::OnFrameChanged);
    m_pNavigator->SetViewRect(frame);
    connect(m_pNavigator, &NavigatorWidget::ViewRectPosChanged, this, &VLNavigatorPanel::OnFrameChanged);
}

void VLNavigatorPanel::OnSceneAreaChanged()
{
    UpdateNavigatorFrame();
}

// Scrolls the view after the frame in the thumbnail was moved. Only the position is taken from the
// frame; the size remains that of the area now visible.
void VLNavigatorPanel::OnFrameChanged(QRectF rect)
{
    if (!m_view)
        return;
    QRectF visible = VisibleSceneRect();
    visible.moveTopLeft(rect.topLeft() / devicePixelRatioF());
    // Scrolling changes the scene area, which would set the frame anew while it is being moved.
    // The signal is therefore cut for the duration of the scroll.
    disconnect(m_view.data(), &VLDocumentView::SceneAreaChanged, this, &VLNavigatorPanel::OnSceneAreaChanged);
    m_view->ensureVisible(visible, 0, 0);
    connect(m_view.data(), &VLDocumentView::SceneAreaChanged, this, &VLNavigatorPanel::OnSceneAreaChanged);
}

void VLNavigatorPanel::OnZoomChanged(double percent)
{
    // Done even without a view, so that the two controls agree. The slider answers through the int
    // version, which sets the spin box to the value it already shows; that raises no further
    // signal and ends the exchange.
    m_pZoomSldr->setValue(NavigatorSliderValue(percent));
    if (!m_view)
        return;
    const double current = m_view->GetScale();
    // Written as a negation so that NaN is caught too, besides zero and negative scales. The scale
    // is a divisor below.
    if (!(current > 0))
        return;
    // The centre is noted before scaling and restored afterwards, so the same scene point stays in
    // the middle.
    const QPointF centre = m_view->mapToScene(m_view->viewport()->rect().center());
    // Scale is given a factor relative to the present scale: 200% on a view at 0.5 gives a factor
    // of 4.
    m_view->Scale(percent * 0.01 / current, centre);
    m_view->centerOn(centre);
}

// Sets just the spin box, and the spin box's signal then scales the view through the double
// version. A slider at 3333 gives 33.33.
void VLNavigatorPanel::OnZoomChanged(int value)
{
    m_pZoomSpn->setValue(value * 0.01);
}

void VLNavigatorPanel::OnScaleChanged(double zoom)
{
    // Here the view has already been scaled, so the spin box must not scale it again. The slider's
    // signal stays connected and brings the new value to the spin box: a zoom of 1.5 sets the
    // slider to 15000 and the box to 150.
    disconnect(m_pZoomSpn, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               qOverload<double>(&VLNavigatorPanel::OnZoomChanged));
    m_pZoomSldr->setValue(int(zoom * 10000.0));
    connect(m_pZoomSpn, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&VLNavigatorPanel::OnZoomChanged));
    UpdateNavigatorFrame();
}

// Steps to the next preset strictly above the current value: 100 goes to 200, and so does 130. At
// 4000 no preset is larger and nothing happens. Setting the spin box does the rest, slider and
// view included.
void VLNavigatorPanel::OnZoomIn()
{
    const double value = m_pZoomSpn->value();
    for (double preset : ZoomPresets()) {
        if (preset > value) {
            m_pZoomSpn->setValue(preset);
            return;
        }
    }
}

// The opposite of OnZoomIn, searching from the largest preset down: 100 goes to 50, 130 to 100,
// and 5 stays.
void VLNavigatorPanel::OnZoomOut()
{
    const double value = m_pZoomSpn->value();
    const QVector<double>& presets = ZoomPresets();
    for (auto it = presets.rbegin(); it != presets.rend(); ++it) {
        if (*it < value) {
            m_pZoomSpn->setValue(*it);
            return;
        }
    }
}

void VLNavigatorPanel::RebuildDisplays()
{
    m_pNavigator->RebuildView();
    m_pHistogram->RebuildHistogramm();
    m_pZoom->RebuildView();
}

void VLNavigatorPanel::OnStyleChanged()
{
    RebuildDisplays();
}

void VLNavigatorPanel::OnStyleStateChanged(bool)
{
    RebuildDisplays();
}

// The changed rectangle is ignored and everything is rebuilt. During an interactive edit the
// rebuild is skipped. Without a document there is no edit to ask about, and the rebuild goes
// ahead.
void VLNavigatorPanel::OnCompositionChanged(QRect)
{
    KTDocumentModel* model = m_view ? m_view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (document && document->IsInteractiveEdit())
        return;
    RebuildDisplays();
}

void VLNavigatorPanel::OnHistogrammChanngel(int index)
{
    static const HistogramWidget::ColorChannel masks[] = {
        HistogramWidget::ShowRGB,      HistogramWidget::ShowLuminance, HistogramWidget::ShowRed,
        HistogramWidget::ShowGreen,    HistogramWidget::ShowBlue,      HistogramWidget::ShowRedGreen,
        HistogramWidget::ShowRedBlue,  HistogramWidget::ShowGreenBlue,
    };
    // Row 5, "Red + Green", gives ShowRedGreen. The last row, 7, gets its channel from the
    // fallback, and so does -1, the index of an empty selection.
    m_pHistogram->SetChannel(index >= 0 && index < 7 ? masks[index] : HistogramWidget::ShowGreenBlue);
}

void VLNavigatorPanel::OnHistogramRangeChanged(int minimum, int maximum)
{
    m_pRange->setText(tr("%1 to %2").arg(minimum).arg(maximum));
}

// This count goes to the "Pixels" read-out. The "Count" read-out belongs to a single level and is
// filled by OnHistogramStatus.
void VLNavigatorPanel::OnHistogramCount(int count)
{
    m_pPixels->setText(QString::number(count));
}

void VLNavigatorPanel::OnHistogramStatus(int level, int count)
{
    m_pLevel->setText(QString::number(level));
    m_pCount->setText(QString::number(count));
}

// Empties only the read-outs tied to a level; range and pixels keep their last text.
void VLNavigatorPanel::OnHistogramNoInfo()
{
    m_pLevel->clear();
    m_pCount->clear();
}

void VLNavigatorPanel::OnMouseMove(QPointF point, Qt::MouseButtons)
{
    // A scene point of the followed view; the magnifier looks at document
    // pixels, of which a scene unit holds the view's pixel ratio.
    const int ratio = m_view ? std::max(1, m_view->GetPixelRatio()) : 1;
    // With ratio 2, the scene point (10.4, 7.6) becomes (20.8, 15.2) and is rounded to pixel (21,
    // 15). The lower limit of 1 keeps a ratio of zero from sending every point to the origin.
    m_pZoom->SetLookPoint((point * ratio).toPoint());
}

// The point is passed on as it is, without the pixel ratio that OnMouseMove applies, so callers
// must give it in document pixels.
void VLNavigatorPanel::SetLookAt(const QPoint& point)
{
    m_pZoom->SetLookPoint(point);
}

// A square of 400 by 400 in the middle of the screen's available area: for an area of 1920 by 1040
// at the origin, its top left corner is at (760, 320). Without a screen it stays at the origin.
QRect VLNavigatorPanel::GetDefaultGeometry() const
{
    const QScreen* screen = this->screen();
    if (!screen)
        return QRect(0, 0, 400, 400);
    QRect geometry(0, 0, 400, 400);
    geometry.moveCenter(screen->availableGeometry().center());
    return geometry;
}
