/*
 * Checks a list of sample points and the delegate that paints sample rows. The list is driven by a
 * table of operations run in order, with the signals and the content compared after each one. For
 * the delegate a small two-coloured document is built, points are put into its sample model, and
 * single rows are painted into transparent images. The texts are then read from the labels of the
 * delegate's row widget and the colours from the painted pixels. That widget is shared by all
 * rows, so the texts of a row must be read before the next one is painted.
 */
#include "KTColorSampleDelegate.h"
#include "SamplesPointVector.h"

#include <KTColorSampleModel.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLConvertImage.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Every operation of the point list with the signals it sends.
TEST(SamplesPointVectorTest, OperationsAndTheirSignals)
{
    SamplesPointVector points;
    QSignalSpy data(&points, &SamplesPointVector::DataChanged);
    QSignalSpy changed(&points, &SamplesPointVector::ElementChanged);
    QSignalSpy inserted(&points, &SamplesPointVector::ElementInserted);
    QSignalSpy erased(&points, &SamplesPointVector::ElementErased);
    QSignalSpy cleared(&points, &SamplesPointVector::Cleared);
    // Empties the five spies into one string such as "ElementInserted:0": the signal's signature
    // cut at the bracket, then its first argument if it has one. The signals are grouped by spy in
    // the order listed here, not by the time they were sent. Taking them out leaves the spies
    // empty for the next step.
    const auto sent = [&] {
        QStringList all;
        for (auto* spy : {&data, &changed, &inserted, &erased, &cleared}) {
            while (!spy->isEmpty()) {
                const QList<QVariant> arguments = spy->takeFirst();
                all << QString::fromLatin1(spy->signal().left(spy->signal().indexOf('('))) +
                           (arguments.isEmpty() ? QString() : QLatin1Char(':') + arguments.at(0).toString());
            }
        }
        return all.join(QLatin1Char(' '));
    };
    const QPoint a(1, 2), b(3, 4), c(5, 6);
    struct Step
    {
        const char* what;
        std::function<void()> run;
        QString sent;
        std::vector<QPoint> after;
    };
    // Each step starts from the content the previous one left, so the rows cannot be reordered. An
    // insert at 7 into a list of one lands at index 1, and the signal carries that index, not the
    // 7. Setting an equal point sends nothing, whereas SetFrom reports DataChanged even for equal
    // content.
    const Step steps[] = {
        {"clear an empty list", [&] { points.Clear(); }, "", {}},
        {"push", [&] { points.PushBack(a); }, "ElementInserted:0", {a}},
        {"insert past the end appends", [&] { points.Insert(7, b); }, "ElementInserted:1", {a, b}},
        {"insert before the first", [&] { points.Insert(0, c); }, "ElementInserted:0", {c, a, b}},
        {"set an equal point", [&] { points.SetData(1, a); }, "", {c, a, b}},
        {"set a new point", [&] { points.SetData(1, b); }, "ElementChanged:1", {c, b, b}},
        {"set out of range", [&] { points.SetData(3, a); }, "", {c, b, b}},
        {"erase out of range", [&] { points.Erase(3); }, "", {c, b, b}},
        {"erase", [&] { points.Erase(0); }, "ElementErased:0", {b, b}},
        {"set from equal content", [&] { points.SetFrom({b, b}); }, "DataChanged", {b, b}},
        {"pop", [&] { points.PopBack(); }, "ElementErased:1", {b}},
        {"clear", [&] { points.Clear(); }, "Cleared", {}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(sent(), step.sent) << step.what;
        std::vector<QPoint> held;
        points.GetTo(held);
        EXPECT_EQ(held, step.after) << step.what;
    }
}

TEST(SamplesPointVectorTest, FindAndCheckedAccess)
{
    const QPoint a(1, 2), b(3, 4);
    // Three copies of a, the middle one replaced and b appended, give a, b, a, b: b is found first
    // at 1 and last at 3, a last at 2.
    SamplesPointVector points(3, a);
    points.SetData(1, b);
    points.PushBack(b);
    EXPECT_EQ(points.FindFirst(b), 1u);
    EXPECT_EQ(points.FindLast(b), 3u);
    EXPECT_EQ(points.FindLast(a), 2u);
    // A missing point gives the largest size_t, which has to be tested for before the result is
    // used as an index.
    EXPECT_EQ(points.FindFirst(QPoint(9, 9)), size_t(-1));
    EXPECT_EQ(points.FindLast(QPoint(9, 9)), size_t(-1));
    EXPECT_EQ(points.At(3), b);
    EXPECT_THROW(points.At(4), std::out_of_range);
    EXPECT_EQ(SamplesPointVector(2).At(1), QPoint(0, 0));
}

// Rows painted from a real document's samplers: RGB and CMYK numbers, a
// sampler outside the picture with its position only and a transparent
// swatch, the selection on its blue.
class ColorSampleDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(20, 10));
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(QColor(0, 140, 255));
        // Columns 0 to 9 keep the blue and columns 10 to 19 turn orange, so samplers at x 2 and x
        // 15 read different colours.
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x)
                picture.setPixelColor(x, y, QColor(200, 100, 50));
        document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(picture), QPoint(0, 0), 0, 1.0, 1);
        // The composition is rebuilt by hand once the layer is in, with a cancel flag that stays
        // false, so the rebuild is not told to stop early.
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
    }
    void TearDown() override
    {
        // Release is a call on the factory instance, so the documents go back before the instance
        // itself is released.
        for (KTDocumentInterface* made : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(made);
        KTDocumentFactory::ReleaseInstance();
    }
    QImage Paint(KTColorSampleDelegate& delegate, const QModelIndex& index, bool selected)
    {
        QStyleOptionViewItem option;
        // The row is painted at the origin in the very size the delegate asks for, on a
        // transparent ground, so a pixel the delegate leaves alone keeps alpha 0.
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, index));
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    }
    QString Text(KTColorSampleDelegate& delegate, const char* name)
    {
        auto* label = delegate.RowWidget()->findChild<QLabel*>(QLatin1String(name));
        // isHidden asks about the label itself, so a label counts as shown even while the row
        // widget is not on the screen. A hidden one gives "-", and whatever text it still holds is
        // not compared.
        return label->isHidden() ? QStringLiteral("-") : label->text();
    }
    QColor Swatch(KTColorSampleDelegate& delegate, const QImage& row)
    {
        // The label only tells where the swatch lies; the colour is taken from the painted row.
        auto* swatch = delegate.RowWidget()->findChild<QLabel*>(QStringLiteral("m_pColorLbl"));
        return row.pixelColor(swatch->geometry().center());
    }
    KTDocumentInterface* document = nullptr;
};

