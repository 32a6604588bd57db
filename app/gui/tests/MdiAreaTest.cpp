// The document area: its tabbed mode, the switch between the modes (timer
// fired by the test), blocking, the close question, batch views, drops on
// the empty area and the next/previous shortcuts.

#include "DocumentAreaTestSupport.h"
#include "KTBatchView.h"
#include "KTShortcut.h"
#include "VLDocumentTestSupport.h"
#include "VLGuiTestHelpers.h"

#include <KTDocumentModel.h>

#include <KTBatchDocument.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDropEvent>
#include <QPixmap>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Answers the close question with a fixed reply and counts the questions.
struct CloseAnswer
{
    // The lambda is tied to context, so the reply stops when this object goes out of scope. It
    // also captures this, so the object has to stay where it was built for as long as it answers.
    explicit CloseAnswer(MdiArea& area, bool reply)
    {
        QObject::connect(&area, &MdiArea::DocumentAboutClose, &context, [this, reply](QWidget* widget, bool& ok) {
            asked.append(widget);
            // The signal passes ok by reference and the connection is direct within the one
            // thread, so the reply is already written when the emit returns to the area.
            ok = reply;
        });
    }
    // Serves as the receiver of the connection: its destruction disconnects the lambda, which lets
    // a test put a refusal and an acceptance one after the other.
    QObject context;
    QList<QWidget*> asked;
};

// Each test gets a new area through this fixture, so a block, a mode or a document left by one
// test does not reach the next. The area is shown because some tests check the visibility of its
// documents.
class MdiAreaTest : public ::testing::Test
{
protected:
    MdiAreaTest() : area(nullptr, MdiArea::Tabbed)
    {
        area.resize(800, 600);
        area.show();
    }

    // The widget has no parent, so the caller owns it until the area takes it in AddDocument. If
    // the area refuses it, the caller still has to delete it.
    QWidget* NewDocument(const QString& title)
    {
        auto* widget = new QWidget;
        widget->setWindowTitle(title);
        return widget;
    }

    // Finds a shortcut by its key among all descendants of the area, since findChildren searches
    // recursively. Returns null when no shortcut has that key.
    KTShortcut* Shortcut(const QKeySequence& key) const
    {
        for (KTShortcut* shortcut : area.findChildren<KTShortcut*>()) {
            if (shortcut->Key() == key)
                return shortcut;
        }
        return nullptr;
    }

    MdiArea area;
};

TEST_F(MdiAreaTest, ANewAreaIsTabbedAndEmpty)
{
    EXPECT_NE(MdiAreaTesting::Tabbed(area), nullptr);
    EXPECT_EQ(MdiAreaTesting::Windowed(area), nullptr);
    EXPECT_EQ(area.CurrentDocument(), nullptr);
    EXPECT_EQ(area.DocumentsCount(), 0);
    EXPECT_TRUE(area.GetTabbedViewAction()->isChecked());
    EXPECT_FALSE(area.GetWindowedViewAction()->isChecked());
    EXPECT_FALSE(area.GetRulersVisibilityAction()->isChecked());
    EXPECT_EQ(area.GetTabbedViewAction()->text(), QStringLiteral("Consolidate All to Tabs"));
    EXPECT_EQ(area.GetWindowedViewAction()->text(), QStringLiteral("Float All in Windows"));
    EXPECT_EQ(area.GetRulersVisibilityAction()->text(), QStringLiteral("Rulers"));
    // NextChild is a standard key that Qt resolves to the platform's own binding, so the lookup
    // uses the same constant and not a fixed key combination.
    EXPECT_NE(Shortcut(QKeySequence(QKeySequence::NextChild)), nullptr);
    EXPECT_NE(Shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)), nullptr);
    // qobject_cast to an interface works at run time only if the class declares the interface to
    // the meta-object system. The static_cast needs no such declaration, so equal pointers show
    // that it is in place.
    EXPECT_EQ(qobject_cast<IMdiAreaView*>(MdiAreaTesting::Tabbed(area)),
              static_cast<IMdiAreaView*>(MdiAreaTesting::Tabbed(area)));
}

