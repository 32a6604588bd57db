// The channels list over a real document: rows, shortcuts, selection rules,
// the allow signals, the new channel's name and the four channel commands on
// the undo stack.

#include "KTChannelDelegate.h"
#include "KTChannelsListView.h"
#include "KTShortcut.h"
#include "VLDocumentTestSupport.h"
#include "VLLogCapture.h"

#include <KTChannelModel.h>
#include <KestUndoStack.h>

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

namespace {

// Tests the channels list against a real document and its channel model, with an undo stack of its
// own. Make builds the document, adds the user channels and shows the list; the tests then select
// rows, click, fire shortcuts or call the list's slots, and read the result from the model, the
// document and the stack. Rows 0 to 3 are the composite rows, so user channel n of the document is
// row n + 4. This helper supplies the single-colour images for layers, channels and selection
// masks.
VLImageRGBA32 ChannelImage(int width, int height, quint32 pixel)
{
    VLImageRGBA32 image(width, height, true);
    image.Fill(pixel);
    return image;
}

// Holds the list, the stack it records into and a plain pointer to the current document, which the
// fixture does not delete itself. Make can be called more than once in a test and then replaces
// both document and list.
class ChannelsListTest : public VLGuiTest::DocumentFixture
{
protected:
    void TearDown() override
    {
        // The list shows the document's model and refers to the stack, so it goes before the base
        // class clears up.
        list.reset();
        DocumentFixture::TearDown();
    }

    // An RGB document with user channels of the names given.
    void Make(const QStringList& names)
    {
        document = NewDocument(QSize(200, 100));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L"), ChannelImage(200, 100, 0xFF336699u),
                                                   QPoint(), 0, 1.0, 1));
        // A failed ASSERT leaves only Make, not the calling test. Each channel is white over the
        // whole canvas, which is why loading one as a selection later gives the full 200 x 100
        // rectangle.
        for (const QString& name : names)
            ASSERT_TRUE(document->AddChannel(name, ChannelImage(200, 100, 0xFFFFFFFFu)));
        list = std::make_unique<KTChannelsListView>();
        list->resize(300, 400);
        list->show();
        list->SetHistory(&history);
        list->setModel(document->GetChannelModel());
        // Lets the pending show and layout events run, so that row rectangles are valid for
        // simulated clicks.
        QCoreApplication::processEvents();
    }

    KTChannelModel* Channels() const { return document->GetChannelModel(); }
    QModelIndex Row(int row) const { return Channels()->index(row, 0); }
    QItemSelectionModel* Selection() const { return list->selectionModel(); }

    void Select(const QList<int>& rows)
    {
        // Clearing and selecting go through the selection model and leave the current index alone.
        // With an empty list of rows only this clearing happens.
        Selection()->clearSelection();
        for (int row : rows)
            Selection()->select(Row(row), QItemSelectionModel::Select);
    }

    QList<int> Selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : Selection()->selectedRows())
            rows << index.row();
        // The selection model promises no order for its rows, so they are sorted before being
        // compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Asks the delegate for the part's place, so clicks follow its layout. The point is in
    // viewport coordinates, because visualRect is, and must be sent to the viewport. The tests use
    // element 0 for the check box and element 2 for a spot that selects the row.
    QPoint Element(int row, int element) const
    {
        QStyleOptionViewItem option;
        option.initFrom(list.get());
        option.rect = list->visualRect(Row(row));
        return list->GetDelegate()->GetElementGeometry(element, option, Row(row)).center();
    }

    // The text of the step last done.
    QString LastStep() const { return history.text(history.index() - 1); }

    KestUndoStack history;
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<KTChannelsListView> list;
};

TEST_F(ChannelsListTest, CompositeRowsComeFirstAndCarryTheShortcuts)
{
    Make({"Alpha 1", "Alpha 2"});
    ASSERT_EQ(list->model()->rowCount(), 6);
    ASSERT_EQ(list->GetShortcuts().size(), 4);
    // Emits the signal directly, so neither keyboard focus nor an active window is needed. If no
    // shortcut has the key, nothing is emitted and the visibility check after it fails.
    auto fire = [&](const char* key) {
        for (KTShortcut* shortcut : list->GetShortcuts()) {
            if (shortcut->Key() == QKeySequence(QLatin1String(key)))
                emit shortcut->Activated();
        }
    };
    const bool blue = Channels()->IsVisible(Row(3));
    fire("Ctrl+5");
    EXPECT_NE(Channels()->IsVisible(Row(3)), blue);
    // Read only after Ctrl+5 has run, so the comparison sees the effect of Ctrl+2 alone.
    const bool rgb = Channels()->IsVisible(Row(0));
    fire("Ctrl+2");
    EXPECT_NE(Channels()->IsVisible(Row(0)), rgb);

    list->setModel(nullptr);
    EXPECT_TRUE(list->GetShortcuts().isEmpty());
}

