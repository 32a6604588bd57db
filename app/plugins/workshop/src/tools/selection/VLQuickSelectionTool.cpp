/*
 * Drives a brush-like selection stroke: mouse events become dabs for m_engine, whose outline is
 * shown while dragging and rendered to a mask on release. m_gesture is 0 when idle, 1 while
 * committing, 2 during a stroke and 3 after a double click. A press locks the document, saves and
 * clears the selection; Commit or AbortStroke must follow, and EndStrokeHolds gives back what the
 * press took. Between strokes, history, layer and mask signals lead to ResetFromSelection, which
 * rebuilds the labels from the document's selection. Scene positions times m_pixelRatio are canvas
 * pixels.
 */
#include "VLQuickSelectionTool.h"

#include "FeatheredMaskBuilder.h"
#include "IBrush.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTFloodFillHelper.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "LayersWidget.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "ShapeItem.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLPixelRatioRound.h"
#include "VLQuickSelectionToolBar.h"
#include "VLSelectionPainter.h"
#include "VLStringHelper.h"
#include "VLToolBoxGroups.h"

#include <QBitmap>
#include <QCursor>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>
#include <QTransform>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Called before every dab when set. An exception from it takes the same path as a failing dab and
// aborts the stroke.
std::function<void()> g_dabHook;

// Initialize registers the icon under this name and Commit sets the name on its command, so the
// two must stay equal.
const char kQuickIcon[] = "VLQuickSelectionTool:quickselection";

} // namespace

VLQuickSelectionTool::VLQuickSelectionTool()
    : VLBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000112}"), QStringLiteral("Quick Selection Tool"),
                         VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:quick_selection_24.png")),
                         tr("Quick Selection Tool"), tr("Quick Selection Tool"), QString::fromLatin1(kQuickIcon),
                         QStringLiteral("quickselection_brushes.pre")),
      m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
    // The outline is scaled by 1 / m_pixelRatio, so the ratio must be above zero.
    if (m_pixelRatio <= 0.0)
        m_pixelRatio = 1.0;
}

VLQuickSelectionTool::~VLQuickSelectionTool()
{
    ReleasePainter();
    ResetState();
    delete m_savedSelection;
}

void VLQuickSelectionTool::SetDabHookForTesting(std::function<void()> hook)
{
    g_dabHook = std::move(hook);
}

