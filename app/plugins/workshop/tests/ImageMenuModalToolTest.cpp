// The Image menu's whole-canvas commands in the real main window, on real
// documents and their undo stacks: the entries and their states, quarter
// turns and flips as pixel tables, Reveal all, Canvas size, Image size and
// Auto crop through their dialogs (scripted), and the bad user values.

#include "VLWorkshopFixtures.h"

#include "IDocumentView.h"
#include "ImageMenuModalTool.h"
#include "KTDocumentInterface.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMenuModalTool.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "KTMessageBox.h"
#include "MdiArea.h"
#include "MainWindow.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLAutoCrop.h"
#include "VLCanvasSize.h"
#include "VLCanvasTransforms.h"
#include "VLDocumentWidget.h"
#include "VLImageSize.h"
#include "VLMenuManager.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <atomic>

namespace {

// A pixel word unique to its place, so every move of the canvas shows.
quint32 Marker(int x, int y)
{
    // The factors 7 and 5 are odd, so within any block of 256 x 256 pixels each place gets its own
    // word. The masks make the pattern repeat beyond that: x = 0 and x = 256 give the same red.
    // Alpha is 255 throughout, so no marked pixel counts as transparent.
    return KTRGBA32i((x * 7) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF, 255).value;
}

// The marker's arguments are the image's own coordinates. With the layer at (0, 0), the document
// pixel (x, y) therefore reads Marker(x, y) until a command moves it.
VLImageRGBA32 MarkedImage(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, Marker(x, y));
    return image;
}

// Lists one level of the menu: a submenu appears as its title and a separator as "-", so a whole
// layout compares as one string list.
QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// Runs the tool inside the main window. The tests reach it both through the menu's actions, as a
// user does, and by direct calls of its methods where exact arguments matter.
class ImageMenuTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The tool is made only when the plugin entry's function runs, and that function is the
        // one place that sets the member. The menu tool handed back wraps the same object, so the
        // tests and the menu drive a single tool.
        Load({}, {{"Image menu", [this] {
                       tool = new ImageMenuModalTool;
                       return new KTMenuModalTool(tool, QStringLiteral("Image menu"), QStringLiteral("{image-menu}"));
                   }}});
    }

    void TearDown() override
    {
        // The auto crop dialog stores what was chosen under these keys. An invalid QVariant makes
        // them read as the defaults again, so one test's choice does not open the next test's
        // dialog.
        for (const char* key : {"AutoCropTool/mode", "AutoCropTool/area", "AutoCropTool/tolerance"})
            VLApplication::SetUserValue(QLatin1String(key), QVariant());
        WorkshopTest::TearDown();
    }

    // A document of the size whose one layer holds marked pixels over the
    // canvas, composed.
    KTDocumentInterface* Marked(const QSize& size)
    {
        // The size, pixels and position are set directly on the document before it is composed, so
        // the composition shows the finished layer. Tests read the undo index after this call,
        // which keeps the setup out of their counts.
        KTDocumentInterface* document = AddDocument(QStringLiteral("Marked"));
        document->SetDocumentSize(size);
        document->SetLayerImage(1, MarkedImage(size));
        document->SetLayerPosition(1, QPoint(0, 0));
        Compose(document);
        return document;
    }

    // The flag stays false, so the rebuild is not cancelled. Call this after changing layer pixels
    // directly and after an undo, when the next step depends on the composed picture.
    static void Compose(KTDocumentInterface* document)
    {
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
    }

    // Null while there is no document view, so a test has to add a document before it uses the
    // result.
    KestUndoStack* Stack() const { return tool->GetDocumentView() ? tool->GetDocumentView()->GetHistory() : nullptr; }

    // The title is compared with its mnemonic mark, so moving the "&" makes this return null just
    // as a missing menu does.
    QMenu* ImageMenu() const
    {
        for (QAction* action : top->GetMenuBar()->actions()) {
            if (action->menu() && action->menu()->title() == QStringLiteral("I&mage"))
                return action->menu();
        }
        return nullptr;
    }

    // Borrowed: the fixture keeps the pointer for its calls and does not delete it.
    ImageMenuModalTool* tool = nullptr;
};

