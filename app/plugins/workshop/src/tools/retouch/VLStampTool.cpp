/*
 * Clones pixels from a picked source and previews them under the pointer. A click with the pick
 * key stores document, point and layer through SetStampSource; PreparePaintFunction combines them
 * with a reference point kept per target document and sets up the paint function for the stroke.
 * The preview comes from ComputePattern on a pool thread, one run at a time: m_busy guards it, and
 * picks or previews asked for meanwhile wait until OnPatternFinished replays them. The run reads
 * documents through plain pointers, so closing the source document waits for it.
 */
#include "VLStampTool.h"

#include "IBrush.h"
#include "IBrushTransfer.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTMessageBox.h"
#include "KTStyleProxy.h"
#include "KestAppKeyHook.h"
#include "VLApplication.h"
#include "VLCommonInfo.h"
#include "VLDocumentView.h"
#include "VLHealingSolver.h"
#include "VLImage.h"
#include "VLOSInfo.h"
#include "VLPixelRatioRound.h"
#include "VLStampToolbar.h"
#include "VLStringHelper.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent>

#include <vector>

namespace {

VLRetouchTool::Identity StampIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000008}");
    identity.name = QStringLiteral("Stamp Tool");
    identity.icon = QStringLiteral("theme:tool-bar-stamp.png");
    identity.displayName = QCoreApplication::translate("VLStampTool", "Stamp tool");
    identity.commandText = QCoreApplication::translate("VLStampTool", "Stamp tool");
    identity.commandIconKey = QStringLiteral("VLStampTool:brush");
    identity.presetFile = QStringLiteral("stamptool_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:tool-bar-stamp_24.png");
    identity.position = 6;
    identity.shortcut = QKeySequence(Qt::Key_S);
    return identity;
}

} // namespace

// Text is matched by hand because QVariant::toBool takes any text but an empty one, "0" and
// "false" as true. Here " TRUE " gives true, while "yes" gives the fallback.
bool VLStampTool::ReadBoolSetting(const QString& key, bool fallback)
{
    const QVariant value = VLApplication::GetUserValue(key, fallback);
    if (!value.isValid())
        return fallback;
    if (value.type() == QVariant::String) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return fallback;
    }
    return value.toBool();
}

// The key that turns a click into a pick. The key handlers compare events with it and OnMousePress
// polls it, so both have to take it from here.
int VLStampTool::PickKey()
{
    const int code = VLCommonInfo::getOSInfo().code;
    if (code == 204)
        return Qt::Key_Control;
    if (code == 300)
        return Qt::Key_Meta;
    return Qt::Key_Alt;
}

QString VLStampTool::PickKeyName()
{
    return VLCommonInfo::getOSInfo().code == 204 ? QStringLiteral("Ctrl") : QStringLiteral("Alt");
}

VLStampTool::VLStampTool(QObject* parent) : VLStampTool(StampIdentity(), parent) {}

VLStampTool::VLStampTool(const Identity& identity, QObject* parent)
    : VLRetouchTool(identity, parent),
      m_watcher(new QFutureWatcher<PatternResult>(this)),
      m_sourceCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:stamp_sel_cursor.png"))), 7, 7),
      m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
    // The ratio is used as a divisor for stroke and preview positions, so zero or a negative value
    // becomes 1.
    if (m_pixelRatio <= 0.0)
        m_pixelRatio = 1.0;
    // Connected before a future is ever set, so that a quick run cannot finish unnoticed. The
    // first slot shows the result, the second frees the tool for the next run.
    connect(m_watcher, &QFutureWatcher<PatternResult>::resultReadyAt, this, &VLStampTool::OnPatternReady);
    connect(m_watcher, &QFutureWatcher<PatternResult>::finished, this, &VLStampTool::OnPatternFinished);
}

VLStampTool::~VLStampTool()
{
    // The pending flags are cleared so that the end of this run starts no other, and the wait
    // keeps the run from outliving the tool.
    if (m_busy) {
        m_pickPending = false;
        m_previewPending = false;
        m_watcher->waitForFinished();
    }
    // Deleted here and not left to QObject's clean-up of children, which would come after this
    // class's members are gone. ReleasePainter likewise has to run while m_function exists.
    delete m_watcher;
    m_watcher = nullptr;
    ReleasePainter();
    RemoveOverlay();
}

