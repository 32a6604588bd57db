#include "VLColorWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QIODevice>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

class ColorWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    QWidget* Child(const char* name) { return widget.findChild<QWidget*>(QString::fromLatin1(name)); }

    // The active colour as the user would set it: a click into the field.
    void ClickField(double sx, double vy)
    {
        QWidget* field = Child("VLColorField");
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton, {},
                          QPoint(int(sx * (field->width() - 1)), int(vy * (field->height() - 1))));
    }

    void ClickSwatch(const QPoint& at) { QTest::mouseClick(Child("VLColorSwatches"), Qt::LeftButton, {}, at); }

    VLColorWidget widget;
};

TEST_F(ColorWidgetTest, StartsBlackOnWhiteWithTheForegroundActive)
{
    EXPECT_EQ(widget.GetForeground(), QColor(0, 0, 0));
    EXPECT_EQ(widget.GetBackground(), QColor(255, 255, 255));
    EXPECT_FALSE(widget.GetBackgroundFlag());
    EXPECT_FALSE(widget.GetRecentColor().isValid());
}

TEST_F(ColorWidgetTest, ForegroundChangedComesForEveryChangeAndOnlyThen)
{
    QSignalSpy foreground(&widget, &VLColorWidget::ForegroundChanged);
    widget.SetForeground(QColor(200, 30, 40));
    widget.SetForeground(QColor(200, 30, 40));
    ASSERT_EQ(foreground.count(), 1);
    EXPECT_EQ(foreground.at(0).at(0).value<QColor>(), QColor(200, 30, 40));

    auto* green = qobject_cast<QSpinBox*>(Child("VLColorGreen"));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->value(), 30);
    green->setValue(130); // the user's edit in the numbers
    ASSERT_EQ(foreground.count(), 2);
    EXPECT_EQ(widget.GetForeground(), QColor(200, 130, 40));

    ClickField(1.0, 0.0); // top right: full saturation and brightness
    ASSERT_EQ(foreground.count(), 3);
    EXPECT_EQ(widget.GetForeground().hsvSaturation(), 255);
    EXPECT_EQ(widget.GetForeground().value(), 255);
}

TEST_F(ColorWidgetTest, TheBackgroundControlMakesTheEditsGoToTheBackground)
{
    QSignalSpy flag(&widget, &VLColorWidget::BackgroundFlagChanged);
    QSignalSpy foreground(&widget, &VLColorWidget::ForegroundChanged);
    QSignalSpy background(&widget, &VLColorWidget::BackgroundChanged);
    ClickSwatch(QPoint(50, 50)); // the lower right square
    EXPECT_TRUE(widget.GetBackgroundFlag());
    ASSERT_EQ(flag.count(), 1);

    ClickField(0.0, 1.0); // black
    EXPECT_EQ(widget.GetBackground(), QColor(0, 0, 0));
    EXPECT_EQ(background.count(), 1);
    EXPECT_EQ(foreground.count(), 0);

    ClickSwatch(QPoint(5, 5));
    EXPECT_FALSE(widget.GetBackgroundFlag());

    ClickSwatch(QPoint(50, 50));
    widget.UseOnlyOneControlColor();
    EXPECT_TRUE(widget.IsOnlyOneControlColor());
    EXPECT_FALSE(widget.GetBackgroundFlag());
    widget.SetBackgroundFlag(true);
    EXPECT_FALSE(widget.GetBackgroundFlag());
}

TEST_F(ColorWidgetTest, ClickingThePreviousColourTakesItBack)
{
    widget.SetForeground(QColor(10, 20, 30));
    widget.SetRecentColor(QColor(90, 80, 70));
    QWidget* compare = Child("VLColorCompare");
    ASSERT_NE(compare, nullptr);
    QTest::mouseClick(compare, Qt::LeftButton, {}, QPoint(compare->width() / 2, compare->height() - 3));
    EXPECT_EQ(widget.GetForeground(), QColor(90, 80, 70));
}

