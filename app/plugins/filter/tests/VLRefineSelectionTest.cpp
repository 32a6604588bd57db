/*
 * Drives the refine selection filter over a document's selection mask instead of a layer. A test
 * selects a rectangle, sets a parameter record, activates the filter, lets Drive preview the
 * refined mask in the document, and accepts or rejects the dialog. The preview already replaces
 * the document's selection, so cancel and undo must both return to the mask and offset from before
 * Activate. The fixture collects display changes through a static sink and works with message
 * boxes that are answered ahead of time.
 */
#include "FilterTestSupport.h"

#include "VLRefineSelection.h"

#include <MWSelectionCommandData.h>
#include <VLRefineSelectionWidget.h>

#include <QDataStream>

#include <stdexcept>

namespace {

class RefineSelectionTest : public FilterFixture
{
protected:
    void BeforeInitialize() override
    {
        // The filter's action belongs on this menu, so the menu has to exist before the plugins
        // are initialized.
        selectMenu = VLMenuManager::CreateMenu(VLMenuManager::SelectMenu, QStringLiteral("Select"));
    }

    void SetUp() override
    {
        FilterFixture::SetUp();
        for (VLPlugin* plugin : root->GetPlugins())
            if (auto* r = qobject_cast<VLRefineSelection*>(plugin))
                refine = r;
        ASSERT_NE(refine, nullptr);
        // The sink is static and captures this fixture, so TearDown clears it; a later call would
        // otherwise write into a destroyed vector.
        VLRefineSelection::SetDisplaySink([this](unsigned mode, const QColor& shield) {
            displays.push_back({mode, shield});
        });
    }

    void TearDown() override
    {
        VLRefineSelection::SetDisplaySink({});
        VLRefineSelection::SetCommandHook({});
        FilterFixture::TearDown(); // the menu manager goes, and the menu with it
    }

    VLRefineSelectionWidget* Widget() const
    {
        return qobject_cast<VLRefineSelectionWidget*>(refine->GetSessionWidget(KTFilter::BaseSession));
    }

    // A 40 x 30 selection of the level at (20, 10) on a 100 x 80 canvas.
    KTDocumentInterface* OpenSelected(int level = 255)
    {
        KTDocumentInterface* document = OpenDocument(Field(100, 80, KTRGBA32i(90, 90, 90)));
        VLImageRGBA32 mask(40, 30);
        // The level goes into the alpha byte, where the selection strength is kept: 255 is fully
        // selected, 127 just under half.
        mask.Fill(quint32(level) << 24);
        document->SetSelectionMask(mask, QPoint(20, 10));
        document->EndEditSelection();
        return document;
    }

    void SetParams(const VLRefineSelectionProcessing::Params& params)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << params;
        refine->SetSessionData(KTFilter::BaseSession, bytes, 0);
    }

    struct Display
    {
        unsigned mode;
        QColor shield;
    };

    QMenu* selectMenu = nullptr;
    VLRefineSelection* refine = nullptr;
    std::vector<Display> displays;
};

} // namespace

