// The duplication factories and the new-layer records they read from a
// layer.

#include "ChangeCommandHelper.h"

#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"
#include "KestUndoStack.h"
#include "LogDebug.h"
#include "NewAdjustmentLayerData.h"
#include "NewGradientFillLayerData.h"
#include "NewGroupLayerData.h"
#include "NewLayerCommand.h"
#include "NewRasterLayerData.h"
#include "NewSolidColorFillLayerData.h"
#include "NewTextLayerData.h"

#include <GradientFillLayerData.h>
#include <KTColorTransformBase.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>

#include <QCoreApplication>

#include <memory>

namespace {

// Does no more than log the number; returning a null record is left to the caller.
void ReportUnknownKind(int kind)
{
    KEST_LOG_DEBUG(QStringLiteral("Error layer type passed. Type = %1").arg(kind));
}

// Creates the copy from its record: pushed on the stack, or run at once and
// deleted without one. A copy in place goes in above its source, between it
// and the clipping masks resting on it.
bool PushCopy(std::unique_ptr<NewLayerData> record, KTDocumentModel* model, QItemSelectionModel* selectionModel,
              KestUndoStack* stack, bool inPlace)
{
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        // Taken before release() empties the pointer. It is needed for the direct run, where
        // redoExec wants the data as an argument.
        NewLayerData* raw = record.get();
        auto command = std::make_unique<NewLayerCommand>(model, selectionModel, true);
        // The flag, the data and the text have to be set before the push, because afterwards the
        // command belongs to the stack.
        command->SetCopyInPlace(inPlace);
        command->SetCommandData(record.release());
        command->setText(QCoreApplication::translate("ChangeCommandHelper", "Duplicate layer"));
        // On the direct path the command keeps its owner here and is deleted with its record when
        // the lambda ends.
        if (stack)
            stack->push(command.release());
        else
            command->redoExec(raw);
        return true;
    });
}

// The mask of the layer, copied under its read locker.
VLImageRGBA32 CopyMask(KTDocumentInterface* document, uint index)
{
    // The returned image is built before the locker is destroyed, so the copy is complete while
    // the layer is still locked.
    KTDocumentLayerLockerForRead locker(document, index);
    const VLImageRGBA32* mask = document->GetLayerMaskForRead(index);
    return mask ? *mask : VLImageRGBA32();
}

// The mask fields of a record, read from the layer.
void SetMaskFields(NewLayerData* record, uint index, KTDocumentInterface* document)
{
    // Shared by SetLayerData and the copy between documents, which reads the mask from the source
    // layer while the record already carries the target index.
    const bool hasMask = document->HasLayerMask(index);
    record->SetMaskCreated(hasMask);
    // The remaining mask fields keep the record's defaults when there is no mask.
    if (!hasMask)
        return;
    record->SetMaskLinked(document->IsMaskLinked(index));
    record->SetMaskEnabled(document->IsMaskEnabled(index));
    const QPoint maskAt = document->GetMaskRect(index).topLeft();
    bool maskType = true;
    // The type is recorded just when the document reports one; the preset true does not reach the
    // record otherwise.
    const bool typed = document->GetMaskType(index, maskType);
    record->SetMask(CopyMask(document, index));
    record->SetMaskPos(maskAt);
    if (typed)
        record->SetMaskType(maskType);
}

// A member of a group record copied into another place of the table: its
// index and its group's index move with the group.
void ShiftRecord(NewLayerData* record, long long shift)
{
    // The shift is signed and wider than the index, so a move to a smaller index works. A group
    // copied from 6 to 2 has shift -4: its member 8 becomes 4 and that member's group 6 becomes 2.
    record->SetLayerID(uint(record->GetLayerID() + shift));
    // 0 stands for no group and must stay 0; a negative shift would otherwise wrap it to a huge
    // index.
    if (record->GetGroup() != 0)
        record->SetGroup(uint(record->GetGroup() + shift));
}

} // namespace

// ---- records ------------------------------------------------------------------

