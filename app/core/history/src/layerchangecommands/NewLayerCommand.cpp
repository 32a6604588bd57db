/*
 * Creates one new layer, or a group with its members, from a record on redo and deletes it again
 * on undo. The record's data type picks the creator; SetLayerData then adds locks, mask, clipping
 * and colour. Around that, the command keeps the panel's selection, the clipping masks resting on
 * a copied layer and the document's state count in step. When the caller has already made the
 * layer, BeginTransaction and EndTransaction bracket the edit and the first redo just records it.
 * Layer indices are one higher than panel rows, so layer 3 is row 2.
 */
#include "NewLayerCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "NewAdjustmentLayerData.h"
#include "NewGradientFillLayerData.h"
#include "NewGroupLayerData.h"
#include "NewRasterLayerData.h"
#include "NewSolidColorFillLayerData.h"
#include "NewTextLayerData.h"

#include <GradientFillLayerData.h>
#include <KTDocumentModel.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <QItemSelectionModel>

namespace {

// The list has to match the switch in CreateLayer: a type accepted here without a case there would
// count as done but create nothing. The plain NewLayerData type is not on the list, so a bare base
// record is refused.
bool IsAccepted(unsigned int type)
{
    switch (type) {
    case KestDataType_NewAdjustmentLayerData:
    case KestDataType_NewRasterLayerData:
    case KestDataType_NewTextLayerData:
    case KestDataType_NewGroupLayerData:
    case KestDataType_NewSolidColorFillLayerData:
    case KestDataType_NewGradientFillLayerData:
        return true;
    default:
        return false;
    }
}

// The record when the data is one of the kinds the command creates. The id
// of a group record is shared with another class, so the class is checked
// too.
NewLayerData* Accepted(KestCommandData* data)
{
    if (!data || !IsAccepted(data->GetDataType()))
        return nullptr;
    // The cast gives null when the id matches but the object is of an unrelated class, so callers
    // need to test just one pointer.
    return dynamic_cast<NewLayerData*>(data);
}

// The layer's name made from its text: the first line, cut to seven
// characters and "..." when longer than ten; the current name when the
// first line is empty.
QString NameFromText(const QString& text, const QString& current)
{
    // Splitting an empty text still gives one empty part, and a text that begins with a line break
    // has an empty first part; both end in the current name.
    QString first = text.split(QLatin1Char('\n')).value(0);
    if (first.isEmpty())
        return current;
    // "Hello world" has 11 characters and becomes "Hello w...", which is 10 long. A line of
    // exactly 10 characters stays whole.
    if (first.size() > 10)
        first = first.left(7) + QStringLiteral("...");
    return first;
}

} // namespace

// Pass true for firstRedo when the first redo has to create the layer, and false when the layer
// already exists by then. After the first redo the flag is true, so later redos create the layer.
NewLayerCommand::NewLayerCommand(KTDocumentModel* model, QItemSelectionModel* selectionModel, bool firstRedo)
    : m_model(model)
    , m_selectionModel(selectionModel)
    , m_firstRedo(firstRedo)
{
}

NewLayerCommand::~NewLayerCommand() = default;

// Asked anew at each step rather than stored. Null means there is no model or it has no document,
// and the callers then leave the document alone.
KTDocumentInterface* NewLayerCommand::Document() const
{
    return m_model ? m_model->GetDocument() : nullptr;
}

