// The dialog road with Hue Saturation, the enabling of the Adjust menu's
// entries and Last adjustment.

#include "AdjustmentRoadTestSupport.h"
#include "VLTestSupport.h"
#include "VLHistoryWaits.h"

#include <SolidColorFillLayerData.h>
#include <VLActivateAction.h>
#include <VLLogCapture.h>
#include <VLToolGroupManager.h>

#include <QSemaphore>

#include <memory>

namespace {

using AdjustmentRoad = AdjustmentRoadFixture;


// Builds the event as the statistics sink records it. Name and code belong together:
// adjustment_open is 180, adjustment_apply 181, adjustment_cancel 182 and adjustment_last 183. The
// type defaults to the dialog these tests use.
AdjustmentEvent Event(const char* name, int code, const char* type = "Hue Saturation")
{
    return {QString::fromLatin1(name), code, QString::fromLatin1(type)};
}

// A tool that never gives up the implicit check.
class StubbornAction : public VLActivateAction
{
public:
    // The answer is read from the flag at each call, so a test can let the tool take the implicit
    // check first and make it refuse afterwards.
    bool IsAllowChange() override { return !refuse; }
    bool refuse = false;
};

} // namespace

TEST_F(AdjustmentRoad, OkPushesOneCommandWhoseUndoAndRedoRestoreEachState)
{
    const VLImageRGBA32 before = Field(300, 200, kRed);
    KTDocumentInterface* document = OpenDocument(before);
    // Later counts are taken relative to this one, so the test does not depend on how many rows a
    // newly opened document has.
    const int rows = History()->count();
    EXPECT_TRUE(hue->GetAction()->isEnabled());
    OpenHueWithPreview();
    // The lock lasts as long as the road: set when the dialog opens, gone once the road is idle.
    EXPECT_TRUE(document->GetLockState());
    EXPECT_TRUE(hue->GetDialog()->isVisible());
    // The whole list is compared, which also shows that a preview reports no event of its own.
    EXPECT_EQ(events, std::vector<AdjustmentEvent>{Event("adjustment_open", 180)});
    // The live preview is in the layer; nothing is pushed yet.
    const VLImageRGBA32 preview = LayerPixels(document);
    EXPECT_FALSE(SamePixels(preview, before));
    EXPECT_EQ(History()->count(), rows);

    // OpenHueWithPreview has already waited for the run's result, so the road can end inside this
    // call and needs no DriveFinish. The next checks rely on that.
    hue->GetDialog()->Accept();
    EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_FALSE(hue->GetDialog()->isVisible());
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->text(History()->count() - 1), QStringLiteral("Hue Saturation"));
    // Counting over the whole list catches an apply reported twice, which a look at the last event
    // would miss.
    EXPECT_EQ(std::count(events.begin(), events.end(), Event("adjustment_apply", 181)), 1);
    const VLImageRGBA32 after = LayerPixels(document);
    EXPECT_TRUE(SamePixels(after, preview));
    // The live preview had already changed the layer before the push, so the command must carry
    // the pixels from before the dialog and not those it found when pushed.
    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    History()->redo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), after));
}

TEST_F(AdjustmentRoad, CancelWritesTheSourceBackAndPushesNothing)
{
    const VLImageRGBA32 before = Pattern(200, 150);
    KTDocumentInterface* document = OpenDocument(before);
    const int rows = History()->count();
    OpenHueWithPreview();
    ASSERT_FALSE(SamePixels(LayerPixels(document), before));
    // Cancel has to restore the layer from the kept source. There is no row in the history that
    // could do it, as the unchanged count shows.
    hue->GetDialog()->Reject();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(events.back(), Event("adjustment_cancel", 182));
    EXPECT_FALSE(last->GetAction()->isEnabled()) << "a cancelled dialog is not remembered";
}