void VLStampTool::LoadSettings()
{
    VLRetouchTool::LoadSettings();
    auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar());
    // Without a bar there is nothing to fill. AllLayers, Aligned and BarBlendMode then answer with
    // the same values that serve as fallbacks below: true, true and 0.
    if (!bar)
        return;
    bar->SetBlendMode(ReadIntSetting(SettingKey(QStringLiteral("mode")), 0));
    bar->SetAllLayers(ReadBoolSetting(SettingKey(QStringLiteral("alllayers")), true));
    bar->SetAligned(ReadBoolSetting(SettingKey(QStringLiteral("aligned")), true));
}

void VLStampTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar());
    // Without a bar the stored values stay as they are and are not overwritten with defaults.
    if (!bar)
        return;
    VLApplication::SetUserValue(SettingKey(QStringLiteral("mode")), bar->GetBlendMode());
    VLApplication::SetUserValue(SettingKey(QStringLiteral("alllayers")), bar->IsAllLayers());
    VLApplication::SetUserValue(SettingKey(QStringLiteral("aligned")), bar->IsAligned());
}

VLBrushToolbarWidget* VLStampTool::CreateToolBar()
{
    return new VLStampToolbar;
}

QString VLStampTool::GetModeName() const
{
    return QStringLiteral("Stamp");
}

VLStampPaintFunction* VLStampTool::NewPaintFunction() const
{
    return new VLStampPaintFunction;
}

VLBrushTraceProcessor* VLStampTool::CreateTraceProcessor()
{
    // The same order as MakeProcessor, with the object coming from NewPaintFunction: the base lets
    // go of the old function before reset destroys it, and so never holds a dangling pointer.
    SetPaintFunction(nullptr);
    m_function.reset(NewPaintFunction());
    SetPaintFunction(m_function.get());
    return new VLBrushTracePaintProcessor<VLStampPaintFunction>(m_function.get());
}

void VLStampTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

bool VLStampTool::AllLayers() const
{
    auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar());
    return bar ? bar->IsAllLayers() : true;
}

bool VLStampTool::Aligned() const
{
    auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar());
    return bar ? bar->IsAligned() : true;
}

int VLStampTool::BarBlendMode() const
{
    auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar());
    return bar ? bar->GetBlendMode() : 0;
}

int VLStampTool::BarOpacity() const
{
    auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar());
    return bar ? bar->GetOpacity() : 100;
}

// For callers that have no event position at hand, such as activation, the end of a stroke or a
// switch on the bar. Without a view it gives the origin.
QPointF VLStampTool::CursorScenePoint() const
{
    VLDocumentView* view = GetDocumentView();
    if (!view)
        return QPointF();
    return view->mapToScene(view->viewport()->mapFromGlobal(QCursor::pos()));
}

// ---- views, keys and the pointer ------------------------------------------------

void VLStampTool::OnViewAttached(VLDocumentView* view)
{
    // A key release may have gone elsewhere, so a newly attached view starts outside pick mode.
    m_picking = 0;
    if (view) {
        // The pointer may already rest on the view, in which case no hover event has to come; its
        // position is asked for instead.
        m_pointerInside = view->viewport()->rect().contains(view->viewport()->mapFromGlobal(QCursor::pos()));
        if (auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar())) {
            // Unique connections keep a repeated attach from calling the slots twice per signal.
            connect(bar, &VLStampToolbar::Aligned, this, &VLStampTool::OnAligned, Qt::UniqueConnection);
            connect(bar, &VLStampToolbar::AllLayers, this, &VLStampTool::OnAllLayers, Qt::UniqueConnection);
        }
    }
    VLRetouchTool::OnViewAttached(view);
    if (view && m_pointerInside && IsActive()) {
        CreateSourceOverlay();
        RequestPattern(CursorScenePoint());
    }
}