void VLQuickSelectionTool::Initialize()
{
    VLBrushToolGeneral::Initialize();
    KestCommand::SetIcon(QString::fromLatin1(kQuickIcon),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:quick_selection_24.png"))));
    VLToolBoxGroups::Bind(VLToolBoxGroups::WandGroup, VLToolBoxGroups::QuickSelectionMember, GetActivateAction(),
                          tr("Quick Selection Tool"), QIcon(GetIcon()));
}

QPixmap VLQuickSelectionTool::GetIcon() const
{
    return QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:quick_selection.png")));
}

QKeySequence VLQuickSelectionTool::GetShortcut() const
{
    return QKeySequence(Qt::Key_W);
}

VLBrushToolbarWidget* VLQuickSelectionTool::CreateToolBar()
{
    auto* bar = new VLQuickSelectionToolBar(nullptr);
    connect(bar, &VLQuickSelectionToolBar::StateChanged, this, &VLQuickSelectionTool::OnSelectionOptions);
    return bar;
}

// Null as long as the brush bar is missing or of another type, which is why callers test it.
VLQuickSelectionToolBar* VLQuickSelectionTool::GetQuickBar() const
{
    return qobject_cast<VLQuickSelectionToolBar*>(GetBrushToolBar());
}

KTDocumentInterface* VLQuickSelectionTool::Document() const
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

// ---- settings ---------------------------------------------------------------

void VLQuickSelectionTool::LoadSettings()
{
    VLBrushToolGeneral::LoadSettings();
    // The second argument of each read is the value for a first run: tool off, mode 0, size 10,
    // tolerance 15, soft edges on.
    if (VLActivateAction* action = GetActivateAction())
        action->SetChecked(ReadIntSetting(QStringLiteral("QuickSelectionTool/Active"), 0) != 0);
    if (VLQuickSelectionToolBar* bar = GetQuickBar()) {
        bar->SetState(ReadIntSetting(QStringLiteral("QuickSelectionTool/Mode"), 0));
        bar->SetSize(ReadIntSetting(QStringLiteral("QuickSelectionTool/Size"), 10));
        bar->SetTolerance(ReadIntSetting(QStringLiteral("QuickSelectionTool/Tolerance"), 15));
        bar->SetSoftEdges(VLApplication::GetUserValue(QStringLiteral("QuickSelectionTool/SoftEdges"), true).toBool());
    }
}

void VLQuickSelectionTool::SaveSettings()
{
    VLBrushToolGeneral::SaveSettings();
    VLActivateAction* action = GetActivateAction();
    VLApplication::SetUserValue(QStringLiteral("QuickSelectionTool/Active"), int(action && action->IsChecked()));
    if (VLQuickSelectionToolBar* bar = GetQuickBar()) {
        VLApplication::SetUserValue(QStringLiteral("QuickSelectionTool/Mode"), int(bar->GetState()));
        VLApplication::SetUserValue(QStringLiteral("QuickSelectionTool/Size"), bar->GetSize());
        VLApplication::SetUserValue(QStringLiteral("QuickSelectionTool/Tolerance"), bar->GetTolerance());
        VLApplication::SetUserValue(QStringLiteral("QuickSelectionTool/SoftEdges"), bar->GetSoftEdges());
    }
}

// ---- the view and the labels -------------------------------------------------

void VLQuickSelectionTool::Connect(VLDocumentView* view, bool on)
{
    // Unique connections let a view be attached again without a slot running twice per signal.
    // Switching off cuts every connection from the history and the model to this tool, including
    // any that a base class made.
    if (!view)
        return;
    KestUndoStack* history = view->GetHistory();
    KTDocumentModel* model = view->GetModel();
    if (on) {
        if (history)
            connect(history, &KestUndoStack::indexChanged, this, &VLQuickSelectionTool::OnHistoryIndexChanged,
                    Qt::UniqueConnection);
        if (model) {
            connect(model, &KTDocumentModel::MaskSelectedChanged, this, &VLQuickSelectionTool::OnMaskSelectedChanged,
                    Qt::UniqueConnection);
            connect(model, &KTDocumentModel::LayerSelectedChanged, this,
                    &VLQuickSelectionTool::OnLayerSelectedChanged, Qt::UniqueConnection);
        }
    } else {
        if (history)
            disconnect(history, nullptr, this, nullptr);
        if (model)
            disconnect(model, nullptr, this, nullptr);
    }
}

void VLQuickSelectionTool::OnViewAttached(VLDocumentView* view)
{
    VLBrushToolGeneral::OnViewAttached(view);
    Connect(view, true);
    ResetFromSelection();
}

void VLQuickSelectionTool::OnViewDetached(VLDocumentView* view)
{
    // The stroke is aborted first because it still holds the lock, the shortcuts and the saved
    // selection. AbortStroke ends by reloading the labels, so ResetState has to come after it to
    // leave the engine empty.
    if (m_gesture == 2)
        AbortStroke();
    Connect(view, false);
    ResetState();
    VLBrushToolGeneral::OnViewDetached(view);
}

void VLQuickSelectionTool::OnHistoryIndexChanged()
{
    ResetFromSelection();
}

void VLQuickSelectionTool::OnMaskSelectedChanged(bool)
{
    ResetFromSelection();
}

void VLQuickSelectionTool::OnLayerSelectedChanged(bool)
{
    ResetFromSelection();
}

// Brings the labels in line with the document's selection. It does nothing during a stroke, since
// the press has cleared the selection and the labels are then the only place where it lives on.
void VLQuickSelectionTool::ResetFromSelection()
{
    if (!GetDocumentWidget() || m_gesture == 2)
        return;
    // Pushing the tool's own command moves the history index and ends up here. The labels already
    // hold that result, so the flag is used up and they stay, with their probable values intact.
    if (m_ownCommit) {
        m_ownCommit = false;
        return;
    }
    LoadLayer(false);
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    // ResetLabels empties the chunk cache, so scanning the selection's bounds is enough: every
    // chunk outside them has no foreground.
    m_engine.ResetLabels(document->GetDocumentSize());
    ImportSelection();
    m_engine.UpdateChunkEdges(document->GetSelectionGeometry());
}

// An index of -1 matches no layer, so the next LoadLayer copies the pixels anew.
void VLQuickSelectionTool::ResetState()
{
    m_layerIndex = -1;
    m_layerSize = QSize();
    m_layerPixels.release();
    m_engine.Release();
    m_outlinePath = QPainterPath();
}

// Hands the engine a flat copy of the current raster layer. A stroke copies every time, as pixels
// can change while index and size stay equal; between strokes an unchanged index and size are
// enough to keep the copy.
void VLQuickSelectionTool::LoadLayer(bool stroke)
{
    KTDocumentInterface* document = Document();
    const int index = GetCurrentLayerIndex();
    const VLImageRGBA32* image = nullptr;
    if (document && index > 0 && document->GetLayerType(uint(index)) == KTDocumentInterface::RasterLayer &&
        !IsMaskSelected())
        image = document->GetLayerImage(uint(index));
    if (!image || image->IsNull()) {
        // With no usable layer the engine gets an empty matrix and ignores dabs. The released copy
        // also makes the next call's test for the same layer fail, so a layer that returns is
        // copied again.
        m_layerPixels.release();
        m_engine.SetLayer(cv::Mat(), QPoint());
        return;
    }
    const bool same = index == m_layerIndex && image->Size() == m_layerSize && !m_layerPixels.empty() &&
                      !m_engine.Labels().empty();
    if (!stroke && same)
        return;
    m_layerIndex = index;
    m_layerSize = image->Size();
    // The layer is tiled: one flat copy of its pixels while the document is
    // locked for the stroke.
    m_layerPixels.create(image->Height(), image->Width(), CV_8UC4);
    for (int y = 0; y < image->Height(); ++y)
        image->ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(m_layerPixels.ptr(y)), image->Width() * 4);
    m_engine.SetLayer(m_layerPixels, document->GetLayerRect(uint(index)).topLeft());
    // A stroke keeps its labels, since they carry the existing selection that the dabs add to or
    // take from.
    if (!stroke)
        m_engine.ResetLabels(document->GetDocumentSize());
}