NewLayerData* ChangeCommandHelper::SetNewRasterData(uint index, KTDocumentInterface* document,
                                                    KTColorTransformBase* transform)
{
    // Filled at the very end of the lambda, so a failure on the way leaves it null and no
    // half-filled record gets out. The other record methods follow the same pattern. The caller
    // owns the returned pointer.
    std::unique_ptr<NewRasterLayerData> record;
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        auto made = std::make_unique<NewRasterLayerData>();
        // The rectangle is queried before the locker is taken, as the layer queries lock by
        // themselves.
        const QPoint at = document->GetLayerRect(index).topLeft();
        VLImageRGBA32 image;
        {
            // The lock covers the copying alone, so the colour transform below runs with the layer
            // free again.
            KTDocumentLayerLockerForRead locker(document, index);
            if (const VLImageRGBA32* pixels = document->GetLayerImageForRead(index))
                image = *pixels;
        }
        // The copy's own tiles take the transform; the layer keeps its own.
        if (transform && !image.IsNull())
            (*transform)(image);
        // A layer without an image still yields a record, holding a null image, and not a null
        // pointer.
        made->SetRaster(image);
        made->SetRasterPos(at);
        record = std::move(made);
    });
    return record.release();
}

// Collects the text, its look and its layout, from which the copy can be laid out anew; no pixels
// are copied. Name, group, locks and mask are not set here and come from the caller's next step.
NewLayerData* ChangeCommandHelper::SetNewTextData(uint index, KTDocumentInterface* document)
{
    std::unique_ptr<NewTextLayerData> record;
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        auto made = std::make_unique<NewTextLayerData>();
        made->SetText(document->GetLayerText(index));
        made->SetBrush(document->GetLayerTextBrush(index));
        made->SetFont(document->GetLayerFont(index));
        made->SetBend(document->GetDeformationBend(index));
        made->SetHDistortion(document->GetDeformationHDistortion(index));
        made->SetVDistortion(document->GetDeformationVDistortion(index));
        made->SetOrientation(document->GetDeformationOrientation(index));
        made->SetStyle(document->GetDeformationStyle(index));
        made->SetRenderMode(document->GetTextRenderMode(index));
        made->SetTransformation(document->GetTextTransformation(index));
        made->SetPosition(document->GetTextPosition(index));
        made->SetLineSpacing(document->GetLineSpacing(index));
        made->SetHorizontalStretch(document->GetHorizontalStretch(index));
        made->SetVerticalStretch(document->GetVerticalStretch(index));
        made->SetParagraphParams(document->GetParagraphParams(index));
        // A text set in a box wraps inside it: without the box the copy
        // would be laid out in another way.
        made->SetTextArea(document->GetTextArea(index));
        // Provisional: both duplication factories and the group loop set the opacity again
        // afterwards.
        made->SetOpacity(document->GetLayerOpacity(index));
        record = std::move(made);
    });
    return record.release();
}

// Copies the adjustment's ID and the settings kept for this layer. The result is null if the layer
// has no adjustment or no session, and the duplication then stops.
NewLayerData* ChangeCommandHelper::SetNewAdjustmentData(uint index, KTDocumentInterface* document)
{
    std::unique_ptr<NewAdjustmentLayerData> record;
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        VLAdjustment* adjustment = nullptr;
        QString session;
        // The pointer is tested besides the return value, and the session is asked for last, so
        // nothing is dereferenced unless all three checks hold.
        if (!document->GetAdjustment(index, adjustment) || !adjustment || !document->GetAdjustmentID(index, session))
            return;
        auto made = std::make_unique<NewAdjustmentLayerData>();
        made->SetAdjustmentID(adjustment->GetID());
        // The settings are looked up by the session of this layer, so the blob belongs to it and
        // not to another user of the same adjustment.
        made->SetParams(adjustment->GetSessionBlob(session));
        record = std::move(made);
    });
    return record.release();
}

