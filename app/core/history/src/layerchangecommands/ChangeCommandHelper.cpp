/*
 * Builds and runs the history commands for merging layers, cropping, adding, changing and
 * rasterizing text layers, and removing a layer. Merge, crop and rasterize first read all they
 * need from the unchanged document, then collect their commands in a Steps list, which runs them
 * as one history row or, with a null stack, directly. The text layer methods for adding and
 * changing use pushDelayed instead: the first then builds the layer itself, the second just saves
 * the old values. Layers are addressed from index 1, and a higher index lies further down, so an
 * edit at one index leaves the smaller indexes as they were.
 */
#include "ChangeCommandHelper.h"

#include "ClippingMaskCreateCommand.h"
#include "ClippingMaskCreateCommandData.h"
#include "CropCommand.h"
#include "CropCommandData.h"
#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"
#include "KestUndoStack.h"
#include "LayerRemoveCommand.h"
#include "LayerRemoveCommandData.h"
#include "MergeCommand.h"
#include "MergeCommandData.h"
#include "NewLayerCommand.h"
#include "NewRasterLayerData.h"
#include "NewTextLayerData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"

#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <KTImageHelper.h>
#include <KTPathsListModel.h>

#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QMatrix4x4>
#include <QPainterPath>

#include <algorithm>
#include <memory>

namespace {

// The context string has to match the one under which the translations are filed; the duplication
// code uses the same one.
QString Translated(const char* text)
{
    return QCoreApplication::translate("ChangeCommandHelper", text);
}

// A command with the data it owns from now on; the raw data pointer stays
// usable for running the command without a stack.
template <class Command, class Data>
std::unique_ptr<Command> WithData(std::unique_ptr<Command> command, std::unique_ptr<Data>& data, Data*& raw)
{
    // The pointer has to be read before release(), which leaves data null. From then on raw is a
    // plain view that lives as long as the command's data does.
    raw = data.get();
    command->SetCommandData(data.release());
    return command;
}

// Steps of one history row: pushed into a macro (text, icon) with a stack;
// without one run in order, each taken back again when a later one fails,
// and deleted. A macro that fails half-way is taken back whole and leaves no
// row. The stack owns each command from its push on.
class Steps
{
public:
    // The order of the calls is the order of execution. The data must be the object already handed
    // to the command, because it is passed to redoExec and undoExec but not deleted here.
    void Add(std::unique_ptr<KestCommand> command, KestCommandData* data)
    {
        m_steps.push_back({std::move(command), data});
    }

    // Good for one call per object: with a stack the commands are released from the list and null
    // pointers stay behind. The text and icon matter with a stack alone; direct execution leaves
    // no row to label.
    void Run(KestUndoStack* stack, const QString& text, const QString& icon)
    {
        if (stack)
            Push(stack, text, icon);
        else
            Execute();
    }

private:
    // Pairs a command with its data, since redoExec and undoExec take the data as an argument. The
    // command is the owner and data merely points into it.
    struct Step
    {
        std::unique_ptr<KestCommand> command;
        KestCommandData* data;
    };

    void Push(KestUndoStack* stack, const QString& text, const QString& icon)
    {
        // A single command becomes a row of its own without a macro, so the text and icon given to
        // Run are not used for it. A caller whose list may hold one step has to label that command
        // itself, as MakeCropCommand does.
        if (m_steps.size() == 1) {
            stack->push(m_steps.front().command.release());
            return;
        }
        stack->beginMacro(text, icon);
        // release() is evaluated before push is entered, so a command whose push throws is no
        // longer owned by the list. Commands not reached yet are still held by m_steps and are
        // deleted with it.
        try {
            for (Step& step : m_steps)
                stack->push(step.command.release());
        } catch (...) {
            // The macro has to be closed on this path as well, or later pushes would land inside
            // it. The exception then goes on to the logging wrapper around Run.
            stack->abortMacro();
            throw;
        }
        stack->endMacro();
    }