TEST_F(MdiAreaTest, DocumentsJoinAsTabsAndTheNewestIsCurrent)
{
    // The spy is set up before the first addition, so that both activations are recorded: a when
    // it is added to the empty area, then b when it takes the front.
    QSignalSpy activated(&area, &MdiArea::DocumentActivated);
    QWidget* a = NewDocument("a");
    QWidget* b = NewDocument("b");
    area.AddDocument(a);
    area.AddDocument(b);
    EXPECT_EQ(area.Documents(), (QList<QWidget*>{a, b}));
    EXPECT_EQ(area.CurrentDocument(), b);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).at(0).value<QWidget*>(), a);
    EXPECT_EQ(activated.at(1).at(0).value<QWidget*>(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(MdiAreaTesting::TabBar(area)->TitleAt(1), QStringLiteral("b"));

    area.ShowDocument(a);
    EXPECT_EQ(area.CurrentDocument(), a);
    // Showing null is a request without effect: a stays current and is not replaced by "no
    // document". Closing null below likewise reports false.
    area.ShowDocument(nullptr);
    EXPECT_EQ(area.CurrentDocument(), a);
    EXPECT_FALSE(area.CloseDocument(nullptr));
}

TEST_F(MdiAreaTest, NextAndPreviousShortcutsWalkTheTabs)
{
    QWidget* docs[3] = {NewDocument("a"), NewDocument("b"), NewDocument("c")};
    for (QWidget* doc : docs)
        area.AddDocument(doc);
    KTShortcut* next = Shortcut(QKeySequence(QKeySequence::NextChild));
    KTShortcut* prev = Shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    // The signal is emitted directly, so no key event or keyboard focus is involved. The last
    // added document, index 2, is current here, so one step forward wraps to index 0 and one step
    // back from there returns to index 2.
    emit next->Activated();
    EXPECT_EQ(area.CurrentDocument(), docs[0]) << "wraps after the last";
    emit prev->Activated();
    EXPECT_EQ(area.CurrentDocument(), docs[2]);
    emit prev->Activated();
    EXPECT_EQ(area.CurrentDocument(), docs[1]);

    area.Block(true);
    emit next->Activated();
    emit prev->Activated();
    EXPECT_EQ(area.CurrentDocument(), docs[1]);
}

TEST_F(MdiAreaTest, AnAcceptedCloseRemovesTheTabAndARefusedOneKeepsTheDocumentInFront)
{
    // QPointer turns null when its widget is deleted, which is how the end of the test tells a
    // deleted document from one that was merely taken out of the area.
    QPointer<QWidget> a = NewDocument("a");
    QPointer<QWidget> b = NewDocument("b");
    area.AddDocument(a);
    area.AddDocument(b);
    QSignalSpy closed(&area, &MdiArea::DocumentClosed);
    // The stack is looked up once and kept, because its visibility is checked after the first
    // close and again after the last one.
    auto* stack = MdiAreaTesting::Tabbed(area)->findChild<QStackedWidget*>();
    {
        // The scope ends the refusal before the accepting answer is connected. With both
        // connected, both would write to the same ok and the later one would decide.
        CloseAnswer no(area, false);
        // At this point b is current, so the close is asked for a document in the background. The
        // area brings a to the front for the question and leaves it there after the refusal.
        EXPECT_FALSE(area.CloseDocument(a));
        EXPECT_EQ(no.asked, (QList<QWidget*>{a.data()}));
        EXPECT_EQ(area.CurrentDocument(), a) << "the document asked about is in front";
        EXPECT_EQ(area.DocumentsCount(), 2);
        EXPECT_EQ(closed.count(), 0);
    }
    CloseAnswer yes(area, true);
    // Created after the refused close, so that the activation of a caused by the question is not
    // in the list. The checks use last(), since the number of activations on the way is not fixed.
    QSignalSpy activated(&area, &MdiArea::DocumentActivated);
    EXPECT_TRUE(area.CloseDocument(a));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(area.Documents(), (QList<QWidget*>{b.data()}));
    EXPECT_EQ(MdiAreaTesting::TabBar(area)->Count(), 1);
    ASSERT_GE(activated.count(), 1);
    EXPECT_EQ(activated.last().at(0).value<QWidget*>(), b.data());
    EXPECT_FALSE(stack->isHidden());

    EXPECT_TRUE(area.CloseDocument(b));
    EXPECT_EQ(closed.count(), 2);
    EXPECT_TRUE(stack->isHidden()) << "no document left";
    // Closing the last document is announced as an activation of null, so a listener learns that
    // there is no current document any more.
    EXPECT_EQ(activated.last().at(0).value<QWidget*>(), nullptr);
    // Closed documents are deleted later through a posted event. No event loop runs in the test,
    // so these events have to be sent explicitly before the pointers can be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST_F(MdiAreaTest, ABlockedAreaAddsClosesAndSwitchesNothing)
{
    QWidget* a = NewDocument("a");
    area.AddDocument(a);
    area.Block(true);
    LogCapture log;
    // A refused addition leaves a trace in the log and does not touch the widget's parent. Nobody
    // else owns b then, which is why the test deletes it.
    QWidget* b = NewDocument("b");
    area.AddDocument(b);
    EXPECT_EQ(log.Matching(QStringLiteral("Failed to add new widget.")).size(), 1);
    EXPECT_EQ(area.DocumentsCount(), 1);
    EXPECT_EQ(b->parent(), nullptr) << "the caller keeps the widget";
    delete b;

    CloseAnswer yes(area, true);
    // The block is checked before the question is asked: the accepting answer is connected and
    // would agree, yet it is never called.
    EXPECT_FALSE(area.CloseDocument(a));
    EXPECT_TRUE(yes.asked.isEmpty()) << "no question about a close that cannot happen";
    EXPECT_EQ(area.DocumentsCount(), 1);
    EXPECT_FALSE(area.GetTabbedViewAction()->isEnabled());
    EXPECT_FALSE(area.GetWindowedViewAction()->isEnabled());
    // The block disables the two actions that change the mode but leaves the rulers action
    // enabled.
    EXPECT_TRUE(area.GetRulersVisibilityAction()->isEnabled());

    // Lifting the block enables the mode actions again, and the close that was refused above now
    // succeeds with the same accepting answer still connected.
    area.Block(false);
    EXPECT_TRUE(area.GetWindowedViewAction()->isEnabled());
    EXPECT_TRUE(area.CloseDocument(a));
}

TEST_F(MdiAreaTest, ABatchViewIsTitledByItsDocumentAndClosesThroughTheQuestion)
{
    auto* view = new KTBatchView;
    auto* document = new KTBatchDocument;
    document->SetDocumentName(QStringLiteral("Batch 1"));
    // The view takes its window title from the document when the document is set, so the tab
    // already has the right title when the view is added.
    view->SetDocument(document);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Batch 1"));
    area.AddDocument(view);
    MdiTabBar* bar = MdiAreaTesting::TabBar(area);
    EXPECT_EQ(bar->TitleAt(0), QStringLiteral("Batch 1"));

    QSignalSpy titles(view, &KTBatchView::TitleUpdated);
    // The new name travels from the document to the view, which emits TitleUpdated once, and from
    // there to the tab. The tab is read without processing events, so the whole path is
    // synchronous.
    document->SetDocumentName(QStringLiteral("Renamed"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(bar->TitleAt(0), QStringLiteral("Renamed"));

    QPointer<KTBatchView> guard(view);
    {
        CloseAnswer no(area, false);
        // The view does not close itself: its Close signal leads to the area, which asks the same
        // question as CloseDocument. A refusal therefore leaves the view in place.
        emit view->Close();
        EXPECT_EQ(no.asked, (QList<QWidget*>{view}));
        EXPECT_EQ(area.DocumentsCount(), 1);
    }
    CloseAnswer yes(area, true);
    QSignalSpy closed(&area, &MdiArea::DocumentClosed);
    emit view->Close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(area.DocumentsCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// Three documents go through both switches; the timer is fired by the test.
TEST_F(MdiAreaTest, SwitchingModesKeepsEveryDocument)
{
    QPointer<QWidget> docs[3] = {NewDocument("a"), NewDocument("b"), NewDocument("c")};
    for (QWidget* doc : docs)
        area.AddDocument(doc);

    // The windowed action comes first because the area starts tabbed, and setChecked(true) on an
    // action that is already checked emits nothing. The loop thus ends in the tabbed mode, as
    // checked after it.
    for (QAction* action : {area.GetWindowedViewAction(), area.GetTabbedViewAction()}) {
        // First half of the switch: the documents leave the old mode at once and wait.
        // FinishSwitch stands for the timer that puts them into the new mode, so the test does not
        // depend on real time.
        action->setChecked(true);
        EXPECT_TRUE(area.Documents().isEmpty()) << "taken out at once";
        EXPECT_TRUE(MdiAreaTesting::SwitchPending(area));
        QSignalSpy activated(&area, &MdiArea::DocumentActivated);
        MdiAreaTesting::FinishSwitch(area);
        EXPECT_FALSE(MdiAreaTesting::SwitchPending(area));
        // An assertion and not an expectation: with no documents, CurrentDocument() would be null
        // and the visibility check below would dereference it.
        ASSERT_EQ(area.DocumentsCount(), 3) << action->text().toStdString();
        for (const QPointer<QWidget>& doc : docs) {
            ASSERT_FALSE(doc.isNull());
            EXPECT_TRUE(area.Documents().contains(doc));
        }
        ASSERT_GE(activated.count(), 1);
        EXPECT_EQ(area.CurrentDocument(), activated.last().at(0).value<QWidget*>()) << "the last re-added is current";
        EXPECT_TRUE(area.CurrentDocument()->isVisible());
    }
    EXPECT_NE(MdiAreaTesting::Tabbed(area), nullptr);
    EXPECT_EQ(MdiAreaTesting::Windowed(area), nullptr);
}

// The picture in front stays in front: the commands act on the current
// document, and a switch of the arrangement used to bring forward whichever
// document happened to be put back last (in the windowed mode the least
// recently used one). A second switch within the delay keeps it too.
TEST_F(MdiAreaTest, SwitchingModesKeepsTheCurrentDocumentInFront)
{
    QPointer<QWidget> docs[3] = {NewDocument("a"), NewDocument("b"), NewDocument("c")};
    for (QWidget* doc : docs)
        area.AddDocument(doc);
    // Each step starts in the mode the previous one left. From tabbed, the modes run windowed,
    // tabbed, windowed, then tabbed and windowed within one delay, and at last tabbed. The shown
    // index changes every time, so a document left in front by the previous step cannot satisfy
    // the check.
    const struct
    {
        int shown;
        QList<QAction*> switches;
    } cases[] = {
        {1, {area.GetWindowedViewAction()}},
        {0, {area.GetTabbedViewAction()}},
        {2, {area.GetWindowedViewAction()}},
        {1, {area.GetTabbedViewAction(), area.GetWindowedViewAction()}},
        {0, {area.GetTabbedViewAction()}},
    };
    for (const auto& step : cases) {
        area.ShowDocument(docs[step.shown]);
        ASSERT_EQ(area.CurrentDocument(), docs[step.shown]);
        // With two switches in a row, the second one finds the area already emptied by the first.
        // The current document must therefore be remembered from the first switch and not be read
        // again, or it would be lost here.
        for (QAction* action : step.switches)
            action->setChecked(true);
        // Starts after the actions, so that it records just the activations caused by putting the
        // documents back.
        QSignalSpy activated(&area, &MdiArea::DocumentActivated);
        MdiAreaTesting::FinishSwitch(area);
        ASSERT_EQ(area.DocumentsCount(), 3);
        EXPECT_EQ(area.CurrentDocument(), docs[step.shown]) << step.switches.last()->text().toStdString();
        ASSERT_FALSE(activated.isEmpty());
        EXPECT_EQ(activated.last().at(0).value<QWidget*>(), docs[step.shown]) << "the main window is told";
        EXPECT_TRUE(docs[step.shown]->isVisible());
    }

    // A document opened while the others wait is the newest: it is in front.
    for (QAction* action : {area.GetWindowedViewAction(), area.GetTabbedViewAction()}) {
        action->setChecked(true);
        // This document arrives while the others are still waiting and takes precedence over the
        // remembered current one. It stays open afterwards, so the second round switches four
        // documents and then opens a fifth.
        QPointer<QWidget> opened = NewDocument("opened");
        area.AddDocument(opened);
        MdiAreaTesting::FinishSwitch(area);
        EXPECT_EQ(area.CurrentDocument(), opened) << action->text().toStdString();
        area.ShowDocument(docs[0]);
    }
}

// The documents come back in the order the user sees: the tabs as arranged
// (a dragged tab included) and the windows in the order they were opened,
// not in the order they were last used.
TEST_F(MdiAreaTest, ARoundTripThroughTheWindowsKeepsTheTabOrder)
{
    QPointer<QWidget> docs[3] = {NewDocument("a"), NewDocument("b"), NewDocument("c")};
    for (QWidget* doc : docs)
        area.AddDocument(doc);
    MdiTabBar* bar = MdiAreaTesting::TabBar(area);
    // Drags the first tab to the right by half the second tab's width plus one pixel, which is
    // enough to swap them. With a second tab 100 pixels wide the move is 51 pixels. The order a,
    // b, c becomes b, a, c.
    const QPoint start = bar->TabRect(0).center();
    VLGuiTest::Press(bar, start);
    VLGuiTest::Move(bar, start + QPoint(bar->TabWidth(1) / 2 + 1, 0));
    VLGuiTest::Release(bar, start + QPoint(bar->TabWidth(1) / 2 + 1, 0));
    ASSERT_EQ(bar->TitleAt(0), QStringLiteral("b"));

    area.GetWindowedViewAction()->setChecked(true);
    MdiAreaTesting::FinishSwitch(area);
    // Makes the order of use differ from the order of opening: c and then a are brought forward,
    // which leaves b as the least recently used. An order taken from the last use could not give
    // b, a, c.
    area.ShowDocument(docs[2]);
    area.ShowDocument(docs[0]);
    area.GetTabbedViewAction()->setChecked(true);
    MdiAreaTesting::FinishSwitch(area);

    // The bar is fetched again, because the earlier pointer belongs to the tabbed view from before
    // the round trip.
    bar = MdiAreaTesting::TabBar(area);
    QStringList titles;
    for (int i = 0; i < bar->Count(); ++i)
        titles.append(bar->TitleAt(i));
    EXPECT_EQ(titles, (QStringList{"b", "a", "c"}));
    EXPECT_EQ(area.CurrentDocument(), docs[0]);
}

// A block set between the two steps of a switch used to strand the taken
// documents in no mode; putting them back is no new addition.
TEST_F(MdiAreaTest, ABlockDuringASwitchLosesNoDocument)
{
    QPointer<QWidget> docs[3] = {NewDocument("a"), NewDocument("b"), NewDocument("c")};
    for (QWidget* doc : docs)
        area.AddDocument(doc);
    area.GetWindowedViewAction()->setChecked(true);
    // The block falls between the two halves of the switch: the documents are already out of the
    // tabs and not yet in windows. FinishSwitch must place them in spite of the block and without
    // the message of a refused addition.
    area.Block(true);
    LogCapture log;
    MdiAreaTesting::FinishSwitch(area);
    EXPECT_EQ(area.DocumentsCount(), 3);
    EXPECT_TRUE(log.Matching(QStringLiteral("Failed to add new widget.")).isEmpty());
    for (KTMdiSubWindow* window : MdiAreaTesting::Windowed(area)->SubWindows())
        EXPECT_TRUE(window->IsIgnoringActions()) << "the block reaches windows placed meanwhile";
}

TEST_F(MdiAreaTest, ASecondSwitchWithinTheDelayKeepsOneTimer)
{
    QPointer<QWidget> docs[2] = {NewDocument("a"), NewDocument("b")};
    for (QWidget* doc : docs)
        area.AddDocument(doc);
    area.GetWindowedViewAction()->setChecked(true);
    area.GetTabbedViewAction()->setChecked(true);
    // Counts the timers registered for the area object itself; a QTimer child would be listed
    // under its own address. The second switch must replace the running timer, or the documents
    // would be put back twice.
    EXPECT_EQ(QAbstractEventDispatcher::instance()->registeredTimers(&area).size(), 1);
    MdiAreaTesting::FinishSwitch(area);
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&area).isEmpty());
    EXPECT_EQ(area.DocumentsCount(), 2);
    EXPECT_NE(MdiAreaTesting::Tabbed(area), nullptr);
}

TEST_F(MdiAreaTest, DocumentsWaitingForTheNewModeGoWithTheArea)
{
    // A separate area on the heap, so that the test can delete it in the middle of a switch.
    auto* other = new MdiArea(nullptr, MdiArea::Tabbed);
    QPointer<QWidget> doc = NewDocument("a");
    other->AddDocument(doc);
    other->GetWindowedViewAction()->setChecked(true);
    // Between the two halves the area itself is the parent of the document. That ownership is what
    // deletes the document with the area, although it is in neither mode at that moment.
    EXPECT_EQ(doc->parentWidget(), other);
    delete other;
    EXPECT_TRUE(doc.isNull());
}

TEST_F(MdiAreaTest, DropsOnTheEmptyAreaGiveLocalFilesOrTheImage)
{
    // QOverload picks the signal by its parameter type, since a plain member pointer would be
    // ambiguous among overloads.
    QSignalSpy files(&area, QOverload<const QStringList&>::of(&MdiArea::DropFiles));
    QSignalSpy images(&area, QOverload<const QImage&>::of(&MdiArea::DropImage));
    // A drag enters (and is accepted) before it can drop, as on the desktop.
    // A refused drag is dropped anyway, to show that it brings nothing.
    auto drop = [&](QMimeData& data, bool accepted = true) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The events are sent straight to the area, without a real drag from the platform, and the
        // data object outlives them because an event only holds a pointer to it.
        QCoreApplication::sendEvent(&area, &enter);
        EXPECT_EQ(enter.isAccepted(), accepted);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &event);
    };

    QMimeData mixed;
    // The web address between the two files is left out, and the two local paths keep their order
    // in the one signal.
    mixed.setUrls({QUrl::fromLocalFile("/tmp/a.jpg"), QUrl("https://example.com/b.png"),
                   QUrl::fromLocalFile("/tmp/c.velx")});
    drop(mixed);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), (QStringList{"/tmp/a.jpg", "/tmp/c.velx"}));

    QMimeData web;
    web.setUrls({QUrl("https://example.com/b.png")});
    // The picture is there to show that an address takes precedence over it: the payload carries a
    // usable image, and still no image is delivered.
    web.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    drop(web, false);
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(images.count(), 0) << "addresses without local files give nothing";

    QMimeData picture;
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture.setImageData(image);
    drop(picture);
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.at(0).at(0).value<QImage>().size(), QSize(5, 3));
}

