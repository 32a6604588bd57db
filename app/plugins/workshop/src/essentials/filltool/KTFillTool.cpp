/*
 * Fills the selected layer or its mask with a colour or brush and makes a layer's pixels opaque,
 * each as one undo step. The menu slots end in FillLayer() or FillMask(), except that a
 * transparent fill with a selection goes to the layers widget. Those two and OnCleanupAlpha() copy
 * the pixels, compute old and new images behind a progress dialog and push a command holding both.
 * CanFill() decides whether a fill is allowed; UpdateActions() shows its answer in the menu and is
 * called again on selection, lock and document changes. Model rows count from 0, document layer
 * indexes from 1.
 */
#include "KTFillTool.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentModel.h"
#include "KTFillOptionsDialog.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KestAppKeyHook.h"
#include "KTUndefinedOperationProgress.h"
#include "KestUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "VLApplication.h"
#include "VLCompose.h"
#include "VLDocumentView.h"
#include "VLFillPath.h"
#include "VLFillProgress.h"
#include "VLMenuManager.h"
#include "VLParallel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>

#include <vector>

namespace {

QString FillTr(const char* text)
{
    return QCoreApplication::translate("KTFillTool", text);
}

// The path starts at (0, 0) because it is painted on images as large as the region, not in canvas
// coordinates.
QPainterPath WholeOf(const QSize& size)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
    return path;
}

// The menu entries: text, shortcut, slot, history text, usage event.
struct FillEntry
{
    // A null text marks a separator.
    const char* text;
    // Null when the entry has no keys.
    const char* shortcut;
    void (KTFillTool::*slot)();
};

// The order here is the order in the menu. The texts are looked up by FillTr() when the menu is
// built.
const FillEntry kFillEntries[] = {
    {"Foreground", "Alt+backspace", &KTFillTool::OnForeground},
    {"Background", "Ctrl+backspace", &KTFillTool::OnBackground},
    {"Transparent", nullptr, &KTFillTool::OnTransparent},
    {"Custom", "Shift+backspace", &KTFillTool::OnCustom},
    {nullptr, nullptr, nullptr},
    {"Dark grey", nullptr, &KTFillTool::OnGrey25},
    {"Grey", nullptr, &KTFillTool::OnGrey50},
    {"Light grey", nullptr, &KTFillTool::OnGrey75},
    {"White", nullptr, &KTFillTool::OnWhite},
    {"Red", nullptr, &KTFillTool::OnRed},
    {"Green", nullptr, &KTFillTool::OnGreen},
    {"Blue", nullptr, &KTFillTool::OnBlue},
    {"Cyan", nullptr, &KTFillTool::OnCyan},
    {"Magenta", nullptr, &KTFillTool::OnMagenta},
    {"Yellow", nullptr, &KTFillTool::OnYellow},
    {"Black", nullptr, &KTFillTool::OnBlack},
};

} // namespace

KTFillTool::KTFillTool() : KTDialogViewToolBase(nullptr, 0)
{
    connect(this, &KTViewToolBase::OnDocumentViewChanged, this, &KTFillTool::OnCurrentDocumentChanged);
    connect(this, &KTViewToolBase::CurrentDocumentLocked, this, &KTFillTool::UpdateActions);
}

KTFillTool::~KTFillTool()
{
    // The menu is made without a parent, so it must be deleted here. The action is a child of this
    // object; deleting it now also takes it off the list of children, so QObject does not delete
    // it again.
    delete m_menu.data();
    delete m_cleanupAlpha.data();
}

QCursor KTFillTool::GetCursor() const
{
    return QCursor(Qt::ArrowCursor);
}