TEST_F(ImageMenuTest, EntriesStandAtTheirOrdersAndFollowTheDocumentAndItsLock)
{
    QMenu* menu = ImageMenu();
    ASSERT_NE(menu, nullptr);
    // The list holds every action, including the two separators in a row after Transform, which Qt
    // menus by default draw as one or not at all.
    EXPECT_EQ(MenuTexts(menu), (QStringList{"Reveal all", "-", "Transform", "-", "-", "Canvas size", "Image size", "-",
                                            "Auto crop"}));
    // GetAction takes an entry's order number, not its position in the list: Canvas size has order
    // 7 but stands at position 5, and Auto crop has order 10 at position 8.
    QAction* reveal = VLMenuManager::GetAction(VLMenuManager::ImageMenu, 1);
    QAction* canvas = VLMenuManager::GetAction(VLMenuManager::ImageMenu, 7);
    QAction* image = VLMenuManager::GetAction(VLMenuManager::ImageMenu, 8);
    QAction* crop = VLMenuManager::GetAction(VLMenuManager::ImageMenu, 10);
    ASSERT_TRUE(reveal && canvas && image && crop);
    EXPECT_EQ(reveal->shortcut(), QKeySequence("Ctrl+Shift+R"));
    EXPECT_EQ(canvas->shortcut(), QKeySequence("Ctrl+Alt+C"));
    EXPECT_EQ(image->shortcut(), QKeySequence("Ctrl+Alt+I"));
    EXPECT_EQ(crop->shortcut(), QKeySequence("Shift+Ctrl+Alt+H"));
    EXPECT_EQ(crop->shortcutContext(), Qt::ApplicationShortcut);
    // Here the index is a position: Reveal all is 0, the separator 1 and Transform 2.
    QMenu* transform = menu->actions().at(2)->menu();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(MenuTexts(transform), (QStringList{"Rotate 90 CCW", "Rotate 90 CW", "Flip Vertical", "Flip Horizontal"}));

    const QList<QAction*> commands = {reveal, canvas, image, crop, transform->actions().at(1)};
    // Folds six states into one number. 5 needs all five actions and the submenu enabled; with the
    // submenu off the count turns negative, so it cannot pass for 5. A result of 0 speaks for the
    // five actions alone, since -0 is 0.
    auto enabled = [&] {
        int on = 0;
        for (QAction* action : commands)
            on += action->isEnabled();
        return transform->isEnabled() ? on : -on;
    };
    EXPECT_EQ(enabled(), 0) << "no document";
    KTDocumentInterface* document = AddDocument(QStringLiteral("Shown"));
    EXPECT_EQ(enabled(), 5);
    // Shown in the bar now that it has commands, and no enabled command of
    // the menu bar shares a key with another.
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->menuAction()->isVisible());
    QMap<QString, int> owners;
    // A std::function, because the lambda has to call itself for submenus. It counts only enabled
    // actions, so two commands may share a key as long as they are not enabled together. The
    // portable text keeps the map's keys the same on each platform.
    std::function<void(QMenu*)> walk = [&](QMenu* inner) {
        for (QAction* action : inner->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (action->isEnabled() && !action->shortcut().isEmpty())
                ++owners[action->shortcut().toString(QKeySequence::PortableText)];
        }
    };
    for (QAction* action : top->GetMenuBar()->actions())
        if (action->menu())
            walk(action->menu());
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // Shows that the walk reached the Image menu; with an empty map the loop above would pass
    // without checking anything.
    EXPECT_TRUE(owners.contains(QStringLiteral("Ctrl+Alt+C")));

    ASSERT_TRUE(document->Lock());
    EXPECT_EQ(enabled(), 0);
    ASSERT_TRUE(document->Unlock());
    EXPECT_EQ(enabled(), 5);

    // Closing the last window takes the view away again.
    main->GetDocumentArea()->CloseDocument(WindowOf(document));
    // Objects given to deleteLater go only when their deferred delete event is delivered. No event
    // loop runs here, so the events are sent by hand before the states are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(enabled(), 0);
}