// Swap exchanges the two colours and the defaults bring back black on white,
// each change told once; the fields follow the active colour.
TEST_F(ColorWidgetTest, SwapAndDefaultsChangeBothColoursAndTellEachOnce)
{
    auto* red = qobject_cast<QSpinBox*>(Child("VLColorRed"));
    ASSERT_NE(red, nullptr);
    widget.SetForeground(QColor(10, 20, 30));
    widget.SetBackground(QColor(200, 210, 220));
    QSignalSpy foreground(&widget, &VLColorWidget::ForegroundChanged);
    QSignalSpy background(&widget, &VLColorWidget::BackgroundChanged);
    const QPoint swap(48, 8);
    const QPoint defaults(8, 48);

    ClickSwatch(swap);
    EXPECT_EQ(widget.GetForeground(), QColor(200, 210, 220));
    EXPECT_EQ(widget.GetBackground(), QColor(10, 20, 30));
    EXPECT_EQ(red->value(), 200);
    ASSERT_EQ(foreground.count(), 1);
    ASSERT_EQ(background.count(), 1);
    EXPECT_EQ(foreground.at(0).at(0).value<QColor>(), QColor(200, 210, 220));
    EXPECT_EQ(background.at(0).at(0).value<QColor>(), QColor(10, 20, 30));

    ClickSwatch(QPoint(50, 50)); // the background active
    ClickSwatch(defaults);
    EXPECT_EQ(widget.GetForeground(), QColor(0, 0, 0));
    EXPECT_EQ(widget.GetBackground(), QColor(255, 255, 255));
    EXPECT_EQ(red->value(), 255);
    EXPECT_EQ(foreground.count(), 2);
    EXPECT_EQ(background.count(), 2);
    ClickSwatch(defaults);
    EXPECT_EQ(foreground.count(), 2);
    EXPECT_EQ(background.count(), 2);

    // Defaults of the owner's choosing (white over black for a mask).
    widget.SetDefaultColors(QColor(255, 255, 255), QColor(0, 0, 0));
    ClickSwatch(defaults);
    EXPECT_EQ(widget.GetForeground(), QColor(255, 255, 255));
    EXPECT_EQ(widget.GetBackground(), QColor(0, 0, 0));
}

// A drag tells each new colour once, nothing for moves that change nothing
// or for the release, and the last colour told is the one the widget keeps.
TEST_F(ColorWidgetTest, ADragInTheFieldTellsEachNewColourOnceAndEndsOnTheLast)
{
    QWidget* field = Child("VLColorField");
    ASSERT_NE(field, nullptr);
    QSignalSpy foreground(&widget, &VLColorWidget::ForegroundChanged);
    const QPoint path[] = {QPoint(20, 20), QPoint(20, 20), QPoint(60, 30), QPoint(60, 30), QPoint(-40, -40),
                           QPoint(field->width() + 40, field->height() / 2)};
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(10, 10));
    for (const QPoint& point : path) {
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
    }
    QTest::mouseRelease(field, Qt::LeftButton, {}, path[std::size(path) - 1]);
    ASSERT_EQ(foreground.count(), 5);
    EXPECT_EQ(foreground.last().at(0).value<QColor>(), widget.GetForeground());
    EXPECT_EQ(widget.GetForeground().hsvSaturation(), 255); // past the right edge: full saturation
    EXPECT_EQ(foreground.at(3).at(0).value<QColor>(), QColor(255, 255, 255)); // past the top left corner
}

// The marker is whole wherever the colour puts it: black, the start colour,
// puts it in the corner, where it must show as much of its white ring as it
// does inside the square.
TEST_F(ColorWidgetTest, TheMarkerIsWholeInTheCornerOfTheSquare)
{
    QWidget* field = Child("VLColorField");
    ASSERT_NE(field, nullptr);
    QPalette grey = field->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    field->setPalette(grey);
    // The square's lowest rows are close to black: what is light there is the marker.
    const auto lightPixelsAtTheBottom = [field] {
        const QImage image = field->grab().toImage();
        int count = 0;
        for (int y = image.height() - 28; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
        }
        return count;
    };
    widget.SetForeground(QColor::fromHsv(0, 128, 12)); // dark, inside the square
    const int inside = lightPixelsAtTheBottom();
    ASSERT_GT(inside, 10);
    widget.SetForeground(QColor(0, 0, 0));
    EXPECT_GE(lightPixelsAtTheBottom(), inside * 9 / 10);
}