void VLQuickSelectionTool::ImportSelection()
{
    KTDocumentInterface* document = Document();
    if (!document || !document->HasSelection())
        return;
    const VLImageRGBA32& mask = document->GetSelectionMask();
    if (mask.IsNull())
        return;
    // The engine's import returns at once on empty labels, so they are sized first.
    if (m_engine.Labels().empty())
        m_engine.ResetLabels(document->GetDocumentSize());
    QImage alpha(mask.Width(), mask.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < mask.Height(); ++y)
        mask.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(alpha.scanLine(y)), mask.Width() * 4);
    m_engine.ImportSelection(alpha, document->GetSelectionGeometry().topLeft());
}

// ---- keys and cursor ---------------------------------------------------------

void VLQuickSelectionTool::PushModifiers()
{
    // Asks for the present state of both keys instead of using the event's key, so letting go of
    // one Alt key while the other is down keeps the modifier.
    if (VLQuickSelectionToolBar* bar = GetQuickBar())
        bar->SetModifiers(KestAppKeyHook::KeyState(Qt::Key_Alt) || KestAppKeyHook::KeyState(Qt::Key_AltGr)
                              ? VLQuickSelectionToolBar::AltKey
                              : VLQuickSelectionToolBar::NoKey);
}

void VLQuickSelectionTool::OnActivationChanged(bool active)
{
    VLBrushToolGeneral::OnActivationChanged(active);
    // Alt may have gone down or up while another tool was active, with no key event reaching this
    // one.
    if (active)
        PushModifiers();
}

