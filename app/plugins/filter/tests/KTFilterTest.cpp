/*
 * Drives the Add noise filter and its repeat-last companion through a fixture, from menu
 * registration to pixels, undo history, session records and reported events. A typical test opens
 * a document, activates the filter, lets a preview land with DrivePreview, closes the dialog with
 * Accept or Reject, and calls DriveFinish before it checks the outcome. The document stays locked
 * from activation until that finish, so pixels and history are settled only afterwards. Tests that
 * need an exact moment hold the engine's run with a hook and two semaphores, or fire a timer's
 * timeout by hand instead of waiting for it.
 */
#include "FilterTestSupport.h"
#include "VLTestSupport.h"
#include "VLHistoryWaits.h"
#include "VLTestStrokes.h"

#include <KTAddNoiseProcessing.h>
#include <KestAppKeyHook.h>
#include <LayerPaintCommandData.h>
#include <VLLogCapture.h>
#include <VLMemInfo.h>
#include <VLUID.h>

#include <QDataStream>
#include <QSpinBox>

#include <memory>
#include <stdexcept>

namespace {

const KTRGBA32i kGrey(120, 120, 120);

// Writes with the params' own stream operator and the default stream version, which
// NoiseSessionParams also reads with; a version set on one side only could make the two disagree.
QByteArray NoiseBlobOf(const KTAddNoiseProcessing::Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// Reads the stored record afresh on each call, so the result shows what has reached the session,
// not what the controls currently display.
KTAddNoiseProcessing::Params NoiseSessionParams(KTFilter* filter)
{
    KTAddNoiseProcessing::Params params;
    const QByteArray bytes = filter->GetSessionData(KTFilter::BaseSession, 0).toByteArray();
    QDataStream stream(bytes);
    stream >> params;
    return params;
}

using FilterMenuTest = FilterFixture;

} // namespace

TEST_F(FilterMenuTest, FilterMenuHoldsLastFilterAndAddNoiseDisabled)
{
    QAction* lastAction = VLMenuManager::GetAction(VLMenuManager::FilterMenu, 0);
    ASSERT_NE(lastAction, nullptr);
    EXPECT_EQ(lastAction->text(), QStringLiteral("Last filter"));
    EXPECT_EQ(lastAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(lastAction->shortcutContext(), Qt::ApplicationShortcut);
    // The null check comes before isSeparator, so a missing entry fails the test instead of
    // crashing it, and the streamed order tells which of the two was wrong.
    for (int order : {1, 14})
        ASSERT_TRUE(VLMenuManager::GetAction(VLMenuManager::FilterMenu, order) &&
                    VLMenuManager::GetAction(VLMenuManager::FilterMenu, order)->isSeparator())
            << order;
    QAction* noiseAction = VLMenuManager::GetAction(VLMenuManager::FilterMenu, 15);
    ASSERT_NE(noiseAction, nullptr);
    EXPECT_EQ(noiseAction->text(), QStringLiteral("Add noise"));
    EXPECT_EQ(noiseAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Z")));
    // No document has been opened in this test, so there is nothing either filter could work on.
    EXPECT_FALSE(lastAction->isEnabled());
    EXPECT_FALSE(noiseAction->isEnabled());

    EXPECT_EQ(VLAdjustmentManager::GetInstance()->GetAdjustment(VLUID::FILTER_ADD_NOISE), noise);
    EXPECT_EQ(noise->GetFlags(), 1);
    ASSERT_NE(noise->GetBaseDialog(), nullptr);
    EXPECT_EQ(noise->GetBaseDialog()->windowTitle(), QStringLiteral("Add noise"));
    EXPECT_EQ(last->GetBaseDialog(), nullptr);
    EXPECT_EQ(Filter::KTApplyLast::Instance(), last);
}

namespace {

// Occupies order 15, the place where Add noise otherwise puts its action, and keeps the pointer so
// the test can tell the squatter from the filter's own action.
class FilterTakenOrderTest : public FilterFixture
{
protected:
    void BeforeInitialize() override { taken = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, 15); }
    QAction* taken = nullptr;
};

class FilterNoMenusTest : public FilterFixture
{
protected:
    // The base constructor has already run when this assignment happens, so the flag can only
    // affect what the fixture does later, such as in SetUp.
    FilterNoMenusTest() { withMenus = false; }
};

} // namespace

// A collision at order 15 must stay local: the earlier action keeps its place, Add noise ends up
// with a null action, and the last-filter entry at order 0 is registered as usual.
TEST_F(FilterTakenOrderTest, ATakenOrderCostsOnlyThatFilterItsAction)
{
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FilterMenu, 15), taken);
    EXPECT_EQ(noise->GetAction(), nullptr);
    ASSERT_NE(last->GetAction(), nullptr);
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::FilterMenu, 0), last->GetAction());
}

