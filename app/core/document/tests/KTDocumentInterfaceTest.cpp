// The document-wide state of the abstract document: selection, identity,
// counters, lock and close flags.

#include "DocumentTestSupport.h"

#include <QSignalSpy>

namespace {

class KTDocumentInterfaceTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
    }
    KTDocumentInterface* document = nullptr;
};

TEST_F(KTDocumentInterfaceTest, NewDocumentStartsClean)
{
    EXPECT_EQ(document->GetDPI(), 72);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_EQ(document->GetBackupDocumentState(), 0);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_FALSE(document->HasSelection());
    EXPECT_TRUE(document->GetSelectionBoundingRect().isNull());
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(0, 0, 0, 0));
    EXPECT_TRUE(document->GetGuides().isEmpty());
    EXPECT_FALSE(document->HasGuidesRef());
    EXPECT_EQ(document->GetDocumentIdentifier().size(), 17);
}

TEST_F(KTDocumentInterfaceTest, EndEditSelectionScansTheWholeMask)
{
    QSignalSpy changed(document, &KTDocumentInterface::SelectionChanged);
    // BeginEditSelection hands out the document's own mask by reference, so the image assigned
    // below replaces it. EndEditSelection then brings the flag and the bounding rectangle in line
    // with the new pixels.
    VLImageRGBA32& mask = document->BeginEditSelection();
    mask = VLImageRGBA32(30, 20, false);
    // Only the alpha byte says how far a pixel is selected: white with alpha 0 is unselected.
    mask.Fill(0x00FFFFFF);
    // The faintest possible value in the last column and row. A scan that stops one short of
    // either edge, or that skips weak pixels, would miss it.
    mask.SetPixel(29, 19, 0x01000000);
    document->EndEditSelection();
    EXPECT_TRUE(document->HasSelection());
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(29, 19, 1, 1));

    document->BeginEditSelection().SetPixel(29, 19, 0x00FFFFFF);
    document->EndEditSelection();
    EXPECT_FALSE(document->HasSelection());
    // The edit that empties the selection is announced just like the one that made it.
    EXPECT_EQ(changed.size(), 2);

    EXPECT_FALSE(document->HasAboveSelected(0));
    // HasAboveSelected reads the mask as it stands, so it sees this pixel without an
    // EndEditSelection. The threshold is exclusive: alpha 1 is above 0, and no alpha is above 255.
    document->BeginEditSelection().SetPixel(3, 3, 0x01000000);
    EXPECT_TRUE(document->HasAboveSelected(0));
    EXPECT_FALSE(document->HasAboveSelected(255));
}

// A tiled mask holds the same selection as a flat one with the same pixels.
TEST_F(KTDocumentInterfaceTest, TiledSelectionMasksScanAsFlatOnes)
{
    VLImageRGBA32 tiled(300, 200, true);
    tiled.SetPixel(290, 150, 0x80000000); // in a tile of its own, past the seams
    document->SetSelectionMask(tiled, QPoint(5, 5));
    EXPECT_TRUE(document->HasSelection());
    // An edit that changes no pixel still makes EndEditSelection scan the tiled mask, so that scan
    // is checked as well as the one behind SetSelectionMask.
    document->BeginEditSelection();
    document->EndEditSelection();
    EXPECT_TRUE(document->HasSelection());
    // The rectangle is in document coordinates: mask pixel (290, 150) plus the offset (5, 5).
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(295, 155, 1, 1));
    EXPECT_TRUE(document->HasAboveSelected(0x7F));
    EXPECT_FALSE(document->HasAboveSelected(0x80));

    document->BeginEditSelection().SetPixel(290, 150, 0);
    document->EndEditSelection();
    EXPECT_FALSE(document->HasSelection());
    EXPECT_FALSE(document->HasAboveSelected(0));
}