void VLQuickSelectionTool::OnKeyPressed(int key)
{
    if (key == Qt::Key_Alt || key == Qt::Key_AltGr)
        PushModifiers();
}

void VLQuickSelectionTool::OnKeyReleased(int key)
{
    if (key == Qt::Key_Alt || key == Qt::Key_AltGr)
        PushModifiers();
}

void VLQuickSelectionTool::OnSelectionOptions(int)
{
    if (GetDocumentView() && IsActive())
        UpdateCursor(PointerScenePos());
}

void VLQuickSelectionTool::UpdateCursor(const QPointF& scenePos)
{
    VLDocumentView* view = GetDocumentView();
    if (!view)
        return;
    if (!CanPaint(scenePos) || IsMaskSelected()) {
        view->SetOverrideCursor(QCursor(Qt::ForbiddenCursor));
        return;
    }
    VLQuickSelectionToolBar* bar = GetQuickBar();
    if (!bar)
        return;
    VLBrushToolGeneral::UpdateCursor(scenePos);
    // Set after the base call, so the cursor with the sign replaces whatever that call chose.
    view->SetOverrideCursor(MakeSignedCursor(bar->GetState() == VLQuickSelectionToolBar::AddMode));
}

// Draws the brush cursor with a small plus or minus at its lower right, on a pixmap enlarged when
// the sign would not fit.
QCursor VLQuickSelectionTool::MakeSignedCursor(bool add)
{
    const QCursor brush = GetBrushCursor();
    QPixmap pixmap = brush.pixmap();
    if (pixmap.isNull()) {
        const QBitmap bitmap = brush.bitmap(Qt::ReturnByValue);
        const QBitmap mask = brush.mask(Qt::ReturnByValue);
        if (bitmap.isNull() || mask.isNull())
            return brush;
        const QImage bits = bitmap.toImage(), masks = mask.toImage();
        QImage made(bits.size(), QImage::Format_ARGB32);
        // Rebuilds a two-colour cursor as an image: mask bit 1 gives black or white by the
        // bitmap's bit, and mask bit 0 stays transparent.
        made.fill(Qt::transparent);
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x)
                if (masks.pixelIndex(x, y))
                    made.setPixel(x, y, bits.pixelIndex(x, y) ? 0xff000000u : 0xffffffffu);
        pixmap = QPixmap::fromImage(made);
        pixmap.setDevicePixelRatio(bitmap.devicePixelRatio());
    }
    const int r = std::max(1, int(pixmap.devicePixelRatio()));
    const QImage argb = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int px = 0, py = 0, best = -1;
    // Finds the visible pixel furthest to the lower right, the one with the largest x + y. For a
    // fully transparent cursor px and py stay 0.
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0 && x + y > best) {
                best = x + y;
                px = x;
                py = y;
            }
    const QPoint hot = brush.hotSpot();
    // Scanned pixels are physical, positions here are logical. At ratio 2 a last pixel at 41 gives
    // 41 / 2 + 2 = 22, so the 9-wide sign needs a logical width of 31 and 62 physical pixels. The
    // sign never starts left of or above the hot spot.
    const int X = std::max(hot.x(), px / r + 2), Y = std::max(hot.y(), py / r + 2);
    const int logicalWidth = argb.width() / r, logicalHeight = argb.height() / r;
    QPixmap badge(r * std::max(logicalWidth, X + 9), r * std::max(logicalHeight, Y + 9));
    badge.setDevicePixelRatio(r);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPixmap(0, 0, pixmap);
    painter.fillRect(QRect(X, Y + 3, 9, 3), Qt::black);
    if (add) {
        painter.fillRect(QRect(X + 3, Y, 3, 9), Qt::black);
        painter.fillRect(QRect(X + 1, Y + 4, 7, 1), Qt::white);
        painter.fillRect(QRect(X + 4, Y + 1, 1, 7), Qt::white);
    } else {
        painter.fillRect(QRect(X + 1, Y + 4, 7, 1), Qt::white);
    }
    // The painter has to finish before its pixmap is copied into the cursor. The hot spot is
    // unchanged because the brush was drawn at the origin.
    painter.end();
    return QCursor(badge, hot.x(), hot.y());
}