void VLStampTool::OnActivationChanged(bool active)
{
    VLRetouchTool::OnActivationChanged(active);
    if (!active) {
        RemoveOverlay();
        return;
    }
    VLDocumentView* view = GetDocumentView();
    // The tool can be switched on by its shortcut while the pointer rests on the canvas, so the
    // flag cannot wait for OnHoverEnter.
    m_pointerInside = view && view->viewport()->rect().contains(view->viewport()->mapFromGlobal(QCursor::pos()));
    if (m_pointerInside) {
        CreateSourceOverlay();
        RequestPattern(CursorScenePoint());
    }
}

void VLStampTool::OnViewDetached(VLDocumentView* view)
{
    m_picking = 0;
    if (view) {
        if (auto* bar = qobject_cast<VLStampToolbar*>(GetBrushToolBar())) {
            disconnect(bar, &VLStampToolbar::Aligned, this, &VLStampTool::OnAligned);
            disconnect(bar, &VLStampToolbar::AllLayers, this, &VLStampTool::OnAllLayers);
        }
    }
    // The overlay is an item of the view's scene, so it is taken out before the base class lets go
    // of the view.
    RemoveOverlay();
    VLRetouchTool::OnViewDetached(view);
}

void VLStampTool::OnKeyPressed(int key)
{
    if (key != PickKey())
        return;
    // While set, CreateBrushCursor returns the source cursor and OnPatternReady keeps the overlay
    // hidden, even if a preview finishes while the key is down.
    m_picking = 1;
    UpdateCursorAsync();
    if (m_overlay)
        m_overlay->setVisible(false);
}

void VLStampTool::OnKeyReleased(int key)
{
    if (key != PickKey())
        return;
    m_picking = 0;
    UpdateCursorAsync();
    if (m_overlay && m_overlay->scene())
        m_overlay->setVisible(true);
}

QCursor VLStampTool::CreateBrushCursor()
{
    if (m_picking)
        return m_sourceCursor;
    return VLRetouchTool::CreateBrushCursor();
}

void VLStampTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                               const Tablet::TabletProperties& tablet)
{
    // Asks for the key's present state and not m_picking, which changes only with the key events
    // that reach this tool.
    if (!KestAppKeyHook::KeyState(PickKey())) {
        VLRetouchTool::OnMousePress(pos, button, buttons, tablet);
        return;
    }
    // The left button has to be the only one down; left and right together pick nothing.
    if (buttons != Qt::LeftButton)
        return;
    KTDocumentInterface* document = CurrentDocument();
    const int layer = GetCurrentLayerIndex();
    // A pick during a preview run is put aside, and a later one replaces it. RequestPattern
    // applies it when the run has finished. The pending document is watched for closing meanwhile,
    // and the former one is let go first.
    if (m_busy) {
        if (m_pendingDocument)
            disconnect(m_pendingDocument, &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveUnprocessed);
        m_pendingDocument = document;
        m_pendingPoint = pos;
        m_pendingLayer = layer;
        m_pickPending = true;
        m_previewPending = true;
        m_lastPreviewPoint = pos;
        if (document)
            connect(document, &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveUnprocessed,
                    Qt::UniqueConnection);
        return;
    }
    SetStampSource(document, pos, layer);
    RequestPattern(pos);
}

void VLStampTool::OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                              const Tablet::TabletProperties& tablet)
{
    if (buttons != Qt::NoButton) {
        VLRetouchTool::OnMouseMove(pos, lastPos, buttons, tablet);
        return;
    }
    VLRetouchTool::OnMouseMove(pos, lastPos, buttons, tablet);
    // The preview follows the pointer only with no button down. During a stroke there is no
    // overlay: PreparePaintFunction removes it and OnPaintCompleted brings it back.
    if (m_sourceDocument)
        RequestPattern(pos);
}

void VLStampTool::OnHoverEnter(const QPointF& pos)
{
    m_pointerInside = true;
    CreateSourceOverlay();
    RequestPattern(pos);
}

void VLStampTool::OnHoverLeave(const QPointF&)
{
    m_pointerInside = false;
    RemoveOverlay();
}