TEST_F(AdjustmentRoad, OkOrCancelDuringARunningPreviewWaitsForFinished)
{
    struct Case
    {
        const char* name;
        bool accept;
        bool cancelEngine;
        // Whether the adjusted pixels stay in the layer; a kept result also means one new row.
        bool kept;
        AdjustmentEvent lastEvent;
    };
    // The second case is the subtle one: OK was given, but the engine is cancelled before its run
    // completes. The road then ends like a Cancel, with the source back, no row and the cancel
    // event.
    const Case cases[] = {
        {"OK, the run finishes", true, false, true, Event("adjustment_apply", 181)},
        {"OK, Finished(0)", true, true, false, Event("adjustment_cancel", 182)},
        {"Cancel", false, false, false, Event("adjustment_cancel", 182)},
    };
    for (const Case& c : cases) {
        const VLImageRGBA32 before = Field(100, 80, kRed);
        KTDocumentInterface* document = OpenDocument(before);
        // Windows from earlier cases stay open, so the current one is the last in the list.
        const int window = int(windows.size()) - 1;
        const int rows = History(window)->count();
        QSemaphore started;
        QSemaphore gate;
        // The hook holds the run in progress: started tells the test that the run is under way,
        // gate keeps it there until released. Both semaphores begin at zero and are captured by
        // reference, so the run must be over before this pass of the loop ends.
        KTPreviewEngine::SetRunHook([&] {
            started.release();
            gate.acquire();
        });
        hue->GetAction()->trigger();
        HueWidget()->OnHueChanged(200);
        // DrivePreview cannot be used here: it waits for the image, which the gate holds back.
        QMetaObject::invokeMethod(HueWidget()->GetEngine()->RestartTimer(), "timeout");
        // OK or Cancel has to arrive while the run is under way. Without this wait it could come
        // before the run had begun and test another path.
        ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000))) << c.name;
        if (c.accept)
            hue->GetDialog()->Accept();
        else
            hue->GetDialog()->Reject();
        // While the run is held the road is still finishing: the document stays locked, the
        // shortcuts stay off and no row is pushed, whichever button was pressed.
        EXPECT_NE(hue->GetRoadState(), KTImageAdjustment::Idle) << c.name;
        EXPECT_TRUE(document->GetLockState()) << c.name;
        EXPECT_FALSE(KestAppKeyHook::instance()->IsAllShortcutsEnabled()) << c.name;
        EXPECT_EQ(History(window)->count(), rows) << c.name;
        // Cancelled while the run is still held, so the run cannot complete before the request is
        // made.
        if (c.cancelEngine)
            HueWidget()->GetEngine()->CancelProcessing();
        // The hook goes before the gate opens. The gate gets a single permit, so another run that
        // still found the hook would block for good.
        KTPreviewEngine::SetRunHook({});
        gate.release();
        DriveFinish();
        EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Idle) << c.name;
        EXPECT_FALSE(document->GetLockState()) << c.name;
        EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled()) << c.name;
        // The layer differs from its source exactly when the result is kept, so one comparison
        // serves all three cases.
        EXPECT_EQ(!SamePixels(LayerPixels(document), before), c.kept) << c.name;
        EXPECT_EQ(History(window)->count(), rows + (c.kept ? 1 : 0)) << c.name;
        EXPECT_EQ(events.back(), c.lastEvent) << c.name;
    }
}

