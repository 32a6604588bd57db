// The program's top-level window and its working main window: geometry
// rules, the frame's hit test, drops, the title bar's double click, the
// document manager's answers and the shortcut bar.
#include "VLShellTestPrinting.h"
#include "KTApplicationDocumentManager.h"
#include "KTBatchDocument.h"
#include "KTBatchOutput.h"
#include "KTBatchView.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTMainWindow.h"
#include "KTTitleBar.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLBatchFSSettings.h"
#include "VLMenuManager.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "ZoomSpinBox.h"

#include <VLTestDocuments.h>
#include <VLTestSupport.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

namespace {

// An invalid QVariant makes each of the six keys count as not stored, so that no test starts from
// the geometry another one left.
void ClearGeometry()
{
    for (const char* key : {"MainWindow/XPos", "MainWindow/YPos", "MainWindow/Width", "MainWindow/Height",
                            "MainWindow/Maximized", "MainWindow/Minimized"})
        VLApplication::SetUserValue(QString::fromLatin1(key), QVariant());
}

KTDocumentInterface* NewDocument(int width, int height)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    // Its window shows it: the thread composes, but not the empty canvas.
    VLTest::HoldBlendingThenResize(document, QSize(width, height));
    document->InsertLayer(QStringLiteral("Layer"), 1);
    return document;
}

void Drop(QWidget* target, QMimeData* data, bool accepted = true)
{
    // As a drag does it: the drop goes to the widget that accepted the enter
    // (a refused drag is dropped anyway, to show that it brings nothing).
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A failed assertion leaves only this helper: the drop is then not sent, but the calling test
    // goes on.
    ASSERT_EQ(enter.isAccepted(), accepted);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

TEST(KTMainWindowGeometry, FirstStartAndStoredRectanglesStayOnTheWorkArea)
{
    const QRect work(0, 0, 1920, 1050);
    // The margins are a thirtieth of the work area on each side: 1920 / 30 = 64 and 1050 / 30 =
    // 35.
    EXPECT_EQ(DefaultWindowGeometry(work), QRect(64, 35, 1920 - 128, 1050 - 70));

    struct Case
    {
        const char* what;
        QRect stored;
        // The size of the start-up screen, which limits the stored size separately from the work
        // area: less 80 in width and less 100 in height.
        QSize screen;
        QRect expected;
        // The default is an invalid size, which means no minimum.
        QSize minimum = QSize();
    };
    // The size is settled first and the position after it. 1500 + 800 passes the right edge, so x
    // becomes 1920 - 800 = 1120, and y becomes 1050 - 600 = 450. A height of 1098 is within 1200 -
    // 100 but is then cut to the 1050 of the work area. A minimum of 1840 x 1015 at (64, 35) ends
    // at 1904 and 1050 and so need not move.
    const Case cases[] = {
        {"fits", QRect(100, 100, 800, 600), QSize(1920, 1080), QRect(100, 100, 800, 600)},
        {"off to the right and below", QRect(1500, 900, 800, 600), QSize(1920, 1080), QRect(1120, 450, 800, 600)},
        {"off to the left and above", QRect(-300, -50, 800, 600), QSize(1920, 1080), QRect(0, 0, 800, 600)},
        {"wider than the start-up screen less 80", QRect(0, 0, 1900, 600), QSize(1280, 1024), QRect(0, 0, 1200, 600)},
        {"taller than the start-up screen less 100", QRect(0, 0, 800, 1040), QSize(1280, 1024), QRect(0, 0, 800, 924)},
        // A start-up screen larger than this one's work area bounds nothing.
        {"larger than the work area", QRect(0, 0, 1920, 1098), QSize(1920, 1200), QRect(0, 0, 1840, 1050)},
        {"larger and off to the right and below", QRect(600, 700, 1930, 1100), QSize(2560, 1440),
         QRect(0, 0, 1920, 1050)},
        {"made smaller where it stood", QRect(100, 100, 1900, 1000), QSize(1280, 1024), QRect(100, 100, 1200, 924)},
        // The window's minimum wins over the start-up screen, within the
        // work area, and the grown rectangle is brought back inside.
        {"grown to its minimum", QRect(64, 35, 1792, 980), QSize(1920, 1080), QRect(64, 35, 1840, 1015),
         QSize(1840, 1015)},
        {"a minimum larger than the work area", QRect(64, 35, 1792, 980), QSize(1920, 1080), QRect(0, 0, 1920, 1050),
         QSize(1960, 1098)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitWindowGeometry(c.stored, work, c.screen, c.minimum), c.expected) << c.what;
}

// The main window files its menus with the menu manager, which holds
// pointers only: each window of these tests gets a fresh manager.
void FreshMenuManager()
{
    // Released first, so that the entries of an earlier window, which may be gone by now, are not
    // carried over.
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
}

class KTMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager has to exist before the window is built, because the window files its menus
        // with it. Stored geometry is cleared first as well, so each test begins as a first start.
        FreshMenuManager();
        ClearGeometry();
        GetStartupScreen();
        window = new KTMainWindow(nullptr, {});
    }
    void TearDown() override
    {
        // The window goes before the manager that points to its menus, and the settings are
        // cleared after it, so that nothing stored until then remains.
        delete window;
        ClearGeometry();
        VLMenuManager::ReleaseInstance();
    }
    KTMainWindow* window = nullptr;
};

