/*
 * Checks the images, style sheets and bitmaps held under the theme folders of the program's Qt
 * resources: that they exist, decode, have the expected sizes and formats, and differ between
 * themes. ImageNames supplies the list and Carries the exceptions for the first test, while the
 * others work from fixed names. Two tests point the process-wide "theme" search path at one theme
 * after another and clear it at their end, since the setting outlasts a test.
 */
#include "VLTestSupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <map>

namespace {

const QStringList kThemeFolders = {"Dark", "Light", "Medium"};

// The names that only some themes carry: the highlighted close button.
const std::map<QString, QStringList> kThemeOnly = {
    {"titlebarclose_active.png", {"Dark", "Medium"}},
    {"titlebarclose_active@2x.png", {"Dark", "Medium"}},
    {"window_close_hover.png", {"Light"}},
    {"window_close_hover@2x.png", {"Light"}},
};

// One name per line, with blank lines and lines starting with '#' skipped. A list that cannot be
// opened is recorded as a failure but still gives an empty result, which the caller's minimum
// count then stops.
QStringList ImageNames()
{
    QFile file(VLTest::SourceDir() + "/tests/theme_image_names.txt");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith('#'))
            names << name;
    }
    return names;
}

// A name without an entry in kThemeOnly is expected in every theme. "window_close_hover.png" has
// one that lists Light alone, so the answer is true for Light and false for Dark and Medium.
bool Carries(const QString& theme, const QString& name)
{
    const auto it = kThemeOnly.find(name);
    return it == kThemeOnly.end() || it->second.contains(theme);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ThemeImages, EveryNamedImageExistsAndRendersInEachTheme)
{
    const QStringList names = ImageNames();
    // Without this floor a short or empty list would let the loops below pass with little or
    // nothing checked.
    ASSERT_GT(names.size(), 250);
    for (const QString& theme : kThemeFolders) {
        for (const QString& name : names) {
            const QString path = ":/" + theme + "/" + name;
            if (!Carries(theme, name)) {
                // Absence is tested too, so giving a theme one of these images means changing
                // kThemeOnly as well.
                EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
                continue;
            }
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            // Our drawings are SVG under the names the program opens; the
            // image reader finds the format from the content.
            QSvgRenderer svg(path);
            EXPECT_TRUE(svg.isValid()) << path.toStdString();
            const QImage image(path);
            EXPECT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_FALSE(QIcon(path).pixmap(16).isNull()) << path.toStdString();
        }
    }
}

TEST(ThemeImages, ThemeSearchPathFindsImagesWithAndWithoutExtension)
{
    for (const QString& theme : kThemeFolders) {
        // The same "theme:" names lead to another folder on each pass, so the path has to be set
        // before any image is loaded.
        QDir::setSearchPaths("theme", {":/" + theme});
        // Some forms name images without their extension.
        for (const char* name : {"theme:eye", "theme:link", "theme:fulllock", "theme:partiallylock", "theme:picture",
                                 "theme:layermask", "theme:rect_sel.png", "theme:user shape-32.png"})
            EXPECT_FALSE(QImage(name).isNull()) << theme.toStdString() << " " << name;
    }
    QDir::setSearchPaths("theme", {});
}