// An undo that comes after OK or Cancel while the run still goes on waits
// for the road's end and then moves; one pressed while the dialog is open
// (its preview in the layer) is refused at once. Either way the stroke's
// step stays, and every row gives back the pixels it stands for.
TEST_F(AdjustmentRoad, AnUndoDuringTheRoadWaitsForItsEndOrIsRefusedWhileTheDialogIsOpen)
{
    struct Case
    {
        const char* name;
        bool undoWhileOpen;
        // OK or Cancel given while the preview's run is held on its way.
        bool runGoesOn;
        bool accept;
    };
    // The combination with both flags false is left out: with no run under way the road is over
    // before the undo, which would then be an ordinary one.
    const Case cases[] = {
        {"undo while the dialog is open, then OK", true, false, true},
        {"undo while the dialog is open, then Cancel", true, false, false},
        {"undo while the dialog is open, then OK while the run goes on", true, true, true},
        {"OK while the run goes on, then undo at once", false, true, true},
        {"Cancel while the run goes on, then undo at once", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLImageRGBA32 opened = Pattern(60, 40);
        KTDocumentInterface* document = OpenDocument(opened);
        KestUndoStack* history = History(int(windows.size()) - 1);
        history->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
        const VLImageRGBA32 stroked = VLTest::PushStroke(document, history, QRect(5, 5, 10, 10));
        // The initial row and the stroke. From here index 0 stands for the opened pixels, 1 for
        // the stroke and, after OK, 2 for the adjustment.
        ASSERT_EQ(history->count(), 2);
        QSignalSpy refused(history, &KestUndoStack::stepRefused);
        QSemaphore started;
        QSemaphore gate;
        if (c.runGoesOn) {
            // The run is held on its way as in the test above, so that the undo can arrive between
            // the button and the road's end.
            KTPreviewEngine::SetRunHook([&] {
                started.release();
                gate.acquire();
            });
            hue->GetAction()->trigger();
            HueWidget()->OnHueChanged(120);
            QMetaObject::invokeMethod(HueWidget()->GetEngine()->RestartTimer(), "timeout");
            ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000)));
        } else {
            OpenHueWithPreview();
        }
        if (c.undoWhileOpen) {
            // The dialog's end is the user's: refused at once, and said.
            history->undo();
            // Refused means dropped, not postponed: the history is not busy, and the step is not
            // taken later when the dialog closes.
            EXPECT_EQ(refused.size(), 1);
            EXPECT_FALSE(history->IsBusy());
        }
        if (c.accept)
            hue->GetDialog()->Accept();
        else
            hue->GetDialog()->Reject();
        if (c.runGoesOn) {
            ASSERT_NE(hue->GetRoadState(), KTImageAdjustment::Idle);
            if (!c.undoWhileOpen) {
                history->undo();
                // Busy shows that the undo was accepted and is waiting. It cannot move before the
                // road ends, so the gate has to open before the test waits for the history.
                EXPECT_TRUE(history->IsBusy());
            }
            KTPreviewEngine::SetRunHook({});
            gate.release();
            DriveFinish();
        }
        // The end of the road and the waiting undo are two steps; index and pixels are read after
        // the second.
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));
        EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Idle);

        EXPECT_EQ(Rows(history), c.accept ? "Open | Brush tool | Hue Saturation" : "Open | Brush tool");
        // A waiting undo took back the newest step (the adjustment, or the
        // stroke when the dialog was cancelled); a refused one moved nothing.
        EXPECT_EQ(history->index(), history->count() - (c.undoWhileOpen ? 1 : 2));
        if (!c.undoWhileOpen) {
            EXPECT_TRUE(SamePixels(LayerPixels(document), c.accept ? stroked : opened));
        }
        // Walking through the rows proves that the stored steps are intact. A step recorded from
        // preview pixels would show up here even if the layer looked right before.
        history->setIndex(0);
        EXPECT_TRUE(SamePixels(LayerPixels(document), opened));
        history->setIndex(1);
        EXPECT_TRUE(SamePixels(LayerPixels(document), stroked));
        if (c.accept) {
            history->setIndex(2);
            EXPECT_FALSE(SamePixels(LayerPixels(document), stroked));
        }
    }
}

TEST_F(AdjustmentRoad, WithASelectionOnlyTheSelectionWithinTheLayerChanges)
{
    const VLImageRGBA32 before = Field(160, 140, kRed);
    KTDocumentInterface* document = OpenDocument(before, QSize(200, 200));
    // It covers x 100..189 and y 90..179. The layer ends at x 159 and y 139, so 60 x 50 pixels are
    // left to change.
    const QRect selection(100, 90, 90, 90); // beyond the layer's right and bottom
    Select(document, selection);
    OpenHueWithPreview();
    hue->GetDialog()->Accept();
    const VLImageRGBA32 after = LayerPixels(document);
    // The layer has one colour that the hue shift alters, so changed and selected must agree at
    // every pixel: (99, 90) keeps its colour and (100, 90) does not. This also checks the
    // selection's edges to the pixel.
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
            ASSERT_EQ(after.GetPixel(x, y).value != kRed.value, selection.contains(x, y)) << x << "," << y;
    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    History()->redo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), after));
}

