// Invert (of a layer and of its mask) and Desaturate: the one-shot runs
// behind their progress window, each one undo step.

#include "AdjustmentRoadTestSupport.h"
#include "VLHistoryWaits.h"

#include <KTOperationProgressDlg.h>
#include <LayersWidget.h>

#include <QDeadlineTimer>

namespace {

using OneShot = AdjustmentRoadFixture;


// Flips the low 24 bits and keeps the top byte, which is the alpha: 0xFF102030 becomes 0xFFEFDFCF.
// Applying it twice gives the input back.
quint32 Inverted(quint32 value)
{
    return value ^ 0x00FFFFFFu;
}

} // namespace

TEST_F(OneShot, InvertChangesTheWholeTiledLayerAsOneStep)
{
    // 300 x 200 spans several tiles of 128 x 128.
    const VLImageRGBA32 before = Pattern(300, 200);
    KTDocumentInterface* document = OpenDocument(before);
    const int rows = History()->count();
    QString label;
    KTOneShotAdjustmentBase::SetProgressHook(
        [&](QWidget* dialog) { label = qobject_cast<KTOperationProgressDlg*>(dialog)->GetProgressLabel(); });
    // The answer is queued before trigger(), because the run takes it while trigger() is still
    // executing. 1 lets the run finish; the cancel test passes 0.
    KTKernelTesting::AnswerDialog(1);
    invert->GetAction()->trigger();
    EXPECT_EQ(label, QStringLiteral("Invert:"));
    const VLImageRGBA32 after = LayerPixels(document);
    // The strides of 7 and 5 sample the picture on both sides of the tile borders at 128 and 256
    // without comparing each pixel.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 5)
            ASSERT_EQ(after.GetPixel(x, y).value, Inverted(before.GetPixel(x, y).value)) << x << "," << y;
    // Fatal on failure, because the next check reads the last row by index.
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->text(History()->count() - 1), QStringLiteral("Invert"));
    EXPECT_EQ(events, (std::vector<AdjustmentEvent>{{"adjustment_apply", 181, "Invert"}}));
    EXPECT_FALSE(document->GetLockState());
    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    History()->redo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), after));
}

TEST_F(OneShot, WithASelectionOnlyItsPixelsChangeBlendedByItsValues)
{
    const VLImageRGBA32 before = Field(200, 160, kRed);
    KTDocumentInterface* document = OpenDocument(before);
    // Half-selected pixels blend half of the inversion in.
    const QRect rect(20, 30, 150, 100);
    // The mask has the size of the rectangle and its own origin; SetSelectionMask() places it at
    // the rectangle's top left. The ten half-selected columns are therefore columns 20 to 29 of
    // the picture.
    VLImageRGBA32 mask(rect.width(), rect.height());
    mask.Fill(0xFFFFFFFFu);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < 10; ++x)
            mask.SetPixel(x, y, KTRGBA32i(128, 128, 128, 128));
    document->SetSelectionMask(mask, rect.topLeft());
    const int rows = History()->count();
    // Each run consumes one answer, so one is queued ahead of each trigger.
    KTKernelTesting::AnswerDialog(1);
    desaturate->GetAction()->trigger();
    KTKernelTesting::AnswerDialog(1);
    invert->GetAction()->trigger();
    ASSERT_EQ(History()->count(), rows + 2);
    const VLImageRGBA32 after = LayerPixels(document);
    // Desaturate takes the mean of the largest and smallest channel, here 115. Invert then turns a
    // fully selected pixel into 140.
    const int grey = (200 + 30) / 2;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 200; ++x) {
            const KTRGBA32i pixel = after.GetPixel(x, y);
            if (!rect.contains(x, y))
                ASSERT_EQ(pixel.value, kRed.value) << x << "," << y;
            else if (x - rect.left() >= 10)
                ASSERT_EQ(pixel.value, Inverted(KTRGBA32i(grey, grey, grey, 255).value)) << x << "," << y;
            else
                ASSERT_NEAR(pixel.r(), (grey + 255 - grey) / 2, 2) << x << "," << y;
        }
    }
    // The old row count is the index of the first new row, so this is the desaturate step and rows
    // + 1 is the invert step.
    EXPECT_EQ(History()->text(rows), QStringLiteral("Desaturate"));
    History()->undo();
    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
}

