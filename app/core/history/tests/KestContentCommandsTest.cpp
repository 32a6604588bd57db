// A long history of content changes on one layered document: every step is
// undone and redone through the undo files, and the document comes back bit
// for bit at every row, canvas size, resolution, layers, masks, text
// transformations, channels, selection, paths and samplers included.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"

#include "AlignmentCommand.h"
#include "AlignmentCommandData.h"
#include "ColorSamplesCommand.h"
#include "ColorSamplesCommandData.h"
#include "CropCommand.h"
#include "CropCommandData.h"
#include "DeleteChannelCommand.h"
#include "DeleteChannelCommandData.h"
#include "GuideCommand.h"
#include "GuideCommandData.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"
#include "InsertChannelCommand.h"
#include "InsertChannelCommandData.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "PathCommand.h"
#include "PathCommandData.h"
#include "SubpathCommand.h"
#include "SubpathCommandData.h"

#include <GuideItem.h>
#include <KTDocumentChannelLockerForRead.h>
#include <KTPathsListModel.h>

#include <QMatrix4x4>

#include <vector>

namespace {

// Keeps the undo stack and the list of snapshots in step: snapshots[0] is the document before the
// first step and snapshots[n] the document after n steps, so a row of the stack is also an index
// into the list. A test has to push the starting snapshot itself, since Step compares each new one
// with the one before it.
class ContentHistoryTest : public KestDocumentFixture
{
protected:
    // Pushes the step and remembers the document after it.
    void Step(KestCommand* command, KestCommandData* data)
    {
        Push(command, data);
        snapshots.push_back(KestDocumentSnapshot::Take(document));
        // Every step but the guides' changes what the snapshot holds.
        if (!dynamic_cast<GuideCommand*>(command)) {
            EXPECT_NE(snapshots.back().Difference(snapshots[snapshots.size() - 2]), "")
                << "step " << snapshots.size() - 1;
        }
        // A command merged into the one before it would leave the index behind the list and shift
        // the later comparisons. After the third step the list holds 4 snapshots and the index
        // must be 3. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(stack->index(), int(snapshots.size()) - 1);
    }

    void Crop(const QTransform& t, const QSize& size, bool keep, bool smooth)
    {
        // RecordCrop runs while the arguments are evaluated, before Step pushes, so it records the
        // layers as they are before the crop.
        Step(new CropCommand(document), RecordCrop(t, size, keep, smooth));
    }

    void ImageSize(const QSize& size, double dpi, bool resample, ImageSizeCommandData::ResampleType type)
    {
        auto* data = new ImageSizeCommandData;
        data->Init(document, document->GetDocumentSize(), document->GetDPI(), size, dpi, resample, type);
        Step(new ImageSizeCommand(document), data);
    }

    std::vector<KestDocumentSnapshot> snapshots;
};

} // namespace