TEST_F(AdjustmentRoad, AnEmptyLayerGetsTheMessageAndASecondActivationDoesNothing)
{
    KTDocumentInterface* empty = OpenDocument(VLImageRGBA32(), QSize(40, 30));
    // The answer is queued beforehand because the message box comes up inside the activation call.
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Close));
    // Called directly and not through the action, because QAction ignores a trigger while it is
    // disabled; the road's own check is what is tested.
    hue->OnActivateAdjustment();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot apply Hue Saturation to an empty area."));
    EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Idle);
    EXPECT_FALSE(empty->GetLockState());
    EXPECT_TRUE(events.empty());

    // Now a layer with pixels, so the first activation opens the dialog and the second meets a
    // road that is already open.
    OpenDocument(Field(40, 30, kRed));
    hue->OnActivateAdjustment();
    ASSERT_EQ(hue->GetRoadState(), KTImageAdjustment::Open);
    hue->OnActivateAdjustment();
    EXPECT_EQ(events.size(), 1u) << "one opening";
    // Still the one message from the empty layer; the second activation is ignored silently.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    hue->GetDialog()->Reject();
}

TEST_F(AdjustmentRoad, EntriesFollowTheSelectedLayer)
{
    KTDocumentInterface* document = OpenDocument(Field(40, 30, kRed));
    // Layer numbers start at 1 and model rows at 0, so layer n is selected below as row n - 1: the
    // text layer 2 is row 1, the fill layer 5 is row 4.
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), 2));
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Adjustment"), 3, invert));
    ASSERT_TRUE(document->InsertFillLayer(QStringLiteral("Fill"), 4, 0, new SolidColorFillLayerData(Qt::red)));
    // The fill layer in a group: the group at 4, the fill at 5.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group"), 0, Qt::red, 1.0, {4}, 4));
    ASSERT_EQ(document->GetLayerType(4), int(KTDocumentInterface::GroupLayer));
    ASSERT_EQ(document->GetLayerType(5), int(KTDocumentInterface::ColorFillLayer));
    KTDocumentModel* model = Model();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        // The expectation for Hue Saturation and also for Desaturate. Invert has its own column
        // because it may work on a layer mask, where the other two are off.
        bool dialog;
        bool invert;
    };
    const Case cases[] = {
        {"raster", [] {}, true, true},
        {"lock 4 (position)", [&] { document->SetLayerLocks(1, 4); }, true, true},
        {"lock 1 (transparency)", [&] { document->SetLayerLocks(1, 1); }, false, false},
        {"lock 2 (pixels)", [&] { document->SetLayerLocks(1, 2); }, false, false},
        {"lock 8 (all)", [&] { document->SetLayerLocks(1, 8); }, false, false},
        {"text layer", [&] { SelectRows(Window(), {1}); }, false, false},
        {"adjustment layer", [&] { SelectRows(Window(), {2}); }, false, false},
        {"group layer", [&] { SelectRows(Window(), {3}); }, false, false},
        {"fill layer", [&] { SelectRows(Window(), {4}); }, false, false},
        {"two rows", [&] { SelectRows(Window(), {0, 1}); }, false, false},
        {"mask target",
         [&] {
             // The mask made here stays on the layer, and the next case selects it without making
             // one. These two cases must keep their order.
             document->CreateLayerMask(1, Field(40, 30, KTRGBA32i(0, 0, 0, 255)), true);
             model->SetMaskSelected(0, true);
         },
         false, true},
        {"mask target, locked pixels",
         [&] {
             model->SetMaskSelected(0, true);
             // The lock guards the layer's pixels, not its mask, so Invert stays available
             // although lock 8 turned it off for the layer itself.
             document->SetLayerLocks(1, 8);
         },
         false, true},
        {"locked document", [&] { document->Lock(); }, false, false},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case arranged: selection, locks, document lock and mask target.
        // A new case that changes anything else must have it reset here too.
        SelectRows(Window(), {0});
        document->SetLayerLocks(1, 0);
        if (document->GetLockState())
            document->Unlock();
        model->SetMaskSelected(0, false);
        c.arrange();
        // The update is asked for directly, so the result does not depend on which of these
        // changes would trigger one by itself.
        for (VLPlugin* plugin : root->GetPlugins())
            qobject_cast<KTImageAdjustment*>(plugin)->UpdateActionState();
        EXPECT_EQ(hue->GetAction()->isEnabled(), c.dialog) << c.name;
        EXPECT_EQ(desaturate->GetAction()->isEnabled(), c.dialog) << c.name;
        EXPECT_EQ(invert->GetAction()->isEnabled(), c.invert) << c.name;
    }
    // The last case leaves the document locked.
    if (document->GetLockState())
        document->Unlock();
    // Without an active window there is no layer to work on, and the entries go off.
    Activate(nullptr);
    EXPECT_FALSE(hue->GetAction()->isEnabled());
    EXPECT_FALSE(invert->GetAction()->isEnabled());
}