TEST(ThemeImages, SizesAndHotSpotsFitTheirCallers)
{
    struct Case
    {
        const char* name;
        QSize size;
    };
    const Case sizes[] = {
        {"mdi.tab.close.png", {16, 16}},       {"mdi.tab.close@2x.png", {32, 32}},
        {"preset_photo_landscape.png", {66, 48}}, {"preset_web_portrait.png", {37, 48}},
        {"preset_art_square.png", {48, 48}},      {"preset_clipboard_square.png", {48, 48}},
        {"preset_mobile_phone.png", {26, 48}},    {"preset_mobile_tab.png", {39, 48}},
        {"preset_mobile_watch.png", {41, 48}},    {"rect_sel_24.png", {24, 24}},
        {"group_closed_32.png", {32, 32}},        {"user shape-32.png", {32, 32}},
        {"user shape-32@2x.png", {64, 64}},       {"truetype_icon_16.png", {16, 16}},
        {"picker_cursor.png", {16, 16}},          {"picker_cursor@2x.png", {32, 32}},
    };
    // A missing image has size 0 x 0 and so fails here as well.
    for (const Case& c : sizes)
        EXPECT_EQ(QImage(QString(":/Medium/") + c.name).size(), c.size) << c.name;

    // A cursor's hot spot must lie on its picture.
    const std::pair<const char*, QPoint> hotSpots[] = {
        {"picker_cursor.png", {2, 14}},     {"bucket_cursor.png", {3, 17}},    {"edit_text_cursor.png", {12, 12}},
        {"text_cursor_editing.png", {7, 12}}, {"zoom_in.png", {15, 8}},        {"replace_sel_cursor.png", {8, 7}},
        {"stamp_sel_cursor.png", {7, 7}},   {"magic_ward_cursor.png", {3, 3}}, {"crop_tool_cursor.png", {7, 7}},
    };
    for (const auto& [name, spot] : hotSpots) {
        const QImage image(QString(":/Dark/") + name);
        // Coordinates start at 0: in a 16 x 16 image (2, 14) is inside and (2, 16) is not. An
        // image that failed to load has an empty rectangle, which contains no point.
        EXPECT_TRUE(image.rect().contains(spot)) << name;
    }
}

TEST(ThemeImages, BitmapsDecodeWithTheirOwnFormats)
{
    for (const QString& theme : kThemeFolders) {
        const QString folder = ":/" + theme + "/";
        for (const auto& [name, format] : {std::pair<const char*, const char*>{"velmora.jpg", "jpeg"},
                                           {"Velmora.ico", "ico"},
                                           {"print.PNG", "png"},
                                           {"prestart.preloader.gif", "gif"}}) {
            QImageReader reader(folder + name);
            EXPECT_EQ(reader.format(), QByteArray(format)) << name;
            EXPECT_FALSE(reader.read().isNull()) << theme.toStdString() << " " << name;
        }
        QImageReader animation(folder + "prestart.preloader.gif");
        // Reading one image above proves only the first frame; the count notices an animation that
        // lost some.
        EXPECT_EQ(animation.imageCount(), 8);
        EXPECT_FALSE(QIcon(folder + "Velmora.ico").isNull());
    }
}

TEST(ThemeImages, StyleSheetsParseAndNameExistingImages)
{
    // Captures what follows the prefix: "url(theme:eye.png)" gives "eye.png". Addresses in quotes
    // or without the prefix do not match and go unchecked.
    const QRegularExpression url("url\\(theme:([^)]+)\\)");
    // Must exist before the first sheet is applied, because Qt reports a sheet it cannot parse
    // only through the log.
    VLTest::LogCapture log;
    for (const QString& theme : kThemeFolders) {
        const QString sheet = QString::fromUtf8(Read(":/" + theme + "/velmora.qss"));
        ASSERT_FALSE(sheet.isEmpty()) << theme.toStdString();
        auto it = url.globalMatch(sheet);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(":/" + theme + "/" + name)) << name.toStdString();
        }
        QDir::setSearchPaths("theme", {":/" + theme});
        qApp->setStyleSheet(sheet);
        // Polishing and drawing a real widget makes Qt work out the sheet's rules instead of
        // merely storing its text.
        QPushButton button("x");
        button.ensurePolished();
        button.grab();
    }
    // The application object outlives this test, so the last theme's sheet would otherwise style
    // later widgets.
    qApp->setStyleSheet(QString());
    QDir::setSearchPaths("theme", {});
    for (const VLTest::LogCapture::Message& message : log.Messages()) {
        if (message.type == QtWarningMsg || message.type == QtCriticalMsg) {
            EXPECT_FALSE(message.text.contains("parse", Qt::CaseInsensitive)) << message.text.toStdString();
        }
    }
}

TEST(ThemeImages, TheThreeThemesDiffer)
{
    for (const char* name : {"themeconst.ini", "velmora.qss", "rect_sel.png", "velmora.jpg", "layers.png"}) {
        // Equal contents fall together in the set, so the size reaches 3 only when no two themes
        // share the file; one shared pair gives 2.
        QSet<QByteArray> digests;
        for (const QString& theme : kThemeFolders)
            digests.insert(QCryptographicHash::hash(Read(":/" + theme + "/" + name), QCryptographicHash::Md5));
        EXPECT_EQ(digests.size(), 3) << name;
    }
}