// What each payload gives, from the cursor on: a drag is taken only when its
// drop brings a file or a picture, and a drop takes only what names a file
// (an absolute local path, each once) or, without any address, the picture.
TEST_F(MdiAreaTest, ADragIsTakenOnlyWhenItsDropBringsAFileOrAPicture)
{
    QImage red(5, 3, QImage::Format_ARGB32);
    red.fill(Qt::red);
    struct Case
    {
        const char* what;
        // Fills the payload in place through a reference, because QMimeData cannot be copied into
        // the table.
        std::function<void(QMimeData&)> fill;
        QStringList files;
        // Left at its default, a QSize is invalid (-1 by -1), which in this table means that no
        // picture is expected.
        QSize image;
    };
    const Case cases[] = {
        {"a web address alone", [](QMimeData& d) { d.setUrls({QUrl("https://example.com/b.png")}); }, {}, {}},
        {"a share's address", [](QMimeData& d) { d.setUrls({QUrl("smb://server/photos/b.png")}); }, {}, {}},
        {"a picture from a web page",
         [&](QMimeData& d) {
             d.setUrls({QUrl("https://example.com/b.png")});
             d.setImageData(red);
         },
         {}, {}},
        {"a pixmap", [&](QMimeData& d) { d.setImageData(QPixmap::fromImage(red)); }, {}, QSize(5, 3)},
        {"relative and empty file addresses",
         [](QMimeData& d) { d.setUrls({QUrl("file:a.png"), QUrl("file:"), QUrl("file:../b.png")}); }, {}, {}},
        {"encoded names, each once",
         [](QMimeData& d) {
             // Both addresses name the same file. In the first, %20 is a space, %C3%A9 is é and
             // %25 is a percent sign, so "%2525" becomes "%25" after one decoding. Decoding again
             // would turn it into "%", giving another name, and the duplicate would no longer be
             // recognised.
             d.setUrls({QUrl("file:///tmp/a%20b%C3%A9%2525.png"), QUrl::fromLocalFile(QString::fromUtf8("/tmp/a bé%25.png")),
                        QUrl::fromLocalFile("/tmp/c.jpg")});
         },
         {QString::fromUtf8("/tmp/a bé%25.png"), "/tmp/c.jpg"}, {}},
        {"text", [](QMimeData& d) { d.setText("/tmp/a.png"); }, {}, {}},
        {"nothing", [](QMimeData&) {}, {}, {}},
        {"a broken address list", [](QMimeData& d) { d.setData("text/uri-list", QByteArray("\x01\xff ::\r\n")); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New spies for each case, so the counts start from zero and the expected number is 0 or
        // 1.
        QSignalSpy files(&area, QOverload<const QStringList&>::of(&MdiArea::DropFiles));
        QSignalSpy images(&area, QOverload<const QImage&>::of(&MdiArea::DropImage));
        QMimeData data;
        c.fill(data);
        // The expected answer follows from the expected result. The pixmap case has no files but a
        // valid 5 by 3 size, so its drag is taken; a web address alone has neither, so its drag is
        // refused.
        const bool brings = !c.files.isEmpty() || c.image.isValid();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &enter);
        EXPECT_EQ(enter.isAccepted(), brings);
        // Acceptance belongs to the single event, so the area has to answer the move as it did the
        // enter.
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &move);
        EXPECT_EQ(move.isAccepted(), brings);
        // Dropped all the same, a refused drag brings nothing.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &drop);
        EXPECT_EQ(files.count(), c.files.isEmpty() ? 0 : 1);
        // The count is checked again in place of an assertion: at(0) is not reached on an empty
        // list, and a failure in one case does not keep the remaining cases from running.
        if (!c.files.isEmpty() && files.count() == 1) {
            EXPECT_EQ(files.at(0).at(0).toStringList(), c.files);
        }
        EXPECT_EQ(images.count(), c.image.isValid() ? 1 : 0);
        if (c.image.isValid() && images.count() == 1) {
            EXPECT_EQ(images.at(0).at(0).value<QImage>().size(), c.image);
        }
    }
}

} // namespace