    // Runs the commands without any history. They stay owned by m_steps and go away with the Steps
    // object, so nothing can be undone once this has returned normally.
    void Execute()
    {
        // Declared outside the try block so that the handler can read it. It counts the finished
        // steps and is therefore also the index of the step that threw.
        size_t done = 0;
        try {
            for (; done < m_steps.size(); ++done)
                m_steps[done].command->redoExec(m_steps[done].data);
        } catch (...) {
            // The failing step may have changed part of the document too.
            for (size_t i = done + 1; i-- > 0;) {
                // A failing undo is swallowed so that the earlier steps are still taken back. With
                // three steps and a throw in the second, done is 1, i starts at 2, and undoExec
                // runs for step 1 and then step 0; step 2 was not begun and is left alone.
                try {
                    m_steps[i].command->undoExec(m_steps[i].data);
                } catch (...) {
                }
            }
            // With the inner handlers finished, this rethrows the exception of the failed step,
            // not one from an undo.
            throw;
        }
    }

    std::vector<Step> m_steps;
};

} // namespace

// ---- merge ----------------------------------------------------------------------

bool ChangeCommandHelper::MakeMergeCommand(const QList<uint>& indexes, QItemSelectionModel* selectionModel,
                                           KTDocumentModel* model, KestUndoStack* stack, bool flag)
{
    // Merging needs at least two listed indexes. A group listed together with one other layer is
    // enough, as its members are added further down.
    if (!model || indexes.size() < 2)
        return false;
    QList<uint> sorted = indexes;
    std::sort(sorted.begin(), sorted.end(), std::greater<uint>());
    // In descending order the last entry is the smallest index, that is the topmost layer. Indexes
    // 3, 7 and 5 become 7, 5, 3 and the merged layer takes place 3.
    const uint target = sorted.last();
    KTDocumentInterface* document = model->GetDocument();
    // Index 0 is not a layer that can be merged; the loops and checks in the other methods start
    // at 1 too.
    if (target == 0 || !document)
        return false;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        // A group listed without any of its members (a layer merged down
        // onto a group) merges with everything inside it: the group's
        // pixels are its members', and the removal that dissolves the group
        // would leave them showing beside the merged layer.
        const QList<uint> listed = sorted;
        // The walk goes over the copy because sorted grows inside the loop.
        for (uint index : listed) {
            if (!document->IsGroup(index))
                continue;
            // The members of a group follow it without a gap, nested ones included. A group at 4
            // with three members spans 5 to 7, so last is 7. If one of these is listed, the caller
            // has chosen among the members and the list is left as it is.
            const uint last = index + document->GetGroupLayerCount(index);
            if (std::any_of(listed.cbegin(), listed.cend(), [&](uint i) { return i > index && i <= last; }))
                continue;
            for (uint member = index + 1; member <= last; ++member)
                if (!sorted.contains(member))
                    sorted.append(member);
        }
        // The added members stand at the end of the list and have to be put in order. The target
        // still holds, because a member's index is higher than that of its group.
        std::sort(sorted.begin(), sorted.end(), std::greater<uint>());
        VLImageRGBA32 merged;
        // The group, the pixels, the removal records and the clipping relations are all gathered
        // from here on while the layers still exist. The commands built below do not run before
        // steps.Run at the end.
        const uint group = document->GetLayerGroup(target);
        const QRect rect = document->MergeLayersToImage(merged, sorted, flag);
        // Nothing composed although a layer covers pixels: the document
        // failed, and the layers stay. Layers without pixels merge into one
        // empty layer.
        if (rect.isEmpty() && std::any_of(sorted.cbegin(), sorted.cend(), [document](uint index) {
                return !document->GetLayerRect(index).isEmpty();
            }))
            return false;
        Steps steps;
        auto removeData = std::make_unique<LayerRemoveCommandData>(selectionModel);
        for (uint index : qAsConst(sorted))
            removeData->AddLayerInfo(index, document);
        LayerRemoveCommandData* removeRaw = nullptr;
        auto remove = WithData(std::make_unique<LayerRemoveCommand>(document, true), removeData, removeRaw);
        remove->SetNeedUngroup(true);
        auto mergeData = std::make_unique<MergeCommandData>(target, group, merged, rect.topLeft(), 0, 1.0);
        MergeCommandData* mergeRaw = nullptr;
        auto merge = WithData(std::make_unique<MergeCommand>(model, selectionModel), mergeData, mergeRaw);
        // The removal comes before the merge so that the place at target is free. No layer with a
        // smaller index is removed, so target means the same place before and after this step. On
        // failure the two are taken back in the opposite order.
        steps.Add(std::move(remove), removeRaw);
        steps.Add(std::move(merge), mergeRaw);
        // The base of the clipping masks that reach down to a layer: the
        // first layer below them that is none.
        auto baseOf = [document](uint index) {
            // A layer that is no clipping mask is its own base. With masks at 3 and 4 over a plain
            // layer at 5, both baseOf(3) and baseOf(5) give 5. The count check ends the walk at
            // the lowest layer.
            while (index + 1 < document->GetLayerCount() && document->IsClippingMask(index))
                ++index;
            return index;
        };
        // Has to be looked up before the steps run, since the removal takes away the very layers
        // it walks over.
        const uint base = baseOf(target);
        // Indexes to clip once the merged layer is in place. They are target or smaller, and those
        // places are not moved by the removal, so numbers read now still fit when the third step
        // runs.
        QList<uint> clipped;
        // Example: layer 4 carries the masks 2 and 3, and 3 is merged with 4. The target is 3, its
        // base 4 is among the merged layers, and of the two masks just 2 lies above the target, so
        // 2 is clipped again. Mask 3 has been merged and is left out by the comparison.
        if (sorted.contains(base)) {
            // Clipping masks just above the merged layer's place that rest
            // on a merged layer lose their base when it goes: they rest on
            // the merged layer again.
            for (uint above : document->GetClippingMasks(base))
                if (above < target)
                    clipped.append(above);
        } else if (target > 1 && document->IsClippingMask(target - 1) &&
                   std::all_of(sorted.cbegin(), sorted.cend(), [&](uint index) {
                       // Example: layer 6 carries the masks 3, 4 and 5, and 4 is merged with 5.
                       // The base 6 stays, layer 3 is a mask above the target 4, and both merged
                       // layers rest on 6, so 4 is clipped. Without that, mask 3 would rest on the
                       // merged layer instead of on 6. If one merged layer had another base, the
                       // result would stay unclipped.
                       return document->IsClippingMask(index) && baseOf(index) == base;
                   })) {
            // Clipping masks of one base merged among themselves, below
            // others of that base, were composed unclipped: the merged layer
            // is clipped to the base in their place, so the masks above it
            // keep resting on the base.
            clipped.append(target);
        }
        // With nothing to clip the row consists of the removal and the merge alone.
        if (!clipped.isEmpty()) {
            auto clipData = std::make_unique<ClippingMaskCreateCommandData>(clipped);
            ClippingMaskCreateCommandData* clipRaw = nullptr;
            auto clip =
                WithData(std::make_unique<ClippingMaskCreateCommand>(document, true, model), clipData, clipRaw);
            // Goes last because the merged layer has to exist before anything can rest on it or be
            // clipped in its place.
            steps.Add(std::move(clip), clipRaw);
        }
        steps.Run(stack, Translated("Merge layers"), QStringLiteral("default"));
        return true;
    });
}