// Adds the separator, the clean-up action and the fill submenu to the Edit menu at places 12 to
// 14. It answers null on both paths, so no button comes from here.
KToolBoxButton* KTFillTool::CreateToolBoxButton()
{
    QAction* separator = VLMenuManager::CreateAction(VLMenuManager::EditMenu, 12);
    // Without the separator nothing else is made. m_menu then stays unset and UpdateActions()
    // returns at once.
    if (!separator)
        return nullptr;
    separator->setSeparator(true);
    m_cleanupAlpha = new QAction(FillTr("Clean up alpha"), this);
    m_cleanupAlpha->setEnabled(false);
    connect(m_cleanupAlpha.data(), &QAction::triggered, this, &KTFillTool::OnCleanupAlpha);
    VLMenuManager::CreateAction(VLMenuManager::EditMenu, 13, m_cleanupAlpha);
    m_menu = new QMenu(FillTr("&Fill"));
    for (const FillEntry& entry : kFillEntries) {
        if (!entry.text) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(FillTr(entry.text));
        if (entry.shortcut) {
            action->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
            // The keys work whichever of the application's windows is active.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, entry.slot);
    }
    m_menu->setEnabled(false);
    VLMenuManager::CreateMenu(VLMenuManager::EditMenu, 14, m_menu);
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    // The hook is a shared instance that outlasts a single call. The unique connections keep a
    // second call of this method from making the slot run twice for one key press.
    connect(hook, &KestAppKeyHook::ShortcutActivatedAmbiguously, this, &KTFillTool::OnActivatedAmbiguously,
            Qt::UniqueConnection);
    connect(hook, &KestAppKeyHook::UnregisteredActivatedAmbiguously, this, &KTFillTool::OnActivatedAmbiguously,
            Qt::UniqueConnection);
    // The menu and the action start disabled; this sets them for a document that is open already.
    UpdateActions();
    return nullptr;
}

// ---- enabling ------------------------------------------------------------------

bool KTFillTool::MaskIsTarget(int row) const
{
    auto* view = qobject_cast<VLDocumentView*>(GetDocumentView() ? GetDocumentView()->GetView() : nullptr);
    // The row counts from 0, so callers holding a layer index pass index - 1. Without a view or
    // model the answer is false and the layer counts as the target.
    return view && view->GetModel() && view->GetModel()->GetMaskSelected(row);
}

bool KTFillTool::CanFill() const
{
    KTDocumentInterface* document = GetDocument();
    auto* view = qobject_cast<VLDocumentView*>(GetDocumentView() ? GetDocumentView()->GetView() : nullptr);
    // A locked document is refused before its layers are looked at.
    if (!document || !view || document->GetLockState() || !view->GetLayerSelection())
        return false;
    const QModelIndexList rows = view->GetLayerSelection()->selectedRows();
    // Fills work on exactly one layer; with none or several selected the menu is off.
    if (rows.size() != 1)
        return false;
    const int r = rows.first().row();
    const uint i = uint(r + 1);
    const uint locks = document->GetLayerLocks(i);
    // Lock bit 8 blocks both targets, bit 2 just the layer's pixels. With locks = 2 the mask can
    // still be filled while the layer cannot. The layer type matters for the layer alone, so a
    // mask can be filled on a layer of another type.
    if (MaskIsTarget(r))
        return (locks & 8) == 0;
    return document->GetLayerType(i) == 0 && (locks & (2 | 8)) == 0;
}

void KTFillTool::UpdateActions()
{
    if (!m_menu)
        return;
    const bool on = CanFill();
    m_menu->setEnabled(on);
    // The entries are switched along with the menu, because a disabled action does not answer its
    // shortcut.
    for (QAction* action : m_menu->actions())
        action->setEnabled(on);
    if (m_cleanupAlpha) {
        const QList<int> indexes = GetSelectedLayerIndexes();
        KTDocumentInterface* document = GetDocument();
        // Cleaning up changes alpha, so beyond the rules for a fill it needs the layer as target,
        // not the mask, and lock bit 1 unset. FillLayer() treats that same bit as the order to
        // keep transparency.
        m_cleanupAlpha->setEnabled(on && !indexes.isEmpty() && !MaskIsTarget(indexes.first() - 1) && document &&
                                   !(document->GetLayerLocks(uint(indexes.first())) & 1));
    }
}

// Moves the connections from the old view to the new one. Either view may be null.
void KTFillTool::OnCurrentDocumentChanged(IDocumentView* previous, IDocumentView* current)
{
    auto follow = [this](IDocumentView* documentView, bool on) {
        auto* view = qobject_cast<VLDocumentView*>(documentView ? documentView->GetView() : nullptr);
        if (!view)
            return;
        QObject* watched[] = {view->GetLayerSelection(), view->GetModel(),
                              view->GetModel() ? view->GetModel()->GetDocument() : nullptr};
        for (QObject* object : watched) {
            // Drops whatever connects this object to the tool, so connections added below need no
            // matching line here.
            if (object && !on)
                disconnect(object, nullptr, this, nullptr);
        }
        if (!on)
            return;
        if (QItemSelectionModel* rows = view->GetLayerSelection())
            connect(rows, &QItemSelectionModel::selectionChanged, this, &KTFillTool::UpdateActions);
        if (KTDocumentModel* model = view->GetModel()) {
            connect(model, &KTDocumentModel::LayerSelectedChanged, this, &KTFillTool::UpdateActions);
            connect(model, &KTDocumentModel::MaskSelectedChanged, this, &KTFillTool::UpdateActions);
            if (KTDocumentInterface* document = model->GetDocument()) {
                connect(document, &KTDocumentInterface::LocksChanged, this, &KTFillTool::UpdateActions);
                connect(document, &KTDocumentInterface::Locked, this, &KTFillTool::UpdateActions);
                connect(document, &KTDocumentInterface::Unlocked, this, &KTFillTool::UpdateActions);
            }
        }
    };
    // The old view is let go first. If both arguments are the same view, it still ends up with one
    // set of connections.
    follow(previous, false);
    follow(current, true);
    // Needed with no current view as well, since the menu must then go off.
    UpdateActions();
}

// ---- the fills -----------------------------------------------------------------

void KTFillTool::FillWithBrush(const QBrush& brush, int operation, double opacity, const QString& text)
{
    // Checked again here, since a slot can be called without the menu. A mask fill does not use
    // the operation; FillMask() has its own.
    const QList<int> indexes = GetSelectedLayerIndexes();
    if (indexes.isEmpty() || !CanFill())
        return;
    const uint i = uint(indexes.first());
    if (MaskIsTarget(int(i) - 1))
        FillMask(i, brush, opacity, text, FillTr("Fill mask:"));
    else
        FillLayer(i, brush, operation, opacity, text, FillTr("Fill a layer:"));
}

void KTFillTool::FillColour(const QColor& colour, const char* text)
{
    FillWithBrush(QBrush(colour), VLCompositionMode_SourceOver, 1.0, FillTr(text));
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_fill_color"));
}

// Computes the new pixels for the touched region away from the document, then pushes a step that
// carries them. Returns false, with nothing pushed, when there is no document or history, when the
// region is empty or when the work fails.
bool KTFillTool::FillLayer(uint i, const QBrush& brush, int operation, double opacity, const QString& text,
                           const QString& label)
{
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    if (!document || !stack)
        return false;
    // The layer is copied here and the fill's step records that copy: the
    // history stays where it is until the step is pushed, also while the
    // progress dialog's loop runs.
    const KestHistoryHold hold(stack);
    const uint locks = document->GetLayerLocks(i);
    const bool keepTransparency = locks & 1;
    const QRect L = document->GetLayerRect(i);
    // Without the transparency lock the fill covers the canvas and also what the layer has outside
    // it. A 200 x 100 layer at (-50, 100) on an 800 x 600 canvas gives a region at (-50, 0) of 850
    // x 600. With the lock the region is the layer's own rectangle, as there is nothing to colour
    // beyond it.
    QRect region = keepTransparency ? L : QRect(QPoint(0, 0), document->GetDocumentSize());
    region |= L;
    const bool hasSelection = document->HasSelection();
    const QRect selectionGeometry = hasSelection ? document->GetSelectionGeometry() : QRect();
    if (hasSelection)
        region &= selectionGeometry;
    if (region.isEmpty())
        return false;
    // The part of the region that has old pixels. With a selection at (100, 100) of 300 x 200, the
    // layer above overlaps it at (100, 100) with 50 x 100.
    const QRect overlap = region & L;
    const VLImageRGBA32 selection = hasSelection ? document->GetSelectionMask() : VLImageRGBA32();
    VLImageRGBA32 layer;
    {
        // The lock covers just the taking of the copy and is gone before the progress dialog runs.
        KTDocumentLayerLockerForRead locker(document, i);
        if (const VLImageRGBA32* image = document->GetLayerImageForRead(i))
            layer = *image;
    }
    VLImageRGBA32 undo, redo;
    VLFillProgress progress(KTMdiArea::MainWindow(), [&] {
        VLImageRGBA32 fill(region.width(), region.height());
        // Source mode puts the brush's own alpha into the image, so a transparent brush gives
        // transparent pixels.
        FillPath(fill, WholeOf(region.size()), QPainter::CompositionMode_Source, brush);
        // Canvas coordinates become layer coordinates: in the example the overlap is cropped at
        // (150, 0) of the layer.
        undo = overlap.isEmpty() ? VLImageRGBA32() : layer.Crop(overlap.translated(-L.topLeft()));
        // The new image starts as the old pixels at their place in the region, and the fill is
        // composed over them. Where the layer did not reach, there are none to bring in.
        redo = VLImageRGBA32(region.width(), region.height());
        if (!overlap.isEmpty())
            ComposeSource(undo, QRect(), redo, overlap.translated(-region.topLeft()));
        // With a selection the fill is weighted by the selection mask, which has its own origin. A
        // region at (120, 100) in a selection whose geometry starts at (100, 100) reads the mask
        // from (20, 0).
        if (!hasSelection)
            Compose(fill, QRect(), operation, redo, QRect(), opacity, keepTransparency);
        else
            ComposeMaskOn(fill, QRect(), operation, redo, QRect(), opacity, selection,
                          QRect(region.topLeft() - selectionGeometry.topLeft(), region.size()), false,
                          keepTransparency);
    });
    progress.SetProgressLabel(label);
    progress.Execute();
    // The images count only when this is true; on failure the document has not been touched.
    const bool done = progress.Finish();
    UpdateCursor();
    if (!done) {
        KTMessageBox::Critical(KTMdiArea::MainWindow(), FillTr("Operation error"),
                               FillTr("Cannot fill pixels. Unexpected error occurred."), KTMessageBox::Close,
                               KTMessageBox::Close);
        return false;
    }
    auto* data = new LayerPaintCommandData;
    data->SetUndoImage(undo, QRect());
    // The undo side holds the overlap's pixels but the whole old rectangle, since the fill may
    // have made the layer larger. The redo side has the region for both.
    data->SetUndoGeometry(L);
    data->SetRedoImage(redo, QRect());
    data->SetRedoGeometry(region);
    data->SetLayerID(i);
    // The layer has not been written here, and the command is made with true. OnCleanupAlpha()
    // writes the layer itself and passes false.
    auto* command = new LayerPaintCommand(document, true);
    command->SetCommandData(data);
    command->setText(text);
    stack->push(command);
    return true;
}

// Follows FillLayer(), with three differences: the region starts from the canvas whatever the
// transparency lock says, the ground outside the old mask depends on the mask's type, and the
// selection is worked into the fill before composing.
bool KTFillTool::FillMask(uint i, const QBrush& brush, double opacity, const QString& text, const QString& label)
{
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    if (!document || !stack)
        return false;
    // As for a layer: the step records the mask copied here.
    const KestHistoryHold hold(stack);
    const QRect L = document->GetMaskRect(i);
    // Set beforehand, so the value is defined even if the call leaves it alone.
    bool maskType = true;
    document->GetMaskType(i, maskType);
    QRect region = QRect(QPoint(0, 0), document->GetDocumentSize()) | L;
    const bool hasSelection = document->HasSelection();
    const QRect selectionGeometry = hasSelection ? document->GetSelectionGeometry() : QRect();
    if (hasSelection)
        region &= selectionGeometry;
    if (region.isEmpty())
        return false;
    const QRect overlap = region & L;
    VLImageRGBA32 mask;
    {
        KTDocumentLayerLockerForRead locker(document, i);
        if (VLImageRGBA32* image = document->GetLayerMask(i))
            mask = *image;
    }
    const VLImageRGBA32 selection = hasSelection ? document->GetSelectionMask() : VLImageRGBA32();
    VLImageRGBA32 undo, redo;
    VLFillProgress progress(KTMdiArea::MainWindow(), [&] {
        VLImageRGBA32 fill(region.width(), region.height());
        // Opaque black serves as a stencil: its alpha is first cut down to the selection, then the
        // brush replaces its colour.
        fill.Fill(KTRGBA32i(0xFF000000u));
        if (hasSelection)
            Compose(selection, QRect(region.topLeft() - selectionGeometry.topLeft(), region.size()),
                    VLCompositionMode_DestinationIn, fill, QRect(), 1.0);
        // Source-in multiplies the brush's alpha by the stencil's. Where the selection is 128, an
        // opaque brush ends at alpha 128 and a brush of alpha 128 at about 64. Without a selection
        // the brush stays as it is.
        FillPath(fill, WholeOf(region.size()), QPainter::CompositionMode_SourceIn, brush);
        undo = overlap.isEmpty() ? VLImageRGBA32() : mask.Crop(overlap.translated(-L.topLeft()));
        redo = VLImageRGBA32(region.width(), region.height());
        // Where the old mask did not reach, its value is 255 for a set type and 0 otherwise. This
        // must come before the old pixels are laid over it.
        redo.Fill(KTRGBA32i(maskType ? 0xFF000000u : 0u));
        if (!overlap.isEmpty())
            ComposeSource(undo, QRect(), redo, overlap.translated(-region.topLeft()));
        Compose(fill, QRect(), 47, redo, QRect(), opacity);
    });
    progress.SetProgressLabel(label);
    progress.Execute();
    const bool done = progress.Finish();
    UpdateCursor();
    if (!done) {
        KTMessageBox::Critical(KTMdiArea::MainWindow(), FillTr("Operation error"),
                               FillTr("Cannot fill mask pixels. Unexpected error occurred."), KTMessageBox::Close,
                               KTMessageBox::Close);
        return false;
    }
    auto* data = new LayerMaskPaintCommandData;
    data->SetUndoImage(undo, QRect());
    data->SetUndoGeometry(L);
    data->SetRedoImage(redo, QRect());
    data->SetRedoGeometry(region);
    data->SetLayerID(i);
    auto* command = new LayerMaskPaintCommand(document, true);
    command->SetCommandData(data);
    command->setText(text);
    stack->push(command);
    return true;
}

// ---- clean up alpha ------------------------------------------------------------

void KTFillTool::MakeOpaque(VLImageRGBA32& image, const QRect& area)
{
    // A null area means the whole image. Clipping also keeps the tile numbers below from being
    // negative or past the last tile.
    const QRect r = (area.isNull() ? image.GetImageRect() : area).intersected(image.GetImageRect());
    if (r.isEmpty())
        return;
    constexpr int TW = VLImageRGBA32::TileWidth;
    constexpr int TH = VLImageRGBA32::TileHeight;
    if (!image.IsTiled()) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.SetPixel(x, y, image.GetPixel(x, y).value | 0xFF000000u);
        return;
    }
    // The tiles are made the image's own first (that touches its table),
    // then one task per tile writes the alpha bytes.
    std::vector<KTRGBA32i*> tiles;
    for (int ty = r.top() / TH; ty <= r.bottom() / TH; ++ty)
        for (int tx = r.left() / TW; tx <= r.right() / TW; ++tx)
            tiles.push_back(image.TileForWrite(tx, ty));
    VLParallelFor(int(tiles.size()), [&tiles](int index) {
        auto* pixels = reinterpret_cast<quint32*>(tiles[size_t(index)]);
        if (!pixels)
            return;
        // Whole tiles are written, so pixels outside the area but in a touched tile turn opaque
        // too. A caller that passes an area must take just that area from the image, as
        // OnCleanupAlpha() does.
        for (int n = 0; n < TW * TH; ++n)
            pixels[n] |= 0xFF000000u;
    });
}

