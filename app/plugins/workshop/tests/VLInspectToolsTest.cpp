// The colour sampler, the ruler and the guide commands in the real main
// window on real documents, driven through the view's viewport: sample
// points with their undo rows and markers, the ruler's read-outs, snapping,
// protractor and Straighten, each document's own ruler, and the View menu's
// guide entries following the guides and the document's lock.
#include "VLWorkshopFixtures.h"

#include "ColorSampler_p.h"
#include "ControlNode.h"
#include "KTColorSampleModel.h"
#include "KTDocumentFactory.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTViewTool.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "PathStrokeItem.h"
#include "Ruler_p.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLColorPickerTool.h"
#include "VLColorSamplePanel.h"
#include "VLColorSamplerToolbar.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGuidesTool.h"
#include "VLMenuManager.h"
#include "VLNewGuideDialog.h"
#include "VLOldPluginWrapper.h"
#include "VLPixelRatioRound.h"
#include "VLRulerToolbar.h"
#include "VLToolGroupManager.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>

#include <atomic>
#include <cmath>

namespace {

// A document window of a 200 x 150 picture, its view at zoom 1 with the
// document's (0, 0) at the viewport's, and gestures sent to the viewport as
// a mouse sends them.
class InspectTest : public WorkshopTest
{
protected:
    // The view is made larger (320 x 260) than the 200 x 150 picture, so a scene point such as
    // (250, 30) is still on the viewport yet off the document. The layer takes the colour's alpha
    // as well, which is how a test gets a fully transparent picture. Everything is in place before
    // the view is set to zoom 1, and the gesture helpers count on that zoom.
    KTDocumentInterface* MakeDocument(const QString& name, const QColor& colour = QColor(200, 40, 40))
    {
        KTDocumentInterface* made = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        made->SetDocumentSize(QSize(200, 150));
        VLImageRGBA32 image(200, 150);
        image.Fill(KTRGBA32i(colour.red(), colour.green(), colour.blue(), colour.alpha()));
        EXPECT_TRUE(made->InsertLayerWithImage("Picture", image, QPoint(0, 0), 0, 1.0, 1));
        std::atomic<bool> cancelled{false};
        made->RebuildComposition(cancelled);
        made->SetDocumentName(name);
        EXPECT_TRUE(main->AddDocument(made, QString(), QByteArray()));
        VLDocumentView* shown = WindowOf(made)->GetView();
        shown->resize(320, 260);
        shown->SetFactor(1.0, QPointF(0, 0));
        return made;
    }
    VLDocumentView* View() const { return CurrentWindow()->GetView(); }
    KestUndoStack* Stack() const { return View()->GetHistory(); }
    // For a move, Qt expects NoButton as the button and the held buttons in the mask. For a
    // release, the mask shows the state after the event, so it is empty. Press, Drag and Release
    // pass their arguments by this rule.
    void Send(QEvent::Type type, const QPointF& scene, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The global position too: a marker that keeps its screen size is
        // dragged by it.
        const QPoint at = View()->mapFromScene(scene);
        // The event goes straight to the viewport and not through the window system, so a position
        // outside the widget, such as scene x = -30, still arrives.
        QMouseEvent event(type, at, View()->viewport()->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(View()->viewport(), &event);
    }
    void Press(const QPointF& at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void Release(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    void Click(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        Press(at, button);
        Release(at, button);
    }
    // Goes through the midpoint, so the tool gets a move on the way as well as one at the end. The
    // modifiers go with the press and both moves; the release carries none.
    void Drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, Qt::LeftButton, modifiers);
        Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        Release(to);
    }
    // A key as the application's key hook sees it.
    void Key(int key, bool press)
    {
        // The result is dropped: the call is made for the hook itself, ahead of the key event it
        // has to see.
        KestAppKeyHook::instance();
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &event);
    }
    // Objects given to deleteLater go only when their DeferredDelete event is delivered, and a
    // test body doesn't return to the event loop by itself. Call this before checking that markers
    // or per-document records are gone. The null receiver means the events of all objects are
    // delivered.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Where the view puts a scene point given to the viewport (whole
    // viewport pixels), and the pixel there.
    QPointF Effective(const QPointF& scene) const { return View()->mapToScene(View()->mapFromScene(scene)); }
    // mapFromScene rounds to whole viewport pixels, so at zoom 1 a click at y = 30.7 lands on 31
    // and not on 30. Expected pixels must therefore come from here and not from the numbers a test
    // passes in. floor, unlike a plain cast, also keeps -0.5 in pixel -1 and out of pixel 0.
    QPoint PixelAt(const QPointF& scene) const
    {
        const QPointF at = Effective(scene);
        return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    }
    // Each end is rounded to a viewport pixel by itself, so the shift a drag really makes can be a
    // pixel off from to - from. Tests add this value to the old pixel to get the expected one.
    QPoint Moved(const QPointF& from, const QPointF& to) const { return (Effective(to) - Effective(from)).toPoint(); }
    // Has to build the same text as ColorSamplerTest::Rows(), for example "20,31/0", because the
    // tests compare the two as strings.
    static QString Row(const QPoint& point, int format = 0)
    {
        return QStringLiteral("%1,%2/%3").arg(point.x()).arg(point.y()).arg(format);
    }
};

// ---------------------------------------------------------------------------
// Colour sampler

class ColorSamplerTest : public InspectTest
{
protected:
    // The stored active state is cleared before Load, since Load runs the lambda that creates the
    // tool. The tool is then switched on through its tool group, with a document already open. The
    // fixture keeps the raw pointer for its checks and doesn't delete the tool itself.
    void SetUp() override
    {
        InspectTest::SetUp();
        VLApplication::SetUserValue("ColorSamplerTool/Active", false);
        Load({}, {{"Color sampler", [this] {
                       sampler = new ColorSamplerPrivate;
                       return new KTViewTool(sampler, QStringLiteral("Color sampler"),
                                             QStringLiteral("{B0000000-0000-0000-0000-000000000015}"));
                   }}});
        document = MakeDocument("Photo");
        ASSERT_TRUE(VLToolGroupManager::Activate(sampler->GetActivateAction()));
        ASSERT_TRUE(sampler->IsActive());
    }
    void TearDown() override
    {
        // The ratio is shared by the whole process and one test sets it to 2. Resetting it here
        // and not at the end of that test also covers the case where an ASSERT leaves the test
        // early.
        VLPixelRatioRound::SetPixelRatio(1.0);
        InspectTest::TearDown();
    }
    KTColorSampleModel* Model() const { return document->GetColorSamples(); }
    // One string per sample in model order, so a single comparison covers the points, their
    // display formats, their number and their order.
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            const QPoint point = Model()->GetPoint(row);
            rows << QStringLiteral("%1,%2/%3").arg(point.x()).arg(point.y()).arg(Model()->GetDisplayFormat(row));
        }
        return rows;
    }
    // Takes the marker at the sample's own row, so the markers must be in the same order as the
    // model's rows. The row has to exist.
    QPointF Marker(int row) const { return sampler->GetNodes().at(row)->scenePos(); }

    ColorSamplerPrivate* sampler = nullptr;
    KTDocumentInterface* document = nullptr;
};