TEST_F(KTMainWindowTest, RestoresTheStoredGeometryAndMaximisesAfterIt)
{
    const QRect work = window->screen()->availableGeometry();
    window->RestoreGeometry();
    // The expected rectangle is worked out from the actual screen with the functions tested above,
    // so the test does not depend on one screen size.
    const QRect first = FitWindowGeometry(DefaultWindowGeometry(work), work, MainWindow::StartupScreenSize());
    EXPECT_EQ(window->size(), first.size());
    EXPECT_EQ(window->pos(), first.topLeft());

    VLApplication::SetUserValue("MainWindow/XPos", 40);
    VLApplication::SetUserValue("MainWindow/YPos", 30);
    VLApplication::SetUserValue("MainWindow/Width", 700);
    VLApplication::SetUserValue("MainWindow/Height", 500);
    VLApplication::SetUserValue("MainWindow/Maximized", true);
    window->show();
    window->RestoreGeometry();
    EXPECT_TRUE(window->isMaximized());
    // While the window is maximised, the restored 700 x 500 must survive as its normal geometry,
    // or leaving the maximised state would have no size to go back to.
    EXPECT_EQ(window->NormalGeometry().size(), QSize(700, 500));

    // Saved back as the normal geometry, with the maximised flag.
    window->SaveGeometry();
    // 700 and not the width of the maximised window: saving the latter would lose the normal size
    // at the next start.
    EXPECT_EQ(VLApplication::GetUserValue("MainWindow/Width").toInt(), 700);
    EXPECT_TRUE(VLApplication::GetUserValue("MainWindow/Maximized").toBool());
}

// The panels and pages inside may ask for more room than the screen's work
// area has: the window still fits it after a restart, whether it comes back
// in its normal geometry or maximised.
TEST_F(KTMainWindowTest, ARestoredWindowFitsTheWorkAreaWhateverItsContentAsksFor)
{
    const QRect work = window->screen()->availableGeometry();
    // The content now asks for 40 x 18 pixels more than the work area, which a layout would
    // normally pass on to the window as its minimum.
    window->GetMainWindow()->setMinimumSize(work.size() + QSize(40, 18));
    for (const bool stored : {false, true})
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(testing::Message() << (stored ? "stored" : "first start") << (maximised ? ", maximised" : ""));
        // A first-start round writes nothing but the maximised flag, so values of an earlier round
        // would otherwise turn it into a stored one.
        ClearGeometry();
        if (stored) {
            VLApplication::SetUserValue("MainWindow/XPos", 40);
            VLApplication::SetUserValue("MainWindow/YPos", 30);
            VLApplication::SetUserValue("MainWindow/Width", work.width() + 40);
            VLApplication::SetUserValue("MainWindow/Height", work.height() + 18);
        }
        VLApplication::SetUserValue("MainWindow/Maximized", maximised);
        window->RestoreGeometry();
        window->show();
        // Lets pending layout and state events run, since these could still enlarge the window
        // after it was shown.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->isMaximized(), maximised);
        EXPECT_TRUE(work.contains(window->geometry())) << window->width() << " x " << window->height();
        if (maximised) {
            EXPECT_EQ(window->geometry(), work);
        }
        // The same window serves all four rounds; the next one must not start out maximised or
        // visible.
        window->ShowNormal();
        window->hide();
    }
}