// Sets the alpha of the layer, or of its selected part, to opaque and leaves the colours. Unlike
// the fills it writes the layer itself before it pushes the step.
void KTFillTool::OnCleanupAlpha()
{
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    const QList<int> indexes = GetSelectedLayerIndexes();
    // The action's enabled state stands in for the checks made in UpdateActions(), including the
    // one for the transparency lock.
    if (!document || indexes.isEmpty() || !m_cleanupAlpha || !m_cleanupAlpha->isEnabled())
        return;
    const uint i = uint(indexes.first());
    // The step records the layer copied here, as the fills' do.
    const KestHistoryHold hold(stack);
    const QRect L = document->GetLayerRect(i);
    const bool hasSelection = document->HasSelection();
    const QRect G = document->GetSelectionGeometry();
    VLImageRGBA32 previous;
    {
        KTDocumentLayerLockerForRead locker(document, i);
        if (const VLImageRGBA32* image = document->GetLayerImageForRead(i))
            previous = *image;
    }
    const VLImageRGBA32 selection = hasSelection ? document->GetSelectionMask() : VLImageRGBA32();
    // The selection's bounds in the coordinates of its own mask. They stay empty without a
    // selection, and also when a selection covers nothing.
    const QRect bounding = hasSelection ? document->GetSelectionBoundingRect().translated(-G.topLeft()) : QRect();
    // Leads from selection mask to layer coordinates. With the selection geometry at (100, 100)
    // and the layer at (40, 70) it is (60, 30), so mask pixel (5, 5) is layer pixel (65, 35).
    const QPoint offset = G.topLeft() - L.topLeft();
    VLImageRGBA32 result;
    VLFillProgress progress(KTMdiArea::MainWindow(), [&] {
        result = previous;
        // No selection means the whole layer; a selection that covers nothing leaves the result
        // equal to the old pixels.
        if (bounding.isEmpty()) {
            if (!hasSelection)
                MakeOpaque(result);
            return;
        }
        // A second copy is made fully opaque, restricted by the selection and then applied to the
        // result. The result outside P thus keeps its old alpha, even where MakeOpaque() went
        // beyond the area.
        VLImageRGBA32 opaque = previous;
        const QRect P = bounding.translated(offset);
        MakeOpaque(opaque, P);
        Compose(selection, bounding, VLCompositionMode_SelectionRestrictPrepare, opaque, P, 1.0);
        Compose(opaque, P, VLCompositionMode_SelectionRestrictApply, result, P, 1.0);
    });
    progress.SetProgressLabel(FillTr("Clean up alpha:"));
    progress.Execute();
    const bool done = progress.Finish();
    UpdateCursor();
    if (!done) {
        KTMessageBox::Critical(KTMdiArea::MainWindow(), FillTr("Operation error"),
                               FillTr("Cannot cleans up alpha. Unexpected error occurred."), KTMessageBox::Close,
                               KTMessageBox::Close);
        return;
    }
    {
        // The block ends the write lock before BlendRect() is called, and the layer is written
        // first so that the blend sees the new pixels.
        KTDocumentLayerLockerForWrite locker(document, i);
        if (VLImageRGBA32* image = document->GetLayerImage(i))
            *image = result;
    }
    const QRect blend = hasSelection ? (G & L) : QRect(QPoint(0, 0), document->GetDocumentSize());
    if (!blend.isEmpty())
        document->BlendRect(blend);
    auto* data = new LayerPaintCommandData;
    data->SetLayerID(i);
    data->SetUndoGeometry(L);
    if (hasSelection) {
        // With a selection the step keeps just the shared part, in layer coordinates. A geometry
        // of 50 x 50 at (100, 100) over a 100 x 60 layer at (40, 70) shares 40 x 30, found at (60,
        // 30) in the layer.
        const QRect D = (G & L).translated(-L.topLeft());
        const VLImageRGBA32 undo = D.isEmpty() ? VLImageRGBA32() : previous.CopyRegion(D);
        const VLImageRGBA32 redo = D.isEmpty() ? VLImageRGBA32() : result.CopyRegion(D);
        data->SetUndoImage(undo, undo.GetImageRect());
        data->SetRedoImage(redo, redo.GetImageRect());
        data->SetRedoGeometry(G & L);
    } else {
        data->SetRedoGeometry(L);
        data->SetUndoImage(previous, QRect());
        data->SetRedoImage(result, QRect());
    }
    auto* command = new LayerPaintCommand(document, false);
    command->SetCommandData(data);
    command->setText(FillTr("Clean up alpha"));
    // Without a history the layer stays changed and there is no step, so the command has no other
    // owner and is deleted here.
    if (stack)
        stack->push(command);
    else
        delete command;
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_clean_up_alpha"));
}