TEST_F(ColorSamplerTest, AClickAddsASampleAndAClickOnAMarkerDragsIt)
{
    const QPoint first = PixelAt(QPointF(20.3, 30.7));
    Click(QPointF(20.3, 30.7));
    Click(QPointF(250, 30)); // off the document
    Click(QPointF(60, 40), Qt::RightButton);
    ASSERT_EQ(Rows(), QStringList{Row(first)});
    EXPECT_EQ(Stack()->undoText(), "Add sample point");
    ASSERT_EQ(sampler->GetNodes().size(), 1);
    // A marker stands on the centre of its pixel, hence the half: pixel (20, 31) has its marker at
    // (20.5, 31.5).
    EXPECT_EQ(Marker(0), QPointF(first) + QPointF(0.5, 0.5));
    EXPECT_EQ(Model()->GetColor(0), QColor(200, 40, 40));

    const int steps = Stack()->count();
    // Read before the drag, because the marker moves with it and the expected shift is counted
    // from where it was pressed.
    const QPointF from = Marker(0);
    Drag(from, QPointF(50.5, 60.5));
    EXPECT_EQ(Rows(), QStringList{Row(first + Moved(from, QPointF(50.5, 60.5)))});
    EXPECT_EQ(Stack()->count(), steps + 1) << "a move and no new sample";
    EXPECT_EQ(Stack()->undoText(), "Move sample point");
    EXPECT_FALSE(document->GetLockState()) << "the drag's lock is given back";
    Stack()->undo();
    EXPECT_EQ(Rows(), QStringList{Row(first)});
    EXPECT_EQ(Marker(0), QPointF(first) + QPointF(0.5, 0.5));
    // The second undo takes back the click that added the sample. The first took back only the
    // move, so the two are separate steps.
    Stack()->undo();
    EXPECT_TRUE(Rows().isEmpty());
    Settle();
    EXPECT_TRUE(sampler->GetNodes().isEmpty());
}