TEST_F(RefineSelectionTest, SitsOnTheSelectMenuEnabledOnlyWithASelection)
{
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::SelectMenu, 20), refine->GetAction());
    EXPECT_EQ(refine->GetAction()->text(), QStringLiteral("Refine selection"));
    EXPECT_EQ(refine->GetID(), QStringLiteral("{00000000-0000-0000-0000-000000000035}"));
    EXPECT_EQ(refine->GetFlags(), 1);
    // The filter must not turn up on the Filter menu as well. Unused orders give null and are
    // passed over.
    for (int order = 0; order < 20; ++order)
        if (QAction* action = VLMenuManager::GetAction(VLMenuManager::FilterMenu, order)) {
            EXPECT_NE(action->text(), QStringLiteral("Refine selection"));
        }
    KTDocumentInterface* document = OpenDocument(Field(100, 80, KTRGBA32i(90, 90, 90)));
    refine->UpdateActionState();
    EXPECT_FALSE(refine->GetAction()->isEnabled());
    // Without a selection the action stays disabled whether or not a layer row is selected; with
    // one it is enabled either way, so the rows do not count.
    SelectRows(Window(), {});
    refine->UpdateActionState();
    EXPECT_FALSE(refine->GetAction()->isEnabled());
    VLImageRGBA32 mask(10, 10);
    mask.Fill(0xFF000000u);
    document->SetSelectionMask(mask, QPoint(5, 5));
    document->EndEditSelection();
    refine->UpdateActionState();
    EXPECT_TRUE(refine->GetAction()->isEnabled()); // no layer row selected
    SelectRows(Window(), {0});
    refine->UpdateActionState();
    EXPECT_TRUE(refine->GetAction()->isEnabled());
    document->Lock();
    refine->UpdateActionState();
    EXPECT_FALSE(refine->GetAction()->isEnabled());
    document->Unlock();

    // Without a selection the user is told.
    document->SetSelectionMask(VLImageRGBA32(), QPoint());
    document->EndEditSelection();
    // The answer is prepared first because the box comes up inside Activate.
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
    refine->Activate();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text,
              QStringLiteral("Cannot apply Refine selection to an empty selection."));
    EXPECT_EQ(refine->GetRoadState(), KTFilter::Idle);
}

TEST_F(RefineSelectionTest, TheDisplayFollowsTheWidgetsMode)
{
    OpenSelected();
    refine->Activate();
    ASSERT_EQ(refine->GetRoadState(), KTFilter::Open);
    ASSERT_FALSE(displays.empty());
    EXPECT_EQ(displays.back().mode, 1u);
    struct Case
    {
        int mode;
        unsigned display;
        QColor shield;
    };
    Widget()->SetCustomColor(Qt::green);
    // Mode 0 comes last because the filter opened with display 1, which is what mode 0 gives, so
    // asking for it first might change nothing. Modes 1 to 3 share display 2 and differ in the
    // shield colour alone. Each change must report exactly once, which is why the list is cleared
    // before it, after the custom colour has been set.
    for (const Case& c : {Case{1, 2, Qt::black}, Case{2, 2, Qt::white}, Case{3, 2, Qt::green}, Case{0, 1, QColor()}}) {
        displays.clear();
        Widget()->SetSelectionMode(c.mode);
        ASSERT_EQ(displays.size(), 1u) << c.mode;
        EXPECT_EQ(displays[0].mode, c.display);
        EXPECT_EQ(displays[0].shield, c.shield) << c.mode; // mode 0 leaves the shield colour
    }
    displays.clear();
    refine->GetBaseDialog()->Reject();
    Finish(refine);
    ASSERT_FALSE(displays.empty());
    // Closing from any mode has to put the normal display back, or the window would keep showing
    // the shield.
    EXPECT_EQ(displays.back().mode, 1u);
}

TEST_F(RefineSelectionTest, CancelRestoresTheMaskAndItsOffset)
{
    KTDocumentInterface* document = OpenSelected();
    // Cloned so that the comparison does not depend on the mask the preview is about to replace.
    const VLImageRGBA32 before = document->GetSelectionMask().Clone();
    VLRefineSelectionProcessing::Params params;
    params.feather = 6;
    SetParams(params);
    refine->Activate();
    Drive(refine);
    // 20 - 6 and 10 - 6: the mask needs a margin of 6 for the soft edge, so its offset moves out.
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(14, 4)); // grown by the feather
    refine->GetBaseDialog()->Reject();
    Finish(refine);
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(20, 10));
    EXPECT_TRUE(SamePixels(document->GetSelectionMask(), before));
    EXPECT_EQ(History()->count(), 0);
    // The whole list is compared, so an extra event, such as an apply on cancel, would fail too.
    const std::vector<FilterEvent> expected = {{QStringLiteral("select_refine_open"), 198, QString()},
                                               {QStringLiteral("select_refine_cancel"), 200, QString()}};
    EXPECT_EQ(events, expected);
}