// Every grey shows itself in every field and keeps the hue the user had, so
// a grey picked on the way does not send the square and the strip to red.
TEST_F(ColorWidgetTest, GreysShowThemselvesAndKeepTheHue)
{
    auto* hue = qobject_cast<QSpinBox*>(Child("VLColorHue"));
    auto* saturation = qobject_cast<QSpinBox*>(Child("VLColorSaturation"));
    auto* brightness = qobject_cast<QSpinBox*>(Child("VLColorBrightness"));
    auto* red = qobject_cast<QSpinBox*>(Child("VLColorRed"));
    auto* hex = qobject_cast<QLineEdit*>(Child("VLColorHex"));
    ASSERT_TRUE(hue && saturation && brightness && red && hex);
    hue->setValue(200);
    for (int level = 0; level < 256; ++level) {
        const QColor grey(level, level, level);
        widget.SetForeground(grey);
        ASSERT_EQ(red->value(), level);
        ASSERT_EQ(hex->text(), grey.name().mid(1).toUpper());
        ASSERT_EQ(saturation->value(), 0);
        ASSERT_EQ(brightness->value(), int(std::lround(level * 100.0 / 255.0)));
        ASSERT_EQ(hue->value(), 200) << level;
    }
    saturation->setValue(100); // the grey takes colour again in the kept hue
    EXPECT_EQ(widget.GetForeground().hsvHue(), 200);
}