TEST_F(ColorSamplerTest, AMarkerDraggedOffTheDocumentRemovesTheSampleAndUndoBringsItBackWithItsFormat)
{
    Click(QPointF(10, 10));
    Click(QPointF(40, 20));
    // The pixels are worked out from the clicks, and the second row already expects format 1,
    // which is set on the next line. The same list then serves as the state that the undo must
    // restore.
    const QStringList both = {Row(PixelAt(QPointF(10, 10))), Row(PixelAt(QPointF(40, 20)), 1)};
    Model()->SetDisplayFormat(1, KTColorSampleModel::SampleCMYK);
    // Letting go at x = -30 is outside the document, which turns the move into a removal. It is
    // one undo step, and undoing it puts the sample back at row 1 with its CMYK format, not with
    // the default one.
    Drag(Marker(1), QPointF(-30, 20));
    EXPECT_EQ(Rows(), QStringList{both[0]});
    EXPECT_EQ(Stack()->undoText(), "Remove sample point");
    Settle();
    EXPECT_EQ(sampler->GetNodes().size(), 1);
    Stack()->undo();
    EXPECT_EQ(Rows(), both);
    EXPECT_EQ(sampler->GetNodes().size(), 2);

    // A marker let go where it was pressed changes nothing.
    const int steps = Stack()->count();
    // A press and release on one spot of a marker must neither add a second sample at that place
    // nor push an empty move.
    Click(Marker(0));
    EXPECT_EQ(Stack()->count(), steps);
}

TEST_F(ColorSamplerTest, ClearAndItsUndoKeepOrderAndFormats)
{
    // The points are sorted neither by x nor by y, so an undo that restored them in some sorted
    // order would fail the comparison below.
    for (const QPointF& at : {QPointF(5, 5), QPointF(100, 50), QPointF(30, 140)})
        Click(at);
    Model()->SetDisplayFormat(0, KTColorSampleModel::SampleCMYK);
    const QStringList before = Rows();
    auto* clear = sampler->GetSamplerBar()->findChild<QWidget*>("m_pClear");
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->isEnabled());
    sampler->ClearPoints();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(Stack()->undoText(), "Clear color samples");
    EXPECT_FALSE(clear->isEnabled());
    Stack()->undo();
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(sampler->GetNodes().size(), 3);

    // The menu of a marker: the other format, and Delete.
    Click(Marker(0), Qt::RightButton);
    // The click returns while the menu is still open, so the menu doesn't block. The test can look
    // at its entries, hide it and call the slots directly.
    ASSERT_TRUE(sampler->GetSampleMenu()->isVisible());
    const QList<QAction*> entries = sampler->GetSampleMenu()->actions();
    EXPECT_TRUE(entries[1]->isEnabled()) << "RGB for a CMYK sample";
    EXPECT_FALSE(entries[2]->isEnabled());
    sampler->GetSampleMenu()->hide();
    // Uses the row remembered by the right click and then forgets it. That is why the
    // DeleteFromMenu call after it has no row to work on and all three samples stay.
    sampler->RGBFromMenu();
    EXPECT_EQ(Model()->GetDisplayFormat(0), KTColorSampleModel::SampleRGB);
    sampler->DeleteFromMenu(); // the menu's row was used up
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_EQ(Model()->rowCount(), 3);
}