// ---- the entries ---------------------------------------------------------------

void KTFillTool::OnForeground()
{
    const QList<int> indexes = GetSelectedLayerIndexes();
    // Masks have a foreground colour of their own, so the target is settled before the colour is
    // read.
    const bool mask = !indexes.isEmpty() && MaskIsTarget(indexes.first() - 1);
    FillWithBrush(QBrush(mask ? VLApplication::GetMaskForeground() : VLApplication::GetForeground()),
                  VLCompositionMode_SourceOver, 1.0, FillTr("Fill with foreground"));
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_fill_foreground"));
}

void KTFillTool::OnActivatedAmbiguously(const QKeySequence& sequence, int)
{
    // When two shortcuts share the same keys, Qt reports the press as ambiguous instead of
    // triggering an action. For Alt+backspace the tie goes to the foreground fill; other sequences
    // are ignored here.
    if (sequence.matches(QKeySequence(QStringLiteral("Alt+backspace"))) != QKeySequence::ExactMatch || !CanFill())
        return;
    OnForeground();
}

void KTFillTool::OnBackground()
{
    const QList<int> indexes = GetSelectedLayerIndexes();
    const bool mask = !indexes.isEmpty() && MaskIsTarget(indexes.first() - 1);
    FillWithBrush(QBrush(mask ? VLApplication::GetMaskBackground() : VLApplication::GetBackground()),
                  VLCompositionMode_SourceOver, 1.0, FillTr("Fill with background"));
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_fill_background"));
}