// Registration as an adjustment does not depend on the menus, but the action, the dialog and the
// session record do: without menus the first two are null and the third is an invalid variant.
TEST_F(FilterNoMenusTest, WithoutMenusTheObjectsAreRegisteredOnly)
{
    EXPECT_EQ(VLAdjustmentManager::GetInstance()->GetAdjustment(VLUID::FILTER_ADD_NOISE), noise);
    EXPECT_EQ(noise->GetAction(), nullptr);
    EXPECT_EQ(last->GetAction(), nullptr);
    EXPECT_EQ(noise->GetBaseDialog(), nullptr);
    EXPECT_FALSE(noise->GetSessionData(KTFilter::BaseSession, 0).isValid());
}

// The action's enabled flag and CanApply are checked together in each case, because the menu and
// the filter's own check must not drift apart.
TEST_F(FilterMenuTest, ActionFollowsTheSelectedLayer)
{
    KTDocumentInterface* document = OpenDocument(Field(40, 30, kGrey));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Second"), Field(40, 30, kGrey), QPoint(), 0, 1.0, 2));
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), 3));
    QAction* action = noise->GetAction();
    KTDocumentModel* model = Window()->GetView()->GetModel();

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool enabled;
    };
    // Lock values here are 1 for transparency, 2 for pixels, 4 for position and 8 for all; only
    // the position lock leaves the filter enabled. Locks address the first layer as 1, while
    // selection counts rows from 0, so the text layer is row 2.
    const Case cases[] = {
        {"one unlocked raster row", [] {}, true},
        {"position lock", [&] { document->SetLayerLocks(1, 4); }, true},
        {"transparency lock", [&] { document->SetLayerLocks(1, 1); }, false},
        {"pixel lock", [&] { document->SetLayerLocks(1, 2); }, false},
        {"all lock", [&] { document->SetLayerLocks(1, 8); }, false},
        {"text layer", [&] { SelectRows(Window(), {2}); }, false},
        {"two rows", [&] { SelectRows(Window(), {0, 1}); }, false},
        {"mask as edit target",
         [&] {
             document->CreateLayerMask(1, Field(40, 30, KTRGBA32i(255, 255, 255)), false);
             model->SetMaskSelected(0, true);
         },
         false},
        {"locked document", [&] { document->Lock(); }, false},
    };
    // The cases share one document, so selection, layer locks, document lock and mask target are
    // put back before each one. Without this a pixel lock would still be in force in the text
    // layer case and hide what that case is meant to show.
    for (const Case& c : cases) {
        SelectRows(Window(), {0});
        document->SetLayerLocks(1, 0);
        if (document->GetLockState())
            document->Unlock();
        // The mask made by an earlier case stays on the layer; only its role as edit target is
        // cleared, which is enough to make the layer's pixels the target again.
        model->SetMaskSelected(0, false);
        c.arrange();
        noise->UpdateActionState();
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(noise->CanApply(), c.enabled) << c.name;
    }
    Activate(nullptr);
    EXPECT_FALSE(action->isEnabled());
}

namespace {

using FilterRoadTest = FilterFixture;

} // namespace