// ---- with real document windows of real documents ------------------------

namespace {

// The area is held by pointer here, because it has to be created after the base fixture is set up
// and destroyed before that is torn down. A plain member would outlive TearDown.
class MdiAreaDocumentTest : public VLGuiTest::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        area = std::make_unique<MdiArea>(nullptr, MdiArea::Tabbed);
        area->resize(800, 600);
        area->show();
    }
    void TearDown() override
    {
        // The area goes first, and with it the windows whose views still show documents made
        // through the base fixture.
        area.reset();
        DocumentFixture::TearDown();
    }

    // Like the plain documents above, the window has no parent until the area takes it. The name
    // is set before the document is given to the view, so the window starts with its final title.
    VLDocumentWidget* NewWindow(QSize size, const QString& name)
    {
        KTDocumentInterface* document = NewDocument(size);
        document->SetDocumentName(name);
        auto* window = new VLDocumentWidget;
        window->GetView()->SetDocument(document);
        return window;
    }
    // Runs both halves of a switch at once. It may also be called for the mode already active, as
    // in the first pass of the loops below: the action is then checked already and no switch
    // starts.
    void SwitchTo(MdiArea::Type type)
    {
        (type == MdiArea::Tabbed ? area->GetTabbedViewAction() : area->GetWindowedViewAction())->setChecked(true);
        MdiAreaTesting::FinishSwitch(*area);
    }

    // Fitted: the whole canvas is in view and one side nearly fills it.
    static bool Fitted(const VLDocumentWidget* window, QSize size)
    {
        const VLDocumentView* view = window->GetView();
        // The view's scale counts device pixels, while the viewport is measured in logical ones.
        // At scale 0.5 and pixel ratio 2 a 4000 by 3000 image takes 1000 by 750 logical pixels.
        const double scale = view->GetScale() / view->GetPixelRatio();
        const QSize room = view->viewport()->size();
        const double w = size.width() * scale, h = size.height() * scale;
        // Both sides must fit and at least one must come within 6 pixels of the room. In a room of
        // 700 by 500, a 4000 by 3000 image at one sixth measures about 667 by 500 and passes; at
        // one tenth it measures 400 by 300 and fails, because it is whole but too small.
        return w <= room.width() && h <= room.height() && (w >= room.width() - 6 || h >= room.height() - 6);
    }

    // Nothing to scroll, and the window's own bars over the view stay
    // hidden also while the pointer is over the picture.
    static bool NoScrollBars(VLDocumentWidget* window)
    {
        const VLDocumentView* view = window->GetView();
        QEvent enter(QEvent::Enter);
        // Simulates the pointer entering the picture before anything is read, so that bars which
        // appear on hover would be caught.
        QCoreApplication::sendEvent(view->viewport(), &enter);
        const QList<QScrollBar*> bars = window->findChildren<QScrollBar*>(QStringLiteral("DocumentScroll"));
        const auto hidden = [](const QScrollBar* bar) { return !bar->isVisible(); };
        // The size check matters because all_of is true for an empty list: if the bars were not
        // found by name, the test would otherwise pass without having looked at any.
        return RangeIsEmpty(view->horizontalScrollBar()) && RangeIsEmpty(view->verticalScrollBar()) &&
               bars.size() == 2 && std::all_of(bars.begin(), bars.end(), hidden);
    }
    static bool RangeIsEmpty(const QScrollBar* bar) { return bar->minimum() == bar->maximum(); }

    std::unique_ptr<MdiArea> area;
};

