/*
 * Shows drop and inner shadows live as a separate layer of the document, which OK records as a
 * new-layer command and Cancel deletes. PrepareWidget inserts an empty layer and hands the source
 * layer's pixels and mask to the widget; each finished run then reaches ShowResult, which writes
 * the result into that layer and places it. The road ends in FinishAccept or FinishReject.
 * m_shadowLayer is the index of the inserted layer and ties these steps together: it is set on
 * insertion, and a value of zero or less makes the later steps do nothing. m_sourcePosition and
 * m_resultOffset turn the widget's layer-relative results into document positions.
 */
#include "KTShadowFilters.h"

#include "KTBlurFilters.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentModel.h>
#include <KTShadowWidgets.h>
#include <KestUndoStack.h>
#include <NewInnerShadowLayerCommand.h>
#include <NewLayerCommand.h>
#include <NewRasterLayerData.h>
#include <VLDiagnostics.h>
#include <VLDocumentView.h>
#include <VLMenuManager.h>
#include <VLUID.h>

#include <QAction>
#include <QSignalMapper>

#include <exception>

namespace {

// Holds the hook in a function-local static, so it is constructed on first use, whatever the order
// of static initialisation. An empty function means no hook.
std::function<void(const NewLayerData&)>& ShadowCommitHook()
{
    static std::function<void(const NewLayerData&)> hook;
    return hook;
}

} // namespace

// ---- the common part ------------------------------------------------------------------------------

KTShadowFilter::KTShadowFilter(const QString& name, const QString& id, QObject* parent) : KTFilter(name, id, parent)
{
    // The mapper has no parent, so the destructor has to delete it.
    m_mapper = new QSignalMapper;
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTShadowFilter::OnParamChangedFromUser);
}

KTShadowFilter::~KTShadowFilter()
{
    delete m_mapper;
    delete m_action;
}

void KTShadowFilter::SetCommitHook(const std::function<void(const NewLayerData&)>& hook)
{
    ShadowCommitHook() = hook;
}

// A negative separatorBefore means no separator; otherwise it is the order at which one is put in.
// When either action cannot be made the method returns early, so later code must allow for a
// missing m_action.
void KTShadowFilter::CreateMenuEntry(int separatorBefore, int order, bool separatorAfter)
{
    if (separatorBefore >= 0) {
        QAction* separator = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, separatorBefore);
        if (!separator)
            return;
        separator->setSeparator(true);
    }
    m_action = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, order);
    if (!m_action)
        return;
    m_action->setText(GetName());
    m_action->setEnabled(false);
    connect(m_action, &QAction::triggered, this, &KTFilter::OnActivateFilter);
    AddToLayersMenu(m_action, separatorAfter);
    UpdateActionState();
}

void KTShadowFilter::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

// The parameter record lives under role 0 as raw bytes; the subclass's RecordBytes decides their
// layout, and RecordFrom must read the same one.
void KTShadowFilter::InitSession(const QString& session)
{
    SetSessionData(session, RecordBytes(Defaults()), 0);
}

KTShadowParams KTShadowFilter::SessionParams() const
{
    return RecordFrom(GetSessionData(BaseSession, 0).toByteArray());
}

// Only the base session gets a widget; for other sessions the result is null.
QWidget* KTShadowFilter::CreateWidget(const QString& session)
{
    if (session != BaseSession)
        return nullptr;
    KTShadowWidgetBase* widget = MakeWidget();
    // Set before ValueChanged is connected, so loading the stored values does not come back as a
    // change made by the user.
    widget->SetShadowValue(SessionParams());
    connect(widget, &KTFilterWidgetBase::ValueChanged, m_mapper, QOverload<>::of(&QSignalMapper::map));
    // The mapper turns the signal, which carries no session, into a call of OnParamChangedFromUser
    // with this session's identifier.
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

// The way from session to widget, the opposite of OnParamChangedFromUser. Roles other than 0 hold
// nothing the widget shows.
void KTShadowFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    QWidget* widget = GetSessionWidget(session);
    // IsOwnWidget checks the concrete class first, which is what makes the static_cast valid; it
    // also turns away a null widget.
    if (IsOwnWidget(widget))
        static_cast<KTShadowWidgetBase*>(widget)->SetShadowValue(RecordFrom(GetSessionData(session, 0).toByteArray()));
}

