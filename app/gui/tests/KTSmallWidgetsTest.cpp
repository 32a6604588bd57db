// The colour swatch, the angle dial, the blend-mode names and the eliding
// label.

#include "KTAngleSlider.h"
#include "KTColorWidget.h"
#include "KTElidedTextLabel.h"
#include "VLGUI.h"
#include "VLGuiTestHelpers.h"

#include <QLinearGradient>
#include <QMetaEnum>
#include <QSignalSpy>

using namespace VLGuiTest;

namespace {

// Small widgets are tested by what they paint and report: the swatch and the dial are grabbed into
// images and probed pixel by pixel, the dial is also driven with mouse events, and the label is
// resized to watch its text shorten. The blend-mode names are checked against the enumeration in
// the meta-object. Each test builds its own widgets and shares nothing with the others, but the
// probed positions hold only for the sizes set there.
TEST(ColorWidgetTest, FillsItsRectangleWithTheBrush)
{
    KTColorWidget swatch;
    swatch.resize(40, 20);
    const QColor window = swatch.palette().color(QPalette::Window);
    EXPECT_EQ(swatch.grab().toImage().pixelColor(20, 10), window);

    // The gradient spans the 40 pixels of the width. The last pixel's middle, 39.5, lies 99%
    // along, giving blue near 252 and red near 3, so the limits 240 and 15 leave room for
    // rounding.
    QLinearGradient gradient(0, 0, 40, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    swatch.SetBackgroundBrush(gradient);
    const QImage picture = swatch.grab().toImage();
    EXPECT_GT(picture.pixelColor(0, 0).red(), 240);
    EXPECT_GT(picture.pixelColor(39, 19).blue(), 240);
    EXPECT_LT(picture.pixelColor(39, 19).red(), 15);
}

TEST(AngleSliderTest, PointerSetsTheAngleCounterClockwiseFromTheRight)
{
    KTAngleSlider dial;
    dial.resize(100, 100);
    dial.show();
    EXPECT_EQ(dial.minimum(), -180);
    EXPECT_EQ(dial.maximum(), 180);
    struct Case
    {
        QPointF pos;
        int angle;
    };
    // Angles are measured from the centre (50, 50) with up as positive. Straight left gives -180,
    // not 180. For (100, 75) the pointer is 50 right and 25 down, about -26.6 degrees, and the
    // fraction is dropped: -26.
    for (const Case& c : {Case{{50, 0}, 90}, Case{{50, 100}, -90}, Case{{0, 50}, -180}, Case{{99, 50}, 0},
                          Case{{0, 0}, 135}, Case{{100, 75}, -26}}) {
        Press(&dial, c.pos);
        EXPECT_EQ(dial.value(), c.angle) << c.pos.x() << "," << c.pos.y();
    }
    // Dragging with the left button follows; other buttons change nothing.
    Press(&dial, QPointF(50, 0));
    Move(&dial, QPointF(99, 50));
    EXPECT_EQ(dial.value(), 0);
    // Created after the left-button drag, so it counts only what the right button does. The value
    // is 0 here, and both positions below would change it.
    QSignalSpy changed(&dial, &QAbstractSlider::valueChanged);
    Press(&dial, QPointF(50, 100), Qt::RightButton);
    Move(&dial, QPointF(0, 50), Qt::RightButton);
    EXPECT_EQ(changed.count(), 0);
}

// Which way the dial's line points: the probes, 20 pixels from the centre
// up, down, left and right, that show the pen's colour.
QString LineDirection(KTAngleSlider& dial)
{
    const QImage picture = dial.grab().toImage();
    const QColor pen = dial.palette().color(QPalette::Text);
    const int c = 49;
    const struct
    {
        const char* name;
        QPoint at;
    } probes[] = {{"right", {c + 20, c}}, {"up", {c, c - 20}}, {"left", {c - 20, c}}, {"down", {c, c + 20}}};
    // Names are joined in probe order, so a line touching no probe or several never equals a
    // single direction.
    QString found;
    for (const auto& probe : probes) {
        if (picture.pixelColor(probe.at) == pen)
            found += QString::fromLatin1(probe.name);
    }
    return found;
}

TEST(AngleSliderTest, LinePointsAtValueLessBasePosition)
{
    KTAngleSlider dial;
    dial.resize(100, 100);
    dial.setValue(90);
    EXPECT_EQ(LineDirection(dial), QStringLiteral("up"));
    // The base position turns only the drawing: 90 less 90 points right, while the value stays 90.
    dial.SetBasePosition(90);
    EXPECT_EQ(LineDirection(dial), QStringLiteral("right"));
    EXPECT_EQ(dial.value(), 90);
}

TEST(BlendModesTest, NamesAndNumbersAgree)
{
    const QStringList names = VLGUI::GetSupportedBlendingModes();
    ASSERT_EQ(names.size(), 13);
    EXPECT_EQ(names.first(), QStringLiteral("Normal"));
    EXPECT_EQ(names.at(6), QStringLiteral("Lighten colours"));
    EXPECT_EQ(names.last(), QStringLiteral("Addition"));
    EXPECT_EQ(VLGUI::GetTranslatedPassThroughMode(), QStringLiteral("Pass-Through"));

    const QMetaObject& meta = VLGUI::staticMetaObject;
    const int index = meta.indexOfEnumerator("BlendingMode");
    ASSERT_GE(index, 0);
    const QMetaEnum modes = meta.enumerator(index);
    ASSERT_EQ(modes.keyCount(), 13);
    // The values run from 0 to 12 without gaps, the same range as the indexes of the name list.
    for (int i = 0; i < modes.keyCount(); ++i)
        EXPECT_EQ(modes.value(i), i);
    const QMetaEnum group = meta.enumerator(meta.indexOfEnumerator("GroupBlendingMode"));
    // keyToValue matches the key letter by letter and gives -1 for an unknown one. The value 100
    // lies clear of the ordinary modes.
    EXPECT_EQ(group.keyToValue("BM_PASSTHGROUGH"), 100);
}

TEST(ElidedTextLabelTest, ElidesToItsWidthAndKeepsTheWholeText)
{
    const QString text = QStringLiteral("A rather long file name.jpg");
    KTElidedTextLabel label;
    label.resize(60, 20);
    label.show();
    label.setUnelidedText(text);
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
    EXPECT_EQ(label.unelidedText(), text);

    // The whole text returns because it is kept apart from the shortened one that text() shows.
    label.resize(400, 20);
    EXPECT_EQ(label.text(), text);
    label.resize(60, 20);
    const QString right = label.text();

    label.SetElideMode(Qt::ElideMiddle);
    EXPECT_EQ(label.text(), right);
    // Changing the mode alone leaves the shown text as it was until the next resize. The width
    // must differ from 60, since Qt sends no resize event for an unchanged size.
    label.resize(61, 20);
    const QString middle = label.text();
    EXPECT_TRUE(middle.startsWith(QLatin1Char('A')));
    EXPECT_TRUE(middle.endsWith(QLatin1Char('g'))) << middle.toStdString();
    EXPECT_TRUE(middle.contains(QChar(0x2026)));

    QLabel plain(text);
    plain.setFont(label.font());
    // The hint is that of the whole text, not the shortened one, so a layout can give the label
    // its full width again.
    EXPECT_EQ(label.sizeHint().width(), plain.sizeHint().width());
}

} // namespace