void NewLayerCommand::RedoExecute(KestCommandData* data)
{
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    NewLayerData* record = Accepted(data);
    // Creating the layer here as well would leave two of them. Setting the flag makes the next
    // redo, which follows an undo, take the creating path below.
    if (!m_firstRedo) {
        // The caller has created the layer; this redo records it.
        KestStepDocumentState(document, +1);
        m_firstRedo = true;
        m_done = true;
        return;
    }
    // Taken before the layer is created, while the rows still match the arrangement that undo
    // returns to.
    SaveSelection();
    if (record) {
        // The guard lives until the end of this block, so it covers creation, the cleanup in the
        // catch and the rethrow, and is gone before the selection changes.
        KestBlendingSuspension blending(document);
        // The count from before creation tells the catch block how many layers to take away again.
        // With 5 layers before and 8 at the failure, it deletes at the index until 5 are left or a
        // deletion is refused.
        const unsigned int count = document->GetLayerCount();
        const unsigned int index = record->GetLayerID();
        // The list belongs to this one redo and the undo after it; entries from an earlier round
        // would put the wrong masks on the layer.
        m_restingMasks.clear();
        // Until the copy is inserted, the source still stands at this index, so its masks must be
        // read before CreateLayer. An index at or past the count has no layer to ask, and a source
        // that is itself a clipping mask is not a base.
        if (m_copyInPlace && index < count && !document->IsClippingMask(index))
            m_restingMasks = document->GetClippingMasks(index);
        try {
            CreateLayer(document, record);
            // For a group this covers the group layer itself; its members got theirs inside
            // CreateGroupLayer.
            SetLayerData(document, record);
            // Made between the masks and their base, the copy was taken
            // for a mask of the source, or a group copy cut the masks off.
            if (!m_restingMasks.isEmpty() && document->IsClippingMask(index))
                document->ReleaseClippingMasks({index});
            // Has to follow the release above: the copy can carry the masks only once it is no
            // longer a mask itself.
            RestMasksOn(document, index);
        } catch (...) {
            // A layer made half-way (a plug-in failing on its parameters)
            // goes again: the step makes the whole layer or nothing, and
            // leaves its undo nothing to take back.
            while (document->GetLayerCount() > count && document->DeleteLayer(index)) {
            }
            RestMasksOn(document, index);
            throw;
        }
    }
    if (m_selectionModel && m_selectionModel->model() && record) {
        QAbstractItemModel* rows = m_selectionModel->model();
        m_selectionModel->clear();
        // Without rows kept from an undo, the new layer's own row is selected: layer 3 gives row
        // 2. After an undo that found rows 2 and 4 selected, the redo selects those two again.
        if (m_rowsAtUndo.isEmpty())
            m_rowsAtUndo.append(int(record->GetLayerID()) - 1);
        for (int row : qAsConst(m_rowsAtUndo))
            m_selectionModel->select(rows->index(row, 0), QItemSelectionModel::Select);
    }
    m_rowsAtUndo.clear();
    // Counted even when the record was not accepted, because UndoExecute takes one off in that
    // case too.
    KestStepDocumentState(document, +1);
    m_done = true;
}

void NewLayerCommand::UndoExecute(KestCommandData* data)
{
    KTDocumentInterface* document = Document();
    // A redo that failed made nothing and counted nothing: deleting the
    // layer at the recorded index would take another one.
    if (!document || !m_done)
        return;
    // Read before the deletion, which moves the rows of other layers. The next redo puts this
    // selection back.
    m_rowsAtUndo.clear();
    if (m_selectionModel)
        for (const QModelIndex& index : m_selectionModel->selectedIndexes())
            m_rowsAtUndo.append(index.row());
    if (NewLayerData* record = Accepted(data)) {
        // Deleting the copy released the masks resting on it: they go back
        // onto the source.
        document->DeleteLayer(record->GetLayerID());
        RestMasksOn(document, record->GetLayerID());
    }
    // Follows the deletion, since the saved rows describe the layers as they stood without the new
    // one.
    RestoreSelection(document);
    KestStepDocumentState(document, -1);
    m_done = false;
}

// Starts an edit whose layer is made while the tool runs. The state count goes up now, so the
// document counts as changed during the edit; EndTransaction takes that step back and the first
// redo adds the lasting one.
void NewLayerCommand::BeginTransaction()
{
    m_firstRedo = false;
    // Undo gives back the panel's selection from before the edit: by the
    // commit the tool has selected the new layer, whose row another layer
    // takes once it is gone.
    SaveSelection();
    if (KTDocumentInterface* document = Document()) {
        KestStepDocumentState(document, +1);
        m_stateRaised = true;
    }
}