// A sample's format chosen in its marker's menu and the size on the
// sampler's bar are no undo steps, yet the file keeps each sample's format
// and radius: the document stays changed until it is saved, also when an
// undo and a redo of an earlier step bring the count back to the saved
// point. The format a sample has already changes nothing.
TEST_F(ColorSamplerTest, AFormatFromTheMenuAndTheBarsSizeLeaveTheDocumentUnsaved)
{
    Click(QPointF(10, 10));
    ASSERT_EQ(Model()->rowCount(), 1);
    document->SetDocumentSaved();
    // Each call right-clicks the marker again, because an entry uses up the row that the click
    // remembered. The entry is passed as a member pointer and called directly once the menu is
    // hidden.
    const auto fromMenu = [this](void (ColorSamplerPrivate::*entry)()) {
        Click(Marker(0), Qt::RightButton);
        sampler->GetSampleMenu()->hide();
        (sampler->*entry)();
    };
    fromMenu(&ColorSamplerPrivate::RGBFromMenu);
    EXPECT_FALSE(document->IsDocumentChanged()) << "RGB already";
    fromMenu(&ColorSamplerPrivate::CMYKFromMenu);
    EXPECT_EQ(Model()->GetDisplayFormat(0), KTColorSampleModel::SampleCMYK);
    EXPECT_TRUE(document->IsDocumentChanged());
    EXPECT_TRUE(document->HasDirectChange());
    document->SetDocumentSaved();
    // The sample is CMYK at this point, so going to RGB is a real change made after the save. The
    // undo and redo below then move the step count away from the saved point and back to it.
    fromMenu(&ColorSamplerPrivate::RGBFromMenu);
    Stack()->undo();
    EXPECT_TRUE(document->IsDocumentChanged());
    Stack()->redo();
    // State 0 says that the undo history is back at the saved point. Only the direct change can
    // still mark the document as changed, which is what the next check relies on.
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(document->IsDocumentChanged());

    document->SetDocumentSaved();
    auto* size = sampler->GetSamplerBar()->findChild<QComboBox*>("m_pSize");
    ASSERT_NE(size, nullptr);
    ASSERT_GT(size->count(), 1);
    const int radius = Model()->GetSampleRadius(0);
    // Picks an index other than the current one, since a combo box sends no change signal when the
    // index stays the same. The check for more than one entry above makes sure there is another.
    size->setCurrentIndex(size->currentIndex() == 0 ? 1 : 0);
    ASSERT_NE(Model()->GetSampleRadius(0), radius);
    EXPECT_TRUE(document->IsDocumentChanged());
}

TEST_F(ColorSamplerTest, AtRatioTwoAMarkerNearTheRightEdgeStaysWhileItsPixelIsInside)
{
    VLPixelRatioRound::SetPixelRatio(2.0);
    // The document is 200 pixels wide, 100 scene units at ratio 2.
    Click(QPointF(50, 20));
    ASSERT_EQ(Model()->rowCount(), 1);
    const QPoint start = Model()->GetPoint(0);
    // At ratio 2 a scene unit covers two pixels, so the scene position is doubled before the pixel
    // is taken: (50, 20) gives pixel (100, 40).
    EXPECT_EQ(start, VLColorPickerTool::PixelOf(Effective(QPointF(50, 20)) * 2));
    // Dragged by whole scene units: two pixels each, whatever the marker's
    // rounding.
    const QPointF from = Marker(0);
    // Half the missing pixels, as scene units. From pixel 100 that is (198 - 100) / 2 = 49 units,
    // which the drag turns back into 98 pixels. The integer division loses nothing because the
    // start pixel is even: it comes from a whole scene position times two.
    const QPointF edge(from.x() + (198 - start.x()) / 2, from.y());
    Drag(from, edge);
    ASSERT_EQ(Model()->rowCount(), 1);
    EXPECT_EQ(Model()->GetPoint(0), start + Moved(from, edge) * 2);
    EXPECT_EQ(Model()->GetPoint(0).x(), 198) << "pixel 198 lies inside";
    // One scene unit more is two pixels, so 198 becomes 200, and the last column of a picture 200
    // pixels wide is 199. Comparing scene units with the pixel width would wrongly keep the
    // sample.
    Drag(Marker(0), Marker(0) + QPointF(1, 0));
    EXPECT_EQ(Model()->rowCount(), 0) << "pixel 200 lies outside";
    EXPECT_EQ(Stack()->undoText(), "Remove sample point");
}