// With a selection the layers widget deletes the selected part under this history text, and
// without that widget nothing happens. Without a selection the whole target is filled.
void KTFillTool::OnTransparent()
{
    KTDocumentInterface* document = GetDocument();
    if (!document || !CanFill())
        return;
    if (document->HasSelection()) {
        if (LayersWidget* layers = LayersWidget::GetInstance())
            layers->DeleteSelection(FillTr("Fill with transparent"));
        return;
    }
    const QList<int> indexes = GetSelectedLayerIndexes();
    const bool mask = !indexes.isEmpty() && MaskIsTarget(indexes.first() - 1);
    // Source mode matters for a layer: composing a transparent colour over the pixels would leave
    // them as they were. A mask gets opaque black, because FillMask() ignores the mode and weighs
    // the fill by the brush's alpha.
    FillWithBrush(QBrush(mask ? QColor(Qt::black) : QColor(0, 0, 0, 0)), VLCompositionMode_Source, 1.0,
                  FillTr("Fill with transparent"));
}

void KTFillTool::OnCustom()
{
    const QList<int> indexes = GetSelectedLayerIndexes();
    // Checked before the dialog, so it does not open when there is nothing to fill.
    if (indexes.isEmpty() || !CanFill())
        return;
    KTFillOptionsDialog dialog(KTMdiArea::MainWindow());
    dialog.SetRenderOptionsVisible(false);
    if (dialog.Exec() != 1)
        return;
    // The dialog speaks in percent, the fills in 0 to 1: 75 becomes 0.75.
    const double opacity = dialog.GetOpacity() * 0.01;
    const uint i = uint(indexes.first());
    // A mask takes the dialog's separate mask brush and no composition mode; a layer uses both the
    // contents brush and the mode.
    if (MaskIsTarget(int(i) - 1))
        FillMask(i, dialog.GetContentsMaskBrush(), opacity, FillTr("Fill mask"), FillTr("Fill mask:"));
    else
        FillLayer(i, dialog.GetContentsBrush(), dialog.GetCompositionMode(), opacity, FillTr("Fill layer"),
                  FillTr("Fill layer:"));
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_fill_custom"));
}