// Handles two kinds of fill, type 0 as a solid colour and type 1 as a gradient. Another type
// number falls through both branches and gives null.
NewLayerData* ChangeCommandHelper::SetNewColorFillData(uint index, KTDocumentInterface* document)
{
    std::unique_ptr<NewLayerData> record;
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        // Preset to -1 so that a call which reports success without writing a type is caught as
        // well.
        int type = -1;
        if (!document->GetFillType(index, type) || type == -1) {
            KEST_LOG_DEBUG(QStringLiteral("Wrong color fill layer type. Unable to init data from document."));
            return;
        }
        FillLayerDataBase* fill = nullptr;
        if (!document->GetFillData(index, fill) || !fill) {
            KEST_LOG_DEBUG(QStringLiteral("Wrong color fill layer id. Unable to init data from document."));
            return;
        }
        if (type == 0) {
            // The type number and the class of the data have to agree. If they do not, the cast
            // gives null and no record is made.
            auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill);
            if (!solid)
                return;
            auto made = std::make_unique<NewSolidColorFillLayerData>();
            // This is the fill colour. SetLayerData later sets the label colour through the base
            // class method, which leaves this value alone.
            made->SetColor(solid->color);
            record = std::move(made);
        } else if (type == 1) {
            auto* gradient = dynamic_cast<GradientFillLayerData*>(fill);
            if (!gradient)
                return;
            auto made = std::make_unique<NewGradientFillLayerData>();
            made->SetBaseLine(gradient->baseLine);
            made->SetAdditionalValue(gradient->additionalValue);
            made->SetGradientStops(gradient->gradientStops);
            made->SetGradientStyle(gradient->gradientStyle);
            made->SetGradientAngle(gradient->gradientAngle);
            made->SetGradientScale(gradient->gradientScale);
            made->SetGradientReverse(gradient->gradientReverse ? 1 : 0);
            made->SetGradientDrawOutside(gradient->gradientDrawOutside ? 1 : 0);
            record = std::move(made);
        }
    });
    return record.release();
}

// Records a group as one flat list of members in index order, nested groups and their contents
// included. The structure is kept by the group index stored in each member. One member that cannot
// be recorded makes the whole result null, so a group is not copied in part.
NewLayerData* ChangeCommandHelper::SetNewGroupData(uint index, KTDocumentInterface* document,
                                                   KTColorTransformBase* transform)
{
    std::unique_ptr<NewGroupLayerData> record;
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        auto made = std::make_unique<NewGroupLayerData>();
        made->SetCollapsedState(document->IsGroupCollapsed(index));
        const uint members = document->GetGroupLayerCount(index);
        // The count covers nested members too. A group at 3 with four members, where 5 is a group
        // holding 6, is walked from 4 to 7, and 6 becomes an entry of its own whose group is 5.
        for (uint m = index + 1; m <= index + members; ++m) {
            const int kind = document->GetLayerType(m);
            std::unique_ptr<NewLayerData> member;
            if (kind == KTDocumentInterface::GroupLayer) {
                // Its own members are among those of this loop.
                auto nested = std::make_unique<NewGroupLayerData>();
                // Just the collapsed state is taken here. Going through SetNewLayerData would
                // collect the nested members a second time.
                nested->SetCollapsedState(document->IsGroupCollapsed(m));
                member = std::move(nested);
            } else {
                // The colour transform is handed down, so raster layers inside the group are
                // converted like a single one.
                member.reset(SetNewLayerData(kind, m, document, transform));
            }
            // Adds the fields common to all kinds, with the member's own name, opacity and blend
            // mode. The early return leaves record null, and what was collected so far is dropped.
            if (!member || !SetLayerData(member.get(), m, document->GetLayerName(m), document->GetLayerOpacity(m),
                                         uint(document->GetLayerBlendMode(m)), document))
                return;
            made->AppendLayerData(member.release());
        }
        record = std::move(made);
    });
    return record.release();
}

// Picks the record type and fills the parts peculiar to that kind. The result is not complete
// until SetLayerData, or the same work in the factory for two documents, has added index, name,
// mask and the rest. The transform reaches raster layers, alone or inside a group, and is ignored
// for the other kinds.
NewLayerData* ChangeCommandHelper::SetNewLayerData(int kind, uint index, KTDocumentInterface* document,
                                                   KTColorTransformBase* transform)
{
    switch (kind) {
    case KTDocumentInterface::RasterLayer:
        return SetNewRasterData(index, document, transform);
    case KTDocumentInterface::TextLayer:
        return SetNewTextData(index, document);
    case KTDocumentInterface::AdjustmentLayer:
        return SetNewAdjustmentData(index, document);
    case KTDocumentInterface::GroupLayer:
        return SetNewGroupData(index, document, transform);
    case KTDocumentInterface::ColorFillLayer:
        return SetNewColorFillData(index, document);
    default:
        ReportUnknownKind(kind);
        return nullptr;
    }
}