void VLStampTool::UpdateSourcePreview()
{
    // An existing overlay tells that a preview is in use; without one a run would be wasted, as
    // OnPatternReady drops its result.
    if (m_overlay)
        RequestPattern(CursorScenePoint());
}

void VLStampTool::OnAligned(bool)
{
    UpdateSourcePreview();
}

void VLStampTool::OnAllLayers(bool)
{
    UpdateSourcePreview();
}

void VLStampTool::OnPaintCompleted()
{
    if (!m_pointerInside)
        return;
    CreateSourceOverlay();
    RequestPattern(CursorScenePoint());
}

// ---- the source ------------------------------------------------------------------

void VLStampTool::SetStampSource(KTDocumentInterface* document, const QPointF& point, int layer)
{
    // The links to the old source go before the new ones are made. The references go too: they
    // were set by strokes with the old source point, and the next stroke on each document has to
    // set a new one.
    if (m_sourceDocument) {
        disconnect(m_sourceDocument, &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveStampSource);
        disconnect(m_sourceDocument, &KTDocumentInterface::LayerDeleted, this, &VLStampTool::OnSourceLayerDeleted);
        disconnect(m_sourceDocument, &KTDocumentInterface::LayerCreated, this, &VLStampTool::OnSourceLayerCreated);
        for (auto it = m_references.cbegin(); it != m_references.cend(); ++it)
            disconnect(it.key(), &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveAligned);
        m_references.clear();
    }
    m_sourceDocument = document;
    m_sourceLayer = layer;
    m_sourcePoint = point;
    if (document) {
        connect(document, &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveStampSource,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::LayerDeleted, this, &VLStampTool::OnSourceLayerDeleted,
                Qt::UniqueConnection);
        connect(document, &KTDocumentInterface::LayerCreated, this, &VLStampTool::OnSourceLayerCreated,
                Qt::UniqueConnection);
    }
    OnSourceChanged();
}

void VLStampTool::OnSourceLayerCreated(uint index)
{
    // Keeps the index on the same layer when one is inserted at or below it: with source 3, a new
    // layer at 2 moves it to 4, and a new layer at 4 leaves it at 3. A lost source (-1) stays
    // lost.
    if (m_sourceLayer != -1 && int(index) <= m_sourceLayer)
        ++m_sourceLayer;
}

void VLStampTool::OnSourceLayerDeleted(uint index)
{
    if (m_sourceLayer == -1)
        return;
    // With source 3, deleting layer 3 leaves -1, which CheckSource refuses unless all layers are
    // sampled; deleting layer 1 moves the source to 2.
    if (int(index) == m_sourceLayer) {
        m_sourceLayer = -1;
        OnSourceChanged();
    } else if (int(index) < m_sourceLayer) {
        --m_sourceLayer;
    }
}

void VLStampTool::ForgetSourceLayer()
{
    // The run may still be reading the layer. Waiting does not clear m_busy: that happens in
    // OnPatternFinished, once the watcher's signal is delivered.
    if (m_busy)
        m_watcher->waitForFinished();
    m_sourceLayer = -1;
    OnSourceChanged();
}

void VLStampTool::OnRemoveStampSource(KTDocumentInterface* document)
{
    if (document != m_sourceDocument)
        return;
    // The run holds a plain pointer to this document and may have it locked for reading, so
    // closing has to wait until it ends.
    if (m_busy)
        m_watcher->waitForFinished();
    m_sourceDocument = nullptr;
    OnSourceChanged();
}

void VLStampTool::OnRemoveAligned(KTDocumentInterface* document)
{
    // The keys are plain pointers. A stale entry could match a later document at the same address
    // and give it a reference it never had.
    m_references.remove(document);
}

void VLStampTool::OnRemoveUnprocessed(KTDocumentInterface* document)
{
    if (document != m_pendingDocument)
        return;
    // Only the pick is dropped; m_previewPending stays, so the preview is still renewed after the
    // run.
    m_pendingDocument = nullptr;
    m_pickPending = false;
}