// ---- crop ------------------------------------------------------------------------

QTransform ChangeCommandHelper::MakeFullTransform(KTDocumentInterface* document, uint index,
                                                  const QTransform& transform)
{
    // The text's own transformation comes first, then a shift that brings its bounding box to the
    // origin, then the given transform; a QTransform product applies its left factor first. For a
    // base rectangle of 100 by 50 at 0,0 turned by 90 degrees, the mapped box starts at -50,0, so
    // the shift is 50 to the right and 0 down.
    const QTransform t = document->GetTextTransformation(index).toTransform();
    // Without a transformation there is no box to move back, and the result is the caller's
    // transform unchanged.
    if (t.isIdentity())
        return transform;
    KTImageHelper helper;
    helper.InitHelper(document, index);
    const QRect r = t.mapRect(helper.GetBaseRect());
    return t * QTransform::fromTranslate(-r.left(), -r.top()) * transform;
}

// Saves the undo state of the canvas, the layers and the paths, then runs the crop, preceded by a
// step that drops the selection if there is one. The transform and size are passed on as given;
// the layers are not changed here but by the CropCommand.
bool ChangeCommandHelper::MakeCropCommand(KTDocumentInterface* document, const QString& text,
                                          const QTransform& transform, const QSize& size, bool keep, bool smooth,
                                          KestUndoStack* stack, const QString& icon)
{
    // The limit itself is still allowed. A call is refused as having nothing to do just when both
    // the size stays and the transform is the identity; a pure shift at the same size goes
    // through.
    const int limit = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    if (!document || size.isEmpty() || size.width() > limit || size.height() > limit || size.width() < 1 ||
        size.height() < 1 || (size == document->GetDocumentSize() && transform.type() == QTransform::TxNone))
        return false;
    KestWaitCursor cursor;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        auto cropData = std::make_unique<CropCommandData>();
        // Read before the command runs, as the crop replaces this size.
        cropData->SetUndoCanvasSize(document->GetDocumentSize());
        cropData->SetRedoData(transform, size, keep, smooth);
        for (uint i = 1; i < document->GetLayerCount(); ++i) {
            // The layer's queries take its lock themselves; only the pixels
            // are copied under the locker.
            const int kind = document->GetLayerType(i);
            const bool hasMask = document->HasLayerMask(i);
            const QRect maskRect = hasMask ? document->GetMaskRect(i) : QRect();
            const QRect layerRect = document->GetLayerRect(i);
            // Both start as the identity and stay so for layers that are not text.
            QTransform textTransform;
            QTransform second;
            if (kind == KTDocumentInterface::TextLayer) {
                textTransform = document->GetTextTransformation(i).toTransform();
                // For a text layer with a mask, second remains the identity and just textTransform
                // is filled.
                if (!hasMask)
                    second = MakeFullTransform(document, i, transform);
            }
            // Held to the end of the loop body, so one layer is locked at a time and is free again
            // before the next one is queried.
            KTDocumentLayerLockerForRead locker(document, i);
            const VLImageRGBA32* mask = hasMask ? document->GetLayerMaskForRead(i) : nullptr;
            // The image is taken as a value while the lock is held. A null pointer turns into a
            // default image, so the calls below need no test of their own.
            const VLImageRGBA32 maskImage = mask ? *mask : VLImageRGBA32();
            // The overloads of SetUndoLayerData differ by kind: pixels and mask, two transforms
            // and mask, or the mask alone. A group without a mask matches none of the branches and
            // gets no record, while an unmasked adjustment or fill layer is still entered with
            // hasMask false.
            if (kind == KTDocumentInterface::RasterLayer) {
                const VLImageRGBA32* image = document->GetLayerImageForRead(i);
                cropData->SetUndoLayerData(i, layerRect, image ? *image : VLImageRGBA32(), hasMask, maskRect,
                                           maskImage);
            } else if (kind == KTDocumentInterface::TextLayer) {
                cropData->SetUndoLayerData(i, layerRect, textTransform, second, hasMask, maskRect, maskImage);
            } else if (kind != KTDocumentInterface::GroupLayer || hasMask) {
                // Adjustment, fill and masked group layers: their mask.
                cropData->SetUndoLayerData(i, hasMask, maskRect, maskImage);
            }
        }
        // A document may have no path list; then no paths are recorded for undo.
        if (KTPathsListModel* paths = document->GetPathListModel())
            cropData->SetUndoPathList(paths->GetPaths());
        CropCommandData* cropRaw = nullptr;
        auto crop = WithData(std::make_unique<CropCommand>(document), cropData, cropRaw);
        // Set on the command as well as passed to Run, because without a selection this is the
        // single step and is pushed outside any macro.
        crop->setText(text);
        crop->SetIcon(icon);
        Steps steps;
        // The old mask and its offset are saved and the selection is replaced by an empty path.
        // Being the first step, it is the last one taken back on failure, when the canvas has its
        // old size again and the mask fits it.
        if (document->HasSelection()) {
            auto selectionData = std::make_unique<SelectionCommandData>();
            selectionData->SetSelectionOp(SelectionCommandData::Replace);
            selectionData->SetSelectionGeometry(QPainterPath());
            selectionData->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
            SelectionCommandData* selectionRaw = nullptr;
            auto selection = WithData(std::make_unique<SelectionCommand>(document), selectionData, selectionRaw);
            selection->setText(text);
            steps.Add(std::move(selection), selectionRaw);
        }
        steps.Add(std::move(crop), cropRaw);
        steps.Run(stack, text, icon);
        // Sent after the steps have run. An exception from Run skips it.
        if (stack)
            emit stack->aboutIndexChanged();
    });
    return true;
}