// ---- strokes -------------------------------------------------------------------

QImage VLQuickSelectionTool::TipImage() const
{
    if (IBrush* brush = GetCurrentPreset())
        return brush->GetTipPixmap().toImage();
    // No preset list loaded: a round tip of the bar's size.
    VLQuickSelectionToolBar* bar = GetQuickBar();
    const int size = std::max(1, bar ? bar->GetSize() : 10);
    QImage tip(size, size, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    QPainter painter(&tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return tip;
}

// Uses the bar without a test, so callers must have checked GetQuickBar. At ratio 2 a scene
// position of (50, 30) is the canvas pixel (100, 60).
void VLQuickSelectionTool::Dab(const QPointF& scenePos)
{
    VLQuickSelectionToolBar* bar = GetQuickBar();
    if (g_dabHook)
        g_dabHook();
    m_engine.ProcessDab(scenePos * m_pixelRatio, TipImage(), bar->GetTolerance(),
                        bar->GetState() == VLQuickSelectionToolBar::SubtractMode);
}

void VLQuickSelectionTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                        const Tablet::TabletProperties&)
{
    if (button != Qt::LeftButton)
        return;
    // The press after a double click only returns the tool to idle and starts no stroke.
    if (m_gesture == 3) {
        m_gesture = 0;
        return;
    }
    KTDocumentInterface* document = Document();
    if (m_gesture != 0 || !document || !CanPaint(pos) || IsMaskSelected() || !GetQuickBar())
        return;
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    document->BeginInteractiveEdit();
    if (KestAppKeyHook* hook = KestAppKeyHook::instance())
        hook->DisableAllRegisteredShortcuts();
    document->Lock();
    // Kept so that the release goes to the document that was locked, even if the view shows
    // another by then. From m_strokeHolds on, EndStrokeHolds has something to undo.
    m_strokeDocument = document;
    m_strokeHolds = true;
    // The press clears the selection and the release records the one saved
    // here: no step may move in between.
    if (VLDocumentView* view = GetDocumentView())
        m_historyHold.Reset(view->GetHistory());
    // Set before BeginOutline clears the selection: while it is 2, ResetFromSelection returns
    // early and signals from that change cannot wipe the labels.
    m_gesture = 2;
    try {
        // The order matters. The layer is copied under the lock, BeginOutline saves the old
        // selection and shows it as the first outline, and only then does the first dab change the
        // labels.
        LoadLayer(true);
        BeginOutline();
        Dab(pos);
        m_outlinePath = m_engine.BuildOutlinePath(1.0 / m_pixelRatio);
        if (m_outline)
            m_outline->setShape(m_outlinePath);
    } catch (...) {
        AbortStroke();
    }
}

void VLQuickSelectionTool::OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                                       const Tablet::TabletProperties& tablet)
{
    if (m_gesture != 2) {
        UpdateCursor(pos);
        (void)lastPos;
        (void)buttons;
        (void)tablet;
        return;
    }
    if (!GetQuickBar())
        return;
    try {
        // One dab per reported position, with no dabs filled in between, so a fast drag can leave
        // gaps between them.
        Dab(pos);
        m_outlinePath = m_engine.BuildOutlinePath(1.0 / m_pixelRatio);
        if (m_outline)
            m_outline->setShape(m_outlinePath);
    } catch (...) {
        AbortStroke();
    }
}