// A hand-edited or damaged settings file must not leave the window off the
// screen or too small to see.
TEST_F(KTMainWindowTest, StoredValuesThatAreNoGeometryLeaveTheWindowOnTheScreen)
{
    const QRect work = window->screen()->availableGeometry();
    const QRect first = FitWindowGeometry(DefaultWindowGeometry(work), work, MainWindow::StartupScreenSize());
    struct Case
    {
        const char* what;
        int x, y, width, height;
    };
    // The first row has a negative width and no height. In the second, y + height lies beyond the
    // range of int, so a plain sum would overflow; the third does the same with its sizes.
    const Case cases[] = {
        {"no sizes", 40, 30, -5, 0},
        {"positions at the ends of int", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 700, 500},
        {"huge sizes", 0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        VLApplication::SetUserValue("MainWindow/XPos", c.x);
        VLApplication::SetUserValue("MainWindow/YPos", c.y);
        VLApplication::SetUserValue("MainWindow/Width", c.width);
        VLApplication::SetUserValue("MainWindow/Height", c.height);
        window->RestoreGeometry();
        const QRect shown(window->pos(), window->size());
        EXPECT_TRUE(work.contains(shown)) << c.what;
        // At least 700 x 500, or the first-start size where a small screen makes that less. On a
        // work area of 1920 x 1050 the first start is 1792 x 980, so 700 and 500 are the bounds.
        EXPECT_GE(window->width(), qMin(700, first.width())) << c.what;
        EXPECT_GE(window->height(), qMin(500, first.height())) << c.what;
    }
}

TEST_F(KTMainWindowTest, FrameHitTestAnswersEdgesCornersAndTheCaptionOnly)
{
    window->resize(800, 600);
    window->show();
    // Three pixels from both the right and the bottom edge of the 800 x 600 window, which is near
    // enough to count as the corner.
    EXPECT_EQ(window->HitTest(QPoint(797, 597)), KTWidget::BottomRightCorner);
    EXPECT_EQ(window->HitTest(QPoint(1, 300)), KTWidget::LeftEdge);
    EXPECT_EQ(window->HitTest(QPoint(400, 400)), KTWidget::NoArea);
    QLabel* caption = window->TitleBar()->Caption();
    // HitTest takes window coordinates, so the centre of the caption is mapped from the label
    // first.
    EXPECT_EQ(window->HitTest(caption->mapTo(window, caption->rect().center())), KTWidget::CaptionArea);
    QMenuBar* menus = window->GetMenuBar();
    // The menu bar and the close button must not answer as caption, or pressing them would count
    // as gripping the title.
    EXPECT_EQ(window->HitTest(menus->mapTo(window, QPoint(2, menus->height() / 2))), KTWidget::NoArea);
    QAbstractButton* close = window->CloseButton();
    EXPECT_EQ(window->HitTest(close->mapTo(window, close->rect().center())), KTWidget::NoArea);

    // With a fixed width only the height can change, so the point that was a corner is now just
    // the bottom edge.
    window->setFixedWidth(800);
    EXPECT_EQ(window->HitTest(QPoint(797, 597)), KTWidget::BottomEdge);
}

TEST_F(KTMainWindowTest, DropsBecomeFileOrImageRequests)
{
    QSignalSpy files(window, &KTMainWindow::DropFiles);
    QSignalSpy images(window, &KTMainWindow::DropImage);

    auto* mixed = new QMimeData;
    // A local file, a web address and a picture together: only the file is passed on, and the
    // picture beside it brings no image request.
    mixed->setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl("https://example.org/b.png")});
    mixed->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    Drop(window, mixed);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), QStringList{"/tmp/a.png"});
    EXPECT_EQ(images.size(), 0);

    // Web addresses bring nothing, also with the picture of a web page
    // beside them: the drag is refused and a drop gives nothing.
    auto* web = new QMimeData;
    web->setUrls({QUrl("https://example.org/b.png")});
    web->setImageData(QPixmap::fromImage(QImage(6, 5, QImage::Format_ARGB32)));
    Drop(window, web, false);
    // The spies count over the whole test, so the 1 is still the file of the first drop.
    EXPECT_EQ(files.size(), 1);
    EXPECT_EQ(images.size(), 0);

    auto* picture = new QMimeData;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture->setImageData(image);
    Drop(window, picture);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.at(0).at(0).value<QImage>().size(), QSize(3, 2));
    // Drag and drop events do not own their data, so the test deletes it after the last use.
    delete mixed;
    delete web;
    delete picture;
}