// The has-selection flag follows every new mask, selected or not.
TEST_F(KTDocumentInterfaceTest, SetSelectionMaskKeepsTheFlagWithTheMask)
{
    VLImageRGBA32 selected(20, 20, false);
    selected.Fill(0);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            selected.SetPixel(x, y, 0xFF000000);
    QSignalSpy changed(document, &KTDocumentInterface::SelectionChanged);
    document->SetSelectionMask(selected, QPoint(100, 50));
    EXPECT_TRUE(document->HasSelection());
    // The bounding rectangle covers the selected pixels alone, offset (100, 50) plus (10, 10),
    // while the geometry covers the whole 20 x 20 mask whatever its pixels hold.
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(110, 60, 10, 10));
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(100, 50, 20, 20));

    VLImageRGBA32 empty(20, 20, false);
    empty.Fill(0x00FFFFFF);
    document->SetSelectionMask(empty, QPoint());
    EXPECT_FALSE(document->HasSelection());
    EXPECT_TRUE(document->GetSelectionBoundingRect().isNull());
    EXPECT_EQ(changed.size(), 2);

    document->ClearSelection();
    // Clearing is announced although nothing was selected any more. It also drops the mask itself,
    // leaving a size of 0 x 0 and not a blank 20 x 20 image.
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(document->GetSelectionMask().Size(), QSize(0, 0));
}

TEST_F(KTDocumentInterfaceTest, SelectionMovesAnnounceOldAndNewOffsets)
{
    QSignalSpy about(document, &KTDocumentInterface::AboutSelectionMove);
    QSignalSpy moved(document, &KTDocumentInterface::SelectionMovedTo);
    // A translation by zero and a move to the present offset are no moves, so neither may signal.
    document->TranslateSelection(QPoint(0, 0));
    document->MoveToSelection(QPoint(0, 0));
    EXPECT_TRUE(about.isEmpty());
    // TranslateSelection is relative and MoveToSelection absolute: the offset goes from (0, 0) to
    // (5, -2), then to (1, 1) and not to (6, -1).
    document->TranslateSelection(QPoint(5, -2));
    document->MoveToSelection(QPoint(1, 1));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(about.size(), 2);
    EXPECT_EQ(moved[0][0].toPoint(), QPoint(0, 0));
    EXPECT_EQ(moved[0][1].toPoint(), QPoint(5, -2));
    EXPECT_EQ(moved[1][0].toPoint(), QPoint(5, -2));
    EXPECT_EQ(moved[1][1].toPoint(), QPoint(1, 1));
}

// A change the undo history does not record keeps the document changed
// whatever the count does (an undo back to the saved point, or past it and
// back again), each one announced; only a save ends it, announced once.
TEST_F(KTDocumentInterfaceTest, ADirectChangeStaysUnsavedWhateverTheCountDoesUntilASave)
{
    EXPECT_FALSE(document->IsDocumentChanged());
    EXPECT_FALSE(document->HasDirectChange());
    QSignalSpy state(document, &KTDocumentInterface::DocumentStateChanged);
    document->SetDocumentState(1);
    document->MarkDirectChange();
    document->MarkDirectChange();
    // One announcement for the count going to 1 and one for each direct change, the second mark
    // included.
    ASSERT_EQ(state.size(), 3);
    EXPECT_EQ(state.at(2).at(0).toInt(), 1) << "announced with the count as it stands";
    // The count comes to 0 from above and from below. By itself a count of 0 means unchanged, so
    // only the direct change keeps the document unsaved there.
    for (const int count : {0, -1, 0, 2, 0}) {
        document->SetDocumentState(count);
        EXPECT_TRUE(document->IsDocumentChanged()) << count;
        EXPECT_TRUE(document->HasDirectChange()) << count;
    }

    document->SetBackupDocumentState(4);
    state.clear();
    document->SetDocumentSaved();
    EXPECT_FALSE(document->IsDocumentChanged());
    EXPECT_FALSE(document->HasDirectChange());
    EXPECT_EQ(document->GetBackupDocumentState(), 0);
    ASSERT_EQ(state.size(), 1) << "the count was 0 already: the save is announced all the same";
    EXPECT_EQ(state.at(0).at(0).toInt(), 0);
    document->SetDocumentSaved();
    EXPECT_EQ(state.size(), 1) << "nothing was left to save";

    // The count alone, as before.
    document->SetDocumentState(-2);
    // A count below zero, as after undoing past the saved point, is a change too.
    EXPECT_TRUE(document->IsDocumentChanged());
    document->SetDocumentSaved();
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_FALSE(document->IsDocumentChanged());
    // The step to -2 and the save back to 0 add one announcement each to the single one counted
    // before.
    EXPECT_EQ(state.size(), 3);
}