TEST_F(ChannelsListTest, AllowSignalsFollowTheSelectedRows)
{
    Make({"Alpha 1", "Alpha 2"});
    QSignalSpy remove(list.get(), &KTChannelsListView::DeleteAllow);
    QSignalSpy load(list.get(), &KTChannelsListView::LoadAsSelectionAllow);
    // One user row among composite rows is enough to allow deleting, as {0, 1, 4} shows, but not
    // loading; the single user row 5 allows both. The empty case comes last, so it has to switch
    // off what row 5 allowed.
    const struct
    {
        QList<int> rows;
        bool remove, load;
    } cases[] = {{{0, 1}, false, false}, {{0, 1, 4}, true, false}, {{5}, true, true}, {{}, false, false}};
    for (const auto& c : cases) {
        Select(c.rows);
        // The spies are not cleared between cases, so last() is the newest answer; on an empty spy
        // it would be invalid.
        ASSERT_FALSE(remove.isEmpty());
        EXPECT_EQ(remove.last().at(0).toBool(), c.remove);
        EXPECT_EQ(load.last().at(0).toBool(), c.load);
    }
    EXPECT_TRUE(list->IsNewLayerAllow());
    EXPECT_FALSE(list->IsSaveAsChannelAllow());
}

TEST_F(ChannelsListTest, NewChannelsTakeTheLargestNumberAfterTheBaseName)
{
    // The digits found after the base name are joined into one number: "2 copy 5" reads as 25, so
    // the next is 26. 2147483647 still counts up, so the number is wider than 32 bits, while the
    // twenty nines exceed 64 bits and are ignored. The base name is matched with case, and "Mask
    // 7" does not count.
    const struct
    {
        QStringList names;
        QString next;
    } cases[] = {
        {{}, "New channel 1"},
        {{"New channel 3", "Mask 7"}, "New channel 4"},
        {{"New channel 2 copy 5"}, "New channel 26"},
        {{"New channel 2147483647"}, "New channel 2147483648"},
        {{"New channel 99999999999999999999"}, "New channel 1"},
        {{"new channel 8"}, "New channel 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(", ").toStdString());
        Make(c.names);
        EXPECT_EQ(list->NewChannelName(), c.next);
        // Drops the old list before the next Make replaces the document it shows.
        list.reset();
    }
}

TEST_F(ChannelsListTest, ClicksOnTheCheckBoxToggleOnReleaseAndKeepTheSelection)
{
    Make({"Alpha 1", "Alpha 2"});
    Select({4});
    const bool visible = Channels()->IsVisible(Row(1));
    // The press alone must change nothing; the eye toggles on release, and row 4 stays selected
    // although row 1 was clicked.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, Element(1, 0));
    EXPECT_EQ(Channels()->IsVisible(Row(1)), visible);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, Element(1, 0));
    EXPECT_NE(Channels()->IsVisible(Row(1)), visible);
    EXPECT_EQ(Selected(), QList<int>({4}));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, Element(1, 2));
    EXPECT_EQ(Selected(), QList<int>({1}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, Element(5, 2));
    EXPECT_EQ(Selected(), QList<int>({1, 5}));
    EXPECT_FALSE(list->currentIndex().isValid());
    // The range starts at row 1, not at row 5 which was clicked last, and replaces the old
    // selection, so row 5 drops out.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, Element(3, 2));
    EXPECT_EQ(Selected(), QList<int>({1, 2, 3}));
}