TEST_F(KTMainWindowTest, OnlyALeftDoubleClickOnTheTitleMaximises)
{
    window->resize(640, 480);
    window->show();
    window->OnTitleDoubleClicked(Qt::RightButton);
    EXPECT_FALSE(window->isMaximized());
    // A left double click toggles: the first maximises and the next one brings the normal size
    // back.
    window->OnTitleDoubleClicked(Qt::LeftButton);
    EXPECT_TRUE(window->isMaximized());
    window->OnTitleDoubleClicked(Qt::LeftButton);
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(KTMainWindowTest, TheDocumentManagerAnswersAsTheMainWindowAndNothingWithoutIt)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    ASSERT_NE(manager, nullptr);
    MainWindow* main = window->GetMainWindow();
    KTDocumentInterface* document = NewDocument(30, 20);
    document->SetDocumentName(manager->GetNewDocumentName());
    // The first name ends in 1; once the document with that name has been added, the next one
    // asked for ends in 2.
    EXPECT_EQ(document->GetDocumentName(), "Untitled-1");
    ASSERT_TRUE(manager->AddDocument(document, "/photos/a.velx", "opts"));
    QString path;
    QByteArray format;
    // Both out parameters return what AddDocument was given, with the options unchanged.
    ASSERT_TRUE(manager->GetDocumentFilePath(document, path, format));
    EXPECT_EQ(path, "/photos/a.velx");
    EXPECT_EQ(format, QByteArray("opts"));
    EXPECT_EQ(manager->GetCurrentDocument(), document);
    EXPECT_EQ(main->GetCurrentDocument(), document);
    EXPECT_EQ(manager->GetNewDocumentName(), "Untitled-2");
    EXPECT_EQ(manager->GetCurrentBatchDocument(), nullptr);
    // A null batch is refused with false.
    EXPECT_FALSE(manager->AddBatchDocument(nullptr, QString()));

    // A document the window does not hold.
    KTDocumentInterface* stranger = NewDocument(5, 5);
    EXPECT_FALSE(manager->GetDocumentFilePath(stranger, path, format));
    EXPECT_FALSE(manager->SetDocumentFilePath(stranger, "/x.png", QByteArray()));
    // This one was never handed to the window, so the test has to release it itself.
    KTDocumentFactory::Instance()->Release(stranger);

    // Without a main window: false, null, "" and nothing.
    KTApplicationDocumentManager orphan(nullptr, nullptr);
    // The same document the real manager holds, so the refusal comes from the absent window and
    // not from the document.
    EXPECT_FALSE(orphan.AddDocument(document, QString(), QByteArray()));
    EXPECT_FALSE(orphan.GetDocumentFilePath(document, path, format));
    EXPECT_EQ(orphan.GetCurrentDocument(), nullptr);
    EXPECT_EQ(orphan.GetNewDocumentName(), QString());
    // Returns nothing to compare; the call only has to come back without using the null window.
    orphan.ShowDocument(document);
}