// ---- text layers --------------------------------------------------------------

bool ChangeCommandHelper::MakeNewTextCommand(KestUndoStack* stack, KTDocumentModel* model,
                                             QItemSelectionModel* selectionModel, uint index, const QString& text,
                                             const QString& name, const QFont& font, const QBrush& brush,
                                             const QPoint& position, int style, int renderMode, double hDistortion,
                                             double vDistortion, double bend, bool orientation,
                                             const QMatrix4x4& transformation, uint blendMode, double opacity,
                                             uint locks)
{
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return false;
    // The two branches differ in who counts the change to the document: the delayed command with a
    // stack, this method without one. The layer itself is built by the code below in both cases.
    if (stack) {
        KestLogAndPassOn(__FILE__, __LINE__, [&] {
            auto record = std::make_unique<NewTextLayerData>();
            record->SetMaskCreated(false);
            record->SetClippingMaskCreated(false);
            record->SetLocks(locks);
            record->SetLayerID(index);
            record->SetBlendMode(blendMode);
            record->SetOpacity(opacity);
            record->SetName(name);
            record->SetFont(font);
            record->SetPosition(position);
            record->SetRenderMode(renderMode);
            record->SetBrush(brush);
            record->SetStyle(style);
            record->SetHDistortion(hDistortion);
            record->SetVDistortion(vDistortion);
            record->SetBend(bend);
            record->SetOrientation(orientation);
            record->SetTransformation(transformation);
            auto command = std::make_unique<NewLayerCommand>(model, selectionModel, true);
            // The text parameter labels the command. It is not the content of the text layer,
            // whose label in the document comes from name.
            command->setText(text);
            command->SetCommandData(record.release());
            // Its BeginTransaction counts the change; the commit only
            // records the layer made below.
            stack->pushDelayed(command.release());
        });
    } else {
        // Steps the document state before the layer is made, so the handler below has to step it
        // back if that fails.
        KestStepDocumentState(document, +1);
    }
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        try {
            // The insertion has to come first, since the setters after it address the new layer by
            // this index.
            document->InsertTextLayer(name, index);
            document->SetLayerBlendMode(index, int(blendMode));
            document->SetLayerOpacity(index, opacity);
            document->SetTextPosition(index, position);
            document->SetLayerPosition(index, position);
            document->SetLayerFont(index, font);
            document->SetLayerTextBrush(index, brush);
            document->SetTextTransformation(index, transformation);
            document->SetDeformationHDistortion(index, hDistortion);
            document->SetDeformationVDistortion(index, vDistortion);
            document->SetTextRenderMode(index, renderMode);
            document->SetDeformationOrientation(index, orientation);
            document->SetDeformationStyle(index, style);
            document->SetDeformationBend(index, bend);
            // Drawn last, when font, brush, transformation and distortion are in place, so the
            // pixels come from the complete set. The identity adds no further transform.
            KestRenderTextLayer(document, index, QTransform());
        } catch (...) {
            // Undoes the step made above in the branch without a stack. With a stack nothing was
            // stepped here and there is nothing to take back.
            if (!stack)
                KestStepDocumentState(document, -1);
            throw;
        }
    });
    return true;
}