TEST_F(ColorSamplerTest, APanelPressTakesTheSampleColourUnlessItIsTransparent)
{
    KTDocumentInterface* clear = MakeDocument("Clear", QColor(0, 0, 0, 0));
    Click(QPointF(10, 10));
    ASSERT_EQ(clear->GetColorSamples()->rowCount(), 1);
    // White differs from both documents' colours, so the checks can tell a foreground that was
    // left alone from one that was taken from a sample.
    VLApplication::SetForeground(Qt::white);
    VLColorSamplePanel* panel = sampler->GetPanel();
    panel->resize(200, 200);
    panel->show();
    // The centre of the list's first row in global coordinates. It is a place in the panel and not
    // tied to a document, so it is used again after the switch to the other document.
    const QPoint rowAt = panel->List()->viewport()->mapToGlobal(panel->List()->visualRect(panel->List()->model()->index(0, 0)).center());
    sampler->OnSamplesPress(rowAt, Qt::LeftButton);
    sampler->OnSamplesRelease(rowAt, Qt::LeftButton);
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::white));

    main->ShowDocument(document);
    ASSERT_EQ(View()->GetModel()->GetDocument(), document);
    Click(QPointF(10, 10));
    sampler->OnSamplesPress(rowAt, Qt::LeftButton);
    // The marker is drawn pressed only between the press and the release on its row in the panel,
    // so a release must always follow.
    EXPECT_TRUE(sampler->GetNodes().at(0)->isSunken());
    sampler->OnSamplesRelease(rowAt, Qt::LeftButton);
    EXPECT_FALSE(sampler->GetNodes().at(0)->isSunken());
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 40, 40));
    // The other document's samples stay with it.
    EXPECT_EQ(clear->GetColorSamples()->rowCount(), 1);
    EXPECT_EQ(sampler->GetNodes().size(), 1);
}

// ---------------------------------------------------------------------------
// Ruler

class RulerTest : public InspectTest
{
protected:
    // Follows the same order as the colour sampler's fixture: clear the stored state, load, open a
    // document, then activate. Tests read the tool's results through its bar and through Record().
    void SetUp() override
    {
        InspectTest::SetUp();
        VLApplication::SetUserValue("Ruler/Active", false);
        Load({}, {{"Ruler tool", [this] {
                       ruler = new RulerPrivate;
                       return new KTViewTool(ruler, QStringLiteral("Ruler tool"),
                                             QStringLiteral("{B0000000-0000-0000-0000-000000000016}"));
                   }}});
        document = MakeDocument("Photo");
        ASSERT_TRUE(VLToolGroupManager::Activate(ruler->GetActivateAction()));
        ASSERT_TRUE(ruler->IsActive());
        bar = ruler->GetRulerBar();
    }
    // The name is the label's object name and must exist in the bar, since findChild gives null
    // for an unknown one.
    QString Text(const char* name) const { return bar->findChild<QLabel*>(name)->text(); }
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // Without a ruler the test is marked failed and goes on with a default record.
    RulerRecord Record() const
    {
        RulerRecord record;
        EXPECT_TRUE(ruler->GetRecord(record));
        return record;
    }
    // A ruler stretched from one point to another.
    void Stretch(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Drag(from, to, modifiers);
    }

    RulerPrivate* ruler = nullptr;
    VLRulerToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
};

TEST_F(RulerTest, ALineRisingToTheRightReadsANegativeAngleAndItsLength)
{
    Stretch(QPointF(20.5, 120.5), QPointF(120.5, 20.5));
    const RulerRecord record = Record();
    EXPECT_EQ(record.p1, PixelAt(QPointF(20.5, 120.5)));
    // Scene y grows downwards, so rising to the right means a negative y difference. The angle
    // keeps that sign, giving -45, and the length is the square root of 100² + 100², 141.42.
    EXPECT_EQ(record.p2 - record.p1, QPoint(100, -100));
    EXPECT_EQ(Text("m_pAngle"), QString::fromUtf8("-45.00 °"));
    EXPECT_EQ(Text("m_pLength"), "141.42");
    EXPECT_EQ(Text("m_pX1Pos"), QString::number(record.p1.x()));
    EXPECT_EQ(Text("m_pY2Pos"), QString::number(record.p2.y()));
    EXPECT_FALSE(document->GetLockState());

    // A click without a drag makes a ruler whose ends meet: gone at once.
    Click(QPointF(60, 60));
    RulerRecord none;
    EXPECT_FALSE(ruler->GetRecord(none));
    EXPECT_EQ(Text("m_pLength"), "");
    EXPECT_FALSE(ruler->GetNode1());
}

