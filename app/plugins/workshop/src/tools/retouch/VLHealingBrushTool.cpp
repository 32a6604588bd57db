/*
 * Builds the healing brush on the clone stamp: the stamp picks the source and paints, while this
 * class swaps in the healing paint function, follows the source document and draws the marker.
 * Signals from the source document either forget the source layer, leaving its index at -1, or set
 * the lock flag that TakesPresses reads. CheckSource and CreateSourceMarker both test for that -1.
 * The marker is never updated in shape: it is removed and built again, and only its position
 * changes during a stroke.
 */
#include "VLHealingBrushTool.h"

#include "IBrush.h"
#include "KTDocumentInterface.h"
#include "KTMessageBox.h"
#include "KestAppKeyHook.h"
#include "VLApplication.h"
#include "RectangleItem.h"
#include "VLDocumentView.h"
#include "VLHealingBrushToolbar.h"
#include "VLPixelRatioRound.h"
#include "VLSelectionPainter.h"
#include "VLToolBoxGroups.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPen>
#include <QTransform>

#include <cmath>

namespace {

VLRetouchTool::Identity HealingBrushIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000014}");
    identity.name = QStringLiteral("Healing Brush Tool");
    identity.icon = QStringLiteral("theme:healing-brush_white.png");
    identity.displayName = QCoreApplication::translate("VLHealingBrushTool", "Healing: Healing brush");
    identity.commandText = QCoreApplication::translate("VLHealingBrushTool", "Healing brush");
    identity.commandIconKey = QStringLiteral("VLSpotHealingTool:brush");
    identity.presetFile = QStringLiteral("healingbrush_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:healing-brush_white_24.png");
    identity.group = VLToolBoxGroups::HealingGroup;
    identity.place = VLToolBoxGroups::HealingBrushMember;
    return identity;
}

} // namespace

VLHealingBrushTool::VLHealingBrushTool(QObject* parent) : VLStampTool(HealingBrushIdentity(), parent) {}

VLHealingBrushTool::~VLHealingBrushTool()
{
    // Some links lead to lambdas that use this object, so they are cut before the marker and the
    // members go.
    for (const QMetaObject::Connection& link : m_sourceLinks)
        disconnect(link);
    RemoveSourceMarker();
}

QString VLHealingBrushTool::SampledTipType()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000002}");
}

QString VLHealingBrushTool::GetModeName() const
{
    return QStringLiteral("Healing_brush");
}

void VLHealingBrushTool::LoadSettings()
{
    // Calls VLRetouchTool directly, past VLStampTool, because the two settings read below belong
    // to this tool's own bar. SaveSettings does the same.
    VLRetouchTool::LoadSettings();
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    if (!bar)
        return;
    bar->SetBlendMode(ReadIntSetting(SettingKey(QStringLiteral("mode")), 0));
    bar->SetAllLayers(ReadBoolSetting(SettingKey(QStringLiteral("alllayers")), true));
}

void VLHealingBrushTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    if (!bar)
        return;
    VLApplication::SetUserValue(SettingKey(QStringLiteral("mode")), bar->GetBlendMode());
    VLApplication::SetUserValue(SettingKey(QStringLiteral("alllayers")), bar->IsAllLayers());
}

VLBrushToolbarWidget* VLHealingBrushTool::CreateToolBar()
{
    return new VLHealingBrushToolbar;
}

VLStampPaintFunction* VLHealingBrushTool::NewPaintFunction() const
{
    return new VLHealingPaintFunction;
}

bool VLHealingBrushTool::AllLayers() const
{
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    // Without a bar all layers count as sampled, the same as the default of the stored setting.
    return bar ? bar->IsAllLayers() : true;
}

int VLHealingBrushTool::BarBlendMode() const
{
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    return bar ? bar->GetBlendMode() : 0;
}

int VLHealingBrushTool::BarOpacity() const
{
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    return bar ? bar->GetOpacity() : 100;
}

// Tells two cases apart: no source document means nothing was picked yet, while a document with
// layer -1 means the picked source was lost. Either one posts a message and refuses.
bool VLHealingBrushTool::CheckSource()
{
    const QString name = PickKeyName();
    if (!GetSourceDocument()) {
        PostMessage(tr("Source area is not defined! Use '%1-Click' to define it.").arg(name, 0, QLatin1Char(' ')),
                    KTMessageBox::NoButton);
        return false;
    }
    if (GetSourceLayer() == -1) {
        if (AllLayers())
            PostMessage(tr("Source area is not defined! Use 'Alt-Click' to define it."), KTMessageBox::Close);
        else
            PostMessage(tr("Could not use the healing brush because the source layer is moved or deleted. Use "
                           "\"%1-click\" to define source area")
                            .arg(name, 0, QLatin1Char(' ')),
                        KTMessageBox::Close);
        return false;
    }
    return true;
}

void VLHealingBrushTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                      const Tablet::TabletProperties& tablet)
{
    // The pick key is read once, so the whole press is treated either as a pick or as a stroke. A
    // pick with no layer index of 1 or more ends here, before the stamp sees it.
    const bool pick = KestAppKeyHook::KeyState(PickKey());
    if (pick && GetCurrentLayerIndex() < 1)
        return;
    // The last stroke, still finishing, holds the lock of its own document,
    // which may be the source: it is recorded first and lets go of it.
    if (!pick && button == Qt::LeftButton)
        FinishStrokeBeforePress();
    // A source document busy with a long operation gives no texture (the
    // busy cursor shows over the canvas meanwhile).
    if (!pick && !TakesPresses())
        return;
    VLStampTool::OnMousePress(pos, button, buttons, tablet);
    // The base may refuse the press, so a stroke counts as begun only if the paint state has left
    // Idle. The press point is kept as the zero of the marker's movement.
    if (!pick && GetPaintState() != Idle) {
        m_stroking = true;
        m_pressPoint = pos;
    }
}

// The marker keeps the pointer's offset from the press: pressed at (100, 100) with the source at
// (400, 300), a pointer at (130, 110) puts it at (430, 310).
void VLHealingBrushTool::OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                                     const Tablet::TabletProperties& tablet)
{
    // The marker follows the stroke from the source point on, whichever
    // document the source lies in.
    if (m_stroking && m_marker)
        m_marker->setPos(pos - m_pressPoint + GetSourcePoint());
    VLStampTool::OnMouseMove(pos, lastPos, buttons, tablet);
}

void VLHealingBrushTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    VLStampTool::OnMouseRelease(pos, button, buttons);
    // Letting go of one button while another is still held does not end the marker's travel; it
    // returns to the source point once none is down.
    if (m_stroking && buttons == Qt::NoButton) {
        m_stroking = false;
        if (m_marker)
            m_marker->setPos(GetSourcePoint());
    }
}

void VLHealingBrushTool::OnViewAttached(VLDocumentView* view)
{
    // The base goes first, since CreateSourceMarker asks GetDocumentView for the view to draw in.
    VLStampTool::OnViewAttached(view);
    if (view)
        CreateSourceMarker();
}

void VLHealingBrushTool::OnViewDetached(VLDocumentView* view)
{
    // The preview reads the view's document too: a computation still
    // running ends before the document may go.
    if (IsBusy() && GetWatcher())
        GetWatcher()->waitForFinished();
    m_stroking = false;
    RemoveSourceMarker();
    VLStampTool::OnViewDetached(view);
}

void VLHealingBrushTool::OnActivationChanged(bool active)
{
    // The order differs by direction: the marker goes before the base deactivates, but is created
    // after the base activates, because CreateSourceMarker does nothing unless IsActive holds.
    if (!active) {
        m_stroking = false;
        RemoveSourceMarker();
    }
    VLStampTool::OnActivationChanged(active);
    if (active)
        CreateSourceMarker();
}

void VLHealingBrushTool::UpdateSourcePreview()
{
    // The brush changed: the marker takes its new shape.
    RemoveSourceMarker();
    CreateSourceMarker();
    VLStampTool::UpdateSourcePreview();
}

void VLHealingBrushTool::OnSourceChanged()
{
    // Runs for a new pick, which may lie in another document, so the links move over before the
    // marker is rebuilt.
    WatchSourceDocument();
    RemoveSourceMarker();
    CreateSourceMarker();
}

void VLHealingBrushTool::WatchSourceDocument()
{
    KTDocumentInterface* source = GetSourceDocument();
    // m_watched turns null by itself when its document is destroyed. Then both sides are null, yet
    // old links remain, and the code goes on to clear them and the lock flag. With no links left
    // there is nothing to do.
    if (source == m_watched && (source || m_sourceLinks.isEmpty()))
        return;
    for (const QMetaObject::Connection& link : m_sourceLinks)
        disconnect(link);
    m_sourceLinks.clear();
    m_watched = source;
    m_sourceLocked = false;
    if (!source)
        return;
    // The signals report only later changes, so a document that is already locked has to be asked
    // once.
    m_sourceLocked = source->GetLockState();
    m_sourceLinks << connect(source, &KTDocumentInterface::LayerMaskDeleted, this,
                             &VLHealingBrushTool::OnLayerMaskDeleted);
    m_sourceLinks << connect(source, &KTDocumentInterface::Locked, this, &VLHealingBrushTool::OnDocumentLocked);
    m_sourceLinks << connect(source, &KTDocumentInterface::Unlocked, this, &VLHealingBrushTool::OnDocumentUnlocked);
    // Layer and mask moves share one handler; where they moved to does not matter, only which
    // layer it was.
    m_sourceLinks << connect(source, &KTDocumentInterface::LayerPositionChanged, this,
                             [this](uint index, QPoint) { OnLayerPositionChanged(index); });
    m_sourceLinks << connect(source, &KTDocumentInterface::MaskPositionChanged, this,
                             [this](uint index, QPoint) { OnLayerPositionChanged(index); });
    m_sourceLinks << connect(source, &KTDocumentInterface::LayersSequenceChanged, this,
                             [this](QList<uint>) { OnLayersSequenceChanged(); });
    m_sourceLinks << connect(source, &KTDocumentInterface::SizeChanged, this, [this](QSize) { OnSizeChanged(); });
}