// Reads the whole record from the widget, not just the changed value, and passes it on as pending
// parameters for role 0.
void KTShadowFilter::OnParamChangedFromUser(const QString& sessionID)
{
    QWidget* widget = GetSessionWidget(sessionID);
    if (IsOwnWidget(widget))
        SetPendingParams(sessionID, RecordBytes(static_cast<KTShadowWidgetBase*>(widget)->GetShadowValue()), 0);
}

// Takes a zero-based row and returns a one-based layer index, with 0 for no group. A group at row
// 3 gives 4. A missing document, view or model and a row out of range also give 0.
uint KTShadowFilter::GroupOfRow(int row) const
{
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    int group = -1;
    if (document && model && row >= 0 && row < int(document->GetLayerCount()) && model->GetGroupIndex(row, group) &&
        group >= 0)
        return uint(group + 1);
    return 0;
}

// Gives the widget everything in the layer's own coordinates, with m_sourcePosition as origin, so
// InsertShadowLayer must have set that first. The layer index must be the one valid after the
// insertion. The read lock is held until the end because image and mask are reached through
// pointers into the document.
void KTShadowFilter::HandLayerToWidget(KTShadowWidgetBase* widget, uint layer)
{
    KTDocumentInterface* document = CurrentDocument();
    KTDocumentLayerLockerForRead lock(document, layer);
    const VLImageRGBA32* image = document->GetLayerImageForRead(layer);
    widget->SetCanvasSize(document->GetDocumentSize());
    widget->SetLayerPos(m_sourcePosition);
    // The document's rectangle seen from the layer: for a layer at (30, 20) in an 800 x 600
    // document it starts at (-30, -20) and keeps its size.
    widget->SetBoundExtending(QRect(QPoint(0, 0), document->GetDocumentSize()).translated(-m_sourcePosition));
    // A disabled mask counts as none, and the widget then gets an empty image in its place.
    const VLImageRGBA32* mask = document->HasLayerMask(layer) && document->IsMaskEnabled(layer)
                                    ? document->GetLayerMaskForRead(layer)
                                    : nullptr;
    bool reveal = true;
    if (mask)
        document->GetMaskType(layer, reveal);
    // The mask's position is relative to the layer too: a mask at (40, 40) over a layer at (30,
    // 20) is handed over at (10, 20).
    widget->SetLayerMask(mask ? *mask : VLImageRGBA32(), document->GetMaskRect(layer).topLeft() - m_sourcePosition,
                         reveal);
    widget->SetImage(image ? *image : VLImageRGBA32(), nullptr, QPoint(), QRect());
    widget->SetView(CurrentView());
}

// Inserts the empty layer that the results are later written into. The name is a pattern whose %1
// takes the source layer's name. m_shadowLayer is set only on success, so after a failure this
// call leaves no new index behind.
bool KTShadowFilter::InsertShadowLayer(KTShadowWidgetBase* widget, uint layer, const QString& name, uint at,
                                       bool atSource)
{
    KTDocumentInterface* document = CurrentDocument();
    // The connection is unique because a widget can go through this more than once, and a second
    // connection would show each result twice.
    connect(widget, &KTFilterWidgetBase::ImageReady, this, &KTFilter::OnImageReady, Qt::UniqueConnection);
    // Read before the insertion, while the index still means the source layer; an insertion at
    // that index would shift it.
    m_sourcePosition = document->GetLayerRect(layer).topLeft();
    m_resultOffset = QPoint();
    const KTShadowParams params = widget->GetShadowValue();
    VLImageRGBA32 empty;
    empty.SetDPI(96);
    if (!document->InsertLayerWithImage(name.arg(document->GetLayerName(layer)), empty,
                                        atSource ? m_sourcePosition : QPoint(0, 0),
                                        uint(KTShadowWidgetBase::BlendModeOfCode(params.blendMode)),
                                        params.opacity / 100.0, at))
        return false;
    m_shadowLayer = int(at);
    return true;
}