TEST_F(FilterRoadTest, AnEmptyLayerGetsTheMessageAndNothingOpens)
{
    KTDocumentInterface* document = OpenDocument(VLImageRGBA32(), QSize(40, 30));
    // The answer has to be set up before Activate, because the message comes up inside that call:
    // it is already recorded on the next line, with no event loop driven in between.
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
    noise->Activate();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot apply Add noise to an empty area."));
    EXPECT_EQ(noise->GetRoadState(), KTFilter::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_TRUE(events.empty());
}

TEST_F(FilterRoadTest, CancelAfterPreviewsPutsThePixelsBack)
{
    const VLImageRGBA32 before = Field(40, 30, kGrey);
    KTDocumentInterface* document = OpenDocument(before);
    // The starting count is the yardstick for cancel: previews change the layer's pixels but must
    // not leave a step in the history.
    const int rows = History()->count();
    noise->Activate();
    ASSERT_EQ(noise->GetRoadState(), KTFilter::Open);
    EXPECT_TRUE(document->GetLockState());
    EXPECT_TRUE(noise->GetBaseDialog()->isVisible());
    DrivePreview();
    EXPECT_FALSE(SamePixels(LayerPixels(document), before));
    // A second preview with another amount makes cancel prove that it returns to the opened pixels
    // and not merely to the previous preview.
    NoiseWidget()->findChild<QSpinBox*>(QStringLiteral("Amount"))->setValue(60);
    DrivePreview();
    EXPECT_FALSE(SamePixels(LayerPixels(document), before));

    noise->GetBaseDialog()->Reject();
    DriveFinish();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(noise->GetRoadState(), KTFilter::Idle);
    // The whole event list is compared, so the previews must not report anything of their own
    // between the open and the cancel.
    const std::vector<FilterEvent> wanted = {{"filter_open", 176, "Add noise"}, {"filter_cancel", 178, "Add noise"}};
    EXPECT_EQ(events, wanted);
    // A cancelled run gives nothing to repeat, so the last-filter action stays disabled.
    EXPECT_FALSE(last->GetAction()->isEnabled());
}

TEST_F(FilterRoadTest, OkLeavesOneUndoStepAndLastFilter)
{
    const VLImageRGBA32 before = Field(40, 30, kGrey);
    KTDocumentInterface* document = OpenDocument(before);
    const int rows = History()->count();
    noise->Activate();
    DrivePreview();
    // The result must equal this preview pixel for pixel. Noise drawn anew with other random
    // values on OK would give the user an image they never saw, and would fail here.
    const VLImageRGBA32 preview = LayerPixels(document);
    noise->GetBaseDialog()->Accept();
    DriveFinish();
    const VLImageRGBA32 after = LayerPixels(document);
    EXPECT_TRUE(SamePixels(after, preview));
    // A hard stop, since the next line reads the newest row by count minus one and would otherwise
    // name some other step.
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->text(History()->count() - 1), QStringLiteral("Add noise"));
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(last->GetAction()->text(), QStringLiteral("Last filter (Add noise)"));
    EXPECT_TRUE(last->GetAction()->isEnabled());
    EXPECT_EQ(events.back(), (FilterEvent{"filter_apply", 177, "Add noise"}));

    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    History()->redo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), after));
}