void KTFillTool::OnGrey25()
{
    // Qt's dark grey, 128 in each channel.
    FillColour(QColor(Qt::darkGray), "Fill with dark grey");
}

void KTFillTool::OnGrey50()
{
    // Qt's grey, 160, 160 and 164, which is lighter than the middle value 128.
    FillColour(QColor(Qt::gray), "Fill with grey");
}

void KTFillTool::OnGrey75()
{
    // Qt's light grey, 192 in each channel.
    FillColour(QColor(Qt::lightGray), "Fill with light grey");
}

void KTFillTool::OnWhite()
{
    FillColour(QColor(Qt::white), "Fill with white");
}

void KTFillTool::OnRed()
{
    // Red and the colours after it are Qt's full-strength ones, with each channel at 0 or 255.
    FillColour(QColor(Qt::red), "Fill with red");
}

void KTFillTool::OnGreen()
{
    FillColour(QColor(Qt::green), "Fill with green");
}

void KTFillTool::OnBlue()
{
    FillColour(QColor(Qt::blue), "Fill with blue");
}

void KTFillTool::OnCyan()
{
    FillColour(QColor(Qt::cyan), "Fill with cyan");
}

void KTFillTool::OnMagenta()
{
    FillColour(QColor(Qt::magenta), "Fill with magenta");
}

void KTFillTool::OnYellow()
{
    FillColour(QColor(Qt::yellow), "Fill with yellow");
}

void KTFillTool::OnBlack()
{
    FillColour(QColor(Qt::black), "Fill with black");
}
