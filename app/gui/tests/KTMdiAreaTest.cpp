// The document area facade: one facade, the documents of the registered
// area, default names for copies, and the registry of views opened through
// it.

#include "DocumentAreaTestSupport.h"
#include "KTBatchView.h"
#include "KTDocumentManager.h"
#include "KTMdiArea.h"
#include "VLDocumentTestSupport.h"

#include <KTDocumentModel.h>

#include <QMainWindow>

namespace {

// Builds a main window, a facade and a tabbed area for each fixture test, then checks the facade's
// static calls against what the area holds. Documents get in through Open(), which puts a named
// document in a window and adds that window to the area; views opened through the facade bypass
// the area. SetUp and TearDown bracket every test, so no facade should carry over into the next
// one.
class KTMdiAreaTest : public VLGuiTest::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        mainWindow = std::make_unique<QMainWindow>();
        facade = new KTMdiArea(mainWindow.get());
        area = new MdiArea(mainWindow.get(), MdiArea::Tabbed);
        manager = std::make_unique<TestDocumentManager>(area);
    }
    // The manager was built on the area, so it goes before the main window that the area and
    // facade were constructed with. The fixture never deletes those two itself, and their raw
    // pointers must not be used after this.
    void TearDown() override
    {
        manager.reset();
        mainWindow.reset();
        DocumentFixture::TearDown();
    }

    KTDocumentInterface* Open(const QString& name)
    {
        KTDocumentInterface* document = NewDocument(QSize(64, 48));
        document->SetDocumentName(name);
        auto* window = new VLDocumentWidget;
        window->GetView()->SetDocument(document);
        area->AddDocument(window);
        return document;
    }

    std::unique_ptr<QMainWindow> mainWindow;
    KTMdiArea* facade = nullptr;
    MdiArea* area = nullptr;
    std::unique_ptr<TestDocumentManager> manager;
};

TEST_F(KTMdiAreaTest, ASecondFacadeIsRefused)
{
    EXPECT_EQ(KTMdiArea::instance(), facade);
    EXPECT_EQ(KTMdiArea::MainWindow(), mainWindow.get());
    QMainWindow other;
    LogCapture log;
    // The failed constructor must also leave the first facade registered, which the last check
    // confirms.
    EXPECT_ANY_THROW(KTMdiArea second(&other));
    EXPECT_EQ(log.Matching(QStringLiteral("You can't create more than one global data object.")).size(), 1);
    EXPECT_EQ(KTMdiArea::instance(), facade);
}

TEST_F(KTMdiAreaTest, DocumentsAreTheAreasDocumentWindowsAndNoCurrentOne)
{
    KTDocumentInterface* a = Open(QStringLiteral("a.jpg"));
    // Added between the two documents, so the expected list {a, b} shows that a window of another
    // kind is skipped and the order of adding is kept.
    auto* batch = new KTBatchView;
    area->AddDocument(batch);
    KTDocumentInterface* b = Open(QStringLiteral("b.jpg"));
    EXPECT_EQ(KTMdiArea::Documents(), (QList<KTDocumentInterface*>{a, b}));
    EXPECT_EQ(KTMdiArea::CurrentView(), nullptr);
    EXPECT_EQ(KTMdiArea::CurrentDocument(), nullptr);
}

TEST_F(KTMdiAreaTest, CopyNamesPassEveryCopyAlreadyOpen)
{
    EXPECT_EQ(KTMdiArea::MakeDefaultCopyName(nullptr), QString());
    struct Case
    {
        QString name;
        QStringList open;
        QString copy;
    };
    // The new number is one above the highest found, not the first gap: "a+b_copy3" gives 4. The
    // extension of an open copy is ignored, so a .png copy 2 leads to a .jpg copy 3.
    // "photography_copy5.jpg" and the unnumbered "photo_copy.jpg" do not count for "photo.jpg".
    const Case cases[] = {
        {"photo.jpg", {}, "photo_copy1.jpg"},
        {"photo_copy1.jpg", {}, "photo_copy2.jpg"},
        {"Untitled-1", {"Untitled-1_copy1"}, "Untitled-1_copy2"},
        {"a+b", {"a+b_copy3"}, "a+b_copy4"},
        {"photo (1).jpg", {"photo (1)_copy2.png"}, "photo (1)_copy3.jpg"},
        {"photo.jpg", {"photo_copy1.jpg"}, "photo_copy2.jpg"},
        {"photo.jpg", {"photography_copy5.jpg", "photo_copy.jpg"}, "photo_copy1.jpg"},
        {"scan.tar.gz", {}, "scan_copy1.tar.gz"},
    };
    for (const Case& c : cases) {
        for (const QString& name : c.open)
            Open(name);
        KTDocumentInterface* document = Open(c.name);
        EXPECT_EQ(KTMdiArea::MakeDefaultCopyName(document), c.copy) << c.name.toStdString();
        // Without this, a "photo_copy1.jpg" left from one case would turn a later expected copy1
        // into copy2.
        for (QWidget* widget : area->Documents())
            delete widget;
    }
}

TEST_F(KTMdiAreaTest, ViewsOpenedThroughTheFacadeAreRegisteredUntilDestroyed)
{
    KTDocumentInterface* document = NewDocument(QSize(64, 48));
    QList<VLDocumentView*> registered;
    // Connected before the open, because the signal is expected during that call.
    QObject::connect(facade, &KTMdiArea::RegisterDocumentView, facade,
                     [&registered](VLDocumentView* view) { registered.append(view); });
    // The view comes back without a parent, so the caller owns it.
    std::unique_ptr<VLDocumentView> view(KTMdiArea::DocumentOpen(document));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_EQ(view->GetModel()->GetDocument(), document);
    EXPECT_EQ(registered, (QList<VLDocumentView*>{view.get()}));
    EXPECT_EQ(KTMdiArea::Views(), (QList<VLDocumentView*>{view.get()}));
    EXPECT_EQ(KTMdiArea::GetViewAt(document), view.get());
    EXPECT_EQ(KTMdiArea::GetViewAt(NewDocument(QSize(8, 8))), nullptr);
    EXPECT_EQ(KTMdiArea::CurrentView(), nullptr);

    view.reset();
    EXPECT_TRUE(KTMdiArea::Views().isEmpty());
    EXPECT_EQ(KTMdiArea::GetViewAt(document), nullptr);
}

// A plain TEST, so no fixture creates a facade first.
TEST(KTMdiAreaWithoutFacadeTest, AnswersNothing)
{
    EXPECT_EQ(KTMdiArea::instance(), nullptr);
    EXPECT_EQ(KTMdiArea::MainWindow(), nullptr);
    EXPECT_EQ(KTMdiArea::DocumentOpen(nullptr), nullptr);
    EXPECT_TRUE(KTMdiArea::Views().isEmpty());
    EXPECT_TRUE(KTMdiArea::Documents().isEmpty());
}

} // namespace