void VLStampTool::PostMessage(const QString& text, int defaultButton)
{
    // Put off to the event loop, since a modal box opened here would run its own loop in the
    // middle of the mouse press. With this as context, the call lapses if the tool is destroyed
    // first.
    QTimer::singleShot(0, this, [this, text, defaultButton]() {
        KTMessageBox::Critical(GetDocumentView(), QStringLiteral("Velmora"), text, KTMessageBox::Close, defaultButton);
    });
}

void VLStampTool::PostStampMessage(int which)
{
    const QString name = PickKeyName();
    QString text;
    int defaultButton = KTMessageBox::Close;
    if (which == 1) {
        text = tr("Source area is not defined! Use '%1-Click' to define it.").arg(name, 0, QLatin1Char(' '));
        defaultButton = KTMessageBox::NoButton;
    } else if (which == 2) {
        text = tr("Could not use the stamp because the source layer is moved or deleted. Use \"%1-click\" to define "
                  "source area")
                   .arg(name, 0, QLatin1Char(' '));
    } else {
        text = tr("Could not use the stamp because the source layer is an adjustment layer.");
    }
    PostMessage(text, defaultButton);
}

bool VLStampTool::CheckSource()
{
    if (!m_sourceDocument) {
        PostStampMessage(1);
        return false;
    }
    // The composite needs no particular layer, so a lost or unsuitable source layer does not
    // matter from here on.
    if (AllLayers())
        return true;
    if (m_sourceLayer == -1) {
        PostStampMessage(2);
        return false;
    }
    const bool adjustment = m_sourceDocument->GetLayerType(uint(m_sourceLayer)) == 2;
    // Tested before the adjustment case: an adjustment layer has no pixels to clone, but its mask
    // can still be the source when a mask is being painted.
    if (IsMaskSelected() && m_sourceDocument->HasLayerMask(uint(m_sourceLayer)))
        return true;
    if (adjustment) {
        PostStampMessage(3);
        return false;
    }
    return true;
}

bool VLStampTool::PreparePaintFunction(const QPointF& point)
{
    if (!m_function || !CheckSource())
        return false;
    KTDocumentInterface* document = CurrentDocument();
    // Brought to the unit of m_sourcePoint and of the preview's points, which are multiplied by
    // the ratio before use. With a ratio of 2, a press at 600 is kept as 300 and handed to the
    // paint function as 600 again.
    const QPointF start = point / m_pixelRatio;
    if (!m_references.contains(document)) {
        m_references.insert(document, start);
        connect(document, &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveAligned,
                Qt::UniqueConnection);
    } else if (!Aligned()) {
        // Unaligned strokes each start at the source point again. Aligned ones keep the reference
        // of the first stroke, so the distance between source and pointer stays the same from
        // stroke to stroke.
        m_references[document] = start;
    }
    // Layer 0 stands for the picture of all layers, here as in RequestPattern.
    const int sourceLayer = AllLayers() ? 0 : m_sourceLayer;
    m_function->SetSourceLayer(sourceLayer);
    m_function->SetSourcePoint(m_sourcePoint * m_pixelRatio);
    m_function->SetAlignedOffset(m_references.value(document) * m_pixelRatio);
    m_function->SetDocument(document);
    m_function->SetBlendMode(VLBrushBlendOperation(BarBlendMode()));
    m_function->SetLayerIndex(GetCurrentLayerIndex());
    m_function->SetMaskSelected(IsMaskSelected());
    m_function->SetOpacity(BarOpacity());
    m_function->SetSourceDocument(m_sourceDocument);
    if (sourceLayer > 0) {
        m_sourceDocument->EmitAboutRequesAdditionalLayer(uint(sourceLayer));
        m_sourceDocument->EmitAboutRequesAdditionalMask(uint(sourceLayer));
        m_function->SetSourceLayer(sourceLayer);
    }
    IBrush* brush = GetCurrentPreset();
    if (!brush)
        return false;
    if (auto* transfer = dynamic_cast<IBrushTransfer*>(brush))
        m_function->SetTransferEnabled(transfer->IsEnabled());
    // Composed only when all layers are sampled; a single source layer gets an empty image.
    m_function->SetSourceComposite(sourceLayer == 0 ? ComposeSourceLayers(m_sourceDocument) : VLImageRGBA32());
    // Done last, so that a refused stroke leaves the preview in place. OnPaintCompleted creates it
    // again.
    RemoveOverlay();
    return true;
}

