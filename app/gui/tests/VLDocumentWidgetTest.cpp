// The document window: its title, stylization progress, rulers that follow
// the view, the overlay scroll bars, zoom by percentage, ruler presses on a
// locked document, and the document's reference to the guide map when the
// window goes first.

#include "KTDocumentGuides.h"
#include "KTDocumentSubwindow.h"
#include "ScaleSlider.h"
#include "VLDocumentTestSupport.h"
#include "VLDocumentWidget.h"
#include "VLDocumentWidget_p.h"
#include "VLGuiTestHelpers.h"

#include <KTDocumentUtilizer.h>

#include <QGridLayout>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimerEvent>
#include <QUrl>

using namespace VLGuiTest;

// Declared outside the anonymous namespace because a type inside one is local to its source file,
// so a friend declaration elsewhere could not name it. The returned pointer is still owned by the
// window and dangles once the window is reset.
struct VLDocumentWidgetTesting
{
    static VLDocumentWidgetPrivate* Private(VLDocumentWidget* window) { return window->d.get(); }
};

namespace {

class DocumentWidgetTest : public WindowFixture
{
protected:
    // The base SetUp has to run first, since document is dereferenced right after it. The name set
    // here is the one the title checks expect.
    void SetUp() override
    {
        WindowFixture::SetUp();
        document->SetDocumentName(QStringLiteral("Picture"));
    }