TEST_F(RulerTest, TheStraightenAngleTurnsTheLineToTheNearestLevelOrPlumb)
{
    struct Case
    {
        double angle;
        double rotation;
        bool smooth;
    };
    // The turn is what separates the line from the nearest multiple of 90, with 360 added when
    // negative: 100 - 90 = 10, and 260 - 270 = -10 gives 350. A tie goes to level and not to
    // plumb: 45 turns back to 0, while 135 goes on to 180, so -45 gives 315. Lines at 90 and 180
    // give a full 360, which like 0 needs no smoothing.
    const Case cases[] = {{30, 30, true},   {100, 10, true},  {260, 350, true}, {90, 360, false},
                          {45, 45, true},   {135, 315, true}, {180, 360, false}, {300, 30, true},
                          {200, 20, true},  {0, 0, false}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RulerPrivate::StraightenAngle(c.angle), c.rotation) << c.angle;
        EXPECT_EQ(RulerPrivate::IsSmooth(c.rotation), c.smooth) << c.angle;
    }
    // The new canvas: even widths, the proportions kept, inside the turned
    // picture.
    for (double g : {3.5, 30.0, 100.0, 350.0, 200.0}) {
        const RulerPrivate::StraightenCrop crop = RulerPrivate::ComputeStraightenCrop(g, QSize(601, 400));
        ASSERT_FALSE(crop.size.isEmpty()) << g;
        EXPECT_EQ(crop.size.width() % 2, 0) << g;
        // Both sides are whole pixels and the width is even, so the proportions can only be kept
        // approximately.
        EXPECT_NEAR(double(crop.size.width()) / crop.size.height(), 601.0 / 400, 0.02) << g;
        QTransform turn;
        turn.translate(300.5, 200).rotate(-g).translate(-300.5, -200);
        // The crop's transform leads from the old picture to the new canvas. Its inverse shows
        // where each corner of the canvas comes from; a corner from outside the picture would mean
        // an empty wedge in the result.
        const QTransform back = crop.transform.inverted();
        for (const QPointF& corner : {QPointF(0, 0), QPointF(crop.size.width(), 0),
                                      QPointF(0, crop.size.height()), QPointF(crop.size.width(), crop.size.height())}) {
            const QPointF source = back.map(corner);
            // The rectangle is the 601 x 400 picture with half a pixel of slack on each side, from
            // -0.5 to 601.5 and from -0.5 to 400.5.
            EXPECT_TRUE(QRectF(-0.5, -0.5, 602, 401).contains(source)) << g << " " << source.x() << "," << source.y();
        }
    }
    EXPECT_EQ(RulerPrivate::ComputeStraightenCrop(0, QSize(200, 150)).size, QSize(200, 150));
    // No canvas of even width fits into a single turned pixel, so the size comes back empty, and
    // callers have to expect that.
    EXPECT_TRUE(RulerPrivate::ComputeStraightenCrop(45, QSize(1, 1)).size.isEmpty());
}

TEST_F(RulerTest, StraightenTurnsTheDocumentAsOneRowAndUndoTakesItBack)
{
    // 30 degrees rising to the right.
    const QPointF from(20.5, 100.5);
    // The sine is negated because scene y grows downwards. The line runs 86.6 to the right and 50
    // up, from (20.5, 100.5) to about (107.1, 50.5).
    Stretch(from, from + QPointF(100 * std::cos(M_PI / 6), -100 * std::sin(M_PI / 6)));
    const int steps = Stack()->count();
    ruler->StraightenBtnPressed();
    ASSERT_EQ(Stack()->count(), steps + 1);
    EXPECT_EQ(Stack()->undoText(), "Straighten");
    const QSize turned = document->GetDocumentSize();
    EXPECT_LT(turned.width(), 200);
    EXPECT_EQ(turned.width() % 2, 0);
    RulerRecord none;
    EXPECT_FALSE(ruler->GetRecord(none)) << "the ruler is gone after straightening";
    Stack()->undo();
    EXPECT_EQ(document->GetDocumentSize(), QSize(200, 150));

    // Nothing to straighten: a level line, and no ruler at all.
    Stretch(QPointF(10.5, 50.5), QPointF(150.5, 50.5));
    ruler->StraightenBtnPressed();
    ruler->StraightenBtnPressed();
    // The Straighten step undone above still counts, as a step that can be redone, so the expected
    // number is steps + 1 although the document has its old size.
    EXPECT_EQ(Stack()->count(), steps + 1);
    EXPECT_EQ(document->GetDocumentSize(), QSize(200, 150));
}