TEST_F(FilterRoadTest, SelectionKeepsOutsidePixelsAndCutsTheUndoImages)
{
    struct Case
    {
        const char* name;
        QRect selection;
        QSize undoSize;
    };
    // The undo images should cover only the overlap of selection and layer. A 12 x 8 selection
    // inside the 40 x 30 layer gives 12 x 8; one starting at x 60 and y 50 misses the layer
    // altogether and gives an empty image.
    const Case cases[] = {
        {"inside", QRect(10, 5, 12, 8), QSize(12, 8)},
        {"beside the layer", QRect(60, 50, 10, 10), QSize()},
    };
    for (const Case& c : cases) {
        const VLImageRGBA32 before = Field(40, 30, kGrey);
        KTDocumentInterface* document = OpenDocument(before, QSize(80, 70));
        VLImageRGBA32 mask(c.selection.width(), c.selection.height());
        mask.Fill(0xFFFFFFFFu);
        document->SetSelectionMask(mask, c.selection.topLeft());
        // Minus one marks a hook that never ran. The empty case expects 0 x 0, so a start value of
        // zero could not tell an empty undo image from a missing push.
        QSize undoSize(-1, -1);
        QSize redoSize(-1, -1);
        // The hook captures this pass's locals by reference, so each pass must install its own
        // before it activates the filter.
        KTFilter::SetUndoPushHook([&](const LayerPaintCommandData& data) {
            VLImageRGBA32 image;
            QRect rect;
            data.GetUndoImage(image, rect);
            undoSize = image.Size();
            data.GetRedoImage(image, rect);
            redoSize = image.Size();
        });
        noise->Activate();
        DrivePreview();
        noise->GetBaseDialog()->Accept();
        DriveFinish();
        const VLImageRGBA32 after = LayerPixels(document);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (!c.selection.contains(x, y)) {
                    ASSERT_EQ(after.GetPixel(x, y).value, kGrey.value) << c.name << " " << x << "," << y;
                }
            }
        }
        // The table's default QSize is -1 x -1 and counts as empty, so it is turned into the 0 x 0
        // an empty image reports; 12 x 8 passes through unchanged. A step is therefore expected
        // even when the selection touches no layer pixel.
        EXPECT_EQ(undoSize, c.undoSize.isEmpty() ? QSize(0, 0) : c.undoSize) << c.name;
        EXPECT_EQ(redoSize, undoSize) << c.name;
        // Each pass opens one more window, so the document under test belongs to the last one, not
        // to window 0.
        History(int(windows.size()) - 1)->undo();
        EXPECT_TRUE(SamePixels(LayerPixels(document), before)) << c.name;
    }
}

TEST_F(FilterRoadTest, OkOrCancelWhileProcessingWaitsForTheEngine)
{
    struct Case
    {
        const char* name;
        bool accept;
        bool cancelEngine;
        bool kept;
        FilterEvent lastEvent;
    };
    // The outcome depends on how the run ends, not only on the button: OK followed by a cancelled
    // run counts as a cancel, with event 178, the old pixels back and no history step.
    const Case cases[] = {
        {"OK, the run finishes", true, false, true, {"filter_apply", 177, "Add noise"}},
        {"OK, cancelled in the progress", true, true, false, {"filter_cancel", 178, "Add noise"}},
        {"Cancel", false, false, false, {"filter_cancel", 178, "Add noise"}},
    };
    for (const Case& c : cases) {
        const VLImageRGBA32 before = Field(40, 30, kGrey);
        KTDocumentInterface* document = OpenDocument(before);
        const int rows = History(int(windows.size()) - 1)->count();
        QSemaphore started;
        QSemaphore gate;
        // Holds the run at its start: it signals started, then blocks on gate. The run has to be
        // on another thread than the test, or this wait would never end.
        KTPreviewEngine::SetRunHook([&] {
            started.release();
            gate.acquire();
        });
        noise->Activate();
        // The pause ends: the run starts and is held.
        QMetaObject::invokeMethod(NoiseWidget()->GetEngine()->RestartTimer(), "timeout");
        // The bounded wait turns a run that never starts into a failed case instead of a hanging
        // test.
        ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000))) << c.name;
        if (c.accept)
            noise->GetBaseDialog()->Accept();
        else
            noise->GetBaseDialog()->Reject();
        // The dialog has been answered but the run is still held, so the filter must sit between
        // open and idle: the document stays locked and the shortcuts stay off until the engine is
        // done.
        ASSERT_EQ(noise->GetRoadState(), KTFilter::Finishing) << c.name;
        EXPECT_TRUE(document->GetLockState()) << c.name;
        EXPECT_FALSE(KestAppKeyHook::instance()->IsAllShortcutsEnabled()) << c.name;
        if (c.cancelEngine)
            NoiseWidget()->GetEngine()->CancelProcessing();
        // The hook goes before the gate opens. One release lets exactly one waiter through, so a
        // further run still meeting the hook would block for good.
        KTPreviewEngine::SetRunHook({});
        gate.release();
        DriveFinish();
        EXPECT_EQ(noise->GetRoadState(), KTFilter::Idle) << c.name;
        EXPECT_FALSE(document->GetLockState()) << c.name;
        EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled()) << c.name;
        EXPECT_EQ(!SamePixels(LayerPixels(document), before), c.kept) << c.name;
        EXPECT_EQ(History(int(windows.size()) - 1)->count(), rows + (c.kept ? 1 : 0)) << c.name;
        EXPECT_EQ(events.back(), c.lastEvent) << c.name;
    }
}