TEST_F(MdiAreaDocumentTest, ASmallImageOpensAt100PercentAndALargeOneFitted)
{
    for (MdiArea::Type mode : {MdiArea::Tabbed, MdiArea::Windowed}) {
        SwitchTo(mode);
        // An image smaller than the room is not enlarged to fill it; its scale stays at exactly 1.
        VLDocumentWidget* small = NewWindow(QSize(100, 80), QStringLiteral("small"));
        area->AddDocument(small);
        EXPECT_DOUBLE_EQ(small->GetView()->GetScale(), 1.0) << mode;
        EXPECT_TRUE(NoScrollBars(small)) << mode;
        VLDocumentWidget* large = NewWindow(QSize(4000, 3000), QStringLiteral("large"));
        area->AddDocument(large);
        EXPECT_LT(large->GetView()->GetScale(), 1.0) << mode;
        EXPECT_TRUE(Fitted(large, QSize(4000, 3000))) << mode;
    }
}

// A large photo opens fitted whole in the room its window leaves it, with
// the rulers shown or not, in either mode: nothing of it hides behind the
// rulers and no scroll bar has anything to scroll.
TEST_F(MdiAreaDocumentTest, ALargePhotoOpensWholeWithoutScrollBars)
{
    // Wide, tall and 4:3 shapes, so that the side that limits the fit is not the same for all of
    // them.
    const QSize photos[] = {{2560, 1600}, {1600, 2560}, {4000, 3000}};
    for (MdiArea::Type mode : {MdiArea::Tabbed, MdiArea::Windowed}) {
        SwitchTo(mode);
        for (bool rulers : {false, true}) {
            // The rulers are set before the window is added, so the fit has to take account of the
            // room they use. The windowed pass begins with the rulers still on from the tabbed one
            // and turns them off first.
            area->GetRulersVisibilityAction()->setChecked(rulers);
            for (const QSize photo : photos) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << (rulers ? ", rulers" : ", no rulers") << ", "
                                                << photo.width() << "x" << photo.height());
                VLDocumentWidget* window = NewWindow(photo, QStringLiteral("photo"));
                area->AddDocument(window);
                // What the user sees once the window has settled.
                QCoreApplication::processEvents();
                ASSERT_EQ(window->AreRulersVisible(), rulers);
                const VLDocumentView* view = window->GetView();
                EXPECT_TRUE(Fitted(window, photo))
                    << view->GetScale() << " in " << view->viewport()->width() << "x" << view->viewport()->height();
                EXPECT_TRUE(NoScrollBars(window));
                // This test connects no answer to the close question, so the close goes through.
                // The deletion is then flushed, and the next photo opens in an empty area.
                ASSERT_TRUE(area->CloseDocument(window));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

TEST_F(MdiAreaDocumentTest, TheRulersActionReachesOpenAndLaterWindows)
{
    VLDocumentWidget* first = NewWindow(QSize(300, 200), QStringLiteral("first"));
    area->AddDocument(first);
    EXPECT_FALSE(first->AreRulersVisible());
    // The action changes windows that are already open, and its state is also applied to a window
    // when it is added, as the second one shows.
    area->GetRulersVisibilityAction()->setChecked(true);
    EXPECT_TRUE(first->AreRulersVisible());
    VLDocumentWidget* second = NewWindow(QSize(300, 200), QStringLiteral("second"));
    area->AddDocument(second);
    EXPECT_TRUE(second->AreRulersVisible());
    area->GetRulersVisibilityAction()->setChecked(false);
    EXPECT_FALSE(first->AreRulersVisible());
    EXPECT_FALSE(second->AreRulersVisible());
}

TEST_F(MdiAreaDocumentTest, TheTabFollowsTheDocumentsTitle)
{
    VLDocumentWidget* window = NewWindow(QSize(300, 200), QStringLiteral("Picture"));
    area->AddDocument(window);
    MdiTabBar* bar = MdiAreaTesting::TabBar(*area);
    // The tab shows the window title and not the bare document name: after the rename the text
    // goes on behind "Renamed @", so just its beginning is compared.
    EXPECT_EQ(bar->TitleAt(0), window->windowTitle());
    window->GetView()->GetModel()->GetDocument()->SetDocumentName(QStringLiteral("Renamed"));
    EXPECT_TRUE(bar->TitleAt(0).startsWith(QStringLiteral("Renamed @"))) << bar->TitleAt(0).toStdString();
}

TEST_F(MdiAreaDocumentTest, SwitchingModesFitsEveryWindowAgain)
{
    QMap<QWidget*, QSize> sizes;
    QList<QPointer<VLDocumentWidget>> windows;
    for (int i = 0; i < 3; ++i) {
        // The widths are 3000, 3500 and 4000 at the same height, so a fit computed for one
        // document does not suit the others.
        const QSize size(3000 + 500 * i, 2000);
        windows.append(NewWindow(size, QStringLiteral("doc %1").arg(i)));
        sizes[windows.last()] = size;
        area->AddDocument(windows.last());
    }
    for (MdiArea::Type mode : {MdiArea::Windowed, MdiArea::Tabbed}) {
        // Zooms every window to a factor of 3 before the switch, so that a scale below 1
        // afterwards can only come from a new fit and not from the one made on opening.
        for (const QPointer<VLDocumentWidget>& window : windows)
            window->GetView()->SetFactor(3.0, QPointF());
        SwitchTo(mode);
        ASSERT_EQ(area->DocumentsCount(), 3) << mode;
        for (const QPointer<VLDocumentWidget>& window : windows) {
            ASSERT_FALSE(window.isNull()) << mode;
            EXPECT_LT(window->GetView()->GetScale(), 1.0) << mode;
        }
        auto* current = qobject_cast<VLDocumentWidget*>(area->CurrentDocument());
        ASSERT_NE(current, nullptr);
        // The exact fit is checked for the current document alone; for the others it is enough
        // that they have left the factor of 3 for a scale below 1.
        EXPECT_TRUE(Fitted(current, sizes.value(current))) << mode;
    }
}

} // namespace