// Completes a record made by SetNewLayerData. Name, opacity and blend mode come from the caller,
// who may want other values than the layer has; the rest is read from the layer. The same index
// serves for reading and as the record's place, so source and copy must be in one document.
bool ChangeCommandHelper::SetLayerData(NewLayerData* record, uint index, const QString& name, double opacity,
                                       uint blendMode, KTDocumentInterface* document)
{
    // Lets a caller pass on the result of SetNewLayerData without testing it first.
    if (!record)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        record->SetLayerID(index);
        record->SetName(name);
        record->SetOpacity(opacity);
        record->SetBlendMode(blendMode);
        record->SetGroup(document->GetLayerGroup(index));
        record->SetLocks(document->GetLayerLocks(index));
        SetMaskFields(record, index, document);
        record->SetClippingMaskCreated(document->IsClippingMask(index));
        // The label, not a solid fill's colour.
        record->NewLayerData::SetColor(document->GetLayerColor(index));
        return true;
    });
}

// ---- the factories -----------------------------------------------------------

bool ChangeCommandHelper::MakeDuplicateLayerCommand(uint index, const QString& name, double opacity, uint blendMode,
                                                    QItemSelectionModel* selectionModel, KTDocumentModel* model,
                                                    KestUndoStack* stack)
{
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    // Index 0 cannot be duplicated, and the index must name an existing layer.
    if (!document || index == 0 || index >= document->GetLayerCount())
        return false;
    // No colour transform is needed, as the copy stays in the same document. The members of a
    // group record keep the indexes of their source layers here; they are not shifted.
    std::unique_ptr<NewLayerData> record(SetNewLayerData(document->GetLayerType(index), index, document, nullptr));
    if (!SetLayerData(record.get(), index, name, opacity, blendMode, document))
        return false;
    return PushCopy(std::move(record), model, selectionModel, stack, true);
}

// Copies a layer from one document into another, or to another place. The source is read through
// sourceModel, while the command runs on targetModel, so the stack and the selection model have to
// belong to the target.
bool ChangeCommandHelper::MakeDuplicateLayerCommand(uint sourceIndex, uint targetIndex, const QString& name,
                                                    double opacity, uint blendMode,
                                                    QItemSelectionModel* selectionModel, KTDocumentModel* sourceModel,
                                                    KTDocumentModel* targetModel, KestUndoStack* stack,
                                                    KTColorTransformBase* transform)
{
    KTDocumentInterface* source = sourceModel ? sourceModel->GetDocument() : nullptr;
    KTDocumentInterface* target = targetModel ? targetModel->GetDocument() : nullptr;
    // The source must exist, but the target index may equal the layer count, which is the place
    // below the last layer. With a count of 5, target index 5 is accepted and 6 is refused.
    if (!source || !target || sourceIndex == 0 || targetIndex == 0 || sourceIndex >= source->GetLayerCount() ||
        targetIndex > target->GetLayerCount())
        return false;
    std::unique_ptr<NewLayerData> record(
        SetNewLayerData(source->GetLayerType(sourceIndex), sourceIndex, source, transform));
    if (!record)
        return false;
    // SetLayerData does not fit here, because it would read the source and place the copy by one
    // index. A source group at 3 with members 4 and 5, put at 7, gets shift 4: the members become
    // 8 and 9, and their group becomes 7.
    const bool filled = KestLogAndFail(__FILE__, __LINE__, [&] {
        // A group's members follow it to the target index.
        if (auto* group = dynamic_cast<NewGroupLayerData*>(record.get()))
            for (NewLayerData* member : group->GetLayersData())
                ShiftRecord(member, (long long)targetIndex - (long long)sourceIndex);
        // The group record itself is not shifted but given the target index directly; the members'
        // group index has to come out as this same number.
        record->SetLayerID(targetIndex);
        record->SetName(name);
        record->SetOpacity(opacity);
        record->SetBlendMode(blendMode);
        record->SetLocks(source->GetLayerLocks(sourceIndex));
        SetMaskFields(record.get(), sourceIndex, source);
        record->SetClippingMaskCreated(source->IsClippingMask(sourceIndex));
        // The source's group means nothing in the target: the copy joins the
        // group of the layer it is put above there.
        record->SetGroup(targetIndex < target->GetLayerCount() ? target->GetLayerGroup(targetIndex) : 0);
        return true;
    });
    // The record is still owned here, so leaving early deletes it and the target document stays
    // untouched.
    if (!filled)
        return false;
    // Not a copy in place: the layer goes to the index in the record, with no source beside it to
    // be placed against.
    return PushCopy(std::move(record), targetModel, selectionModel, stack, false);
}