// Saves the present state of a text layer for undo and changes nothing in the document. It has to
// be called before the layer is edited, or the edited values would be stored as the old ones. No
// commit is issued here for the delayed command.
bool ChangeCommandHelper::MakeChangeTextLayerCommand(KestUndoStack* stack, KTDocumentInterface* document, uint index,
                                                     const QString& text, const QString& icon)
{
    // Without a stack there is no history to write, which counts as success, so a caller can go on
    // with the edit.
    if (!stack || !document)
        return true;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        auto data = std::make_unique<TextLayerChangeCommandData>();
        data->SetLayerID(index);
        // These are the sole old values the command receives here. A new text attribute needs a
        // line in this list, or undo has no value to restore for it.
        data->SetUndoBend(document->GetDeformationBend(index));
        data->SetUndoBrush(document->GetLayerTextBrush(index));
        data->SetUndoFont(document->GetLayerFont(index));
        data->SetUndoHDistortion(document->GetDeformationHDistortion(index));
        data->SetUndoOrientation(document->GetDeformationOrientation(index));
        data->SetUndoPosition(document->GetTextPosition(index));
        data->SetUndoRenderMode(document->GetTextRenderMode(index));
        data->SetUndoStyle(document->GetDeformationStyle(index));
        data->SetUndoText(document->GetLayerText(index));
        data->SetUndoTransformation(document->GetTextTransformation(index));
        data->SetUndoVDistortion(document->GetDeformationVDistortion(index));
        data->SetUndoLineSpacing(document->GetLineSpacing(index));
        data->SetUndoHorizontalStretch(document->GetHorizontalStretch(index));
        data->SetUndoVerticalStretch(document->GetVerticalStretch(index));
        data->SetUndoParagraphParams(document->GetParagraphParams(index));
        data->SetUndoTextArea(document->GetTextArea(index));
        auto command = std::make_unique<TextLayerChangeCommand>(document);
        command->setText(text);
        command->SetIcon(icon);
        command->SetCommandData(data.release());
        stack->pushDelayed(command.release());
    });
    return true;
}