TEST_F(ImageMenuTest, QuarterTurnsAndFlipsMovePixelsAsOneUndoStep)
{
    struct Case
    {
        const char* entry;
        QSize size;
        // Where the pixel from (x, y) of a 300 x 200 canvas lands.
        std::function<QPoint(int, int)> to;
        QString history;
    };
    // For the pixel from (17, 123): clockwise it lands at (76, 17), counter-clockwise at (123,
    // 282), flipped vertically at (17, 76) and flipped horizontally at (282, 123). The quarter
    // turns also swap the canvas sides.
    const Case cases[] = {
        {"Rotate 90 CW", QSize(200, 300), [](int x, int y) { return QPoint(199 - y, x); }, "Rotate image 90 cw"},
        {"Rotate 90 CCW", QSize(200, 300), [](int x, int y) { return QPoint(y, 299 - x); }, "Rotate image 90 ccw"},
        {"Flip Vertical", QSize(300, 200), [](int x, int y) { return QPoint(x, 199 - y); }, "Flip image vertically"},
        {"Flip Horizontal", QSize(300, 200), [](int x, int y) { return QPoint(299 - x, y); },
         "Flip image horizontally"},
    };
    KTDocumentInterface* document = Marked(QSize(300, 200));
    QMenu* transform = ImageMenu()->actions().at(2)->menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const int steps = Stack()->index();
        QAction* entry = nullptr;
        // Keeps the action whose text matches and otherwise leaves the pointer as it was, so a
        // missing entry ends as null and stops at the assertion.
        for (QAction* action : transform->actions())
            entry = action->text() == QLatin1String(c.entry) ? action : entry;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EXPECT_EQ(document->GetDocumentSize(), c.size);
        // The index must rise by exactly one, so a single undo takes back both the canvas size and
        // the pixels. The newest command sits at index() - 1.
        ASSERT_EQ(Stack()->index(), steps + 1);
        EXPECT_EQ(Stack()->command(Stack()->index() - 1)->text(), c.history);
        // The corners catch results that are off by one at the edges. The inner point has unequal
        // distances to all four sides, so a turn and a flip cannot be mistaken for each other.
        for (const QPoint& from : {QPoint(0, 0), QPoint(299, 0), QPoint(17, 123), QPoint(299, 199)})
            EXPECT_EQ(LayerPixelAt(document, 1, c.to(from.x(), from.y())), Marker(from.x(), from.y()))
                << from.x() << "," << from.y();
        // Each case starts from the same 300 x 200 canvas, so the table's expected places do not
        // depend on the case before.
        Stack()->undo();
        EXPECT_EQ(document->GetDocumentSize(), QSize(300, 200));
        for (const QPoint& at : {QPoint(0, 0), QPoint(17, 123), QPoint(299, 199)})
            EXPECT_EQ(LayerPixelAt(document, 1, at), Marker(at.x(), at.y()));
    }
}

TEST_F(ImageMenuTest, RevealAllWidensToTheLayersAndStopsAtTheLargestCanvas)
{
    KTDocumentInterface* document = AddDocument(QStringLiteral("Reveal"));
    document->SetDocumentSize(QSize(100, 80));
    document->SetLayerImage(1, MarkedImage(QSize(50, 50)));
    document->SetLayerPosition(1, QPoint(10, 10));
    QAction* reveal = VLMenuManager::GetAction(VLMenuManager::ImageMenu, 1);

    const int rows = Stack()->index();
    reveal->trigger();
    EXPECT_EQ(Stack()->index(), rows) << "all inside: nothing to do";

    // The layer now begins 10 pixels left of the canvas. The union runs from x = -10 to 99, which
    // is 110 wide, and everything shifts right by 10, taking the layer from (-10, 10) to (0, 10).
    document->SetLayerPosition(1, QPoint(-10, 10));
    reveal->trigger();
    EXPECT_EQ(document->GetDocumentSize(), QSize(110, 80));
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(0, 10));
    EXPECT_EQ(Stack()->command(Stack()->index() - 1)->text(), QStringLiteral("Reveal All"));
    Stack()->undo();

    // The union would be 100 + 29960 = 30060 pixels wide. The command refuses it with a message
    // and leaves the canvas at its old size, with no partial widening.
    document->SetLayerPosition(1, QPoint(-29960, 0));
    // The answer has to be queued before the trigger, because the message box appears during that
    // call.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    reveal->trigger();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).title, QStringLiteral("Operation error"));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              QStringLiteral("Cannot execute Reveal All. Maximum dimentions exceeded."));
    EXPECT_EQ(document->GetDocumentSize(), QSize(100, 80));
}