// An undo that comes after OK or Cancel while the run still goes on waits
// for the filter's step (or the source put back) and then moves: the
// stroke's step stays, and undo walks back to the opened pixels. One pressed
// while the dialog is open is refused at once, and says so.
TEST_F(FilterRoadTest, AnUndoDuringTheRoadWaitsForTheFiltersStepAndKeepsTheStepBefore)
{
    struct Case
    {
        const char* name;
        bool undoWhileOpen;
        bool accept;
    };
    const Case cases[] = {
        {"OK, undo while the run goes on", false, true},
        {"Cancel, undo while the run goes on", false, false},
        {"undo while the dialog is open, then OK", true, true},
        {"undo while the dialog is open, then Cancel", true, false},
    };
    for (const Case& c : cases) {
        const VLImageRGBA32 opened = Field(40, 30, kGrey);
        KTDocumentInterface* document = OpenDocument(opened);
        KestUndoStack* history = History(int(windows.size()) - 1);
        // Names the opening row, which the row list compared further down expects to read as Open.
        history->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
        const VLImageRGBA32 stroked = VLTest::PushStroke(document, history, QRect(5, 5, 10, 10));
        // The count includes the opening row, so Open and the stroke make 2. Indexes follow the
        // same rows: 0 is the opened image, 1 the stroke, and 2 the filter if it was accepted.
        ASSERT_EQ(history->count(), 2) << c.name;
        QSignalSpy refused(history, &KestUndoStack::stepRefused);
        QSemaphore started;
        QSemaphore gate;
        KTPreviewEngine::SetRunHook([&] {
            started.release();
            gate.acquire();
        });
        noise->Activate();
        if (c.undoWhileOpen) {
            // With the dialog open there is no coming end to wait for, so the step is refused on
            // the spot and the history must not be left busy with a pending undo.
            history->undo();
            EXPECT_EQ(refused.size(), 1) << c.name;
            EXPECT_FALSE(history->IsBusy()) << c.name;
        }
        QMetaObject::invokeMethod(NoiseWidget()->GetEngine()->RestartTimer(), "timeout");
        ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000))) << c.name;
        if (c.accept)
            noise->GetBaseDialog()->Accept();
        else
            noise->GetBaseDialog()->Reject();
        ASSERT_EQ(noise->GetRoadState(), KTFilter::Finishing) << c.name;
        if (!c.undoWhileOpen) {
            // Here the undo is accepted but cannot move yet, because the filter's step or the
            // restored source is still to come; the busy flag shows that it is pending.
            history->undo();
            EXPECT_TRUE(history->IsBusy()) << c.name;
        }
        KTPreviewEngine::SetRunHook({});
        gate.release();
        DriveFinish();
        // The waiting undo moves only after the filter has finished, so DriveFinish alone does not
        // guarantee that the history has settled.
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history)) << c.name;

        const QStringList rows = c.accept ? QStringList{"Open", "Brush tool", "Add noise"}
                                          : QStringList{"Open", "Brush tool"};
        EXPECT_EQ(VLTest::HistoryRows(history).join(" | "), rows.join(" | ")) << c.name;
        // A waiting undo took back the newest step (the filter, or the stroke
        // when the dialog was cancelled); a refused one moved nothing.
        const int current = c.undoWhileOpen ? rows.size() - 1 : rows.size() - 2;
        EXPECT_EQ(history->index(), current) << c.name;
        if (c.accept && !c.undoWhileOpen) {
            EXPECT_TRUE(SamePixels(LayerPixels(document), stroked)) << c.name;
        }
        // Walking through the rows checks the contents of each step, not just its name: a stroke
        // step recorded over preview pixels would have the right title and still show the wrong
        // image.
        history->setIndex(0);
        EXPECT_TRUE(SamePixels(LayerPixels(document), opened)) << c.name;
        history->setIndex(1);
        EXPECT_TRUE(SamePixels(LayerPixels(document), stroked)) << c.name;
        if (c.accept) {
            history->setIndex(2);
            EXPECT_FALSE(SamePixels(LayerPixels(document), stroked)) << c.name;
        }
    }
}