void NewLayerCommand::EndTransaction(KestCommandData* data)
{
    // Here the layer does not exist yet: the first redo will create it from the record and save
    // the selection itself.
    if (m_firstRedo)
        return;
    // With a raised state, BeginTransaction has already saved the selection from before the edit,
    // and saving again would overwrite it with the tool's own selection.
    if (!m_stateRaised)
        SaveSelection();
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    NewLayerData* record = Accepted(data);
    if (record && record->GetDataType() == KestDataType_NewTextLayerData)
        ReadTextLayerBack(document, record);
    // Only a delayed push raised the state; a plain push leaves it to the
    // first redo, so every push counts once.
    if (m_stateRaised) {
        // A delayed push counts +1 at the start, -1 here and +1 in the first redo, so one in
        // total. A plain push gets its single +1 from the first redo. Clearing the flag keeps a
        // second call from lowering the count again.
        KestStepDocumentState(document, -1);
        m_stateRaised = false;
    }
}

// Takes layer indices, not rows, so layer 3 is kept as row 2. An empty list leaves nothing saved,
// and undo then ends with no row selected.
void NewLayerCommand::SetSelectedRows(const QList<unsigned int>& indices)
{
    m_savedRows.clear();
    for (unsigned int index : indices)
        m_savedRows.append(index - 1);
    // Whether the layer itself or its mask was selected is remembered for a single layer. With
    // several, the old value stays but RestoreSelection does not read it.
    if (indices.size() == 1 && m_model)
        m_savedEditTarget = m_model->GetLayerSelected(int(indices.first()) - 1);
}

void NewLayerCommand::SaveSelection()
{
    StoreSelection(0);
}

void NewLayerCommand::SaveInnerShadowSelection()
{
    StoreSelection(1);
}

// The shift is subtracted from each selected row: with shift 1, row 3 is saved as 2. The old rows
// are dropped first, so without a selection model or a model nothing stays saved.
void NewLayerCommand::StoreSelection(int shift)
{
    m_savedRows.clear();
    if (!m_selectionModel || !m_model)
        return;
    const QModelIndexList selected = m_selectionModel->selectedIndexes();
    for (const QModelIndex& index : selected)
        m_savedRows.append(unsigned(index.row() - shift));
    if (selected.size() == 1)
        m_savedEditTarget = m_model->GetLayerSelected(selected.first().row());
}

// Works in two halves: first the layer and mask flags come off what is selected now, then the
// saved rows are selected and, for a single one, its flag is set again.
void NewLayerCommand::RestoreSelection(KTDocumentInterface* document)
{
    if (!m_selectionModel || !m_model)
        return;
    // Has to run before the clear below, which would empty the list this loop walks.
    for (const QModelIndex& index : m_selectionModel->selectedIndexes()) {
        const int row = index.row();
        // The document counts layers from one, hence row + 1. The mask flag is touched just for
        // layers that have a mask.
        if (document->HasLayerMask(unsigned(row + 1)))
            m_model->SetMaskSelected(row, false);
        m_model->SetLayerSelected(row, false);
    }
    m_selectionModel->clear();
    QAbstractItemModel* model = m_selectionModel->model();
    if (!model)
        return;
    for (unsigned int row : qAsConst(m_savedRows))
        m_selectionModel->select(model->index(int(row), 0), QItemSelectionModel::Select);
    // Layer and mask exclude each other as the edit target: a saved true selects the layer and
    // deselects the mask, a saved false does the opposite.
    if (m_savedRows.size() == 1) {
        const int row = int(m_savedRows.first());
        m_model->SetLayerSelected(row, m_savedEditTarget);
        if (document->HasLayerMask(unsigned(row + 1)))
            m_model->SetMaskSelected(row, !m_savedEditTarget);
    }
}