TEST_F(AdjustmentRoad, AToolRefusingTheImplicitCheckKeepsTheDialogShut)
{
    KTDocumentInterface* document = OpenDocument(Field(40, 30, kRed));
    StubbornAction tool;
    VLToolGroupManager::Add(&tool, QStringLiteral("stubborn"));
    tool.SetImplicitChecked(true);
    // Raised after the tool has taken the implicit check, so the refusal meets the dialog's
    // attempt and not the setup.
    tool.refuse = true;
    ASSERT_EQ(VLToolGroupManager::GetImplicitAction(), &tool);
    // The capture spans the trigger alone, so lines logged by the setup are not counted. Its lines
    // are copied out before it is dropped.
    auto capture = std::make_unique<VLTest::LogCapture>();
    hue->GetAction()->trigger();
    const QStringList log = capture->Lines();
    capture.reset();
    EXPECT_TRUE(log.filter(QStringLiteral("] Error to activate.")).size() == 1) << log.join('\n').toStdString();
    EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_TRUE(events.empty());
    // The tool must agree again before it can give up its check, and it must leave the manager
    // before this local object is destroyed.
    tool.refuse = false;
    tool.SetImplicitChecked(false);
    VLToolGroupManager::Remove(&tool);
}

TEST_F(AdjustmentRoad, ADocumentSwitchLeavesTheOtherDocumentAlone)
{
    const VLImageRGBA32 before = Field(60, 40, kRed);
    KTDocumentInterface* first = OpenDocument(before);
    OpenHueWithPreview();
    // Opening the second document activates its window for all adjustments while the dialog still
    // works on the first.
    KTDocumentInterface* second = OpenDocument(before);
    const int secondRows = History(1)->count();
    EXPECT_FALSE(second->GetLockState());
    // OK has to reach the document the dialog was opened on, not the active one. Both began with
    // the same pixels, so the two comparisons below tell which was changed.
    hue->GetDialog()->Accept();
    EXPECT_FALSE(SamePixels(LayerPixels(first), before));
    EXPECT_TRUE(SamePixels(LayerPixels(second), before));
    EXPECT_FALSE(first->GetLockState());
    EXPECT_FALSE(second->GetLockState());
    EXPECT_EQ(History(0)->text(History(0)->count() - 1), QStringLiteral("Hue Saturation"));
    EXPECT_EQ(History(1)->count(), secondRows);
    // Idle again, the road follows the window activated meanwhile.
    hue->GetAction()->trigger();
    EXPECT_TRUE(second->GetLockState());
    hue->GetDialog()->Reject();
}

TEST_F(AdjustmentRoad, DynamicResolutionPreviewsOnTheCacheAndAppliesAtFullSize)
{
    const VLImageRGBA32 before = Pattern(400, 300);
    VLImageRGBA32 wanted;
    // The first pass, without scaling, sets the wanted pixels; the second must reproduce them. The
    // order matters, since wanted is empty until then.
    for (bool scaling : {false, true}) {
        KTDocumentInterface* document = OpenDocument(before);
        VLDocumentView* view = Window(int(windows.size()) - 1)->GetView();
        if (scaling) {
            // Scale takes a factor, so dividing by the current scale gives 0.5 wherever the view
            // starts: from 0.8 the factor is 0.625.
            view->Scale(0.5 / view->GetScale(), QPointF());
            document->SetDynamicResolutionScalingEnabled(true);
            document->SetDynamicResolutionScalingValue(50);
        }
        hue->GetAction()->trigger();
        EXPECT_EQ(document->IsDynamicResolutionScalingActive(), scaling);
        if (scaling) {
            // 50 percent of the layer's width of 400.
            EXPECT_EQ(HueWidget()->SourceImage().Width(), 200) << "the scaled cache";
        }
        HueWidget()->OnHueChanged(90);
        DrivePreview();
        if (scaling) {
            EXPECT_TRUE(SamePixels(LayerPixels(document), before)) << "the preview stays in the cache";
        }
        // The preview was computed on the small cache, so OK must run the adjustment again on the
        // full layer. Enlarging the preview would fail the comparison with the first pass.
        hue->GetDialog()->Accept();
        EXPECT_FALSE(document->IsDynamicResolutionScalingActive());
        const VLImageRGBA32 after = LayerPixels(document);
        ASSERT_EQ(after.Size(), before.Size());
        if (!scaling) {
            wanted = after;
            continue;
        }
        EXPECT_TRUE(SamePixels(after, wanted)) << "the same full-size pixels";
        // The second pass has the second window, hence history 1.
        History(1)->undo();
        EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    }
}