TEST_F(RefineSelectionTest, OkLeavesOneSelectionStepThatUndoTakesBack)
{
    KTDocumentInterface* document = OpenSelected();
    const VLImageRGBA32 before = document->GetSelectionMask().Clone();
    VLRefineSelectionProcessing::Params params;
    params.feather = 4;
    SetParams(params);
    refine->Activate();
    Drive(refine);
    refine->GetBaseDialog()->Accept();
    Finish(refine);
    ASSERT_EQ(History()->count(), 1);
    EXPECT_EQ(History()->text(0), QStringLiteral("Refine selection"));
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(16, 6));
    const VLImageRGBA32 refined = document->GetSelectionMask().Clone();
    // Feather 4 grows the mask to 48 x 38 and shifts the old selection to (4, 4). The new corner
    // is therefore outside the soft edge, the old corner lies on it, and (24, 19) is the middle,
    // too deep for the feather to reach.
    EXPECT_EQ(refined.GetPixel(0, 0).a(), 0);
    EXPECT_GT(refined.GetPixel(4, 4).a(), 0);
    EXPECT_EQ(refined.GetPixel(24, 19).a(), 255);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    History()->undo();
    // The step has to hold the mask from before the preview. Taking the document's mask at OK as
    // the old state would make undo return the refined one.
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(20, 10));
    EXPECT_TRUE(SamePixels(document->GetSelectionMask(), before));
    History()->redo();
    EXPECT_TRUE(SamePixels(document->GetSelectionMask(), refined));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, QStringLiteral("select_refine_apply"));
    EXPECT_EQ(events[1].code, 199);
}

// Accepting warns when no pixel is more than half selected, and when the
// refinement selected nothing (the step is still pushed).
TEST_F(RefineSelectionTest, AcceptingWarnsOfWeakAndEmptySelections)
{
    struct Case
    {
        int level;
        int shift;
        const char* warning; // null: none
    };
    // 127 of 255 is 49.8% and 128 is 50.2%, the two sides of the limit. The last case starts fully
    // selected, and a shift of -100 removes all of the 40 x 30 rectangle.
    const Case cases[] = {
        {127, 0, "Warning. No pixels are more than 50% selected.\nThe selection edges will not be visible."},
        {128, 0, nullptr},
        {255, -100, "Warning. No pixels selected."},
    };
    for (const Case& c : cases) {
        KTDocumentInterface* document = OpenSelected(c.level);
        VLRefineSelectionProcessing::Params params;
        params.shift = c.shift;
        SetParams(params);
        // Drops the calls recorded for the case before, so that the count of 1 belongs to this
        // one.
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
        refine->Activate();
        Drive(refine);
        refine->GetBaseDialog()->Accept();
        Finish(refine);
        // Each case opens a document of its own, and c refers into the array, so the pointer
        // difference is the index of this case's window and history.
        EXPECT_EQ(History(int(&c - cases))->count(), 1) << c.level;
        if (c.warning) {
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << c.level;
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QString::fromUtf8(c.warning));
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
        } else {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << c.level;
        }
        if (c.shift < 0) {
            EXPECT_FALSE(document->HasSelection());
        }
    }
}

// A step that cannot be made puts the selection from before back before
// the message.
TEST_F(RefineSelectionTest, AFailedStepPutsThePreviousSelectionBack)
{
    KTDocumentInterface* document = OpenSelected();
    const VLImageRGBA32 before = document->GetSelectionMask().Clone();
    // The exception comes while the step is being made, when the document already shows the
    // refined mask.
    VLRefineSelection::SetCommandHook([](const MWSelectionCommandData&) { throw std::runtime_error("no room"); });
    VLRefineSelectionProcessing::Params params;
    params.feather = 5;
    SetParams(params);
    KTKernelTesting::AnswerMessageBox(int(KTMessageBox::Ok));
    refine->Activate();
    Drive(refine);
    refine->GetBaseDialog()->Accept();
    Finish(refine);
    EXPECT_EQ(History()->count(), 0);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Operation error"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot select pixels. Unexpected error occurred."));
    // The feathered preview had moved the offset to (15, 5), so (20, 10) shows that the old
    // selection was put back. Nothing may enter the history, and the document has to be unlocked
    // although the step failed.
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(20, 10));
    EXPECT_TRUE(SamePixels(document->GetSelectionMask(), before));
    EXPECT_FALSE(document->GetLockState());
}
