#include "VLColorDialog.h"
#include "VLColorPickerDialog.h"
#include "VLDocumentTestSupport.h"

#include <KTKernelTesting.h>
#include <KTWidget.h>
#include <VLApplication.h>
#include <VLColorWidget.h>
#include <VLConvertImage.h>
#include <VLPixelRatioRound.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <atomic>
#include <memory>

namespace {

// The application's panel setters are the shell's; the tests reach them
// through member pointers of the application's own class.
struct ColorDialogAppAccess : VLApplication
{
    static void SetPanel(VLColorWidget* widget)
    {
        void (VLApplication::*set)(VLColorWidget*) = &ColorDialogAppAccess::SetColorWidget;
        (VLApplication::GetInstance()->*set)(widget);
    }
    static void SetPicker(KTWidget* picker)
    {
        void (VLApplication::*set)(KTWidget*) = &ColorDialogAppAccess::SetColorPickerPanel;
        (VLApplication::GetInstance()->*set)(picker);
    }
};

class ColorDialogTest : public VLGuiTest::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
    }
    void TearDown() override
    {
        ColorDialogAppAccess::SetPanel(nullptr);
        ColorDialogAppAccess::SetPicker(nullptr);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        DocumentFixture::TearDown();
    }
};

// The dialog starts as the main colour panel stands, else as a new colour
// widget does.
TEST_F(ColorDialogTest, StartsInTheMainPanelsState)
{
    const QColor defaults = VLColorWidget().GetForeground();
    EXPECT_EQ(VLColorDialog().GetColor(), defaults);
    VLColorWidget panel;
    panel.SetForeground(QColor(12, 200, 40));
    panel.SetBackground(QColor(90, 10, 10));
    ColorDialogAppAccess::SetPanel(&panel);
    VLColorDialog dialog;
    EXPECT_EQ(dialog.GetColor(), QColor(12, 200, 40));
    EXPECT_EQ(dialog.ColorWidget()->GetBackground(), QColor(90, 10, 10));
    EXPECT_EQ(dialog.ColorWidget()->Save(), panel.Save());
}

TEST_F(ColorDialogTest, ReportsEveryColourChange)
{
    VLColorDialog dialog;
    QSignalSpy changes(&dialog, &VLColorDialog::ColorChanged);
    for (const QColor& color : {QColor(255, 0, 0), QColor(0, 0, 255), QColor(1, 2, 3)}) {
        dialog.SetColor(color);
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.takeLast().at(0).value<QColor>(), color);
        EXPECT_EQ(dialog.GetColor(), color);
    }
}

// A shown picker panel is hidden by the run and stays so; a hidden one is
// left alone. The run answers what the dialog ended with.
TEST_F(ColorDialogTest, ExecHidesAShownPickerPanel)
{
    KTWidget picker(nullptr, Qt::Tool);
    ColorDialogAppAccess::SetPicker(&picker);
    for (bool shown : {true, false}) {
        picker.setVisible(shown);
        bool pickerVisibleDuringRun = true;
        KTKernelTesting::AnswerDialog([&](KTDialog*) {
            pickerVisibleDuringRun = picker.isVisible();
            return 1;
        });
        VLColorDialog dialog;
        EXPECT_EQ(dialog.Exec(), 1) << shown;
        EXPECT_FALSE(pickerVisibleDuringRun) << shown;
        EXPECT_FALSE(picker.isVisible()) << shown;
    }
    KTKernelTesting::AnswerDialog(0);
    EXPECT_EQ(VLColorDialog().Exec(), 0);
}

// Presses on the scene pick the cache layer's pixel and never reach the
// scene; outside the layer they pick nothing.
TEST_F(ColorDialogTest, ThePickerTakesTheCacheLayersPixel)
{
    KTDocumentInterface* document = NewDocument(QSize(40, 30));
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(250, 120, 10));
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(picture), QPoint(0, 0), 0, 1.0, 1);
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    auto view = NewView(QSize(200, 150));
    view->SetDocument(document);
    VLColorPickerDialog picker(nullptr, view.get());
    picker.SetColor(QColor(1, 2, 3));
    ASSERT_NE(view->scene(), nullptr);
    struct Case
    {
        QPointF scene;
        QColor picked;
    };
    const Case cases[] = {
        {{-5, 4}, QColor(1, 2, 3)},
        {{80, 4}, QColor(1, 2, 3)},
        {{25, 10}, QColor(250, 120, 10)},
        {{5, 10}, QColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const double ratio = VLPixelRatioRound::GetPixelRatio();
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(c.scene / ratio);
        press.setButton(Qt::LeftButton);
        press.setAccepted(false);
        QCoreApplication::sendEvent(view->scene(), &press);
        EXPECT_FALSE(press.isAccepted()) << "swallowed before the scene " << c.scene.x();
        EXPECT_EQ(picker.GetColor().rgba(), c.picked.rgba()) << c.scene.x();
    }
}

} // namespace
