/*
 * Drives a KTMdiSubWindow that sits on a plain viewport widget, with a QLabel as its document. The
 * fixture records the old and new states of StateChanged signals in a list, so a test reads its
 * changes by index, in the order it caused them. The tests call setGeometry themselves, in the
 * role of the host that places the window after a state change. Deletion on close is deferred, so
 * a test sends the deferred deletes before it looks at the QPointers.
 */
#include "KTKernelTestHelpers.h"
#include "KTMdiSubWindow.h"
#include "KTTitleBar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

namespace {

using KTTest::KernelTest;

// A host like the windowed document area: sub-windows on a viewport.
class SubWindowTest : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        viewport.resize(800, 600);
        sub = new KTMdiSubWindow(nullptr);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowFlags(Qt::SubWindow);
        sub->setMouseTracking(true);
        sub->setParent(&viewport);
        document = new QLabel("document");
        sub->SetWidget(document);
        sub->setGeometry(10, 20, 300, 200);
        viewport.show();
        sub->show();
        // Connected after the window is shown, so signals from the setup stay out of the list and
        // index 0 is the first change a test makes.
        QObject::connect(sub, &KTMdiSubWindow::StateChanged,
                         [this](Qt::WindowStates o, Qt::WindowStates n) { changes.append({o, n}); });
    }

    // value() gives a default pair, both WindowNoState, for an index past the end. A missing
    // signal therefore can't crash the test, but a check for WindowNoState has to stand beside a
    // check of changes.size().
    QPair<Qt::WindowStates, Qt::WindowStates> State(int i) const { return changes.value(i); }

    QWidget viewport;
    QPointer<KTMdiSubWindow> sub;
    QPointer<QLabel> document;
    QList<QPair<Qt::WindowStates, Qt::WindowStates>> changes;
};

TEST_F(SubWindowTest, ShowCallsChangeTheStateAndSignal)
{
    sub->ShowMaximized();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(State(0).first, Qt::WindowNoState);
    EXPECT_EQ(State(0).second, Qt::WindowMaximized);
    sub->ShowMaximized(); // no change, no signal
    EXPECT_EQ(changes.size(), 1);

    sub->ShowMinimized(); // keeps the maximised bit
    EXPECT_EQ(State(1).second, Qt::WindowMaximized | Qt::WindowMinimized);
    EXPECT_TRUE(sub->IsMinimized());

    sub->ShowNormal();
    EXPECT_EQ(State(2).first, Qt::WindowMaximized | Qt::WindowMinimized);
    EXPECT_EQ(State(2).second, Qt::WindowNoState);
    EXPECT_FALSE(sub->IsMinimized());
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(SubWindowTest, ButtonsChangeTheStateUnlessActionsAreIgnored)
{
    sub->MaximizeButton()->click();
    EXPECT_EQ(State(0).second, Qt::WindowMaximized);
    EXPECT_TRUE(sub->RestoreButton()->isVisible());
    EXPECT_FALSE(sub->MaximizeButton()->isVisible());
    sub->RestoreButton()->click();
    EXPECT_EQ(State(1).second, Qt::WindowNoState);
    sub->IgnoreAllActions(true);
    sub->MinimizeButton()->click();
    sub->MaximizeButton()->click();
    sub->CloseButton()->click();
    EXPECT_EQ(changes.size(), 2);
    EXPECT_FALSE(sub.isNull());
    sub->IgnoreAllActions(false);
    // This lands at index 2, right after the two changes made before the ignoring, so the three
    // ignored clicks left no entry.
    sub->MinimizeButton()->click();
    EXPECT_EQ(State(2).second, Qt::WindowMinimized);
}

TEST_F(SubWindowTest, NormalGeometryIsKeptThroughMaximiseAndMinimise)
{
    sub->ShowMaximized();
    sub->setGeometry(viewport.rect()); // the host fills its viewport
    EXPECT_TRUE(sub->windowState() & Qt::WindowMaximized); // placing it keeps it maximised
    EXPECT_EQ(sub->NormalGeometry(), QRect(10, 20, 300, 200));
    sub->ShowNormal();
    EXPECT_EQ(sub->NormalGeometry(), QRect(10, 20, 300, 200));
    // Back in the normal state the geometry counts again: the move to (30, 40) must replace the
    // remembered corner, which the last check reads.
    sub->setGeometry(sub->NormalGeometry());
    sub->move(30, 40);
    sub->ShowMinimized();
    sub->Content()->hide();
    // With the content hidden the size hint shrinks to the title bar, so this places a minimised
    // window at (30, 40). The remembered size of 300 x 200 must survive that placement.
    sub->setGeometry(QRect(sub->NormalGeometry().topLeft(), sub->sizeHint()));
    EXPECT_EQ(sub->height(), sub->TitleBar()->sizeHint().height());
    EXPECT_EQ(sub->NormalGeometry(), QRect(30, 40, 300, 200));
}

TEST_F(SubWindowTest, PressInsideActivatesWithAStateChangeEvent)
{
    struct Watcher : QObject
    {
        QList<Qt::WindowStates> oldStates;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The event carries the state from before the change. Returning false afterwards lets
            // the sub-window still handle the event itself.
            if (e->type() == QEvent::WindowStateChange)
                oldStates << static_cast<QWindowStateChangeEvent*>(e)->oldState();
            return false;
        }
    } watcher;
    sub->installEventFilter(&watcher);
    EXPECT_FALSE(sub->windowState() & Qt::WindowActive);
    KTTest::Press(document, QPoint(5, 5)); // a press on the document, not the frame
    EXPECT_TRUE(sub->windowState() & Qt::WindowActive);
    ASSERT_EQ(watcher.oldStates.size(), 1);
    EXPECT_FALSE(watcher.oldStates[0] & Qt::WindowActive);
    EXPECT_EQ(changes.size(), 0); // activation is not a maximise or minimise
    KTTest::Press(document, QPoint(5, 5)); // already active: no second event
    EXPECT_EQ(watcher.oldStates.size(), 1);
}