TEST_F(ImageMenuTest, CanvasSizeKeepsTheAnchorAndAnUnchangedSizePushesNothing)
{
    KTDocumentInterface* document = Marked(QSize(100, 100));
    int rows = Stack()->index();
    tool->ResizeCanvas(QSize(100, 100), 4);
    EXPECT_EQ(Stack()->index(), rows);

    // Anchor 4 is the centre. The 51 extra pixels do not halve evenly: 51 / 2 = 25.5 is taken as
    // 25, so the old origin lands at (25, 25) and the odd pixel goes to the right and bottom.
    tool->ResizeCanvas(QSize(151, 151), 4);
    EXPECT_EQ(document->GetDocumentSize(), QSize(151, 151));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(25, 25)), Marker(0, 0));
    EXPECT_EQ(Stack()->command(Stack()->index() - 1)->text(), QStringLiteral("Canvas resize"));
    Stack()->undo();

    // The anchors on a smaller canvas: where the old (0, 0) goes.
    const std::pair<int, QPoint> anchors[] = {{0, {0, 0}}, {2, {-40, 0}}, {6, {0, -40}}, {8, {-40, -40}}, {1, {-20, 0}}, {9, {0, 0}}};
    for (const auto& anchor : anchors) {
        const QTransform transform = VLCanvasTransforms::AnchorTransform(QSize(100, 100), QSize(60, 60), anchor.first);
        EXPECT_EQ(transform.map(QPoint(0, 0)), anchor.second) << anchor.first;
    }

    // The dialog run from the menu and from the shortcut bar's size button,
    // answered as accepted with its size unchanged: nothing is pushed.
    rows = Stack()->index();
    // The count of runs goes on through the test, so the checks compare against this starting
    // value.
    int runs = KTKernelTesting::DialogRuns();
    // The script is queued before the dialog opens and accepts only a canvas size dialog; for any
    // other it returns 0. A second one is queued for the run from the shortcut bar.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) { return qobject_cast<VLCanvasSize*>(dialog) ? 1 : 0; });
    VLMenuManager::GetAction(VLMenuManager::ImageMenu, 7)->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), runs + 1);
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) { return qobject_cast<VLCanvasSize*>(dialog) ? 1 : 0; });
    top->ConnectShortcutBar(); // as the start page does when it hands over
    top->GetShortcutBar()->GetSizeButton()->click();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), runs + 2);
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 0);
    EXPECT_EQ(Stack()->index(), rows);
}

TEST_F(ImageMenuTest, ImageSizeIsOneStepThatUndoRestores)
{
    KTDocumentInterface* document = Marked(QSize(120, 80));
    const int before = Stack()->index();
    // The size and the resolution change in one command, so the index rises by one and not two.
    // The last argument, 0, selects the nearest neighbour sampling that the pixel check below
    // relies on.
    tool->ResizeImage(QSize(60, 40), 144, true, 0);
    EXPECT_EQ(document->GetDocumentSize(), QSize(60, 40));
    EXPECT_EQ(document->GetDPI(), 144);
    ASSERT_EQ(Stack()->index(), before + 1);
    EXPECT_EQ(Stack()->command(Stack()->index() - 1)->text(), QStringLiteral("Resize image"));
    // Nearest neighbour samples at pixel centres: (10.5) * 2 lands in 21.
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(10, 10)), Marker(21, 21));
    Stack()->undo();
    EXPECT_EQ(document->GetDocumentSize(), QSize(120, 80));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(119, 79)), Marker(119, 79));

    // From the menu, the dialog cancelled: nothing.
    const int steps = Stack()->index();
    KTKernelTesting::AnswerDialog(0);
    VLMenuManager::GetAction(VLMenuManager::ImageMenu, 8)->trigger();
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 0);
    EXPECT_EQ(Stack()->index(), steps);
}