// Moves either the mask or the whole layer, then applies blend mode and opacity. The document's
// signals are blocked meanwhile, so listeners hear of the finished state through the explicit
// notifications below rather than of each setter.
void KTShadowFilter::PlaceShadowLayer(const KTShadowParams& params, const QPoint& position, bool maskMoves)
{
    KTDocumentInterface* document = CurrentDocument();
    const uint s = uint(m_shadowLayer);
    const bool blocked = document->blockSignals(true);
    if (maskMoves)
        document->SetMaskPosition(s, position);
    else
        document->SetLayerPosition(s, position);
    document->SetLayerBlendMode(s, KTShadowWidgetBase::BlendModeOfCode(params.blendMode));
    document->SetLayerOpacity(s, params.opacity * 0.01);
    // Puts back the earlier state instead of plain false, so a block set by a caller stays in
    // force.
    document->blockSignals(blocked);
    document->LayerDataChangedExternal(s);
    if (maskMoves)
        document->LayerMaskChangedExternal(s);
    document->BlendRect(QRect());
}

// Adds the result's offset from the layer, the shift given by angle and distance, and the layer's
// position. With offset (-10, -10), shift (6, 8) and a layer at (100, 50) the result lies at (96,
// 48).
QPoint KTShadowFilter::ResultPosition(const KTShadowParams& params) const
{
    return m_resultOffset + KTShadowShape::Displacement(params.angle, params.distance) + m_sourcePosition;
}

// Does nothing to the document when no layer was inserted, and forgets the index in either case,
// so a late ShowResult finds no target.
void KTShadowFilter::DeleteShadowLayer()
{
    if (KTDocumentInterface* document = CurrentDocument())
        if (m_shadowLayer > 0)
            document->DeleteLayer(uint(m_shadowLayer));
    m_shadowLayer = -1;
}

void KTShadowFilter::FinishAccept(int code)
{
    KTFilterWidgetBase* widget = BaseWidget();
    if (!widget)
        return;
    // Cut first, so that another Finished from the same widget cannot bring the road here again.
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnAcceptFinished);
    // A code of 0 means the run did not succeed, so the layer goes away as on Cancel.
    if (code != 0)
        CommitShadowLayer();
    else
        DeleteShadowLayer();
    widget->ClearData();
    // Comes last because it unlocks the document and lets go of the history, which the commit
    // above still needs under the road's hold.
    EndRoad();
}

void KTShadowFilter::FinishReject(int)
{
    KTFilterWidgetBase* widget = BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnRejectFinished);
    DeleteShadowLayer();
    widget->ClearData();
    EndRoad();
}

// Takes over data, fills in the properties common to both shadows from the layer as it now stands,
// and pushes the command. Without a view or history the data is deleted and the layer stays
// without an undo step. Standard exceptions are logged and end here; others are logged and passed
// on.
void KTShadowFilter::PushShadowCommand(NewLayerData* data, bool inner)
{
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    const uint s = uint(m_shadowLayer);
    NewLayerCommand* command = nullptr;
    try {
        data->SetLayerID(s);
        data->SetBlendMode(uint(document->GetLayerBlendMode(s)));
        data->SetOpacity(document->GetLayerOpacity(s));
        data->SetLocks(document->GetLayerLocks(s));
        data->SetGroup(document->GetLayerGroup(s));
        data->SetClippingMaskCreated(document->IsClippingMask(s));
        // The layer's own name, so that a redo after an undo gives it back.
        data->SetName(document->GetLayerName(s));
        if (ShadowCommitHook())
            ShadowCommitHook()(*data);
        KestUndoStack* history = view ? view->GetHistory() : nullptr;
        if (history && view) {
            command = inner ? new NewInnerShadowLayerCommand(view->GetModel(), view->GetLayerSelection(), false)
                            : new NewLayerCommand(view->GetModel(), view->GetLayerSelection(), false);
            command->SetCommandData(data);
            // From here the command holds the data. Clearing the pointer keeps the handlers from
            // treating it as still theirs: they delete the data themselves only when no command
            // was made.
            data = nullptr;
            command->setText(GetName());
            history->push(command);
        } else {
            delete data;
        }
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        delete command;
        if (!command)
            delete data;
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        delete command;
        if (!command)
            delete data;
        // The rethrow skips the reset at the end of the method, so the index is cleared here as
        // well.
        m_shadowLayer = -1;
        throw;
    }
    m_shadowLayer = -1;
}