// The masks that rested on the source rest on the layer at the index, the
// one directly beneath them: the copy after a redo, the source again once
// the copy is gone.
void NewLayerCommand::RestMasksOn(KTDocumentInterface* document, unsigned int index)
{
    // After the last layer has been deleted, the index may equal the count, and then there is no
    // layer to rest the masks on.
    if (m_restingMasks.isEmpty() || index >= document->GetLayerCount())
        return;
    document->CreateClippingMasks(m_restingMasks);
}

// The creators cast the record statically, so the type reported by GetDataType must match its real
// class. Each creator inserts at the record's own index and relies on it still being right at that
// moment.
void NewLayerCommand::CreateLayer(KTDocumentInterface* document, NewLayerData* record)
{
    switch (record->GetDataType()) {
    case KestDataType_NewAdjustmentLayerData:
        CreateAdjustmentLayer(document, record);
        break;
    case KestDataType_NewRasterLayerData:
        CreateRasterLayer(document, record);
        break;
    case KestDataType_NewTextLayerData:
        CreateTextLayer(document, record);
        break;
    case KestDataType_NewGroupLayerData:
        CreateGroupLayer(document, record);
        break;
    case KestDataType_NewSolidColorFillLayerData:
        CreateSolidColorFillLayer(document, record);
        break;
    case KestDataType_NewGradientFillLayerData:
        CreateGradientFillLayer(document, record);
        break;
    default:
        break;
    }
}

void NewLayerCommand::CreateRasterLayer(KTDocumentInterface* document, NewLayerData* record)
{
    auto* raster = static_cast<NewRasterLayerData*>(record);
    const unsigned int index = raster->GetLayerID();
    document->InsertLayerWithImage(raster->GetName(), raster->GetRaster(), raster->GetRasterPos(),
                                   raster->GetBlendMode(), raster->GetOpacity(), index);
    // Setters work by index, so they can come only after the insert; before it the index would
    // mean another layer. The other creators keep the same order: insert, then group, then the
    // clipping update.
    document->SetLayerGroup(index, raster->GetGroup(), false);
    document->UpdateClippingMasks({index});
}

void NewLayerCommand::CreateTextLayer(KTDocumentInterface* document, NewLayerData* record)
{
    auto* text = static_cast<NewTextLayerData*>(record);
    const unsigned int index = text->GetLayerID();
    // The layer starts without content and is filled field by field from the record, so a text
    // field added to the record needs a line here and one in ReadTextLayerBack.
    document->InsertTextLayer(text->GetName(), index);
    document->SetLayerText(index, text->GetText());
    document->SetLayerFont(index, text->GetFont());
    document->SetLayerTextBrush(index, text->GetBrush());
    document->SetDeformationBend(index, text->GetBend());
    document->SetDeformationHDistortion(index, text->GetHDistortion());
    document->SetDeformationOrientation(index, text->GetOrientation());
    document->SetTextPosition(index, text->GetPosition());
    document->SetTextRenderMode(index, text->GetRenderMode());
    document->SetDeformationStyle(index, text->GetStyle());
    document->SetTextTransformation(index, text->GetTransformation());
    document->SetDeformationVDistortion(index, text->GetVDistortion());
    document->SetLineSpacing(index, text->GetLineSpacing());
    document->SetHorizontalStretch(index, text->GetHorizontalStretch());
    document->SetVerticalStretch(index, text->GetVerticalStretch());
    document->SetParagraphParams(index, text->GetParagraphParams());
    document->SetTextArea(index, text->GetTextArea());
    document->SetLayerOpacity(index, text->GetOpacity());
    document->SetLayerBlendMode(index, int(text->GetBlendMode()));
    document->SetLayerGroup(index, text->GetGroup(), false);
    document->UpdateClippingMasks({index});
    // Rendering comes last, when the text, font, shape and area above are all set. The empty
    // QTransform is the identity, so no extra scaling or rotation is added.
    KestRenderTextLayer(document, index, QTransform());
}