// The number field takes six digits or the short form of three; what is neither
// changes nothing and is put back, so the field never shows another colour than the swatch.
TEST_F(ColorWidgetTest, TheNumberFieldTakesSixOrThreeDigitsAndPutsBackTheRest)
{
    auto* hex = qobject_cast<QLineEdit*>(Child("VLColorHex"));
    ASSERT_NE(hex, nullptr);
    const struct
    {
        const char* typed;
        QColor expected;
        const char* shown;
    } cases[] = {
        {"12ab3c", QColor(0x12, 0xab, 0x3c), "12AB3C"},
        {"f80", QColor(0xff, 0x88, 0x00), "FF8800"},
        {"fff", QColor(255, 255, 255), "FFFFFF"},
        {"f8", QColor(255, 255, 255), "FFFFFF"},
        {"", QColor(255, 255, 255), "FFFFFF"},
        {"12g4", QColor(0x11, 0x22, 0x44), "112244"}, // the "g" is refused: "124"
    };
    for (const auto& c : cases) {
        hex->setFocus();
        hex->selectAll();
        QTest::keyClick(hex, Qt::Key_Delete);
        QTest::keyClicks(hex, QString::fromLatin1(c.typed));
        QTest::keyClick(hex, Qt::Key_Return);
        EXPECT_EQ(widget.GetForeground(), c.expected) << c.typed;
        EXPECT_EQ(hex->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

// A colour copied from elsewhere usually comes with its "#" and maybe spaces
// around it; anything else pasted is refused and changes nothing.
TEST_F(ColorWidgetTest, TheNumberFieldTakesAPastedColourWithItsHashSign)
{
    auto* hex = qobject_cast<QLineEdit*>(Child("VLColorHex"));
    ASSERT_NE(hex, nullptr);
    widget.SetForeground(QColor(1, 2, 3));
    const struct
    {
        const char* pasted;
        QColor expected;
    } cases[] = {
        {"#12ab3c", QColor(0x12, 0xab, 0x3c)}, {" #F80 ", QColor(0xff, 0x88, 0x00)},
        {"  0a0B0c\t", QColor(0x0a, 0x0b, 0x0c)}, {"#12ab3c4", QColor(0x0a, 0x0b, 0x0c)},
        {"rgb(1,2,3)", QColor(0x0a, 0x0b, 0x0c)}, {"##123456", QColor(0x0a, 0x0b, 0x0c)},
        {"# 123456", QColor(0x0a, 0x0b, 0x0c)},
    };
    for (const auto& c : cases) {
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        hex->setFocus();
        hex->selectAll();
        hex->paste();
        QTest::keyClick(hex, Qt::Key_Return);
        EXPECT_EQ(widget.GetForeground(), c.expected) << c.pasted;
        EXPECT_EQ(hex->text(), c.expected.name().mid(1).toUpper()) << c.pasted;
    }
}

// Editing one of hue, saturation and brightness keeps the other two as the
// colour has them, not as rounded to the whole percent the fields show: a
// hue moved away and back gives the colour back, and a dark grey does not
// turn black.
TEST_F(ColorWidgetTest, EditingOneOfHueSaturationAndBrightnessKeepsTheOthersExact)
{
    auto* hue = qobject_cast<QSpinBox*>(Child("VLColorHue"));
    auto* saturation = qobject_cast<QSpinBox*>(Child("VLColorSaturation"));
    auto* brightness = qobject_cast<QSpinBox*>(Child("VLColorBrightness"));
    ASSERT_TRUE(hue && saturation && brightness);
    const QColor colors[] = {QColor(1, 1, 1),     QColor(254, 254, 254), QColor(128, 128, 128), QColor(1, 0, 0),
                             QColor(4, 2, 2),     QColor(255, 254, 254), QColor(180, 100, 100), QColor(200, 30, 40),
                             QColor(255, 0, 1),   QColor(0, 0, 255),     QColor(30, 20, 25),    QColor(3, 250, 251)};
    for (const QColor& color : colors) {
        widget.SetForeground(color);
        const int h = hue->value();
        const int s = saturation->value();
        const int b = brightness->value();
        hue->setValue((h + 1) % 360);
        hue->setValue(h);
        // Whole degrees may not hold the colour's hue exactly; its brightness
        // they always hold, and a grey stays that grey.
        EXPECT_EQ(widget.GetForeground().value(), color.value()) << color.name().toStdString();
        if (color.hsvSaturation() == 0) {
            EXPECT_EQ(widget.GetForeground().name(), color.name());
        }
        EXPECT_EQ(saturation->value(), s) << color.name().toStdString();
        EXPECT_EQ(brightness->value(), b) << color.name().toStdString();
        if (s > 0 && s < 100) {
            saturation->setValue(s + 1);
            saturation->setValue(s);
            EXPECT_EQ(widget.GetForeground().value(), color.value()) << color.name().toStdString();
        }
    }
}

// The hue strip moves the point picked in the square round the hues: dragged
// away and back it gives the picked colour back, dark and pale ones too,
// whose saturation the eight-bit colour holds only roughly.
TEST_F(ColorWidgetTest, AHueDraggedAwayAndBackGivesThePickedColourBack)
{
    QWidget* field = Child("VLColorField");
    QWidget* strip = Child("VLHueStrip");
    ASSERT_TRUE(field && strip);
    const int right = field->width() - 1;
    const int bottom = field->height() - 1;
    const QPoint points[] = {QPoint(right / 2, bottom - 2), QPoint(right / 3, bottom - 1), QPoint(5, 5),
                             QPoint(right, bottom - 3), QPoint(right / 2, bottom / 2), QPoint(2, bottom / 3)};
    const int away[] = {strip->height() / 2, 6, strip->height() - 6};
    for (const QPoint& point : points) {
        for (int y : away) {
            QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(10, 30));
            QTest::mouseClick(field, Qt::LeftButton, {}, point);
            const QColor picked = widget.GetForeground();
            QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(10, y));
            QMouseEvent back(QEvent::MouseMove, QPoint(10, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &back);
            QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(10, 30));
            EXPECT_EQ(widget.GetForeground().name(), picked.name()) << point.x() << "," << point.y() << " " << y;
        }
    }
}

// The number field holds six of the widest digits whole with the frame and
// padding the themes give fields: nothing of the colour's number is
// scrolled out of sight.
TEST(ColorWidgetLook, TheNumberFieldShowsTheWholeNumberInAThemedField)
{
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #2c2c2c; padding: 2px 4px; }"));
    {
        VLColorWidget widget;
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        auto* hex = widget.findChild<QLineEdit*>(QStringLiteral("VLColorHex"));
        ASSERT_NE(hex, nullptr);
        QString widest;
        for (QChar digit : QStringLiteral("0123456789ABCDEF")) {
            if (widest.isEmpty() || hex->fontMetrics().horizontalAdvance(digit) >
                                        hex->fontMetrics().horizontalAdvance(widest.at(0)))
                widest = QString(digit);
        }
        const QString number = widest.repeated(6);
        widget.SetForeground(QColor(QLatin1Char('#') + number));
        ASSERT_EQ(hex->text(), number);
        hex->setFocus();
        hex->setCursorPosition(6);
        hex->grab(); // the field scrolls its text as it paints
        const int end = hex->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        hex->setCursorPosition(0);
        hex->grab();
        const int start = hex->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        EXPECT_EQ(end - start, hex->fontMetrics().horizontalAdvance(number));
    }
    qApp->setStyleSheet(sheet);
}

TEST_F(ColorWidgetTest, SaveAndRestoreRoundTrip)
{
    widget.SetForeground(QColor(12, 34, 56));
    widget.SetBackground(QColor(250, 240, 230, 128));
    widget.SetRecentColor(QColor(1, 2, 3));
    const QByteArray state = static_cast<const VLColorWidget&>(widget).Save();

    VLColorWidget other;
    QSignalSpy foreground(&other, &VLColorWidget::ForegroundChanged);
    ASSERT_TRUE(other.Restore(state));
    EXPECT_EQ(other.GetForeground(), QColor(12, 34, 56));
    EXPECT_EQ(other.GetBackground(), QColor(250, 240, 230, 128));
    EXPECT_EQ(other.GetRecentColor(), QColor(1, 2, 3));
    EXPECT_EQ(foreground.count(), 1);
    EXPECT_EQ(other.Save(), state);
}

// Callers restore from settings files a user can edit: anything but a whole
// block of ours leaves the widget as it was.
TEST_F(ColorWidgetTest, RestoreRefusesTruncatedAndForeignBlocksAndChangesNothing)
{
    VLColorWidget source;
    source.SetForeground(QColor(12, 34, 56));
    source.SetRecentColor(QColor(7, 8, 9));
    const QByteArray good = source.Save();

    const auto block = [](quint32 magic, quint16 version, int model) {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << magic << version << QColor(1, 1, 1) << QColor(2, 2, 2);
        // A colour written by hand: colour model, alpha, three channels, padding.
        out << qint8(model) << quint16(0xffff) << quint16(0) << quint16(0) << quint16(0) << quint16(0);
        return data;
    };

    QList<QByteArray> bad = {QByteArray(), QByteArray("garbage"), good + QByteArray(1, '\0'),
                             block(0x564C4357, 2, 1), block(0x12345678, 1, 1), block(0x564C4357, 1, 42),
                             block(0x564C4357, 1, -3)};
    for (int size = 1; size < good.size(); ++size)
        bad << good.left(size);

    widget.SetForeground(QColor(100, 110, 120));
    QSignalSpy foreground(&widget, &VLColorWidget::ForegroundChanged);
    QSignalSpy background(&widget, &VLColorWidget::BackgroundChanged);
    for (const QByteArray& data : bad) {
        EXPECT_FALSE(widget.Restore(data)) << data.toHex().constData();
        EXPECT_EQ(widget.GetForeground(), QColor(100, 110, 120));
        EXPECT_EQ(widget.GetBackground(), QColor(255, 255, 255));
        EXPECT_FALSE(widget.GetRecentColor().isValid());
    }
    EXPECT_EQ(foreground.count(), 0);
    EXPECT_EQ(background.count(), 0);
    EXPECT_TRUE(widget.Restore(block(0x564C4357, 1, 0))); // a block of ours without a previous colour
}

} // namespace