VLImageRGBA32 VLStampTool::ComposeSourceLayers(KTDocumentInterface* source)
{
    // The composite follows a change of the layers only once the blending
    // thread has composed it, and a pass begun before the change may still
    // put the older picture back meanwhile: a stroke sampling all layers
    // takes them as they stand at the press, composed here. A document
    // whose style shows effects flattens to its styled picture, which the
    // composite is not: its strokes keep reading the composite.
    if (!source)
        return VLImageRGBA32();
    if (source->IsStyleEnabled())
        if (KTStyleProxy* style = source->GetStyleProxy(); style && style->GetEffectiveEffectCount() > 0)
            return VLImageRGBA32();
    VLImageRGBA32 composed = source->GetFlattenedImage();
    // A picture of another size would not fit the coordinates of layer 0, so it is given up for an
    // empty image, as in the cases above.
    if (composed.Size() != source->GetLayerRect(0).size())
        return VLImageRGBA32();
    return composed;
}

// ---- the preview ----------------------------------------------------------------

void VLStampTool::CreateSourceOverlay()
{
    VLDocumentView* view = GetDocumentView();
    // A tool not in effect shows nothing on any canvas.
    if (m_overlay || !view || !view->scene() || !IsActive())
        return;
    m_overlay = new QGraphicsPixmapItem;
    // Hidden until OnPatternReady gives it a picture and a position; the high z value lifts it
    // above items with lower ones.
    m_overlay->setVisible(false);
    m_overlay->setZValue(1e6);
    view->scene()->addItem(m_overlay);
}

void VLStampTool::RemoveOverlay()
{
    if (!m_overlay)
        return;
    if (QGraphicsScene* scene = m_overlay->scene())
        scene->removeItem(m_overlay);
    // Taking an item out of its scene hands ownership back to the caller, so it has to be deleted
    // here.
    delete m_overlay;
    m_overlay = nullptr;
}

void VLStampTool::RequestPattern(const QPointF& point)
{
    // Only the latest point is kept, so a burst of mouse moves during one run leads to a single
    // further run.
    if (m_busy) {
        m_lastPreviewPoint = point;
        m_previewPending = true;
        return;
    }
    // The pick put aside by OnMousePress takes effect here, where no run is active. The link for
    // closing is cut first, because SetStampSource makes its own.
    if (m_pickPending && m_pendingDocument) {
        disconnect(m_pendingDocument, &KTDocumentInterface::AboutToClose, this, &VLStampTool::OnRemoveUnprocessed);
        SetStampSource(m_pendingDocument, m_pendingPoint, m_pendingLayer);
        m_pendingDocument = nullptr;
        m_pickPending = false;
    }
    m_previewPending = false;
    if (!m_sourceDocument)
        return;
    // With the reference equal to the pointer the two cancel out, and the preview shows the source
    // point itself wherever the pointer is. That holds for unaligned strokes and before the first
    // stroke on a document.
    QPointF reference = point;
    KTDocumentInterface* document = CurrentDocument();
    if (Aligned() && m_references.contains(document))
        reference = m_references.value(document);
    IBrush* brush = GetCurrentPreset();
    if (!brush)
        return;
    PatternData data;
    // Converted here because a QPixmap belongs to the GUI thread, while the run may read a QImage.
    // The fixed format lets it take the alpha straight from the lines.
    data.tip = brush->GetTipPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    if (data.tip.isNull())
        return;
    data.sourceDocument = m_sourceDocument;
    data.sourceLayer = AllLayers() ? 0 : m_sourceLayer;
    data.sourcePoint = m_sourcePoint;
    data.referencePoint = reference;
    data.pointerPoint = point;
    data.maskTarget = IsMaskSelected();
    data.pixelRatio = m_pixelRatio;
    if (HealsPreview()) {
        data.heal = true;
        data.targetDocument = document;
        data.targetLayer = GetCurrentLayerIndex();
    }
    // Set before the run starts and cleared only in OnPatternFinished. The run gets data by value,
    // so the tool's members may change meanwhile.
    m_busy = true;
    m_watcher->setFuture(QtConcurrent::run(&VLStampTool::ComputePattern, data));
}