TEST_F(RulerTest, ShiftSnapsADraggedEndToTheNearest45Degrees)
{
    struct Case
    {
        double degrees;
        QPointF direction;
    };
    // Angles are counted with up as positive while the directions use scene axes, so 150 gives
    // (-1, -1), up and to the left. 150 is 15 from 135 and 30 from 180; 160 is 25 from 135 but 20
    // from 180, so it snaps to level. -100 is nearest to -90, straight down.
    const Case cases[] = {{150, QPointF(-1, -1)}, {160, QPointF(-1, 0)}, {-100, QPointF(0, 1)}, {10, QPointF(1, 0)}};
    for (const Case& c : cases)
        EXPECT_EQ(RulerPrivate::SnapDirection(c.degrees), c.direction) << c.degrees;

    // End 2 dragged with Shift to 150 degrees from end 1 lands on the
    // diagonal through end 1.
    const QPointF start(150.5, 120.5);
    const double rad = 150 * M_PI / 180;
    // Shift is given in both ways, as a key held for the application's key hook and as a modifier
    // on the mouse events. The key is released after the drag so that it doesn't stay down for
    // later tests.
    Key(Qt::Key_Shift, true);
    Stretch(start, start + QPointF(80 * std::cos(rad), -80 * std::sin(rad)), Qt::ShiftModifier);
    Key(Qt::Key_Shift, false);
    const RulerRecord record = Record();
    const QPoint delta = record.p2 - record.p1;
    // Equal differences put end 2 on the diagonal, and the negative x below picks the half going
    // up and left. Without snapping they would be about -69 and -40.
    EXPECT_EQ(delta.x(), delta.y()) << delta.x() << "," << delta.y();
    EXPECT_LT(delta.x(), 0);
}

TEST_F(RulerTest, AltOnAnEndMakesAProtractorAndAnEndOnTheVertexUndoesIt)
{
    Stretch(QPointF(20.5, 100.5), QPointF(120.5, 100.5));
    ASSERT_TRUE(ruler->GetNode2());
    // Alt-drag end 2 upwards: the vertex stays at (120, 100).
    const QPointF end = ruler->GetNode2()->scenePos();
    Drag(end, end + QPointF(0, -100), Qt::AltModifier);
    RulerRecord record = Record();
    ASSERT_TRUE(record.hasVertex);
    // The vertex is where end 2 was before the drag, now 100 pixels below it. The length read out
    // is that of both arms together, 100 + 100, and the angle is the one between them.
    EXPECT_EQ(record.vertex, record.p2 + QPoint(0, 100));
    EXPECT_TRUE(ruler->GetVertexItem());
    EXPECT_EQ(Text("m_pLength"), "200.00");
    EXPECT_EQ(Text("m_pAngle"), QString::fromUtf8("90.00 °"));

    // End 2 dropped on the vertex: a plain line again.
    Drag(ruler->GetNode2()->scenePos(), end + QPointF(1, 0));
    record = Record();
    EXPECT_FALSE(record.hasVertex);
    EXPECT_FALSE(ruler->GetVertexItem());
    EXPECT_EQ(Text("m_pLength"), "101.00");

    // End 1 dropped on end 2 clears the ruler.
    Drag(ruler->GetNode1()->scenePos(), ruler->GetNode2()->scenePos());
    RulerRecord none;
    EXPECT_FALSE(ruler->GetRecord(none));
}

TEST_F(RulerTest, EachDocumentKeepsItsRulerAndAClosedDocumentsRecordIsGone)
{
    KTDocumentInterface* first = document;
    Stretch(QPointF(10.5, 10.5), QPointF(60.5, 10.5));
    KTDocumentInterface* second = MakeDocument("Second");
    ASSERT_EQ(View()->GetModel()->GetDocument(), second);
    EXPECT_FALSE(ruler->GetNode1()) << "the new document has no ruler";
    Stretch(QPointF(30.5, 40.5), QPointF(30.5, 140.5));
    EXPECT_EQ(Text("m_pLength"), "100.00");

    main->ShowDocument(first);
    ASSERT_EQ(View()->GetModel()->GetDocument(), first);
    // Showing the first document again must refresh the bar and the end markers from its own
    // record: 50 is its ruler's length, 100 the second one's.
    EXPECT_EQ(Text("m_pLength"), "50.00");
    ASSERT_TRUE(ruler->GetNode1());
    EXPECT_EQ(ruler->GetNode1()->scenePos(), QPointF(PixelAt(QPointF(10.5, 10.5))) + QPointF(0.5, 0.5));
    EXPECT_EQ(ruler->RecordCount(), 2);

    ASSERT_TRUE(main->GetDocumentArea()->CloseDocument(WindowOf(second)));
    // The record is checked only after deferred deletions have been delivered. From here on,
    // second may point to a deleted document, so the test uses it just as a key to ask about and
    // must not call anything on it.
    Settle();
    EXPECT_EQ(ruler->RecordCount(), 1);
    EXPECT_FALSE(ruler->HasRecord(second));
    EXPECT_TRUE(ruler->HasRecord(first));
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_EQ(ruler->RecordCount(), 0);
}