void VLQuickSelectionTool::OnMouseRelease(const QPointF&, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton || m_gesture != 2)
        return;
    // Leaving 2 stops further moves from adding dabs during the commit. ResetFromSelection is no
    // longer held off by the gesture either, which is why Commit sets m_ownCommit.
    m_gesture = 1;
    try {
        Commit();
    } catch (...) {
        AbortStroke();
        m_gesture = 0;
        throw;
    }
    // Comes after the commit, so the command is pushed while the document is still locked and the
    // history still held.
    EndStrokeHolds();
    m_gesture = 0;
}

void VLQuickSelectionTool::OnDoubleClick(const QPointF&, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button == Qt::LeftButton && m_gesture == 0)
        m_gesture = 3;
}

void VLQuickSelectionTool::BeginOutline()
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = Document();
    // Returning here leaves m_outline null and the selection in place; the callers test m_outline
    // before giving it a shape.
    if (!view || !view->scene() || !document)
        return;
    view->EnableAutoscroll(false);
    auto* item = static_cast<ShapeItem*>(GeometryItem::ItemFactory(6));
    item->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    item->setAnimated(40, 6, new VLSelectionPainter(item));
    item->startAnimate();
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    delete m_savedSelection;
    // A copy, taken together with its offset before ClearSelection below. Commit uses it as the
    // undo state and AbortStroke puts it back.
    m_savedSelection = new VLImageRGBA32(document->GetSelectionMask());
    m_savedOffset = document->GetSelectionGeometry().topLeft();
    m_hadSelection = document->HasSelection();
    m_outlinePath = m_engine.BuildOutlinePath(1.0 / m_pixelRatio);
    item->setShape(m_outlinePath);
    view->scene()->addItem(item);
    m_outline = item;
    document->ClearSelection();
}