    VLDocumentWidgetPrivate* P() const { return VLDocumentWidgetTesting::Private(window.get()); }
    // Looks the bar up by object name and gives null when no child matches, so the tests assert on
    // the pointer before they use it.
    QProgressBar* Progress() const { return View()->findChild<QProgressBar*>(QStringLiteral("m_pProgress")); }
};

TEST_F(DocumentWidgetTest, TitleNamesTheDocumentAndTheZoom)
{
    QSignalSpy titles(window.get(), &VLDocumentWidget::TitleUpdated);
    QSignalSpy percents(window.get(), &VLDocumentWidget::ScaleChanged);
    View()->SetDocument(document);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Picture @ 100 %"));

    struct Case
    {
        double zoom;
        QString title;
        int percent;
    };
    // The percentage is rounded, not cut off: 0.0555 is 5.55 % and must read 6, while 0.333 is
    // 33.3 % and reads 33. Title, signal argument and percent signal are compared after each zoom,
    // so they cannot drift apart.
    for (const Case& c : {Case{0.333, "Picture @ 33 %", 33}, Case{1.5, "Picture @ 150 %", 150},
                          Case{0.0555, "Picture @ 6 %", 6}}) {
        View()->SetFactor(c.zoom, QPointF());
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(titles.last().at(0).toString(), c.title);
        EXPECT_EQ(percents.last().at(0).toInt(), c.percent);
    }
    // A rename alone must rebuild the title, keeping the 6 % left by the last case.
    document->SetDocumentName(QStringLiteral("Renamed"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Renamed @ 6 %"));

    // Unbinding clears the title and also announces the empty one, so listeners do not keep a
    // stale name.
    View()->SetDocument(nullptr);
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_TRUE(titles.last().at(0).toString().isEmpty());
}

TEST_F(DocumentWidgetTest, StylizationProgressShowsOnlyAfterTheTimeout)
{
    View()->SetDocument(document);
    ASSERT_NE(Progress(), nullptr);
    EXPECT_FALSE(Progress()->isEnabled());

    // A short stylization never enables the bar.
    emit document->Stylizing(true);
    // An id of -1 means no timer is running. Ending the work before the timer fires must put it
    // back to -1, or a late timeout would enable the bar with nothing in progress.
    EXPECT_NE(P()->stylizationTimer, -1);
    emit document->Stylizing(false);
    EXPECT_EQ(P()->stylizationTimer, -1);
    EXPECT_FALSE(Progress()->isEnabled());

    // A long one does, from the value reached.
    emit document->Stylizing(true);
    emit document->StylizingProgressRangeChanged(0, 10);
    emit document->StylizingProgressChanged(4);
    // The timeout is delivered by hand, so the test does not wait for real time. The event must be
    // built after Stylizing(true), because it carries the id of the timer that signal started.
    QTimerEvent timeout(P()->stylizationTimer);
    QApplication::sendEvent(window.get(), &timeout);
    EXPECT_TRUE(Progress()->isEnabled());
    // The minimum is 4, not the announced 0: the bar starts at the progress reached when it
    // appears and spans only the remaining 4 to 10.
    EXPECT_EQ(Progress()->minimum(), 4);
    EXPECT_EQ(Progress()->maximum(), 10);
    EXPECT_EQ(P()->stylizationTimer, -1);
    emit document->Stylizing(false);
    EXPECT_FALSE(Progress()->isEnabled());
}

// The bar is a line across the top of the canvas, just under the tab bar:
// it is there only while a long stylization runs, not left behind at the
// value it reached (a disabled bar is still drawn).
TEST_F(DocumentWidgetTest, TheProgressLineGoesWhenTheStylizationEnds)
{
    // A child widget counts as visible only while its ancestors are shown, so without this the
    // check after the timeout could not pass.
    window->show();
    View()->SetDocument(document);
    ASSERT_NE(Progress(), nullptr);
    EXPECT_FALSE(Progress()->isVisible()) << "before any stylization";
    emit document->Stylizing(true);
    emit document->StylizingProgressRangeChanged(0, 10);
    emit document->StylizingProgressChanged(7);
    EXPECT_FALSE(Progress()->isVisible()) << "before the timeout";
    QTimerEvent timeout(P()->stylizationTimer);
    QApplication::sendEvent(window.get(), &timeout);
    EXPECT_TRUE(Progress()->isVisible());
    emit document->Stylizing(false);
    EXPECT_FALSE(Progress()->isVisible()) << "after the work";
    View()->SetDocument(nullptr);
    EXPECT_FALSE(Progress()->isVisible());
}

TEST_F(DocumentWidgetTest, RulersFollowZoomScrollAndPointer)
{
    View()->SetDocument(document);
    const ScaleSlider* top = window->GetHorizontalRuler();
    const ScaleSlider* left = window->GetVerticalRuler();
    // The rulers' zero must lie where scene point (0, 0) appears in the view, recomputed on each
    // call. The reciprocal is taken in float and then widened, because at a scale such as 0.3 a
    // double quotient would differ by more than EXPECT_DOUBLE_EQ tolerates.
    auto expectAtCorner = [&](const char* when) {
        const QPoint corner = View()->mapFromScene(QPointF(0, 0));
        EXPECT_EQ(top->getOffset(), corner.x()) << when;
        EXPECT_EQ(left->getOffset(), corner.y()) << when;
        EXPECT_DOUBLE_EQ(top->valuePerPixel(), double(float(1) / float(View()->GetScale()))) << when;
    };
    expectAtCorner("bound");
    // The two steps differ in size and sign, so mixed-up axes or a flipped direction would show.
    View()->horizontalScrollBar()->setValue(View()->horizontalScrollBar()->value() + 37);
    View()->verticalScrollBar()->setValue(View()->verticalScrollBar()->value() - 11);
    expectAtCorner("scrolled");
    View()->SetFactor(0.25, QPointF(500, 400));
    expectAtCorner("zoomed out, centred");
    window->resize(700, 500);
    QCoreApplication::processEvents();
    expectAtCorner("resized");

    // Mouse events of a scroll area arrive at its viewport, so the move is sent there. The
    // position differs per axis for the same reason as the scroll steps.
    QMouseEvent move(QEvent::MouseMove, QPointF(33, 44), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(View()->viewport(), &move);
    EXPECT_EQ(top->rulerPos(), 33);
    EXPECT_EQ(left->rulerPos(), 44);
}

TEST_F(DocumentWidgetTest, RulersComeAndGoWithTheirLayout)
{
    const QLayout* layout = window->layout();
    window->SetRulersVisibility(true);
    EXPECT_EQ(window->layout(), layout) << "the same state builds nothing";
    // The cast is unchecked and relies on the window using a grid while rulers are shown: top
    // ruler in row 0, column 1, left ruler in row 1, column 0.
    const auto* grid = static_cast<const QGridLayout*>(layout);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), window->GetHorizontalRuler());
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), window->GetVerticalRuler());
    EXPECT_TRUE(window->GetHorizontalRuler()->isVisible());