// ---- Drop shadow ----------------------------------------------------------------------------------

KTDropShadow::KTDropShadow(QObject* parent) : KTShadowFilter(tr("Drop shadow"), VLUID::FILTER_DROP_SHADOW, parent) {}

QByteArray KTDropShadow::RecordBytes(const KTShadowParams& params) const
{
    KTDropShadowProcessing::Params record;
    // Assigns only the shared base part; whatever the drop shadow's record adds keeps its
    // constructed values.
    static_cast<KTShadowParams&>(record) = params;
    return SeparableRecordBytes(record);
}

KTShadowParams KTDropShadow::RecordFrom(const QByteArray& bytes) const
{
    return SeparableRecordFrom<KTDropShadowProcessing::Params>(bytes);
}

KTShadowWidgetBase* KTDropShadow::MakeWidget() const
{
    return new KTDropShadowWidget;
}

bool KTDropShadow::IsOwnWidget(QObject* widget) const
{
    return qobject_cast<KTDropShadowWidget*>(widget) != nullptr;
}

void KTDropShadow::PrepareWidget()
{
    auto* widget = qobject_cast<KTDropShadowWidget*>(BaseWidget());
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    if (!widget || !document || layer == 0)
        return;
    // Directly beneath the layer.
    const uint shadow = layer + 1;
    if (!InsertShadowLayer(widget, layer, tr("%1: Drop Shadow"), shadow, false))
        return;
    // The group is looked up by the source layer's row, its index less one, so the shadow joins
    // the same group.
    document->SetLayerGroup(shadow, GroupOfRow(int(layer) - 1), false);
    if (document->IsClippingMask(layer))
        document->CreateClippingMasks({shadow});
    HandLayerToWidget(widget, layer);
}

// Runs on the widget's signal or by a direct call, where there is no sender and the base widget is
// used. A result already taken or a missing shadow layer ends it early.
void KTDropShadow::ShowResult()
{
    auto* widget = qobject_cast<KTDropShadowWidget*>(sender() ? sender() : BaseWidget());
    KTDocumentInterface* document = CurrentDocument();
    if (!widget || !document || m_shadowLayer <= 0 || !widget->HasFreshResult())
        return;
    const uint s = uint(m_shadowLayer);
    const KTShadowParams params = widget->GetShadowValue();
    // Result and offset are both read before ClearResult, which marks them as used.
    const VLImageRGBA32 result = widget->GetProcessingResult();
    m_resultOffset = widget->GetOffset();
    widget->ClearResult();
    const QPoint position = ResultPosition(params);
    {
        KTDocumentLayerLockerForWrite lock(document, s);
        if (VLImageRGBA32* target = document->GetLayerImage(s)) {
            *target = result;
            // The new pixels need their rectangle set anew, since the shadow's size can differ
            // from that of the image they replace.
            target->SetRect(QRect(position, result.Size()));
        }
    }
    PlaceShadowLayer(params, position, false);
}

// Records the raster and position straight from the layer, so the command holds what the last
// ShowResult put there.
void KTDropShadow::CommitShadowLayer()
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || m_shadowLayer <= 0)
        return;
    auto* data = new NewRasterLayerData;
    data->SetMaskCreated(false);
    {
        KTDocumentLayerLockerForWrite lock(document, uint(m_shadowLayer));
        if (const VLImageRGBA32* raster = document->GetLayerImageForRead(uint(m_shadowLayer)))
            data->SetRaster(*raster);
    }
    data->SetRasterPos(document->GetLayerRect(uint(m_shadowLayer)).topLeft());
    PushShadowCommand(data, false);
}

// ---- Inner shadow ---------------------------------------------------------------------------------

KTInnerShadow::KTInnerShadow(QObject* parent) : KTShadowFilter(tr("Inner shadow"), VLUID::FILTER_INNER_SHADOW, parent)
{
}

QByteArray KTInnerShadow::RecordBytes(const KTShadowParams& params) const
{
    KTInnerShadowProcessing::Params record;
    static_cast<KTShadowParams&>(record) = params;
    return SeparableRecordBytes(record);
}