TEST_F(ChannelsListTest, AWheelTurnWithoutVerticalDeltaScrollsDown)
{
    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many << QStringLiteral("Alpha %1").arg(i);
    Make(many);
    list->resize(300, 120);
    QCoreApplication::processEvents();
    QScrollBar* bar = list->verticalScrollBar();
    // Without a scroll range the value could not move and the final check would say nothing about
    // the wheel.
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    // The angle delta is (120, 0), a purely sideways turn; its vertical part of 0 counts as down
    // and moves the bar by one.
    QWheelEvent wheel(QPointF(10, 10), QPointF(list->viewport()->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_EQ(bar->value(), before + 1);
}

TEST_F(ChannelsListTest, CanvasSizesGiveTheRatioAndKeepTheType)
{
    Make({});
    // A height of 0 cannot be divided by, so the ratio is expected to be 1.0.
    list->OnSetCanvasSize(QSize(1200, 0));
    EXPECT_DOUBLE_EQ(list->GetDelegate()->GetRatio(), 1.0);
    // Picks the thumbnail size by its place in the menu, so reordering the entries affects this
    // test.
    list->GetMenu()->actions().at(2)->trigger();
    list->OnSetCanvasSize(QSize(300, 100));
    EXPECT_EQ(list->GetDelegate()->GetType(), KTChannelDelegate::MediumThumbnails);
    EXPECT_DOUBLE_EQ(list->GetDelegate()->GetRatio(), 3.0);
}

TEST_F(ChannelsListTest, TheFourCommandsAreUndoSteps)
{
    Make({"Alpha 1"});
    list->OnNewChannel();
    ASSERT_EQ(document->GetChannelCount(), 2u);
    EXPECT_EQ(document->GetChannelName(1), QStringLiteral("New channel 1"));
    EXPECT_EQ(LastStep(), QStringLiteral("New channel"));

    // Smaller than the canvas, so that undoing the load further down can be told from the
    // full-canvas selection.
    document->SetSelectionMask(ChannelImage(50, 50, 0xFFFFFFFFu), QPoint(10, 10));
    ASSERT_TRUE(document->HasSelection());
    list->OnSaveSelectionAsChannel();
    ASSERT_EQ(document->GetChannelCount(), 3u);
    EXPECT_EQ(LastStep(), QStringLiteral("Insert channel"));

    // Rows 4 and 5 are channels 0 and 1. Both go in a single step, leaving 3 - 2 = 1 channel, and
    // one undo brings both back in their old places.
    Select({4, 5});
    list->OnDeleteCurrentChannel();
    EXPECT_EQ(document->GetChannelCount(), 1u);
    EXPECT_EQ(LastStep(), QStringLiteral("Delete channels"));
    history.undo();
    ASSERT_EQ(document->GetChannelCount(), 3u);
    EXPECT_EQ(document->GetChannelName(0), QStringLiteral("Alpha 1"));
    history.redo();
    EXPECT_EQ(document->GetChannelCount(), 1u);
    history.undo();

    // Composite rows alone delete nothing.
    const int steps = history.index();
    Select({0, 1});
    list->OnDeleteCurrentChannel();
    // Compares the index, not the count: the undone deletion still lies above the index, and a new
    // step would replace it and leave the count unchanged.
    EXPECT_EQ(history.index(), steps);

    Selection()->clearSelection();
    // Unlike Select, this also makes row 4 the current index.
    Selection()->setCurrentIndex(Row(4), QItemSelectionModel::Select | QItemSelectionModel::Current);
    list->OnLoadChannelAsSelection();
    EXPECT_EQ(LastStep(), QStringLiteral("Load selection"));
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(0, 0, 200, 100));
    history.undo();
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(10, 10, 50, 50));
    history.redo();
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(0, 0, 200, 100));
}

// A name given in the list's editor is no undo step, yet the file keeps it:
// the document stays changed until it is saved. The same name again, and
// the eyes, which the file does not keep, change nothing to save.
TEST_F(ChannelsListTest, RenamingIsNotAnUndoStepAndCompositeRowsStayNamed)
{
    Make({"Alpha 1"});
    const int steps = history.count();
    const auto rename = [this](const QString& name) {
        list->edit(Row(4));
        auto* editor = list->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so the new name arrives only
        // once events are processed.
        QCoreApplication::processEvents();
    };
    rename(QStringLiteral("Mask"));
    EXPECT_EQ(document->GetChannelName(0), QStringLiteral("Mask"));
    EXPECT_EQ(history.count(), steps);
    EXPECT_TRUE(document->IsDocumentChanged());
    EXPECT_TRUE(document->HasDirectChange());
    // Starts again from an unchanged document, so the last check covers only the repeated name and
    // the two eye clicks.
    document->SetDocumentSaved();
    rename(QStringLiteral("Mask"));
    for (int row : {1, 4}) {
        const bool visible = Channels()->IsVisible(Row(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, Element(row, 0));
        EXPECT_NE(Channels()->IsVisible(Row(row)), visible) << row;
    }
    EXPECT_FALSE(document->IsDocumentChanged());
    EXPECT_FALSE(list->model()->flags(Row(0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(list->model()->flags(Row(4)) & Qt::ItemIsEditable);
}

TEST_F(ChannelsListTest, AModelWithoutADocumentIsLoggedAndDoesNothing)
{
    Make({});
    KTChannelModel orphan(nullptr);
    list->setModel(&orphan);
    EXPECT_FALSE(list->IsNewLayerAllow());
    QStringList lines;
    {
        VLTest::LogCapture log;
        list->OnNewChannel();
        list->OnDeleteCurrentChannel();
        lines = log.Lines();
    }
    // One line for each of the two commands called while the log was captured.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Channel model has null document.")));
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[KTChannelsListView.cpp:")));
    // Detaches the orphan model, a local that would otherwise be destroyed while the list still
    // shows it.
    list->setModel(nullptr);
}

} // namespace