// Replaces a text layer by a raster layer with the same pixels at the same index. The record of
// the new layer is filled before the removal runs, because the text layer is its source. The steps
// are removal, creation and, if needed, clipping.
bool ChangeCommandHelper::MakeRasterLayerFromTextLayer(KestUndoStack* stack, KTDocumentModel* model,
                                                       QItemSelectionModel* selectionModel, uint index,
                                                       const QString& text)
{
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return true;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        auto removeData = std::make_unique<LayerRemoveCommandData>(selectionModel);
        removeData->AddLayerInfo(index, document);
        LayerRemoveCommandData* removeRaw = nullptr;
        auto remove = WithData(std::make_unique<LayerRemoveCommand>(document, true), removeData, removeRaw);

        auto record = std::make_unique<NewRasterLayerData>();
        record->SetLayerID(index);
        // The mask flag and both positions are asked for before the locker is taken, for the
        // reason given in MakeCropCommand: these queries lock the layer themselves.
        const bool hasMask = document->HasLayerMask(index);
        const QPoint layerAt = document->GetLayerRect(index).topLeft();
        const QPoint maskAt = document->GetMaskRect(index).topLeft();
        {
            // The inner block ends the lock before the name, opacity and other properties are
            // queried.
            KTDocumentLayerLockerForRead locker(document, index);
            // Without an image neither the pixels nor their position are set, and the record keeps
            // its own defaults.
            if (const VLImageRGBA32* image = document->GetLayerImageForRead(index)) {
                record->SetRaster(*image);
                record->SetRasterPos(layerAt);
            }
            if (const VLImageRGBA32* mask = hasMask ? document->GetLayerMaskForRead(index) : nullptr) {
                record->SetMask(*mask);
                record->SetMaskPos(maskAt);
            }
        }
        record->SetName(document->GetLayerName(index));
        record->SetMaskCreated(hasMask);
        record->SetClippingMaskCreated(document->IsClippingMask(index));
        record->SetMaskEnabled(document->IsMaskEnabled(index));
        record->SetMaskLinked(document->IsMaskLinked(index));
        // Merely a starting value: the mask type goes into the record when GetMaskType reports
        // success, and is left out otherwise.
        bool maskType = true;
        if (document->GetMaskType(index, maskType))
            record->SetMaskType(maskType);
        record->SetOpacity(document->GetLayerOpacity(index));
        record->SetBlendMode(unsigned(document->GetLayerBlendMode(index)));
        record->SetLocks(document->GetLayerLocks(index));
        // The raster layer takes the text layer's place in its group and its
        // label; without them it would leave the group and cut it in two.
        record->SetGroup(document->GetLayerGroup(index));
        record->SetColor(document->GetLayerColor(index));
        NewRasterLayerData* recordRaw = nullptr;
        auto create = WithData(std::make_unique<NewLayerCommand>(model, selectionModel, true), record, recordRaw);

        Steps steps;
        // The old layer goes first so that its index is free for the new one. Layers above it have
        // smaller indexes and keep them.
        steps.Add(std::move(remove), removeRaw);
        steps.Add(std::move(create), recordRaw);
        // Layers clipped to the text layer lose their base when it goes:
        // they rest on the raster layer again.
        const QList<uint> clipped = document->IsClippingMask(index) ? QList<uint>() : document->GetClippingMasks(index);
        // A text layer at 4 carrying the masks 2 and 3 gives the list 2, 3, which still fits after
        // the swap. If the text layer is itself a mask, the list is empty: the masks above it rest
        // on a base further down that stays.
        if (!clipped.isEmpty()) {
            auto clipData = std::make_unique<ClippingMaskCreateCommandData>(clipped);
            ClippingMaskCreateCommandData* clipRaw = nullptr;
            auto clip = WithData(std::make_unique<ClippingMaskCreateCommand>(document, true, model), clipData,
                                 clipRaw);
            steps.Add(std::move(clip), clipRaw);
        }
        steps.Run(stack, text, QStringLiteral("default"));
    });
    return true;
}

// ---- removal ----------------------------------------------------------------------

bool ChangeCommandHelper::RemoveLayer(KestUndoStack* stack, KTDocumentInterface* document,
                                      QItemSelectionModel* selectionModel, uint index, const QString& text,
                                      const QString& icon)
{
    // A null document returns true as well, so the result does not tell whether a layer was
    // removed.
    if (!document)
        return true;
    if (stack) {
        KestLogAndPassOn(__FILE__, __LINE__, [&] {
            auto data = std::make_unique<LayerRemoveCommandData>(selectionModel);
            data->AddLayerInfo(index, document);
            LayerRemoveCommandData* raw = nullptr;
            auto command = WithData(std::make_unique<LayerRemoveCommand>(document, true), data, raw);
            // Pushed without a macro, so the command has to carry the text and icon of the row
            // itself.
            command->setText(text);
            command->SetIcon(icon);
            stack->push(command.release());
        });
    } else {
        // Without a stack no undo record is made. The document state is stepped after the deletion
        // and just if it took place, so a refused deletion does not mark the document as changed.
        if (document->DeleteLayer(index))
            KestStepDocumentState(document, +1);
    }
    return true;
}