void VLHealingBrushTool::OnLayerMaskDeleted(uint index)
{
    if (GetSourceLayer() != -1 && int(index) == GetSourceLayer())
        ForgetSourceLayer();
}

void VLHealingBrushTool::OnDocumentLocked()
{
    m_sourceLocked = true;
    RefreshCursor();
}

void VLHealingBrushTool::OnDocumentUnlocked()
{
    m_sourceLocked = false;
    // The flag feeds TakesPresses, so it is set before the cursor is refreshed.
    RefreshCursor();
}

bool VLHealingBrushTool::TakesPresses() const
{
    // A stroke's own lock of its document counts only while it runs.
    if (GetSourceDocument() && m_sourceLocked && GetPaintState() == Idle)
        return false;
    return VLStampTool::TakesPresses();
}

void VLHealingBrushTool::OnLayerPositionChanged(uint index)
{
    // Moved with the healing brush in effect, the source moves with the
    // user's intent; moved under another tool it is no longer what was
    // picked.
    if (!IsActive() && GetSourceLayer() != -1 && int(index) == GetSourceLayer())
        ForgetSourceLayer();
}

void VLHealingBrushTool::OnLayersSequenceChanged()
{
    // One layer sampled: its index now names another layer.
    if (!AllLayers() && GetSourceLayer() != -1)
        ForgetSourceLayer();
}

void VLHealingBrushTool::OnSizeChanged()
{
    // Unlike the handlers for moves and order, this one looks at neither the active tool nor the
    // sampling mode: any size change loses the source.
    if (GetSourceLayer() != -1)
        ForgetSourceLayer();
}

void VLHealingBrushTool::CreateSourceMarker()
{
    VLDocumentView* view = GetDocumentView();
    IBrush* brush = GetCurrentPreset();
    // A lost source (its layer gone, moved or renumbered) shows no marker.
    const bool defined = GetSourceDocument() && GetSourceLayer() != -1;
    // An existing marker also ends the call, so callers that want a new shape must remove the old
    // one first.
    if (m_marker || !view || !view->scene() || !brush || !defined || !IsActive())
        return;
    double ratio = VLPixelRatioRound::GetPixelRatio();
    // Written as a negated test so that a NaN is caught too, along with zero and negative ratios;
    // the sizes below are divided by it.
    if (!(ratio > 0.0))
        ratio = 1.0;
    const bool sampled = brush->GetTypeID() == SampledTipType();
    // The cast is not checked at run time: both item kinds asked for here have to be
    // RectangleItems.
    auto* item = static_cast<RectangleItem*>(GeometryItem::ItemFactory(sampled ? 2 : 3));
    QTransform shape;
    if (sampled) {
        // The sampled tip's extent already carries its angle and roundness.
        const QSize extent = brush->GetTipExtent();
        // An extent of 101 x 50 at ratio 2 gives 51 x 25. The rectangle is centred on the item's
        // origin, from (-25.5, -12.5).
        const QSizeF size(std::round(extent.width() / ratio), std::round(extent.height() / ratio));
        item->setRect(QRectF(QPointF(-size.width() / 2.0, -size.height() / 2.0), size));
    } else {
        // Truncated, not rounded: size 75 at ratio 2 gives a side of 37.
        const double side = std::trunc(brush->GetSize() / ratio);
        item->setRect(QRectF(-side / 2.0, -side / 2.0, side, side));
        // Qt applies the left factor first, so the tip is flipped and flattened before it is
        // turned. A roundness of 50 halves the height, and a vertical flip makes that factor -0.5.
        // Turning first would flatten along the wrong axis.
        shape = QTransform::fromScale(brush->GetFlipX() ? -1.0 : 1.0,
                                      brush->GetRoundness(false) * 0.01 * (brush->GetFlipY() ? -1.0 : 1.0)) *
                QTransform().rotate(-brush->GetAngle());
    }
    item->setTransform(shape);
    // The shape is centred on its own origin, so this puts its middle on the source point, and
    // flips and turns leave it there.
    item->setPos(GetSourcePoint());
    // Neither movable nor selectable, so the scene cannot drag it off the source point.
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    item->setAnimated(40, 6, new VLSelectionPainter(item));
    item->startAnimate();
    item->setZValue(1e6 - 1);
    view->scene()->addItem(item);
    item->setVisible(true);
    m_marker = item;
}

void VLHealingBrushTool::RemoveSourceMarker()
{
    if (!m_marker)
        return;
    GeometryItem* item = m_marker;
    // Cleared first, so the member never points to an item on its way out.
    m_marker = nullptr;
    if (item->scene())
        item->scene()->removeItem(item);
    // removeItem hands ownership back to the caller, so the item is deleted here. Had the scene
    // been destroyed earlier, it would have deleted the item itself and the QPointer would already
    // read null.
    delete item;
}