TEST_F(ImageMenuTest, AutoCropTrimsTheChosenSidesAndSaysWhenThereIsNothing)
{
    // A white canvas with a dark block from (20, 10) to (59, 49).
    KTDocumentInterface* document = AddDocument(QStringLiteral("Border"));
    // The margins differ on each side, 20 left, 10 top, 40 right and 30 bottom, so a result tells
    // which sides were trimmed.
    document->SetDocumentSize(QSize(100, 80));
    VLImageRGBA32 image(100, 80);
    image.Fill(0xFFFFFFFF);
    for (int y = 10; y < 50; ++y)
        for (int x = 20; x < 60; ++x)
            image.SetPixel(x, y, 0xFF202020);
    document->SetLayerImage(1, image);
    document->SetLayerPosition(1, QPoint(0, 0));
    Compose(document);

    struct Case
    {
        int mode;
        int area;
        QSize size; // invalid: "Nothing to crop."
    };
    // The area is a set of bits. 1 trims the left: 100 - 20 = 80 wide at full height. 4 | 8 trims
    // right and bottom: 60 x 50. 15 trims all four sides, which leaves the 40 x 40 block. With no
    // bits set, or in mode 0 on this canvas, nothing is found to crop.
    const Case cases[] = {
        {3, 15, QSize(40, 40)}, {3, 1, QSize(80, 80)}, {1, 15, QSize(40, 40)}, {2, 4 | 8, QSize(60, 50)},
        {3, 0, QSize()},         {1, 0, QSize()},       {0, 15, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " area " << c.area);
        // Clears the message boxes recorded so far. The last three cases each expect exactly one,
        // which would fail if the calls added up.
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        const int index = Stack()->index();
        // White and the block differ by 0xFF - 0x20 = 223 a channel, far above the tolerance of
        // 15, so the block's edge is sharp.
        tool->AutoCrop(c.mode, c.area, 15);
        if (!c.size.isValid()) {
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, QStringLiteral("Nothing to crop."));
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).title, QStringLiteral("Velmora"));
            EXPECT_EQ(Stack()->index(), index);
            // Nothing was pushed, so the undo below must be skipped; it would take back something
            // other than a crop.
            continue;
        }
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        EXPECT_EQ(document->GetDocumentSize(), c.size);
        EXPECT_EQ(Stack()->command(Stack()->index() - 1)->text(), QStringLiteral("Auto crop"));
        Stack()->undo();
        // The undo brings back the 100 x 80 canvas, and the fresh composition gives the next case
        // the full picture to work on.
        Compose(document);
        EXPECT_EQ(document->GetDocumentSize(), QSize(100, 80));
    }
}

// A photo with a transparent hole cut into it and a solid black band over
// its top: the left top colour is the band's, and only the band goes.
TEST_F(ImageMenuTest, AutoCropFromTheLeftTopColourOverATransparentHole)
{
    KTDocumentInterface* document = AddDocument(QStringLiteral("Hole"));
    document->SetDocumentSize(QSize(800, 600));
    VLImageRGBA32 image(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Levels run from 0x60 to 0xDF, so even the darkest photo pixel is 96 away from the
            // black band and stays outside the tolerance of 15.
            const quint32 level = 0x60u + quint32((x * 3 + y * 5) % 0x80);
            quint32 word = 0xFF000000u | (level << 16) | (level << 8) | level;
            if (y < 100)
                word = 0xFF000000u;
            else if (x >= 300 && x < 500 && y >= 250 && y < 400)
                word = (x + y) % 2 ? 0x00FFFFFFu : 0u;
            image.SetPixel(x, y, word);
        }
    document->SetLayerImage(1, image);
    document->SetLayerPosition(1, QPoint(0, 0));
    Compose(document);

    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    // Mode 1 takes its colour from the left top pixel, here the band's black. All four sides are
    // allowed, but only the top has a full line of that colour: 600 - 100 = 500 rows remain.
    tool->AutoCrop(1, 15, 15);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(document->GetDocumentSize(), QSize(800, 500));
}