VLStampTool::PatternResult VLStampTool::ComputePattern(PatternData data)
{
    PatternResult result;
    KTDocumentInterface* source = data.sourceDocument;
    if (data.tip.isNull() || !source)
        return result;
    const double ratio = data.pixelRatio;
    const QPoint pointer = (data.pointerPoint * ratio).toPoint();
    // The source point moved by the pointer's distance from the reference. With a ratio of 1,
    // source x 100, reference x 300 and pointer x 350, the patch is centred on x 150.
    const QPoint origin = pointer - (data.referencePoint * ratio).toPoint() + (data.sourcePoint * ratio).toPoint();
    const QImage& tip = data.tip;
    const int w = std::max(1, tip.width());
    const int h = std::max(1, tip.height());
    // Whole pixels left of the centre: a tip 13 wide gives 6 and reaches from -6 to +6, one 12
    // wide also gives 6 and reaches from -6 to +5.
    const int halfW = (w / 2 * 2) / 2;
    const int halfH = (h / 2 * 2) / 2;
    QImage patch(w, h, QImage::Format_ARGB32);
    patch.fill(Qt::transparent);
    const int layer = data.sourceLayer;
    // A lost source layer (-1) skips the reading, and the patch stays transparent.
    if (layer >= 0) {
        const uint from = uint(layer);
        const int kind = layer > 0 ? source->GetLayerType(from) : 0;
        const bool readMask = data.maskTarget && layer > 0 && source->HasLayerMask(from);
        // These kinds give an empty image, which OnPatternReady turns into an empty pixmap, unless
        // it is the layer's mask that is read.
        if (!readMask && (kind == 2 || kind == 4)) {
            result.image = std::make_shared<QImage>();
            result.position = QPointF(pointer) / ratio;
            return result;
        }
        const QRect layerRect = readMask ? source->GetMaskRect(from) : source->GetLayerRect(from);
        const QRect wanted(origin.x() - halfW, origin.y() - halfH, w, h);
        // Only the part on the layer is read; the rest of the patch stays transparent. With wanted
        // starting at x -5 and the layer at 0, the pixels go to columns 5 and up.
        const QRect read = wanted & layerRect;
        if (!read.isEmpty()) {
            KTDocumentLayerLockerForRead locker(source, from);
            const VLImageRGBA32* image = readMask ? source->GetLayerMask(from) : source->GetLayerImage(from);
            if (image) {
                std::vector<KTRGBA32i> row(std::size_t(read.width()));
                const int bytes = read.width() * int(sizeof(KTRGBA32i));
                for (int y = read.top(); y <= read.bottom(); ++y) {
                    image->ReadLine(y - layerRect.top(), read.left() - layerRect.left(), row.data(), bytes);
                    auto* line = reinterpret_cast<QRgb*>(patch.scanLine(y - wanted.top()));
                    for (int x = 0; x < read.width(); ++x)
                        line[read.left() - wanted.left() + x] = row[std::size_t(x)].value;
                }
            }
        }
        // Before the tip's alpha is applied, since the solver works on the full rectangle and not
        // on pixels already faded by the tip.
        if (data.heal)
            HealPatchAgainstTarget(data, patch, wanted.topLeft(), pointer - QPoint(halfW, halfH));
        // Only the tip's shape remains: the patch's alpha times the tip's.
        for (int y = 0; y < h && y < tip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(patch.scanLine(y));
            const auto* shape = reinterpret_cast<const QRgb*>(tip.constScanLine(y));
            for (int x = 0; x < w && x < tip.width(); ++x) {
                // An alpha of 200 under a tip alpha of 128 gives 200 * 128 / 255 = 100. The colour
                // bits stay as they are, because ARGB32 is not premultiplied.
                const int a = qAlpha(line[x]) * qAlpha(shape[x]) / 255;
                line[x] = (line[x] & 0x00FFFFFFu) | (quint32(a) << 24);
            }
        }
    }
    // The top left corner in scene units: with a ratio of 2, a pointer at 600 and a half width of
    // 6 give 300 - 3 = 297.
    result.position = QPointF(pointer) / ratio - QPointF(halfW, halfH) / ratio;
    patch.setDevicePixelRatio(ratio);
    result.image = std::make_shared<QImage>(std::move(patch));
    return result;
}