TEST_F(ColorSampleDelegateTest, RowsShowPositionNumbersAndSwatch)
{
    KTColorSampleModel* model = document->GetColorSamples();
    ASSERT_NE(model, nullptr);
    // Each point goes in with an invalid colour, so the colours expected below can only come from
    // the picture. It is 20 by 10, which puts x 40 and x -4 outside, one in the default format and
    // one in CMYK.
    model->InsertPoint(0, QPoint(2, 3), QColor());
    model->InsertPoint(1, QPoint(15, 5), QColor());
    model->SetDisplayFormat(1, KTColorSampleModel::SampleCMYK);
    model->InsertPoint(2, QPoint(40, 7), QColor());
    model->InsertPoint(3, QPoint(-4, 7), QColor());
    model->SetDisplayFormat(3, KTColorSampleModel::SampleCMYK);
    const QColor orange(200, 100, 50);
    struct Case
    {
        int row;
        QStringList texts; // X, Y, four components (caption=value, "-" hidden)
        QColor swatch;
    };
    // QColor gives these parts in the range 0 to 255, not in percent: for the orange C is 0 and K
    // is 55.
    const auto cmyk = [](const QColor& c) {
        return QStringList{QStringLiteral("C=%1").arg(c.cyan()), QStringLiteral("M=%1").arg(c.magenta()),
                           QStringLiteral("Y=%1").arg(c.yellow()), QStringLiteral("K=%1").arg(c.black())};
    };
    const Case cases[] = {
        {0, QStringList{"2", "3", "R=0", "G=140", "B=255", "-"}, QColor(0, 140, 255)},
        {1, QStringList{"15", "5"} + cmyk(orange), orange},
        {2, QStringList{"40", "7", "-", "-", "-", "-"}, QColor(0, 0, 0, 0)},
        {3, QStringList{"-4", "7", "-", "-", "-", "-"}, QColor(0, 0, 0, 0)},
    };
    KTColorSampleDelegate delegate;
    delegate.SetWidth(300);
    for (const Case& c : cases) {
        const QImage row = Paint(delegate, model->index(c.row, 0), false);
        QStringList texts{Text(delegate, "m_pXPosLbl"), Text(delegate, "m_pYPosLbl")};
        for (int n = 1; n <= 4; ++n) {
            // The captions are in m_pComp1Lbl to m_pComp4Lbl and the values in m_pCom1Lbl to
            // m_pCom4Lbl, names one letter apart. When a caption is hidden its value is left out
            // of the comparison.
            const QString caption = Text(delegate, QStringLiteral("m_pComp%1Lbl").arg(n).toLatin1().constData());
            const QString value = Text(delegate, QStringLiteral("m_pCom%1Lbl").arg(n).toLatin1().constData());
            texts << (caption == "-" ? caption : caption + QLatin1Char('=') + value);
        }
        EXPECT_EQ(texts, c.texts) << c.row;
        EXPECT_EQ(Text(delegate, "m_pXLbl"), QStringLiteral("X"));
        EXPECT_EQ(Swatch(delegate, row).rgba(), c.swatch.rgba()) << c.row;
        EXPECT_EQ(row.pixelColor(0, 0).alpha(), 0) << "an unselected row has no background";
    }
    // The first and the last pixel are both checked, as the selection has to fill the row from
    // corner to corner.
    const QImage selected = Paint(delegate, model->index(0, 0), true);
    EXPECT_EQ(selected.pixelColor(0, 0), QColor(0, 140, 255));
    EXPECT_EQ(selected.pixelColor(selected.width() - 1, selected.height() - 1), QColor(0, 140, 255));
}

TEST_F(ColorSampleDelegateTest, WidthAndSize)
{
    KTColorSampleDelegate delegate;
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(176, 28));
    delegate.SetWidth(250);
    // The hint is one less than the width that was set: 250 gives 249.
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()).width(), 249);
}

} // namespace