TEST_F(OneShot, AMaskWithoutPixelsFlipsItsTypeInOneStep)
{
    KTDocumentInterface* document = OpenDocument(Field(60, 40, kRed));
    // An empty image gives a mask that has a type but no rectangle. The last argument is the type
    // that GetMaskType() reads back, so the first flip below must yield false.
    ASSERT_TRUE(document->CreateLayerMask(1, VLImageRGBA32(), true));
    ASSERT_TRUE(document->GetMaskRect(1).isEmpty());
    // The model addresses the layer by 0, while the document's calls use 1 for the same layer.
    Model()->SetMaskSelected(0, true);
    const int rows = History()->count();
    bool type = false;
    for (bool wanted : {false, true}) {
        invert->OnInvertAction();
        ASSERT_TRUE(document->GetMaskType(1, type));
        EXPECT_EQ(type, wanted);
    }
    EXPECT_EQ(History()->count(), rows + 2);
    EXPECT_EQ(History()->text(rows), QStringLiteral("Invert"));
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0) << "no progress window for the type";
    // Takes back only the second flip, so the type returns to the false that the first flip left,
    // not to the initial true.
    History()->undo();
    ASSERT_TRUE(document->GetMaskType(1, type));
    EXPECT_FALSE(type);
}

TEST_F(OneShot, AMaskWithPixelsInvertsInsideAndOutsideItsRectangle)
{
    KTDocumentInterface* document = OpenDocument(Field(100, 80, kRed));
    VLImageRGBA32 pixels(40, 30);
    // Only the alpha byte carries the mask's value here: 0x40 is 64, so the inverted value is 191.
    pixels.Fill(0x40000000u);
    ASSERT_TRUE(document->CreateLayerMask(1, pixels, false));
    document->SetMaskPosition(1, QPoint(10, 10));
    Model()->SetMaskSelected(0, true);
    // Read after the move, so the later comparison shows that inverting without a selection
    // neither moves nor resizes the mask.
    const QRect maskRect = document->GetMaskRect(1);
    ASSERT_FALSE(maskRect.isEmpty());
    const VLImageRGBA32 before = MaskPixels(document);
    const int rows = History()->count();
    KTKernelTesting::AnswerDialog(1);
    invert->GetAction()->trigger();
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->text(rows), QStringLiteral("Invert"));
    bool type = false;
    ASSERT_TRUE(document->GetMaskType(1, type));
    EXPECT_TRUE(type) << "outside the rectangle: inverted by the type";
    // MaskPixels() is addressed relative to the mask's own corner, so (5, 5) lies inside the 40 x
    // 30 pixels although the mask sits at (10, 10).
    EXPECT_EQ(MaskPixels(document).GetPixel(5, 5).a(), 255 - 0x40);
    EXPECT_EQ(document->GetMaskRect(1), maskRect);
    History()->undo();
    // The type and the pixels changed in one step, so a single undo has to restore both.
    ASSERT_TRUE(document->GetMaskType(1, type));
    EXPECT_FALSE(type);
    EXPECT_TRUE(SamePixels(MaskPixels(document), before));
}

TEST_F(OneShot, ASelectionBeyondTheMaskGrowsItToTheUnion)
{
    KTDocumentInterface* document = OpenDocument(Field(100, 80, kRed));
    VLImageRGBA32 pixels(20, 20);
    pixels.Fill(0x80000000u);
    ASSERT_TRUE(document->CreateLayerMask(1, pixels, true));
    Model()->SetMaskSelected(0, true);
    // Selection from inside the mask to beyond the canvas on the right.
    const QRect selection(10, 10, 100, 20);
    Select(document, selection);
    KTKernelTesting::AnswerDialog(1);
    invert->OnInvertMask();
    // The selection's right edge at 110 is cut at the canvas width of 100, which leaves a width of
    // 90. United with the old 20 x 20 mask this gives a rectangle from (0, 0) of 100 x 30.
    const QRect clip(10, 10, 90, 20);
    EXPECT_EQ(document->GetMaskRect(1), clip.united(QRect(0, 0, 20, 20)));
    const VLImageRGBA32 mask = MaskPixels(document);
    const QRect grown = document->GetMaskRect(1);
    // Takes canvas coordinates and subtracts the mask's corner, since the image returned by
    // MaskPixels() starts at that corner.
    auto at = [&](int x, int y) { return int(mask.GetPixel(x - grown.left(), y - grown.top()).a()); };
    EXPECT_EQ(at(5, 5), 0x80) << "the old mask outside the selection";
    EXPECT_EQ(at(15, 15), 255 - 0x80) << "the old mask inside";
    // The area added by growing starts at 255 because the type is true; the selected part of it is
    // then inverted to 0, while (50, 5) lies above the selection and keeps 255.
    EXPECT_EQ(at(50, 15), 0) << "added inside: the type's 255 inverted";
    EXPECT_EQ(at(50, 5), 255) << "added outside: the type's value";
    History()->undo();
    EXPECT_EQ(document->GetMaskRect(1), QRect(0, 0, 20, 20));
}