void NewLayerCommand::CreateAdjustmentLayer(KTDocumentInterface* document, NewLayerData* record)
{
    auto* adjustmentRecord = static_cast<NewAdjustmentLayerData*>(record);
    const unsigned int index = adjustmentRecord->GetLayerID();
    // The pointer stays null when there is no manager. The layer is inserted all the same and
    // keeps its place, name and opacity, but its parameters are skipped.
    VLAdjustment* adjustment = nullptr;
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        adjustment = manager->GetAdjustment(adjustmentRecord->GetAdjustmentID());
    document->InsertAdjustmentLayer(adjustmentRecord->GetName(), index, adjustment);
    const QByteArray params = adjustmentRecord->GetParams();
    QString session;
    // The session belongs to the inserted layer, so it can be asked for only after the insert.
    // Empty parameters leave the adjustment's session untouched.
    if (!params.isEmpty() && adjustment && document->GetAdjustmentID(index, session))
        adjustment->SetSessionBlob(session, params);
    document->SetLayerGroup(index, adjustmentRecord->GetGroup(), false);
    document->SetLayerOpacity(index, adjustmentRecord->GetOpacity());
    document->SetLayerBlendMode(index, int(adjustmentRecord->GetBlendMode()));
    document->UpdateClippingMasks({index});
}

void NewLayerCommand::CreateSolidColorFillLayer(KTDocumentInterface* document, NewLayerData* record)
{
    auto* fill = static_cast<NewSolidColorFillLayerData*>(record);
    const unsigned int index = fill->GetLayerID();
    // The fill data is created here for this one layer and handed on as a raw pointer; this method
    // does not delete it.
    document->InsertFillLayer(fill->GetName(), index, fill->GetType(), new SolidColorFillLayerData(fill->GetColor()));
    document->SetLayerGroup(index, fill->GetGroup(), false);
    document->SetLayerOpacity(index, fill->GetOpacity());
    document->SetLayerBlendMode(index, int(fill->GetBlendMode()));
    document->UpdateClippingMasks({index});
}

void NewLayerCommand::CreateGradientFillLayer(KTDocumentInterface* document, NewLayerData* record)
{
    auto* fill = static_cast<NewGradientFillLayerData*>(record);
    const unsigned int index = fill->GetLayerID();
    auto* gradient = new GradientFillLayerData;
    gradient->baseLine = fill->GetBaseLine();
    gradient->additionalValue = fill->GetAdditionalValue();
    gradient->gradientStops = fill->GetGradientStops();
    gradient->gradientStyle = fill->GetGradientStyle();
    gradient->gradientAngle = fill->GetGradientAngle();
    gradient->gradientScale = fill->GetGradientScale();
    // The record keeps these two switches as integers; a value other than zero turns them on.
    gradient->gradientReverse = fill->GetGradientReverse() != 0;
    gradient->gradientDrawOutside = fill->GetGradientDrawOutside() != 0;
    document->InsertFillLayer(fill->GetName(), index, fill->GetType(), gradient);
    document->SetLayerGroup(index, fill->GetGroup(), false);
    document->SetLayerOpacity(index, fill->GetOpacity());
    document->SetLayerBlendMode(index, int(fill->GetBlendMode()));
    document->UpdateClippingMasks({index});
}