TEST_F(ImageMenuTest, AutoCropDialogReopensWithTheStoredValues)
{
    Marked(QSize(50, 50));
    std::vector<std::tuple<int, int, int>> seen;
    // Builds the answer for one dialog: it records the values the dialog opened with, then enters
    // new ones and accepts. The recording has to come first, or it would hold the script's own
    // values. The list is captured by reference and must outlive the dialogs.
    auto script = [&seen](int mode, int area, int tolerance) {
        return [&seen, mode, area, tolerance](KTDialog* dialog) {
            auto* crop = qobject_cast<VLAutoCrop*>(dialog);
            // Another kind of dialog is not recorded, so the check of the list's size below fails
            // for it.
            if (!crop)
                return 0;
            seen.emplace_back(int(crop->GetMode()), int(crop->GetArea()), crop->GetTolerance());
            crop->SetMode(VLAutoCrop::Mode(mode));
            crop->SetArea(VLAutoCrop::Areas(area));
            crop->SetTolerance(tolerance);
            return 1;
        };
    };
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close); // the marked canvas has no uniform border
    KTKernelTesting::AnswerDialog(script(1, 6, 40));
    VLMenuManager::GetAction(VLMenuManager::ImageMenu, 10)->trigger();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    KTKernelTesting::AnswerDialog(script(3, 15, 15));
    VLMenuManager::GetAction(VLMenuManager::ImageMenu, 10)->trigger();
    ASSERT_EQ(seen.size(), 2u);
    // The first dialog opens with the defaults because the keys are empty. The second opens with
    // 1, 6, 40, so accepting stores the values even when the crop then finds nothing.
    EXPECT_EQ(seen[0], std::make_tuple(3, 15, 15));
    EXPECT_EQ(seen[1], std::make_tuple(1, 6, 40));
}

TEST(ImageMenuValues, HandEditedAutoCropValuesReadAsTheDefaults)
{
    struct Case
    {
        QVariant mode, area, tolerance;
        int wantMode, wantArea, wantTolerance;
    };
    // Whole numbers are taken as they are or as digits in a string, and a tolerance of 0 is valid.
    // 4, 16 and -1 lie just outside the ranges. 2.5 and true are refused although QVariant could
    // convert them to integers.
    const Case cases[] = {
        {QVariant(), QVariant(), QVariant(), 3, 15, 15},
        {2, 5, 40, 2, 5, 40},
        {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("0"), 1, 3, 0},
        {4, 16, -1, 3, 15, 15},
        {-1, -1, QStringLiteral("x"), 3, 15, 15},
        {QStringLiteral("two"), 2.5, true, 3, 15, 15},
    };
    for (const Case& c : cases) {
        VLApplication::SetUserValue(QStringLiteral("AutoCropTool/mode"), c.mode);
        VLApplication::SetUserValue(QStringLiteral("AutoCropTool/area"), c.area);
        VLApplication::SetUserValue(QStringLiteral("AutoCropTool/tolerance"), c.tolerance);
        const VLCanvasTransforms::AutoCropValues values = VLCanvasTransforms::ReadAutoCropValues();
        EXPECT_EQ(values.mode, c.wantMode) << c.mode.toString().toStdString();
        EXPECT_EQ(values.area, c.wantArea) << c.area.toString().toStdString();
        EXPECT_EQ(values.tolerance, c.wantTolerance) << c.tolerance.toString().toStdString();
    }
    // This test does not use the fixture, so it clears the keys itself; otherwise the last row's
    // bad values would stay in the user settings for later tests.
    for (const char* key : {"AutoCropTool/mode", "AutoCropTool/area", "AutoCropTool/tolerance"})
        VLApplication::SetUserValue(QLatin1String(key), QVariant());
}