KTShadowParams KTInnerShadow::RecordFrom(const QByteArray& bytes) const
{
    return SeparableRecordFrom<KTInnerShadowProcessing::Params>(bytes);
}

KTShadowWidgetBase* KTInnerShadow::MakeWidget() const
{
    return new KTInnerShadowWidget;
}

bool KTInnerShadow::IsOwnWidget(QObject* widget) const
{
    return qobject_cast<KTInnerShadowWidget*>(widget) != nullptr;
}

// Unlike the drop shadow, the new layer takes the source's index and pushes the source down by
// one. With the source at 3 the shadow becomes 3 and the source 4, and all later uses must say
// layer + 1.
void KTInnerShadow::PrepareWidget()
{
    auto* widget = qobject_cast<KTInnerShadowWidget*>(BaseWidget());
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    if (!widget || !document || layer == 0)
        return;
    // Asked before the insertion, while the index still means the source layer.
    const QList<uint> clipping = document->GetClippingMasks(layer);
    // At the layer's index, directly over it.
    const uint shadow = layer;
    if (!InsertShadowLayer(widget, layer, tr("%1: Inner Shadow"), shadow, true))
        return;
    // The selected layer moved down by one (its index grew).
    SetRoadLayer(layer + 1);
    document->CreateLayerMask(shadow, VLImageRGBA32(document->GetWidth(), document->GetHeight()), true);
    // After the insertion the source's zero-based row equals its old index, hence layer without
    // the minus one.
    document->SetLayerGroup(shadow, GroupOfRow(int(layer)), false);
    if (!clipping.isEmpty())
        document->CreateClippingMasks({shadow});
    HandLayerToWidget(widget, layer + 1);
}

// The raster stays fixed over the source layer while the mask carries the shadow's shape and
// shift, so only the mask is placed at the result position.
void KTInnerShadow::ShowResult()
{
    auto* widget = qobject_cast<KTInnerShadowWidget*>(sender() ? sender() : BaseWidget());
    KTDocumentInterface* document = CurrentDocument();
    if (!widget || !document || m_shadowLayer <= 0 || !widget->HasFreshResult())
        return;
    const uint s = uint(m_shadowLayer);
    const KTShadowParams params = widget->GetShadowValue();
    const VLImageRGBA32 raster = widget->GetProcessingResult();
    const VLImageRGBA32 inner = widget->GetInnerMask();
    m_resultOffset = widget->GetOffset();
    widget->ClearResult();
    const QPoint position = ResultPosition(params);
    {
        KTDocumentLayerLockerForWrite lock(document, s);
        if (VLImageRGBA32* target = document->GetLayerImage(s)) {
            *target = raster;
            target->SetRect(QRect(m_sourcePosition, raster.Size()));
        }
        if (VLImageRGBA32* mask = document->GetLayerMask(s)) {
            *mask = inner;
            mask->SetRect(QRect(position, inner.Size()));
        }
    }
    PlaceShadowLayer(params, position, true);
}

void KTInnerShadow::CommitShadowLayer()
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || m_shadowLayer <= 0)
        return;
    const uint s = uint(m_shadowLayer);
    // The document's layer is linked here and the data further down, so the live layer and the
    // recorded one agree.
    document->SetMaskLinked(s, true);
    auto* data = new NewRasterLayerData;
    data->SetMaskCreated(document->HasLayerMask(s));
    bool reveal = true;
    document->GetMaskType(s, reveal);
    data->SetMaskType(reveal);
    {
        // Mask and raster are read under one lock, so the two belong to the same state of the
        // layer.
        KTDocumentLayerLockerForRead lock(document, s);
        if (const VLImageRGBA32* mask = document->GetLayerMaskForRead(s))
            data->SetMask(*mask);
        if (const VLImageRGBA32* raster = document->GetLayerImageForRead(s))
            data->SetRaster(*raster);
    }
    data->SetMaskPos(document->GetMaskRect(s).topLeft());
    data->SetMaskLinked(true);
    data->SetMaskEnabled(true);
    data->SetRasterPos(document->GetLayerRect(s).topLeft());
    PushShadowCommand(data, true);
}