TEST_F(FilterRoadTest, WidgetChangesReachTheSessionOnceAfterThePause)
{
    OpenDocument(Field(40, 30, kGrey));
    noise->Activate();
    QSignalSpy changed(noise, &KTFilter::SessionDataChanged);
    QSpinBox* amount = NoiseWidget()->findChild<QSpinBox*>(QStringLiteral("Amount"));
    // Three changes within the pause must be gathered into one: nothing is announced yet, and when
    // the timer fires only the last value, 40, is stored.
    for (int value : {20, 30, 40})
        amount->setValue(value);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(noise->GetFinalTimer()->isActive());
    QMetaObject::invokeMethod(noise->GetFinalTimer(), "timeout");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(NoiseSessionParams(noise).amount, 40);

    // A blob from elsewhere reloads the controls.
    KTAddNoiseProcessing::Params params;
    params.amount = 77;
    QByteArray blob;
    {
        // The inner scope ends the stream before the blob is handed on. The record is two 32-bit
        // integers followed by the params bytes wrapped in a variant.
        QDataStream stream(&blob, QIODevice::WriteOnly);
        stream << qint32(1) << qint32(0) << QVariant(NoiseBlobOf(params));
    }
    EXPECT_TRUE(noise->SetSessionBlob(KTFilter::BaseSession, blob));
    EXPECT_EQ(amount->value(), 77);
    // A blob the store refuses leaves the session as it was.
    EXPECT_FALSE(noise->SetSessionBlob(KTFilter::BaseSession, blob.left(9)));
    EXPECT_EQ(NoiseSessionParams(noise).amount, 77);
    noise->GetBaseDialog()->Reject();
    DriveFinish();
}

TEST_F(FilterRoadTest, LastFilterRepeatsTheAcceptedRecord)
{
    const VLImageRGBA32 before = Field(40, 30, kGrey);
    KTDocumentInterface* document = OpenDocument(before);
    // The control is looked up before the first activation and used through all of them, so the
    // widget must outlive each closing of the dialog.
    QSpinBox* amount = NoiseWidget()->findChild<QSpinBox*>(QStringLiteral("Amount"));
    noise->Activate();
    amount->setValue(35);
    DrivePreview();
    noise->GetBaseDialog()->Accept();
    DriveFinish();
    const VLImageRGBA32 accepted = LayerPixels(document);
    // Going back to the starting pixels lets the repeat work on the same source, which is what
    // makes an exact comparison with the accepted image possible.
    History()->undo();

    // Moved controls, then cancelled: the accepted record stays.
    noise->Activate();
    amount->setValue(90);
    DrivePreview();
    noise->GetBaseDialog()->Reject();
    DriveFinish();
    ASSERT_TRUE(SamePixels(LayerPixels(document), before));

    // The index is compared rather than the count: after the undo, the old step can still be in
    // the stack, and a push that replaces it would leave the count as it was.
    const int rows = History()->index();
    last->GetAction()->trigger();
    DriveFinish();
    EXPECT_TRUE(SamePixels(LayerPixels(document), accepted));
    EXPECT_EQ(History()->index(), rows + 1);
    // The repeat also brings the controls back to the accepted 35, although 90 was the last value
    // set in them.
    EXPECT_EQ(amount->value(), 35);
    EXPECT_EQ(events.back(), (FilterEvent{"filter_apply", 177, "Add noise"}));

    // Refused activation: nothing written, nothing pushed.
    document->Lock();
    const VLImageRGBA32 now = LayerPixels(document);
    // Called directly, not through the action, so the refusal has to come from the filter itself
    // and not from a disabled menu entry.
    noise->ApplyLast();
    EXPECT_TRUE(SamePixels(LayerPixels(document), now));
    EXPECT_EQ(History()->index(), rows + 1);
    document->Unlock();
}