TEST_F(KTMainWindowTest, NewBatchOpensABatchTabWithItsOutputPanel)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The entry is fetched by its place in the menu, and the text below confirms it. The test of
    // closing a changed batch triggers the same place without checking it.
    QAction* action = VLMenuManager::GetAction(VLMenuManager::FileMenu, 2);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "New batch");
    EXPECT_TRUE(action->shortcut().isEmpty());
    action->trigger();
    // The batch is current as soon as trigger returns; no event loop has to run first.
    KTBatchDocument* batch = manager->GetCurrentBatchDocument();
    ASSERT_NE(batch, nullptr);
    auto* view = window->findChild<KTBatchView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), batch);
    auto* panel = view->findChild<VLBatchFSSettings*>("m_pSettingsContent");
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->minimumWidth(), 340);
    QString format;
    QByteArray options;
    batch->GetOutputSettings()->GetFormat(format, options);
    EXPECT_EQ(format, "JPG") << "a new batch starts with JPEG";
    // Choosing JPG for the new batch must not count as a change, or closing an untouched batch
    // would ask to save it.
    EXPECT_EQ(batch->ModificationState(), 0);
    // The window's title names the batch in front, and follows its name
    // when Save As gives it another.
    EXPECT_EQ(window->GetMainWindow()->windowTitle(), batch->GetDocumentName() + " - Velmora");
    // One change of name has to pass through two titles: the view takes it over, and the main
    // window adds its suffix to it.
    batch->SetDocumentName("evening.batch");
    EXPECT_EQ(view->windowTitle(), "evening.batch");
    EXPECT_EQ(window->GetMainWindow()->windowTitle(), "evening.batch - Velmora");

    // A batch read from a file keeps the original format.
    auto* loaded = new KTBatchDocument;
    loaded->SetFileName("/batches/holiday.batch");
    loaded->SetDocumentName("holiday.batch");
    // Reset after the names are set, so that a state other than 0 further down could only come
    // from adding the batch.
    loaded->SetModificationState(0);
    // Added with an empty path; the path read back below is the file name the batch already
    // carries.
    ASSERT_TRUE(manager->AddBatchDocument(loaded, QString()));
    loaded->GetOutputSettings()->GetFormat(format, options);
    // JPG is given only to a batch made by the menu entry; one that is added keeps the original
    // format.
    EXPECT_EQ(format, KTBatchOutputSettings::GetOriginalFormat());
    EXPECT_EQ(loaded->ModificationState(), 0);
    EXPECT_EQ(manager->GetCurrentBatchDocument(), loaded);
    QString path;
    EXPECT_TRUE(manager->GetBatchFilePath(loaded, path));
    EXPECT_EQ(path, "/batches/holiday.batch");

    QPointer<KTBatchDocument> guard(loaded);
    EXPECT_TRUE(window->GetMainWindow()->CloseAllDocuments());
    // deleteLater only posts an event, and no event loop runs here, so the deletion is carried out
    // by hand before the guard is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the view owns its document";
    EXPECT_EQ(manager->GetCurrentBatchDocument(), nullptr);
}

TEST_F(KTMainWindowTest, ClosingAChangedBatchTabOffersToSaveIt)
{
    // The destructor switches the scripted answers off again even when a failed assertion leaves
    // the test early.
    struct Scripted
    {
        Scripted() { KTKernelTesting::SetEnabled(true); KTKernelTesting::Reset(); }
        ~Scripted() { KTKernelTesting::Reset(); KTKernelTesting::SetEnabled(false); }
    } scripted;
    KTDocumentManager* manager = KTDocumentManager::Instance();
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 2)->trigger();
    KTBatchDocument* batch = manager->GetCurrentBatchDocument();
    ASSERT_NE(batch, nullptr);
    QPointer<KTBatchDocument> guard(batch);
    // Changing the output path marks the batch as modified; without that it would close with no
    // question, as in the test above.
    batch->GetOutputSettings()->SetPath("/somewhere");
    ASSERT_NE(batch->ModificationState(), 0);

    // The answer is set beforehand because the question is asked inside CloseAllDocuments, which
    // does not return until it is answered.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    EXPECT_FALSE(window->GetMainWindow()->CloseAllDocuments());
    ASSERT_FALSE(KTKernelTesting::MessageBoxCalls().isEmpty());
    const KTKernelTesting::MessageBoxCall asked = KTKernelTesting::MessageBoxCalls().last();
    EXPECT_EQ(asked.text, "Batch \"" + batch->GetDocumentName() + "\" has not been saved!");
    EXPECT_EQ(asked.buttonTexts, QStringList({ "Save", "Don't save", "Cancel" }));
    // Cancel stops the closing as a whole: the call returns false and the batch stays in front.
    EXPECT_EQ(manager->GetCurrentBatchDocument(), batch);

    // The refusal to save closes the tab and drops the change, and the batch is deleted with its
    // view.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(window->GetMainWindow()->CloseAllDocuments());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(KTMainWindowTest, ShortcutBarFollowsOneDocumentWindow)
{
    ShortcutBar* bar = window->GetShortcutBar();
    ASSERT_NE(bar, nullptr);
    ZoomSpinBox* zoom = bar->GetZoomField();
    EXPECT_EQ(zoom->suffix(), "%");
    EXPECT_EQ(zoom->minimum(), 5);
    EXPECT_EQ(zoom->maximum(), 4000);
    // isVisibleTo asks whether the field would show if the bar did, so the window need not be on
    // the screen.
    EXPECT_FALSE(zoom->isVisibleTo(bar));
    EXPECT_TRUE(bar->GetFeedbackButton()->isVisibleTo(bar));

    KTDocumentInterface* document = NewDocument(6000, 4000);
    VLDocumentWidget widget;
    widget.GetView()->SetDocument(document);
    struct Case
    {
        double scale;
        int shown;
    };
    // Halves round up: 33.4 shows as 33 and 33.5 as 34. The scale is set before connecting, so
    // ConnectDocument itself has to fill the field.
    for (const Case& c : {Case{0.334, 33}, Case{0.335, 34}}) {
        widget.GetView()->SetFactor(c.scale, QPointF(0, 0));
        bar->ConnectDocument(&widget);
        EXPECT_EQ(zoom->value(), c.shown) << c.scale;
        bar->DisconnectDocument(&widget);
    }
    bar->ConnectDocument(&widget);
    EXPECT_EQ(bar->GetSizeButton()->text(), "6000 x 4000");
    EXPECT_TRUE(zoom->isVisibleTo(bar));
    zoom->setValue(200);
    EXPECT_NEAR(widget.GetView()->GetScale(), 2.0, 1e-9);

    // A zoom the field can only show rounded stays as the view made it (a
    // fitted photo keeps fitting, not pulled onto the whole percent).
    widget.GetView()->SetFactor(0.1955, QPointF(0, 0));
    // 19.55 % shows as 20. If the field sent its rounded value back, the view would jump to 0.2,
    // which the next line rules out.
    EXPECT_EQ(zoom->value(), 20);
    EXPECT_DOUBLE_EQ(widget.GetView()->GetScale(), 0.1955);
    widget.GetView()->SetFactor(0.4, QPointF(0, 0));
    EXPECT_EQ(zoom->value(), 40);
    EXPECT_DOUBLE_EQ(widget.GetView()->GetScale(), 0.4);
    // Puts the view at 2.0, the value it must still have after the field is changed without a
    // connection.
    zoom->setValue(200);

    bar->DisconnectDocument(&widget);
    EXPECT_FALSE(zoom->isVisibleTo(bar));
    EXPECT_FALSE(bar->GetSizeButton()->isVisibleTo(bar));
    EXPECT_TRUE(bar->GetFeedbackButton()->isVisibleTo(bar));
    // Would set the scale to 0.5 if the field were still connected to the view.
    zoom->setValue(50);
    EXPECT_NEAR(widget.GetView()->GetScale(), 2.0, 1e-9);
}