    window->SetRulersVisibility(false);
    EXPECT_FALSE(window->GetHorizontalRuler()->isVisible());
    EXPECT_FALSE(window->GetVerticalRuler()->isVisible());
    // The layout moves the view only when pending events are handled; before that its geometry may
    // still leave room for the rulers.
    QCoreApplication::processEvents();
    EXPECT_EQ(View()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_FALSE(window->AreRulersVisible());
}

TEST_F(DocumentWidgetTest, OverlayScrollBarsMirrorTheViewAndShowOverIt)
{
    View()->SetDocument(document);
    QScrollBar* overlay = P()->horizontalBar;
    QScrollBar* hidden = View()->horizontalScrollBar();
    EXPECT_EQ(overlay->minimum(), hidden->minimum());
    EXPECT_EQ(overlay->maximum(), hidden->maximum());
    EXPECT_EQ(overlay->pageStep(), hidden->pageStep());
    // The link is tested both ways: first the overlay bar drives the view's own bar, then the
    // reverse.
    overlay->setValue(overlay->value() + 25);
    EXPECT_EQ(hidden->value(), overlay->value());
    hidden->setValue(hidden->value() - 50);
    EXPECT_EQ(overlay->value(), hidden->value());

    // Leaving the view hides them; entering shows those with a range.
    QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View()->viewport(), &leave);
    EXPECT_FALSE(overlay->isVisible());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(View()->viewport(), &enter);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(P()->verticalBar->isVisible());

    // A canvas that fits has no range: its bars stay hidden.
    View()->SetFactor(0.1, QPointF());
    // The bars are judged again on entry, so the enter event is repeated after the zoom. sendEvent
    // does not take ownership, which lets the same stack object be reused.
    QApplication::sendEvent(View()->viewport(), &enter);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(DocumentWidgetTest, SetScaleZoomsAboutTheCentreWithinFiveToFourThousand)
{
    View()->SetDocument(document);
    const QSize size = View()->viewport()->size();
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    View()->centerOn(400, 300);
    const QPointF before = View()->ConvertCoordinates(centre);
    window->SetScale(250);
    EXPECT_DOUBLE_EQ(View()->GetScale(), 2.5);
    // Scroll bars hold whole pixels, so the centre may shift slightly. The tolerance is one screen
    // pixel in scene units: 1 / 2.5 = 0.4.
    EXPECT_NEAR(View()->ConvertCoordinates(centre).x(), before.x(), 1 / 2.5);
    EXPECT_NEAR(View()->ConvertCoordinates(centre).y(), before.y(), 1 / 2.5);
    // Values outside the range are ignored, not clamped: clamping would leave 0.05 or 40 here, yet
    // the scale stays 2.5. The upper limit itself is accepted, 4000 % giving 40.
    window->SetScale(4);
    window->SetScale(4001);
    EXPECT_DOUBLE_EQ(View()->GetScale(), 2.5);
    window->SetScale(4000);
    EXPECT_DOUBLE_EQ(View()->GetScale(), 40);
}

TEST_F(DocumentWidgetTest, RulerPressOnALockedDocumentIsSwallowed)
{
    View()->SetDocument(document);
    QSignalSpy locked(window.get(), &VLDocumentWidget::LockDocumentWidget);
    // The getter returns a const pointer, while sendEvent needs a mutable receiver.
    auto* ruler = const_cast<ScaleSlider*>(window->GetHorizontalRuler());
    document->Lock();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A true result means the press was consumed. No guide may be pending afterwards, and the lock
    // signal must not fire either.
    EXPECT_TRUE(QApplication::sendEvent(ruler, &press));
    EXPECT_EQ(window->GetKTDocumentGuides()->GetPendingGuide(), nullptr);
    EXPECT_EQ(locked.count(), 0);
    document->Unlock();

    // The document was unlocked first, so this second press tests the missing document alone.
    View()->SetDocument(nullptr);
    EXPECT_TRUE(QApplication::sendEvent(ruler, &press)) << "no document: swallowed too";
    EXPECT_EQ(window->GetKTDocumentGuides()->GetPendingGuide(), nullptr);
}

TEST_F(DocumentWidgetTest, SizeChangesAreReported)
{
    View()->SetDocument(document);
    QSignalSpy sizes(window.get(), &VLDocumentWidget::SizeChanged);
    ASSERT_TRUE(document->SetDocumentSize(QSize(1200, 900)));
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.at(0).at(0).toSize(), QSize(1200, 900));
    // The scene is wider than the canvas by half the viewport: a viewport 800 wide would give 400
    // + 1200 = 1600. Halves are exact in double, so plain equality works.
    EXPECT_EQ(View()->GetActualSceneRect().width(), View()->viewport()->width() / 2.0 + 1200);
}