void VLStampTool::HealPatchAgainstTarget(const PatternData& data, QImage& patch, const QPoint& source,
                                         const QPoint& target)
{
    const int w = patch.width();
    const int h = patch.height();
    QImage under(w, h, QImage::Format_ARGB32);
    under.fill(Qt::transparent);
    KTDocumentInterface* document = data.targetDocument;
    const int layer = data.targetLayer;
    // Without a layer to heal against, the patch is cleared, so no unhealed copy is previewed.
    if (!document || layer < 1 || !data.sourceDocument) {
        patch.fill(Qt::transparent);
        return;
    }
    // The cells whose source and target both lie on their canvases take
    // part; the solve runs on that rectangle alone, its border held.
    const QRect cells = QRect(QPoint(0, 0), patch.size()) &
                        data.sourceDocument->GetLayerRect(0).translated(-source) &
                        document->GetLayerRect(0).translated(-target);
    {
        const uint from = uint(layer);
        KTDocumentLayerLockerForRead locker(document, from);
        const bool mask = data.maskTarget && document->HasLayerMask(from);
        const QRect layerRect = mask ? document->GetMaskRect(from) : document->GetLayerRect(from);
        // Where the target layer does not reach, under keeps its transparent fill.
        const QRect read = QRect(target, patch.size()) & layerRect;
        const VLImageRGBA32* image = mask ? document->GetLayerMask(from) : document->GetLayerImage(from);
        if (image && !read.isEmpty()) {
            const int bytes = read.width() * int(sizeof(KTRGBA32i));
            for (int y = read.top(); y <= read.bottom(); ++y)
                image->ReadLine(y - layerRect.top(), read.left() - layerRect.left(),
                                reinterpret_cast<KTRGBA32i*>(under.scanLine(y - target.y())) + (read.left() - target.x()),
                                bytes);
        }
    }
    QImage healed(w, h, QImage::Format_ARGB32);
    healed.fill(Qt::transparent);
    if (!cells.isEmpty()) {
        // Points at the first taking-part cell. The row step passed along is w pixels, which fits
        // because lines of a 32-bit QImage have no padding.
        const auto at = [&cells](const QImage& image) {
            return reinterpret_cast<const quint32*>(image.constScanLine(cells.top())) + cells.left();
        };
        VLHealing::HealPatch(at(patch), w, at(under), w, cells.width(), cells.height(),
                             reinterpret_cast<quint32*>(healed.scanLine(cells.top())) + cells.left(), w);
    }
    // Cells outside the solved rectangle come back transparent, whatever the patch held there.
    patch = healed;
}

void VLStampTool::OnPatternReady(int index)
{
    // The pointer may have left or a stroke begun since the request; the result is then dropped.
    if (!m_overlay)
        return;
    const PatternResult result = m_watcher->future().resultAt(index);
    QPixmap pixmap;
    if (result.image && !result.image->isNull()) {
        pixmap.convertFromImage(*result.image, Qt::NoOpaqueDetection);
        pixmap.setDevicePixelRatio(result.image->devicePixelRatio());
    }
    // An empty pixmap is set as well, which wipes the former preview when there is nothing to
    // show.
    m_overlay->setPixmap(pixmap);
    if (m_overlay->scene()) {
        m_overlay->setVisible(m_picking == 0);
        m_overlay->setPos(result.position);
    }
}

void VLStampTool::OnPatternFinished()
{
    // Cleared first, or RequestPattern would only put the request aside again and no further run
    // would start.
    m_busy = false;
    if (m_pickPending || m_previewPending)
        RequestPattern(m_lastPreviewPoint);
}