// Makes 26 steps, then walks the stack down to row 0 and up again, comparing each row with its
// snapshot. Many data objects take their undo values from the document as the step before left it,
// so a step cannot be moved or dropped without checking the indexes and values of those after it.
TEST_F(ContentHistoryTest, EveryStepUndoesAndRedoesBitForBit)
{
    BuildLayeredDocument();
    snapshots.push_back(KestDocumentSnapshot::Take(document));
    int guideSignals = 0;
    QObject::connect(document, &KTDocumentInterface::EmitInsertGuides, [&](QMap<int, GuideItem>&) { ++guideSignals; });
    QObject::connect(document, &KTDocumentInterface::EmitClearGuides, [&](QList<int>) { ++guideSignals; });

    // Guides: the view has inserted one.
    auto* guide = new GuideCommandData;
    guide->SetActionType(GuideCommandData::Insert);
    guide->SetGuide(0, GuideItem(GuideItem::MakeGuidePen(Qt::cyan), Qt::cyan, QLineF(0, 50, 300, 50), Qt::Horizontal));
    // The counter is expected to be 1 after all the undos, so this first push must emit neither
    // guide signal.
    Step(new GuideCommand(document, false), guide);

    // Colour samplers: one added, one dragged, one removed.
    auto* add = new ColorSamplesCommandDataAdd;
    add->SetSamplePoint(QPoint(200, 150));
    Step(new ColorSamplesCommand(document), add);
    auto* drag = new ColorSamplesCommandDataMove;
    drag->SetData(0, QPoint(5, -3));
    Step(new ColorSamplesCommand(document), drag);
    auto* removeSample = new ColorSamplesCommandDataRemove;
    removeSample->SetSamplePoint(1, QPoint(150, 99));
    Step(new ColorSamplesCommand(document), removeSample);

    // Paths: a new one, a transform of one sub-path, a duplicate, a removal.
    auto* newPath = new InsertPathCommandData;
    newPath->SetPathIndex(2);
    newPath->SetPathName(QStringLiteral("Path 3"));
    newPath->SetPath(MakePath(1, 40));
    Step(new PathCommand(document), newPath);
    auto* transformPath = new TransformPathCommandData;
    transformPath->SetPathIndex(0);
    transformPath->SetPath(document->GetPathListModel()->GetPath(0));
    transformPath->SetSubpathIndexes({1});
    transformPath->SetTransformOffset(QPoint(10, 20));
    transformPath->SetTransform(QTransform().rotate(10).translate(10, 20));
    Step(new PathCommand(document), transformPath);
    auto* duplicate = new DuplicatePathCommandData;
    duplicate->SetPathIndex(1);
    duplicate->SetPathName(QStringLiteral("Path 2 copy"));
    Step(new PathCommand(document), duplicate);
    auto* removePath = new RemovePathCommandData;
    removePath->SetPathIndex(0);
    removePath->SetPathName(document->GetPathListModel()->GetPathName(0));
    removePath->SetPath(document->GetPathListModel()->GetPath(0));
    Step(new PathCommand(document), removePath);

    // Sub-paths of the (new) first path.
    auto* insertSub = new InsertSubpathCommandData;
    // Each path left after the removal has one sub-path. Inserting at 0 gives the first path two,
    // which the next steps address as 0 and 1.
    insertSub->SetPathIndex(0);
    insertSub->SetSubpathIndex(0);
    insertSub->SetLogicalOp(KTPathsListModel::Unite);
    insertSub->SetData(MakePath(1, 70).first().first);
    Step(new SubpathCommand(document), insertSub);
    auto* change = new ChangeSubpathCommandData;
    change->SetPathIndex(0);
    change->SetSubpathIndex(1);
    // Read after the insertion, so sub-path 1 is the one that stood at 0 before it.
    change->SetUndoData(document->GetPathListModel()->GetPath(0).at(1).first);
    change->SetRedoData(MakePath(1, -5).first().first);
    Step(new SubpathCommand(document), change);
    auto* several = new ChangeMultiSubpathsCommandData;
    several->SetPathIndex(0);
    several->SetSubpathsIndexes({0, 1});
    several->SetUndoData({document->GetPathListModel()->GetPath(0).at(0).first,
                          document->GetPathListModel()->GetPath(0).at(1).first});
    several->SetRedoData({MakePath(1, 3).first().first, MakePath(1, 9).first().first});
    Step(new SubpathCommand(document), several);
    auto* removeSub = new RemoveSubpathCommandData;
    removeSub->SetPathIndex(0);
    removeSub->SetSubpathIndex(0);
    removeSub->SetLogicalOp(document->GetPathListModel()->GetPath(0).at(0).second);
    removeSub->SetUndoData(document->GetPathListModel()->GetPath(0).at(0).first);
    Step(new SubpathCommand(document), removeSub);

    // Channels: a new one, one from the selection, two deleted.
    auto* newChannel = new InsertChannelCommandData;
    // The count is the first free number: 2 here and 3 for the saved selection, which makes four
    // channels for the deletion below.
    newChannel->SetChannelNumber(document->GetChannelCount());
    newChannel->SetChannelName(QStringLiteral("Alpha 3"));
    newChannel->SetActionType(InsertChannelCommandData::NewChannel);
    Step(new InsertChannelCommand(document), newChannel);
    auto* saved = new InsertChannelCommandData;
    saved->SetChannelNumber(document->GetChannelCount());
    saved->SetChannelName(QStringLiteral("Selection"));
    saved->SetActionType(InsertChannelCommandData::SaveSelection);
    Step(new InsertChannelCommand(document), saved);
    auto* deleted = new DeleteChannelCommandData;
    // Both numbers count the channels as they stand before the deletion: with 0 gone, the channel
    // at 3 would stand at 2.
    for (uint c : {0u, 3u}) {
        // The image is read under this lock, which ends with each turn of the loop, so none is
        // still held when the command is pushed.
        KTDocumentChannelLockerForRead locker(document, c);
        deleted->InsertUndoData(c, document->GetChannelName(c), document->GetChannelRect(c).topLeft(),
                                *document->GetChannelImageForRead(c));
    }
    Step(new DeleteChannelCommand(document, nullptr), deleted);

    // Moves: the photo with its mask, both text layers with transformations
    // of their own, and the group's member.
    auto* move = new MoveCommandData;
    move->SetDelta(QPoint(7, -4));
    // The group itself, layer 4, is left out while its member 5 is listed. Of the masks only the
    // photo's goes along, not that of layer 3.
    move->SetLayers({1, 2, 3, 5});
    move->SetMasks({1});
    const QTransform turned = document->GetTextTransformation(3).toTransform();
    // The right factor of a QTransform product applies last, so the shift is in canvas pixels and
    // not along the turned text: the text's origin goes from (180, 40) to (187, 36).
    move->SetTextLayerTransformations(3, turned, turned * QTransform::fromTranslate(7, -4));
    Step(new MoveCommand(document, true), move);

    // Alignment of the photo and the plain text to the left edge.
    auto* align = new AlignmentCommandData;
    for (uint i : {1u, 2u}) {
        const QPoint at = document->GetLayerRect(i).topLeft();
        align->SetUndoLayer(i, at);
        // Only x changes: a layer at (17, 16) is given (0, 16).
        align->SetRedoLayer(i, QPoint(0, at.y()));
    }
    align->SetUndoMask(1, document->GetMaskRect(1).topLeft());
    align->SetRedoMask(1, QPoint(0, document->GetMaskRect(1).top()));
    align->SetUndoTextTransform(2, QTransform());
    // A text layer's bounds are placed by a translation to the new place.
    align->SetRedoTextTransform(2, QTransform::fromTranslate(0, document->GetLayerRect(2).top()));
    Step(new AlignmentCommand(document, true), align);

    // Crop, straighten, canvas size.
    Crop(QTransform::fromTranslate(-20, -10), QSize(240, 160), false, false);
    QTransform straighten;
    // Each QTransform call applies before those already made, so a point is moved by (-120, -80),
    // turned and moved back: (120, 80), the centre of the 240 x 160 canvas, stays where it is.
    straighten.translate(120, 80).rotate(5).translate(-120, -80);
    Crop(straighten, QSize(240, 160), true, true);
    Crop(QTransform::fromTranslate(15, 25), QSize(270, 200), true, false);

    // Image size with every method, then a resolution alone.
    ImageSize(QSize(203, 150), 96, true, ImageSizeCommandData::NearestNeighbor);
    ImageSize(QSize(250, 180), 150, true, ImageSizeCommandData::Box);
    ImageSize(QSize(200, 150), 150, true, ImageSizeCommandData::Bilinear);
    ImageSize(QSize(261, 190), 300, true, ImageSizeCommandData::Bicubic);
    ImageSize(QSize(230, 170), 72.9, true, ImageSizeCommandData::Lanczos);
    // The size equals the current one, so the resolution going from 72 to 200 is the change that
    // Step finds.
    ImageSize(QSize(230, 170), 200, false, ImageSizeCommandData::NearestNeighbor);

    const int last = int(snapshots.size()) - 1;
    // BuildLayeredDocument sets the state to 0, and from there it must follow the row of the
    // stack, down as well as up.
    EXPECT_EQ(document->GetDocumentState(), last);
    EXPECT_EQ(snapshots[size_t(last)].dpi, 200);
    EXPECT_EQ(snapshots[size_t(last - 1)].dpi, 72) << "a resolution is truncated";

    for (int row = last - 1; row >= 0; --row) {
        Flush();
        stack->undo();
        // Ends the test on a wrong row, since the comparisons after it would use the wrong
        // snapshots.
        ASSERT_EQ(stack->index(), row);
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(snapshots[size_t(row)]), "") << "undo to row " << row;
        EXPECT_EQ(document->GetDocumentState(), row);
    }
    EXPECT_EQ(guideSignals, 1) << "the guide's undo cleared it";
    // Starts at 1 because the loop above ended on row 0, the document as built.
    for (int row = 1; row <= last; ++row) {
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(snapshots[size_t(row)]), "") << "redo to row " << row;
        EXPECT_EQ(document->GetDocumentState(), row);
    }
    // The first redo inserts the guide again and adds the second signal; no other step may emit
    // one.
    EXPECT_EQ(guideSignals, 2);
}