// The window (and its guide map) goes before the document, which the
// disposer still holds: the document must not point at the freed map.
TEST_F(DocumentWidgetTest, ClosingTheWindowFirstLeavesNoReferenceToItsGuides)
{
    KTDocumentUtilizer::InitInstance();
    View()->SetDocument(document);
    ASSERT_EQ(document->GetGuidesRef(), window->GetKTDocumentGuides()->GetGuides());
    // Puts a guide in the map, so the window goes while the map has content.
    window->GetKTDocumentGuides()->CreateGuideForNewDocument(Qt::Vertical, Qt::cyan, 40);
    // QPointer turns null when its object is destroyed, which shows who keeps the document alive:
    // it must survive the window's reset and end with ReleaseInstance. The raw document pointer
    // must not be used after that release.
    QPointer<KTDocumentInterface> pending = document;
    window.reset();
    ASSERT_FALSE(pending.isNull());
    EXPECT_EQ(document->GetGuidesRef(), nullptr);
    EXPECT_FALSE(document->HasGuidesRef());
    KTDocumentUtilizer::ReleaseInstance();
    EXPECT_TRUE(pending.isNull());

    // A window bound to another document lets go of the first one.
    window = std::make_unique<VLDocumentWidget>();
    KTDocumentInterface* first = NewDocument(QSize(50, 50));
    KTDocumentInterface* second = NewDocument(QSize(60, 60));
    window->GetView()->SetDocument(first);
    // Rebinding must clear the first document's reference before the second one shares the same
    // guide map, or both would point at it.
    window->GetView()->SetDocument(second);
    EXPECT_EQ(first->GetGuidesRef(), nullptr);
    EXPECT_EQ(second->GetGuidesRef(), window->GetKTDocumentGuides()->GetGuides());
}

TEST(DocumentSubwindowTest, DropsAnnounceFilesOrAnImage)
{
    KTDocumentSubwindow window;
    EXPECT_TRUE(window.acceptDrops());
    QSignalSpy files(&window, &KTMdiSubWindow::DropFiles);
    QSignalSpy images(&window, &KTMdiSubWindow::DropImage);
    // A drop reaches the widget that accepted the drag's entry.
    auto drop = [&](QMimeData* data, Qt::MouseButtons buttons) {
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, data, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        // Reports whether the entry was accepted, not the drop that follows.
        return enter.isAccepted();
    };
    QMimeData urls;
    // Only the local file is passed on. The ftp address is left out of the list but does not make
    // the whole drop fail.
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/a.png")), QUrl(QStringLiteral("ftp://b/c.png"))});
    EXPECT_TRUE(drop(&urls, Qt::MiddleButton));
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), QStringList({"/a.png"}));
    EXPECT_EQ(files.at(0).at(1).toInt(), int(Qt::MiddleButton));
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_TRUE(drop(&image, Qt::LeftButton));
    EXPECT_EQ(images.count(), 1);
    QMimeData text;
    text.setText(QStringLiteral("x"));
    // Plain text is refused on entry, and the drop sent anyway must emit nothing: the counts stay
    // at one file drop plus one image drop.
    EXPECT_FALSE(drop(&text, Qt::LeftButton));
    EXPECT_EQ(files.count() + images.count(), 2);
}

} // namespace