TEST_F(FilterRoadTest, AnOpenDialogStaysWithItsDocument)
{
    const VLImageRGBA32 before = Field(40, 30, kGrey);
    KTDocumentInterface* first = OpenDocument(before);
    noise->Activate();
    // Opening a second document while the dialog is up changes the active window. The preview, the
    // result and the undo step must still go to the first document, and the second must be neither
    // altered nor left locked.
    KTDocumentInterface* second = OpenDocument(before);
    DrivePreview();
    noise->GetBaseDialog()->Accept();
    DriveFinish();
    EXPECT_FALSE(SamePixels(LayerPixels(first), before));
    EXPECT_TRUE(SamePixels(LayerPixels(second), before));
    EXPECT_FALSE(first->GetLockState());
    EXPECT_FALSE(second->GetLockState());
    EXPECT_EQ(History(0)->text(History(0)->count() - 1), QStringLiteral("Add noise"));
    // Idle again, the filter follows the window activated meanwhile.
    EXPECT_EQ(noise->GetDocumentWindow(), Window(1));
}

TEST_F(FilterRoadTest, AFailedUndoPushRestoresTheLayerAndSaysSo)
{
    const VLImageRGBA32 before = Field(40, 30, kGrey);
    KTDocumentInterface* document = OpenDocument(before);
    const int rows = History()->count();
    // The throw strikes when the preview is already in the layer, so the filter has to catch it,
    // put the source pixels back and release the document, instead of leaving changed pixels that
    // no undo step covers.
    KTFilter::SetUndoPushHook([](const LayerPaintCommandData&) { throw std::runtime_error("no room"); });
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
    noise->Activate();
    DrivePreview();
    noise->GetBaseDialog()->Accept();
    DriveFinish();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    EXPECT_EQ(History()->count(), rows);
    ASSERT_FALSE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().back().text,
              QStringLiteral("Cannot apply Add noise. Unexpected error occurred."));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().back().title, QStringLiteral("Velmora"));
}

// A filter that offers no job is not an error: StartJob gives null, while Process reports success
// and leaves the image as it was.
TEST_F(FilterRoadTest, JobsOfAFilterWithoutJobs)
{
    VLAdjustment::RGBAImage image = Field(8, 8, kGrey);
    EXPECT_EQ(noise->StartJob(KTFilter::BaseSession, &image, image.GetImageRect(), QSize()), nullptr);
    EXPECT_TRUE(noise->Process(KTFilter::BaseSession, &image, image.GetImageRect(), QSize()));
    EXPECT_EQ(image.GetPixel(3, 3).value, kGrey.value);

    // A job this filter never started. It lives on the stack, so ReleaseJob must answer false and
    // leave it alone; deleting it would destroy it twice.
    class ForeignJob : public VLAdjustmentJob
    {
    public:
        QRect GetRect() const override { return QRect(); }
        bool Run() override { return true; }
        void Cancel() override {}
        void Abort() override {}
    };
    ForeignJob foreign;
    EXPECT_FALSE(noise->ReleaseJob(&foreign));
}

namespace {

// Describes 8 GiB of memory with 1 GiB free at 90 percent load; the log gives the total in MiB,
// hence 8192. The casts come before the shifts because 8 shifted left by 30 does not fit in 32
// bits.
VLMemInfo BusyMachine()
{
    VLMemInfo info;
    info.valid = true;
    info.totalPhysical = quint64(8) << 30;
    info.availablePhysical = quint64(1) << 30;
    info.memoryLoad = 90;
    return info;
}

} // namespace

// A 1000 x 1000 layer asks for 4 x 1000 x 1000 x 4 bytes (logged in whole
// MiB: 15); refused, the warning shows and nothing opens.
TEST_F(FilterRoadTest, TheMemoryCheckAsksForTheFactorsBytes)
{
    KTDocumentInterface* document = OpenDocument(Field(1000, 1000, kGrey));
    KTDocumentManager::SetMemoryInfoProvider(&BusyMachine);
    auto log = std::make_unique<VLTest::LogCapture>();
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
    noise->Activate();
    // The lines are copied out before the capture is destroyed, so they can still be searched and
    // printed on failure.
    const QStringList lines = log->Lines();
    log.reset();
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
    EXPECT_FALSE(lines.filter(QStringLiteral("requested size 15 total 8192")).isEmpty())
        << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text,
              QStringLiteral("Not enough memory to continue. Please close some files."));
    EXPECT_EQ(noise->GetRoadState(), KTFilter::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_TRUE(events.empty());
}