// ---------------------------------------------------------------------------
// Guides

class GuidesTest : public InspectTest
{
protected:
    // Unlike the other two fixtures this one activates nothing, since the guide commands are plain
    // menu entries that work without a current tool.
    void SetUp() override
    {
        InspectTest::SetUp();
        Load({}, {{"Guides", [this] {
                       guides = new VLGuidesTool;
                       return new VLOldPluginWrapper(guides, QStringLiteral("Guides"),
                                                     QStringLiteral("{B0000000-0000-0000-0000-000000000029}"));
                   }}});
        document = MakeDocument("Photo");
    }
    KTDocumentGuides* Guides() const { return CurrentWindow()->GetKTDocumentGuides(); }
    // One digit per entry, in the order New, Lock, Clear: "100" means that only New Guide can be
    // used. A change in the order of the list changes the meaning of every expected string.
    QString States() const
    {
        QString states;
        for (QAction* action : {guides->GetNewGuideAction(), guides->GetLockGuidesAction(),
                                guides->GetClearGuidesAction()})
            states += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    VLGuidesTool* guides = nullptr;
    KTDocumentInterface* document = nullptr;
};

TEST_F(GuidesTest, TheEntriesFollowTheGuidesAndTheDocumentsLock)
{
    using M = VLMenuManager;
    // The entries are looked up by position, so anything put into the View menu ahead of them
    // shifts these numbers.
    EXPECT_TRUE(M::GetAction(M::ViewMenu, 13)->isSeparator());
    EXPECT_EQ(M::GetAction(M::ViewMenu, 14)->text(), "New Guide");
    EXPECT_EQ(M::GetAction(M::ViewMenu, 15)->text(), "Lock Guides");
    EXPECT_EQ(M::GetAction(M::ViewMenu, 15)->shortcuts().value(0), QKeySequence(0x0C00003B));
    EXPECT_EQ(M::GetAction(M::ViewMenu, 15)->shortcuts().value(1), QKeySequence(0x0C000416));
    EXPECT_EQ(M::GetAction(M::ViewMenu, 16)->text(), "Clear Guides");
    EXPECT_EQ(States(), "100") << "no guides yet";

    // New Guide: the document is locked while the dialog asks.
    bool lockedWhileAsking = false;
    // The answer is set up before the trigger, because the trigger returns only when the dialog is
    // done. Returning 0 cancels it, so no guide is made. The lock is read inside the answer, the
    // only moment when it is expected to be held.
    KTKernelTesting::AnswerDialog([&](KTDialog*) {
        lockedWhileAsking = document->GetLockState();
        return 0;
    });
    guides->GetNewGuideAction()->trigger();
    EXPECT_TRUE(lockedWhileAsking);
    EXPECT_FALSE(document->GetLockState()) << "unlocked after the cancel";
    EXPECT_EQ(Guides()->GetGuidesCount(), 0);
    // Made on the guides directly and not through the dialog, so the entries must follow the
    // guides themselves and not only the tool's own command.
    Guides()->CreateNewGuide(Qt::Horizontal, Qt::cyan, 40.0);
    EXPECT_EQ(States(), "111");

    // While the document is locked all three entries are off, even New Guide, and the unlock must
    // bring back the state that the guides call for.
    ASSERT_TRUE(document->Lock());
    EXPECT_EQ(States(), "000");
    document->Unlock();
    EXPECT_EQ(States(), "111");

    // Lock twice: unlocked and unchecked again. Clear with locked guides
    // does nothing.
    QAction* lock = guides->GetLockGuidesAction();
    lock->trigger();
    EXPECT_TRUE(Guides()->IsLocked());
    EXPECT_TRUE(lock->isChecked());
    guides->GetClearGuidesAction()->trigger();
    EXPECT_EQ(Guides()->GetGuidesCount(), 1);
    lock->trigger();
    EXPECT_FALSE(Guides()->IsLocked());
    EXPECT_FALSE(lock->isChecked());
    guides->GetClearGuidesAction()->trigger();
    EXPECT_EQ(Guides()->GetGuidesCount(), 0);
    EXPECT_EQ(Stack()->undoText(), "Clear Guides");
    EXPECT_EQ(States(), "100");

    // Set before closing, because the changed document asks whether to save. Answering No lets the
    // close go on. With no document left, New Guide is off as well.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No); // not saved
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_EQ(States(), "000");
}

} // namespace