void NewLayerCommand::CreateGroupLayer(KTDocumentInterface* document, NewLayerData* record)
{
    auto* group = static_cast<NewGroupLayerData*>(record);
    const unsigned int index = group->GetLayerID();
    // The group starts with an empty member list, because the layers that belong in it do not
    // exist yet. They are inserted one by one below and join it through their own group value.
    document->CreateGroupFromLayers(group->GetName(), int(group->GetBlendMode()), group->GetColor(),
                                    group->GetOpacity(), QList<uint>(), index);
    // A group created inside another group (a duplicate of a nested group)
    // takes its place there, and comes back collapsed as it was.
    document->SetLayerGroup(index, group->GetGroup(), false);
    document->SetGroupCollapsed(index, group->GetCollapsedState());
    // The list is walked flat: a nested group's own member list is not read here, so its layers
    // are created only if they stand in this list too. A group has to come before its members.
    const QList<NewLayerData*> members = group->GetLayersData();
    for (NewLayerData* member : members) {
        if (member->GetDataType() != KestDataType_NewGroupLayerData) {
            CreateLayer(document, member);
            continue;
        }
        auto* memberGroup = static_cast<NewGroupLayerData*>(member);
        const unsigned int memberIndex = memberGroup->GetLayerID();
        document->CreateGroupFromLayers(memberGroup->GetName(), int(memberGroup->GetBlendMode()),
                                        memberGroup->GetColor(), memberGroup->GetOpacity(), QList<uint>(),
                                        memberIndex);
        // Without its place in the enclosing group the member group would
        // cut the enclosing group in two.
        document->SetLayerGroup(memberIndex, memberGroup->GetGroup(), false);
        document->SetGroupCollapsed(memberIndex, memberGroup->GetCollapsedState());
    }
    // A second pass, because a later insert could still move layers made earlier, and a clipping
    // mask needs the layer under it to exist.
    for (NewLayerData* member : members)
        SetLayerData(document, member);
}

void NewLayerCommand::SetLayerData(KTDocumentInterface* document, NewLayerData* record)
{
    const unsigned int index = record->GetLayerID();
    document->SetLayerLocks(index, record->GetLocks());
    // The mask has to be created first, as the three setters after it act on that mask. Without
    // the flag, an image held in the record is ignored.
    if (record->GetMaskCreated()) {
        document->CreateLayerMask(index, record->GetMask(), record->GetMaskType());
        document->SetMaskEnabled(index, record->GetMaskEnabled());
        document->SetMaskLinked(index, record->GetMaskLinked());
        document->SetMaskPosition(index, record->GetMaskPos());
    }
    if (record->GetClippingMaskCreated())
        document->CreateClippingMasks({index});
    // The qualified call reads the layer's colour from the base record. A plain GetColor on a
    // solid fill record could mean the fill colour instead.
    document->SetLayerColor(index, record->NewLayerData::GetColor());
}

// Copies what the user typed and styled in the live layer into the record, so that a later redo
// rebuilds the finished text. Opacity, blend mode and group are not read back and keep the
// record's values.
void NewLayerCommand::ReadTextLayerBack(KTDocumentInterface* document, NewLayerData* record)
{
    auto* text = static_cast<NewTextLayerData*>(record);
    const unsigned int index = text->GetLayerID();
    const QString content = document->GetLayerText(index);
    text->SetText(content);
    const QString name = NameFromText(content, document->GetLayerName(index));
    text->SetName(name);
    text->SetFont(document->GetLayerFont(index));
    text->SetBrush(document->GetLayerTextBrush(index));
    text->SetBend(document->GetDeformationBend(index));
    text->SetHDistortion(document->GetDeformationHDistortion(index));
    text->SetVDistortion(document->GetDeformationVDistortion(index));
    text->SetLineSpacing(document->GetLineSpacing(index));
    text->SetHorizontalStretch(document->GetHorizontalStretch(index));
    text->SetVerticalStretch(document->GetVerticalStretch(index));
    text->SetParagraphParams(document->GetParagraphParams(index));
    text->SetOrientation(document->GetDeformationOrientation(index));
    text->SetPosition(document->GetTextPosition(index));
    text->SetRenderMode(document->GetTextRenderMode(index));
    text->SetStyle(document->GetDeformationStyle(index));
    text->SetTransformation(document->GetTextTransformation(index));
    // The live layer gets the same name as the record, so it is called the same now and after an
    // undo and redo.
    document->SetLayerName(index, name);
}
