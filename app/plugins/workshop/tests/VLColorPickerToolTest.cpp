// The colour picker in a real document window: clicks through the viewport
// set the foreground colour, the sampling positions and averages, the
// opacity read-outs, the delivery by modifiers and Alt over the brush.
#include "VLWorkshopFixtures.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLWorkshop.h"
#include "KestAppKeyHook.h"
#include "MainWindow.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLBrushTool.h"
#include "VLColorPickerTool.h"
#include "VLColorPickerToolbar.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <atomic>

namespace {

class ColorPickerTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        VLApplication::SetUserValue("ColorPickerTool/Active", false);
        VLApplication::SetUserValue("ColorPickerTool/Size", 0);
        VLApplication::SetUserValue("ColorPickerTool/Mode", 1);
        std::vector<VLGeneralToolRow> rows = {{"Color picker", []() -> VLGeneralTool* { return new VLColorPickerTool; }}};
        if (withBrush)
            rows.push_back({"Brush Tool", []() -> VLGeneralTool* { return new VLBrushTool; }});
        Load(rows);
        for (VLGeneralTool* tool : workshop->GetTools()) {
            if (auto* found = qobject_cast<VLColorPickerTool*>(tool))
                picker = found;
            if (auto* found = qobject_cast<VLBrushTool*>(tool))
                brush = found;
        }
        ASSERT_TRUE(picker);
        bar = picker->GetPickerBar();
        ASSERT_TRUE(bar);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(40, 30));
        // Transparent but for red columns 0 to 2, a blue pixel at (39, 29) and a
        // half-opaque green one at (20, 10), an alpha-1 grey at (21, 10).
        VLImageRGBA32 image(40, 30);
        image.Fill(KTRGBA32i(0, 0, 0, 0));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 3; ++x)
                image.SetPixel(x, y, KTRGBA32i(200, 10, 10, 255));
        image.SetPixel(39, 29, KTRGBA32i(10, 10, 220, 255));
        image.SetPixel(20, 10, KTRGBA32i(10, 180, 10, 128));
        image.SetPixel(21, 10, KTRGBA32i(90, 90, 90, 1));
        ASSERT_TRUE(document->InsertLayerWithImage("Picture", image, QPoint(0, 0), 0, 1.0, 1));
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(200, 160);
        view->SetFactor(1.0, QPointF(0, 0));
        ASSERT_TRUE(Activate(withBrush ? static_cast<VLUserInteractionTool*>(brush) : picker));
        VLApplication::SetForeground(Qt::white);
        VLApplication::SetBackground(Qt::white);
    }

    void Key(int key, bool press)
    {
        KestAppKeyHook::instance();
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    QString Text(const char* name) const
    {
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String(name))
                return label->text();
        return QStringLiteral("<none>");
    }

    bool withBrush = false;
    VLColorPickerTool* picker = nullptr;
    VLBrushTool* brush = nullptr;
    VLColorPickerToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

TEST_F(ColorPickerTest, AClickOnTheCanvasSetsTheForegroundColour)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(QPointF(0.5, 5.5)));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));
    // The right button picks nothing.
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->mapFromScene(QPointF(39.5, 29.5)));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
}

TEST_F(ColorPickerTest, PositionsJustLeftOfTheCanvasSampleColumnZeroOrNothing)
{
    EXPECT_EQ(VLColorPickerTool::PixelOf(-0.0005), 0);
    EXPECT_EQ(VLColorPickerTool::PixelOf(-1.0005), -1);
    EXPECT_EQ(VLColorPickerTool::PixelOf(3.9), 3);
    picker->PickAt(QPointF(-0.0005, 3.0));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
    EXPECT_EQ(Text("m_pR"), QStringLiteral("200"));
    VLApplication::SetForeground(Qt::white);
    picker->PickAt(QPointF(-1.0005, 3.0));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::white));
    EXPECT_TRUE(Text("m_pR").isEmpty());
    EXPECT_TRUE(Text("m_pXPos").isEmpty());
}

TEST_F(ColorPickerTest, AnAverageNearACornerCountsOnlyOpaquePixelsInside)
{
    bar->SetSize(VLColorPickerTool::Average7);
    const VLColorPickerTool::Sample sample = picker->SampleAt(QPointF(38.2, 28.7));
    ASSERT_TRUE(sample.color.isValid());
    EXPECT_EQ(sample.color, QColor(10, 10, 220, 255));
}

TEST_F(ColorPickerTest, OpacityReadOutsAndWhatIsDelivered)
{
    struct Case
    {
        QPointF at;
        QString opacity;
        bool delivered;
    };
    const Case cases[] = {
        {QPointF(20.5, 10.5), QStringLiteral("50%"), true},
        {QPointF(21.5, 10.5), QStringLiteral("0%"), true},
        {QPointF(30.5, 20.5), QString(), false},
    };
    for (const Case& c : cases) {
        VLApplication::SetForeground(Qt::white);
        picker->PickAt(c.at);
        EXPECT_EQ(Text("m_pOpacity"), c.opacity) << c.at.x();
        EXPECT_EQ(VLApplication::GetForeground() != QColor(Qt::white), c.delivered) << c.at.x();
        EXPECT_EQ(VLApplication::GetForeground().alpha(), 255);
    }
    EXPECT_EQ(VLColorPickerTool::OpacityText(255), QStringLiteral("100%"));
}

TEST_F(ColorPickerTest, AltSetsTheBackgroundWhenThePickerWasChosen)
{
    Key(Qt::Key_Alt, true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, view->mapFromScene(QPointF(0.5, 5.5)));
    Key(Qt::Key_Alt, false);
    EXPECT_EQ(VLApplication::GetBackground(), QColor(200, 10, 10));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::white));
}

class ColorPickerFromBrushTest : public ColorPickerTest
{
protected:
    ColorPickerFromBrushTest() { withBrush = true; }
};

TEST_F(ColorPickerFromBrushTest, AltOverTheBrushPicksTheForegroundUntilLetGo)
{
    ASSERT_TRUE(brush);
    ASSERT_TRUE(brush->IsActive());
    Key(Qt::Key_Alt, true);
    EXPECT_TRUE(picker->IsActive());
    EXPECT_FALSE(brush->IsActive());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, view->mapFromScene(QPointF(0.5, 5.5)));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(200, 10, 10));
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));
    Key(Qt::Key_Alt, false);
    EXPECT_FALSE(picker->IsActive());
    EXPECT_TRUE(brush->IsActive());
}

TEST_F(ColorPickerTest, ModifiersChooseWhereTheColourGoes)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        QColor foreground;
        QColor background;
    };
    const QColor red(200, 10, 10);
    const Case cases[] = {
        {Qt::NoModifier, red, Qt::white},
        {Qt::AltModifier, Qt::white, red},
        {Qt::ControlModifier, Qt::white, Qt::white},
        {Qt::AltModifier | Qt::ShiftModifier, Qt::white, Qt::white},
    };
    for (const Case& c : cases) {
        VLApplication::SetForeground(Qt::white);
        VLApplication::SetBackground(Qt::white);
        picker->PickAt(QPointF(1.5, 3.5), c.modifiers);
        EXPECT_EQ(VLApplication::GetForeground(), c.foreground) << int(c.modifiers);
        EXPECT_EQ(VLApplication::GetBackground(), c.background) << int(c.modifiers);
    }
}

} // namespace