TEST_F(OneShot, BadTargetsChangeNothing)
{
    KTDocumentInterface* document = OpenDocument(Field(60, 40, kRed), QSize(100, 80));
    // Taken before the mask is created below, yet the final check expects the same count: creating
    // a mask directly on the document adds no history row.
    const int rows = History()->count();
    // A mask target without a mask: nothing, no message.
    Model()->SetMaskSelected(0, true);
    invert->OnInvertMask();
    EXPECT_EQ(History()->count(), rows);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    // A selection off the canvas with the mask as target: the message.
    ASSERT_TRUE(document->CreateLayerMask(1, Field(20, 20, KTRGBA32i(0, 0, 0, 255)), true));
    Model()->SetMaskSelected(0, true);
    // The point (200, 200) is outside the 60 x 40 picture as well as the 100 x 80 size given on
    // opening, so nothing is left to work on.
    Select(document, QRect(200, 200, 10, 10));
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Close));
    invert->OnInvertAction();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot apply Invert to an empty area."));
    // The same selection on the layer's pixels: the message too.
    Model()->SetMaskSelected(0, false);
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Close));
    desaturate->OnDesaturateAction();
    // The list of calls accumulates over the test, so the second message makes it two.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(History()->count(), rows);
    // A rejected target reports no event, unlike a cancelled run, which has already reported its
    // request.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
}

TEST_F(OneShot, CancelLeavesDocumentAndHistoryUnchanged)
{
    const VLImageRGBA32 before = Pattern(200, 150);
    KTDocumentInterface* document = OpenDocument(before);
    const int rows = History()->count();
    KTKernelTesting::AnswerDialog(0);
    invert->GetAction()->trigger();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_FALSE(document->GetLockState());
    // The entry keeps its plain text because the run did not complete; a finished run adds its
    // name in brackets.
    EXPECT_EQ(last->GetAction()->text(), QStringLiteral("Last adjustment"));
    EXPECT_EQ(events, (std::vector<AdjustmentEvent>{{"adjustment_apply", 181, "Invert"}})) << "counts the request";
}

TEST_F(OneShot, TheDocumentIsLockedDuringTheRun)
{
    const VLImageRGBA32 before = Field(80, 60, kRed);
    KTDocumentInterface* document = OpenDocument(before);
    KTKernelTesting::AnswerDialog(1);
    // Puts a real step in the history before the observed run, so an undo getting through would
    // have something to take back and would show in the index.
    desaturate->GetAction()->trigger();
    const VLImageRGBA32 grey = LayerPixels(document);
    const int index = History()->index();
    // Each flag starts at the opposite of its expected value, so the test fails if the dialog
    // callback never runs.
    bool locked = false;
    bool shortcuts = true;
    bool undoOffered = true;
    // The callback stands in for the dialog's loop, which makes it the place to observe the state
    // in the middle of the run. Returning 1 lets the run complete.
    KTKernelTesting::AnswerDialog([&](KTDialog*) {
        locked = document->GetLockState();
        // Ctrl+Z goes through the registered shortcuts, and the entries
        // follow the lock.
        shortcuts = KestAppKeyHook::instance()->IsAllShortcutsEnabled();
        undoOffered = desaturate->GetAction()->isEnabled() || invert->GetAction()->isEnabled();
        return 1;
    });
    invert->GetAction()->trigger();
    EXPECT_TRUE(locked);
    EXPECT_FALSE(shortcuts);
    EXPECT_FALSE(undoOffered);
    EXPECT_EQ(History()->index(), index + 1);
    const VLImageRGBA32 after = LayerPixels(document);
    EXPECT_EQ(after.GetPixel(3, 3).value, Inverted(grey.GetPixel(3, 3).value));
    EXPECT_FALSE(document->GetLockState());
    EXPECT_TRUE(KestAppKeyHook::instance()->IsAllShortcutsEnabled());
}