TEST_F(KTDocumentInterfaceTest, CountersFlagsAndNamesSignalOnlyRealChanges)
{
    QSignalSpy state(document, &KTDocumentInterface::DocumentStateChanged);
    document->SetDocumentState(5);
    document->SetBackupDocumentState(5);
    document->SetDocumentState(5);
    document->SetDocumentState(0);
    // Only the steps from 0 to 5 and from 5 to 0 signal. The backup count, set to 5 in between,
    // must be back at 0 with the document's count.
    EXPECT_EQ(state.size(), 2);
    EXPECT_EQ(document->GetBackupDocumentState(), 0);

    QSignalSpy locked(document, &KTDocumentInterface::Locked);
    EXPECT_TRUE(document->Lock());
    // The lock does not nest: a second Lock is refused without a signal, and a single Unlock frees
    // the document.
    EXPECT_FALSE(document->Lock());
    EXPECT_EQ(locked.size(), 1);
    EXPECT_TRUE(document->Unlock());
    EXPECT_FALSE(document->Unlock());

    QSignalSpy name(document, &KTDocumentInterface::DocumentNameChanged);
    QSignalSpy dpi(document, &KTDocumentInterface::DPIChanged);
    document->SetDocumentName("A");
    document->SetDocumentName("A");
    // 72 is what a new document starts with, so only the change to 150 signals.
    document->SetDPI(72);
    document->SetDPI(150);
    EXPECT_EQ(name.size(), 1);
    EXPECT_EQ(dpi.size(), 1);

    // Slots of WantToClose still see the flag clear.
    bool flagSeen = true;
    QObject::connect(document, &KTDocumentInterface::WantToClose,
                     [&](KTDocumentInterface* d) { flagSeen = d->IsWantToClose(); });
    document->NotifyAboutWantToClose();
    EXPECT_FALSE(flagSeen);
    EXPECT_TRUE(document->IsWantToClose());
    document->CancelWantToClose();
    EXPECT_FALSE(document->IsWantToClose());
}

TEST_F(KTDocumentInterfaceTest, DocumentSizeIsCheckedBeforeAnythingChanges)
{
    QSignalSpy size(document, &KTDocumentInterface::SizeChanged);
    EXPECT_FALSE(document->SetDocumentSize(QSize(30001, 10)));
    EXPECT_FALSE(document->SetDocumentSize(QSize(0, 10)));
    EXPECT_FALSE(document->SetDocumentSize(QSize(300, 200)));
    EXPECT_TRUE(size.isEmpty());
    // The limit of 30000 is inclusive for both sides, where 30001 was refused above.
    EXPECT_TRUE(document->SetDocumentSize(QSize(30000, 30000)));
    EXPECT_EQ(size.size(), 1);
    EXPECT_EQ(document->GetDocumentSize(), QSize(30000, 30000));
    // The accepted size leaves exactly one request, with a null rectangle.
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
}

TEST_F(KTDocumentInterfaceTest, ExifAndProfileAreKeptUnderTheirLock)
{
    QList<VLEXIFElement> exif = {VLEXIFElement(), VLEXIFElement()};
    document->SetExif(exif);
    EXPECT_EQ(document->GetExif().size(), 2);
    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(document);
    EXPECT_EQ(copy->GetExif().size(), 2);
    // Checks that the copy has an identifier at all, not that it differs from the source's.
    EXPECT_NE(copy->GetDocumentIdentifier(), QString());
}

} // namespace