TEST_F(AdjustmentRoad, LastAdjustmentRepeatsTheAppliedValues)
{
    QAction* entry = last->GetAction();
    EXPECT_EQ(entry->text(), QStringLiteral("Last adjustment"));
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    const VLImageRGBA32 before = Field(60, 40, kRed);
    KTDocumentInterface* document = OpenDocument(before);
    EXPECT_FALSE(entry->isEnabled());

    OpenHueWithPreview(150);
    hue->GetDialog()->Accept();
    const VLImageRGBA32 applied = LayerPixels(document);
    EXPECT_EQ(entry->text(), QStringLiteral("Last adjustment (Hue Saturation)"));
    EXPECT_TRUE(entry->isEnabled());
    // Takes the layer back to its first pixels, so the repeated adjustment can be compared with
    // the first result.
    History()->undo();

    // Other values, cancelled: the applied ones stay remembered.
    OpenHueWithPreview(40);
    hue->GetDialog()->Reject();
    ASSERT_TRUE(SamePixels(LayerPixels(document), before));

    events.clear();
    // The index is compared and not the count, because the step undone above still lies beyond it.
    const int index = History()->index();
    entry->trigger();
    // Returns at once if the road has already ended; otherwise it waits for the end before events
    // and pixels are read.
    DriveFinish();
    // Repeating goes through the ordinary road, so its own event is followed by an opening and an
    // apply.
    const std::vector<AdjustmentEvent> wanted = {Event("adjustment_last", 183), Event("adjustment_open", 180),
                                                 Event("adjustment_apply", 181)};
    EXPECT_EQ(events, wanted);
    EXPECT_EQ(History()->index(), index + 1);
    EXPECT_TRUE(SamePixels(LayerPixels(document), applied));

    // An Invert moves the entry to Invert.
    KTKernelTesting::AnswerDialog(1);
    invert->GetAction()->trigger();
    EXPECT_EQ(entry->text(), QStringLiteral("Last adjustment (Invert)"));
    const VLImageRGBA32 inverted = LayerPixels(document);
    KTKernelTesting::AnswerDialog(1);
    entry->trigger();
    // Inverting turns a channel value v into 255 - v, so a second run restores it: 200 becomes 55
    // and then 200 again. The comparison after this one shows that the first run did change the
    // layer.
    EXPECT_TRUE(SamePixels(LayerPixels(document), applied)) << "inverted twice";
    EXPECT_FALSE(SamePixels(inverted, applied));
}

// A document part gone mid-road (the window closed with the dialog up): OK
// fails its assertion, and the road still ends: the dialog goes, the
// document is unlocked (or gone) and the shortcuts are on.
TEST_F(AdjustmentRoad, AnAbandonedRoadStillEndsTheDialog)
{
    const VLImageRGBA32 before = Field(60, 40, kRed);
    KTDocumentInterface* document = OpenDocument(before);
    OpenHueWithPreview();
    ASSERT_FALSE(SamePixels(LayerPixels(document), before));
    // The view hands its document to the disposer when it goes.
    QPointer<KTDocumentInterface> kept(document);
    windows.clear();
    // Deferred deletions wait for an event loop, which is not running here, so they are carried
    // out by hand before OK is given.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // OK now meets a road whose view is gone: there is nothing to push to, yet the dialog, the
    // lock and the shortcuts must all be released.
    hue->GetDialog()->Accept();
    EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Idle);
    EXPECT_FALSE(hue->GetDialog()->isVisible());
    EXPECT_TRUE(!kept || !kept->GetLockState());
    EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled());
    EXPECT_NE(HueWidget(), nullptr) << "the widget stays with its session";
    // The next document opens the dialog again.
    OpenDocument(before);
    hue->GetAction()->trigger();
    EXPECT_EQ(hue->GetRoadState(), KTImageAdjustment::Open);
    hue->GetDialog()->Reject();
}