// The progress window's turn of the event loop carries out what waited for
// it: an undo asked for while other work held the history, let go just
// before the one-shot's key came. The undo waits for the one-shot's step
// and then takes it back; the stroke's step before it stays.
TEST_F(OneShot, AnUndoThatComesDuringTheRunWaitsForItsStep)
{
    struct Case
    {
        const char* name;
        bool useInvert;
        bool onMask;
    };
    const Case cases[] = {
        {"Invert", true, false},
        {"Desaturate", false, false},
        {"Invert of a mask", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLImageRGBA32 opened = Pattern(120, 90);
        KTDocumentInterface* document = OpenDocument(opened);
        // Each case opens another document, so the newest window is the last one, not the first
        // that a plain History() would suggest.
        KestUndoStack* history = History(int(windows.size()) - 1);
        history->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
        // Adds the brush step and returns the layer's pixels with the stroke on them, the state
        // expected once the one-shot has been undone.
        const VLImageRGBA32 stroked = VLTest::PushStroke(document, history, QRect(5, 5, 10, 10));
        VLImageRGBA32 mask;
        if (c.onMask) {
            VLImageRGBA32 pixels(40, 30);
            pixels.Fill(0x40000000u);
            ASSERT_TRUE(document->CreateLayerMask(1, pixels, false));
            Model(int(windows.size()) - 1)->SetMaskSelected(0, true);
            mask = MaskPixels(document);
        }
        {
            // The undo is requested while the hold is in place, so it stays pending. The inner
            // scope ends the hold before the one-shot is triggered, leaving the undo to be carried
            // out by the next turn of the event loop.
            const KestHistoryHold earlier(history);
            history->undo();
        }
        // Without a pending undo at this point the rest of the case would not exercise the overlap
        // at all.
        ASSERT_TRUE(history->IsBusy());
        // The window's own loop runs until the run's end closes it.
        KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
            // The limit keeps a run that never ends from hanging the test; the callback then
            // returns 0, the answer for a cancel.
            const QDeadlineTimer limit(VLTest::Scaled(20000));
            while (dialog->IsRunning() && !limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
            return dialog->IsRunning() ? 0 : dialog->Result();
        });
        (c.useInvert ? invert->GetAction() : desaturate->GetAction())->trigger();
        // The scripted answer has been used up, which shows that the progress window did open.
        ASSERT_EQ(KTKernelTesting::PendingAnswers(), 0);
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));

        const std::string name = c.useInvert ? "Invert" : "Desaturate";
        // Row 0 is the opened document, row 1 the stroke and row 2 the one-shot. Index 1 with all
        // three rows present means that the one-shot was undone and can still be redone.
        EXPECT_EQ(Rows(history), "Open | Brush tool | " + name);
        EXPECT_EQ(history->index(), 1);
        EXPECT_TRUE(SamePixels(LayerPixels(document), stroked));
        if (c.onMask) {
            EXPECT_TRUE(SamePixels(MaskPixels(document), mask));
        }
        history->setIndex(0);
        EXPECT_TRUE(SamePixels(LayerPixels(document), opened));
        // Replays the stroke and the one-shot from the opened state, so the checks below see the
        // result of the one-shot itself.
        history->setIndex(2);
        if (c.onMask) {
            EXPECT_TRUE(SamePixels(LayerPixels(document), stroked));
            EXPECT_EQ(MaskPixels(document).GetPixel(3, 3).a(), 255 - 0x40);
        } else {
            // (7, 7) lies inside the 10 x 10 stroke at (5, 5) and (70, 50) outside it; both must
            // differ from the stroked picture, as the run covers the whole layer.
            EXPECT_NE(LayerPixels(document).GetPixel(7, 7).value, stroked.GetPixel(7, 7).value)
                << "the one-shot ran over the stroke";
            EXPECT_NE(LayerPixels(document).GetPixel(70, 50).value, stroked.GetPixel(70, 50).value);
        }
    }
}

// Outside the scripts: the real modal window closes by itself when the run
// ends, also when it had no row to count.
TEST_F(OneShot, ARunWithNothingToComposeClosesItsProgressWindow)
{
    // Turns the scripted answers off so that the real window runs; they are turned on again at the
    // end for the tests that follow.
    KTKernelTesting::SetEnabled(false);
    OpenDocument(Field(20, 20, kRed));
    std::atomic<bool> cancel{false};
    KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTInvertTransformation>> processing(
        &cancel, KTIterativeAdjustmentTransformation<KTInvertTransformation>());
    KTAdjustmentProcessing::JobData data; // an empty image: no rows
    // Starts with one pixel, so an empty result afterwards must have come from the run.
    VLImageRGBA32 result(1, 1);
    // The flag passed here is the same one the processing object holds a pointer to, so both sides
    // see one cancel state.
    EXPECT_TRUE(invert->RunOneShot(processing, cancel, [&] { return processing.Run(data); }, &result));
    EXPECT_TRUE(result.IsEmpty());
    KTKernelTesting::SetEnabled(true);
}