TEST(ShortcutBar, ZoomFieldGivesBackTheKeyboardOnEscapeReturnAndEnter)
{
    QWidget host;
    ShortcutBar bar(&host);
    ZoomSpinBox* zoom = bar.GetZoomField();
    // The field is hidden while no document is connected, and a hidden widget cannot take the
    // keyboard focus.
    zoom->show();
    auto* next = new QPushButton(&host);
    host.show();
    // hasFocus is true only in the active window, so the host is made active first.
    QApplication::setActiveWindow(&host);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        zoom->setFocus();
        ASSERT_TRUE(zoom->hasFocus());
        QTest::keyClick(zoom, key);
        EXPECT_FALSE(zoom->hasFocus()) << key;
    }
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Tab);
    EXPECT_FALSE(zoom->hasFocus());
    // Either button may follow in the tab order; what counts is that the focus moves on to another
    // control.
    EXPECT_TRUE(next->hasFocus() || bar.GetFeedbackButton()->hasFocus());
}

TEST(ShortcutBar, ATypedZoomIsOneRequestTakenWhenTheFieldIsLeft)
{
    // Typing "150" passes through 1 and 15 on its way; the view must not
    // jump to 15 % (losing its place about a centred canvas) first.
    QWidget host;
    ShortcutBar bar(&host);
    ZoomSpinBox* zoom = bar.GetZoomField();
    // Owned by the host, so it outlives the bar, which is declared later and destroyed first.
    auto* widget = new VLDocumentWidget(&host);
    widget->setGeometry(0, 40, 400, 300);
    widget->GetView()->SetDocument(NewDocument(6000, 4000));
    host.resize(400, 340);
    host.show();
    QApplication::setActiveWindow(&host);
    bar.ConnectDocument(widget);
    struct Case
    {
        const char* typed;
        Qt::Key leave;
        double scale;
    };
    // The percent sign may be typed along, and Escape takes the value like Return. "2" lies below
    // the minimum of 5 and "abc" is no number, so the scale stays at 0.35. In "9000" the last
    // digit would exceed 4000 and is not accepted, which leaves 900 and a scale of 9.0.
    const Case cases[] = {
        {"150", Qt::Key_Return, 1.5},     {"100%", Qt::Key_Enter, 1.0}, {"35", Qt::Key_Escape, 0.35},
        {"2", Qt::Key_Return, 0.35},      {"abc", Qt::Key_Return, 0.35}, {"9000", Qt::Key_Return, 9.0},
        {"4000", Qt::Key_Return, 40.0},
    };
    for (const Case& c : cases) {
        QSignalSpy changed(widget->GetView(), &VLDocumentView::ScaleChanged);
        // Kept to tell the rows that change nothing: they must not send a signal, while the others
        // send exactly one.
        const double before = widget->GetView()->GetScale();
        zoom->setFocus();
        // Selected so that the typed text replaces the old value instead of being added to it.
        zoom->selectAll();
        QTest::keyClicks(zoom, QString::fromLatin1(c.typed));
        EXPECT_EQ(changed.count(), 0) << c.typed << ": no zoom while typing";
        QTest::keyClick(zoom, c.leave);
        EXPECT_EQ(widget->GetView()->GetScale(), c.scale) << c.typed;
        EXPECT_EQ(changed.count(), before == c.scale ? 0 : 1) << c.typed;
        // An entry that was not accepted must not stay in the field either: after "abc" it shows
        // 35 again.
        EXPECT_EQ(zoom->value(), int(c.scale * 100 + 0.5)) << c.typed;
    }
    bar.DisconnectDocument(widget);
}