TEST_F(SubWindowTest, WidgetIsOwnedUntilReturned)
{
    EXPECT_EQ(sub->GetWidget(), document.data());
    // From here the caller owns the label, which has no parent. Handing it back below is what lets
    // the close delete it.
    QWidget* back = sub->ReturnWidget();
    EXPECT_EQ(back, document.data());
    EXPECT_EQ(back->parentWidget(), nullptr);
    EXPECT_EQ(sub->GetWidget(), nullptr);
    sub->SetWidget(back);
    sub->close(); // deleted on close, with its widget
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(document.isNull());
}

TEST_F(SubWindowTest, CloseCanBeRefusedByTheHostFilter)
{
    struct Refuser : QObject
    {
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Ignoring the event makes the close count as refused, and returning true keeps it
            // from the sub-window's own handler, which could accept it again.
            if (e->type() == QEvent::Close) {
                e->ignore();
                return true;
            }
            return false;
        }
    } refuser;
    sub->installEventFilter(&refuser);
    sub->CloseButton()->click();
    // A deletion queued in spite of the refusal would be carried out here and turn the pointer
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(sub.isNull());
    EXPECT_TRUE(sub->isVisible());
}

TEST_F(SubWindowTest, DropsBecomeFileAndImageSignals)
{
    sub->setAcceptDrops(true); // as the document sub-window does
    QSignalSpy files(sub, &KTMdiSubWindow::DropFiles);
    QSignalSpy images(sub, &KTMdiSubWindow::DropImage);
    // A drag enters (and is accepted) before it can drop, as on the desktop.
    auto dropOn = [this](QMimeData* data, Qt::MouseButtons buttons) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, buttons, Qt::NoModifier);
        QApplication::sendEvent(sub, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, buttons, Qt::NoModifier);
        QApplication::sendEvent(sub, &drop);
    };

    QMimeData urls;
    // One local and one web address: the signal lists local paths, so the web one drops out and a
    // single entry remains.
    urls.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl("https://example.invalid/b.png")});
    dropOn(&urls, Qt::LeftButton);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), QStringList({"/tmp/a.png"}));
    EXPECT_EQ(files.at(0).at(1).toInt(), int(Qt::LeftButton));

    QMimeData webOnly;
    webOnly.setUrls({QUrl("https://example.invalid/b.png")});
    webOnly.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    // The drag is still accepted on entry, as dropOn checks, although the drop then leads to
    // neither signal.
    dropOn(&webOnly, Qt::LeftButton);
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(images.count(), 0); // addresses present: the image is not looked at

    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    dropOn(&image, Qt::RightButton);
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.at(0).at(0).value<QImage>().size(), QSize(4, 4));
    EXPECT_EQ(images.at(0).at(1).toInt(), int(Qt::RightButton));

    QMimeData text;
    text.setText("plain");
    // Sent by hand because dropOn expects acceptance, while plain text without addresses or an
    // image is turned away on entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sub, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