TEST_F(OneShot, DesaturateIsOneStepOnTheLayer)
{
    const VLImageRGBA32 before = Pattern(150, 140);
    KTDocumentInterface* document = OpenDocument(before);
    EXPECT_EQ(desaturate->GetAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+U")));
    KTKernelTesting::AnswerDialog(1);
    desaturate->GetAction()->trigger();
    const VLImageRGBA32 after = LayerPixels(document);
    for (int y = 0; y < 140; y += 9) {
        for (int x = 0; x < 150; x += 11) {
            const KTRGBA32i in = before.GetPixel(x, y);
            const KTRGBA32i out = after.GetPixel(x, y);
            // The division drops the half: channels 201, 90 and 30 give 115, not 116. The middle
            // channel has no influence, and the alpha is carried over from the input.
            const int grey = (std::max({in.r(), in.g(), in.b()}) + std::min({in.r(), in.g(), in.b()})) / 2;
            ASSERT_EQ(out.value, KTRGBA32i(grey, grey, grey, in.a()).value) << x << "," << y;
        }
    }
    EXPECT_EQ(History()->text(History()->count() - 1), QStringLiteral("Desaturate"));
    EXPECT_EQ(last->GetAction()->text(), QStringLiteral("Last adjustment (Desaturate)"));
    History()->undo();
    EXPECT_TRUE(SamePixels(LayerPixels(document), before));
}

// A one-shot step tells the layer's listeners (the thumbnails, the move
// tool's frame) of its change once, with or without a selection, and its
// undo and redo give the layer's pixels back exactly.
TEST_F(OneShot, AStepTellsOfItsLayerChangeOnceAndUndoesExactly)
{
    struct Case
    {
        const char* name;
        bool useInvert;
        bool selected;
    };
    const Case cases[] = {{"invert", true, false}, {"invert in a selection", true, true},
                          {"desaturate", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLImageRGBA32 before = Pattern(300, 200);
        KTDocumentInterface* document = OpenDocument(before);
        if (c.selected)
            Select(document, QRect(40, 30, 150, 140));
        // Created after the document is opened and the selection made, so only signals from the
        // one-shot are counted. The picture spans several tiles, yet one signal is expected.
        QSignalSpy told(document, &KTDocumentInterface::LayerDataChanged);
        KTKernelTesting::AnswerDialog(1);
        QAction* action = c.useInvert ? invert->GetAction() : desaturate->GetAction();
        action->trigger();
        EXPECT_EQ(told.size(), 1);
        const VLImageRGBA32 after = LayerPixels(document);
        EXPECT_FALSE(SamePixels(after, before));
        // Each case opens one document, so the case's position in the array is also its window's
        // index. This relies on c being a reference into the array.
        KestUndoStack* history = History(int(&c - cases));
        // The second round checks that a redo leaves a state from which undo still restores the
        // exact pixels.
        for (int round = 0; round < 2; ++round) {
            history->undo();
            EXPECT_TRUE(SamePixels(LayerPixels(document), before)) << round;
            history->redo();
            EXPECT_TRUE(SamePixels(LayerPixels(document), after)) << round;
        }
    }
}

// The layers panel's mask "Invert" entry runs the mask road once the user
// interface is ready.
TEST_F(OneShot, TheLayersPanelsMaskEntryInvertsTheMask)
{
    QWidget parent;
    // The panel is created before OnUIReady(), which connects to the panel's entry.
    LayersWidget::InitInstance(&parent);
    root->OnUIReady();
    root->OnUIReady(); // connected once
    KTDocumentInterface* document = OpenDocument(Field(60, 40, kRed));
    ASSERT_TRUE(document->CreateLayerMask(1, VLImageRGBA32(), true));
    Model()->SetMaskSelected(0, true);
    const int rows = History()->count();
    // The getter hands out a pointer to const, while trigger() is not a const method.
    const_cast<QAction*>(LayersWidget::GetInstance()->GetInvertMaskAction())->trigger();
    bool type = true;
    ASSERT_TRUE(document->GetMaskType(1, type));
    // Also catches a doubled connection: two inversions would bring the type back to true and add
    // two rows.
    EXPECT_FALSE(type);
    EXPECT_EQ(History()->count(), rows + 1);
    // Released while the parent widget, a local of this test, still exists.
    LayersWidget::ReleaseInstance();
}