void VLQuickSelectionTool::EndStrokeHolds()
{
    // The flag makes a second call do nothing, so the lock, the interactive edit and the shortcuts
    // are given back once for each press.
    if (!m_strokeHolds)
        return;
    m_strokeHolds = false;
    if (VLDocumentView* view = GetDocumentView()) {
        if (view->IsPanningEnabled())
            view->EnablePanning(false);
        view->EnableAutoscroll(false);
    }
    if (KTDocumentInterface* document = m_strokeDocument.data()) {
        document->EndInteractiveEdit();
        if (VLDocumentView* view = GetDocumentView())
            if (KTDocumentModel* model = view->GetModel())
                model->UpdateDocumentPreview();
        document->Unlock();
    }
    m_strokeDocument = nullptr;
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    if (KestAppKeyHook* hook = KestAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
    m_historyHold.Reset();
}

void VLQuickSelectionTool::AbortStroke()
{
    if (m_outline) {
        ShapeItem* item = m_outline;
        // The member is cleared first, so nothing can reach the item through the tool between its
        // removal from the scene and its later deletion.
        m_outline = nullptr;
        if (item->scene())
            item->scene()->removeItem(item);
        item->deleteLater();
    }
    if (KTDocumentInterface* document = m_strokeDocument.data()) {
        // Put back through the stroke's own document and before EndStrokeHolds unlocks it.
        if (m_hadSelection && m_savedSelection)
            document->SetSelectionMask(*m_savedSelection, m_savedOffset);
    }
    delete m_savedSelection;
    m_savedSelection = nullptr;
    m_hadSelection = false;
    EndStrokeHolds();
    // Has to be 0 before the reload below, which returns early while a stroke is running.
    m_gesture = 0;
    // The labels may hold the broken stroke's dab: start again from the
    // selection given back.
    ResetFromSelection();
}

// Makes one undoable command of the stroke. The mask is rendered from the last outline shown, not
// from the labels, so the selection matches what was on screen.
void VLQuickSelectionTool::Commit()
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = GetDocumentView();
    if (!document || !view)
        return;
    m_ownCommit = true;
    const QPainterPath path = m_outlinePath;
    m_outlinePath = QPainterPath();
    if (m_outline) {
        ShapeItem* item = m_outline;
        m_outline = nullptr;
        if (item->scene())
            item->scene()->removeItem(item);
        item->deleteLater();
    }
    QRect rectangle;
    ProcessingData data;
    data.path = path;
    data.scale = m_pixelRatio;
    data.feather = 0;
    data.canvasSize = document->GetDocumentSize();
    // The task writes through this pointer to a local variable, so the function must not leave
    // before the wait below has ended.
    data.rectangle = &rectangle;
    VLQuickSelectionToolBar* bar = GetQuickBar();
    data.softEdges = bar && bar->GetSoftEdges();
    QFuture<VLImageRGBA32> future = QtConcurrent::run(QThreadPool::globalInstance(), [this, data]() { return RenderMask(data); });
    future.waitForFinished();
    const VLImageRGBA32 mask = future.result();

    auto* commandData = new MWSelectionCommandData;
    // Undo returns to the selection saved at the press, or to none if there was none, because the
    // document's own selection has been empty since then.
    commandData->SetNoUndoSelection(!m_hadSelection);
    if (m_hadSelection && m_savedSelection)
        commandData->SetUndoSel(m_savedOffset, *m_savedSelection);
    else
        commandData->SetUndoSel(QPoint(0, 0), VLImageRGBA32());
    // Replace is right for both modes: the labels began with the old selection, so the mask
    // already holds it with the dabs added or taken away.
    commandData->SetRedoSel(rectangle.topLeft(), mask, SelectionCommandData::Replace);
    auto* command = new MWSelectionCommand(document, true);
    command->setText(tr("Quick selection"));
    command->SetIcon(QString::fromLatin1(kQuickIcon));
    command->SetCommandData(commandData);
    delete m_savedSelection;
    m_savedSelection = nullptr;
    if (KestUndoStack* history = view->GetHistory()) {
        history->push(command);
    } else {
        // With no history no index change will come to use up the flag, so it is taken back here,
        // or the next real change would be skipped. The command is then run and deleted by hand.
        m_ownCommit = false;
        command->redo();
        delete command;
    }
}

// Runs as a pool task on its own copy of the data. The result covers only the path's bounds: a
// scene box from (10, 10) to (30, 20) at ratio 2 gives a 40 x 20 image placed at (20, 20).
VLImageRGBA32 VLQuickSelectionTool::RenderMask(ProcessingData data)
{
    QPainterPath path = data.path;
    if (data.scale != 1.0)
        path = QTransform::fromScale(data.scale, data.scale).map(path);
    QRect rect = path.boundingRect().toRect();
    if (!rect.isEmpty())
        rect &= QRect(QPoint(0, 0), data.canvasSize);
    // An empty path, or one wholly outside the canvas, gives a null image and still reports one
    // finished step, so progress does not hang.
    if (rect.isEmpty()) {
        if (data.rectangle)
            *data.rectangle = rect;
        emit ProcessingRange(0, 1);
        emit ProcessingValue(1);
        return VLImageRGBA32();
    }
    VLImageRGBA32 image(rect.width(), rect.height(), false);
    image.Fill(0u);
    // The image starts at the rectangle's corner, so the path is moved by the same amount to fall
    // inside it.
    FeatheredMaskBuilder builder(&image, path.translated(-rect.topLeft()), data.feather);
    const int steps = builder.GetStepCount();
    emit ProcessingRange(0, steps);
    for (int i = 0; i < steps; ++i) {
        builder.Step();
        emit ProcessingValue(i + 1);
    }
    if (data.softEdges)
        FeatherAlphaMask(image, rect, 1.0);
    // Stored last, so the caller gets the rectangle as it stands after the feathering call, which
    // receives it too.
    if (data.rectangle)
        *data.rectangle = rect;
    return image;
}