// The zoom buttons carry no icon of their own: each theme's style sheet
// draws them, or the bar would show two blank places.
TEST(ShortcutBar, EveryThemeDrawsTheZoomButtons)
{
    QWidget host;
    ShortcutBar bar(&host);
    host.show();
    for (QToolButton* button : {bar.findChild<QToolButton*>("ZoomIn"), bar.findChild<QToolButton*>("ZoomOut")}) {
        ASSERT_NE(button, nullptr);
        // Shown explicitly, because no document is connected in this test.
        button->show();
    }
    VLTest::ForEachThemeSheet(&host, [&](const char* theme) {
        for (const char* name : {"ZoomIn", "ZoomOut"}) {
            auto* button = bar.findChild<QToolButton*>(QLatin1String(name));
            // A background and a border alone make two colours, so a third is needed to show that
            // something is drawn on the button.
            EXPECT_GT(VLTest::PaintedColours(button), 2) << theme << " " << name << ": the button shows nothing";
        }
    });
}

TEST(ShortcutBar, BadgeNeedsItsPictureAndFeedbackWindowsStayOnTheWorkArea)
{
    // Set before the bar is built, since the button takes its style during construction; each bar
    // lives in its own block and is gone before the setting changes.
    VLApplication::SetUserValue("RateBadge", true);
    {
        ShortcutBar bar;
        // The theme has no badge picture: the plain button.
        if (QPixmap(QStringLiteral("theme:feedback-badge.png")).isNull())
            EXPECT_EQ(bar.GetFeedbackButton()->styleSheet(), "padding: 0 8 0 8;");
        else
            EXPECT_EQ(bar.GetFeedbackButton()->styleSheet(), "padding: 0 4 0 4;");
    }
    VLApplication::SetUserValue("RateBadge", QVariant());
    {
        ShortcutBar bar;
        EXPECT_EQ(bar.GetFeedbackButton()->styleSheet(), "padding: 0 8 0 8;");
    }

    const QRect work(0, 0, 1000, 800);
    const QRect button(900, 10, 60, 20);
    const QRect window(0, 0, 1000, 800);
    // Left of the button when it fits.
    EXPECT_EQ(PlaceFeedbackWindow(QSize(300, 200), button, true, window, work), QPoint(580, 10));
    // Larger than the work area: clamped with the size less 67 x 70.
    EXPECT_EQ(PlaceFeedbackWindow(QSize(1200, 900), button, true, window, work), QPoint(0, 70));
    // No desktop: the window's top right.
    EXPECT_EQ(PlaceFeedbackWindow(QSize(300, 200), button, true, window, QRect()), QPoint(1000 - 367, 70));
}
