#include "KTResource.h"

#include "KTKernelTheme.h"

#include "VLTestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kThemes = {"Dark", "Light", "Medium"};

// Points the "theme:" search path at a folder for the length of a test.
class ThemePath
{
public:
    explicit ThemePath(const QString& folder) { QDir::setSearchPaths("theme", {folder}); }
    ~ThemePath() { QDir::setSearchPaths("theme", {}); }
};

QColor Color(KTResource::ConstRole role)
{
    return KTResource::GetData(role).value<QColor>();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The roles that held a value when the program started, before any test
// ran: the table is process-wide and the tests run in any order.
QList<int> g_rolesSetAtStart;

class StartOfProgram : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (int role = 0; role <= 85; ++role)
            if (KTResource::GetData(KTResource::ConstRole(role)).isValid())
                g_rolesSetAtStart.append(role);
    }
};

::testing::Environment* const g_startOfProgram = ::testing::AddGlobalTestEnvironment(new StartOfProgram);

} // namespace

TEST(KTResource, TableIsEmptyUntilInitButTheTreeIsRegistered)
{
    EXPECT_TRUE(g_rolesSetAtStart.isEmpty());

    for (const char* path : {":/application.ini", ":/ExportAndShareResolution.ini", ":/ExportAndShareSize.ini",
                             ":/infodlg.html", ":/legalnoticesdlg.html", ":/newversiondlg.html",
                             ":/shaders/pass.vert", ":/shaders/selective_colors.frag",
                             ":/fonts/Montserrat-SemiBold.ttf"})
        EXPECT_TRUE(QFile::exists(path)) << path;
}

TEST(KTResource, EveryRoleHasAValueOfItsKindInEachTheme)
{
    for (const QString& theme : kThemes) {
        SCOPED_TRACE(theme.toStdString());
        ThemePath path(":/" + theme);
        KTResource::InitResource();

        // Every theme key is in the theme's own file: no role falls back to
        // its built-in default by accident.
        QSettings file("theme:themeconst.ini", QSettings::IniFormat);
        ASSERT_EQ(file.status(), QSettings::NoError);
        EXPECT_EQ(file.allKeys().size(), 73);

        for (int role = 0; role <= 85; ++role) {
            const QVariant value = KTResource::GetData(KTResource::ConstRole(role));
            ASSERT_TRUE(value.isValid()) << role;
            if (role <= 9 || role == 27 || role == 28 || (role >= 48 && role <= 49) || role == 55 || role == 56)
                EXPECT_EQ(value.type(), QVariant::Int) << role;
            else if (role == 24 || role == 25 || role == 26)
                EXPECT_EQ(value.type(), QVariant::Font) << role;
            else if (role == 29)
                EXPECT_EQ(value.type(), QVariant::Point) << role;
            else if (role == 43 || role == 46 || role == 47)
                EXPECT_EQ(value.type(), QVariant::Rect) << role;
            else if ((role >= 61 && role <= 72) || role >= 82) {
                EXPECT_EQ(value.type(), QVariant::String) << role;
                EXPECT_FALSE(value.toString().isEmpty()) << role;
            } else {
                EXPECT_EQ(value.type(), QVariant::Color) << role;
                EXPECT_TRUE(value.value<QColor>().isValid()) << role;
            }
        }
    }
}

TEST(KTResource, ThemesCarryTheirOwnConstants)
{
    struct Case
    {
        const char* theme;
        QColor layerSelection;
        QColor documentBorder;
        QColor tabCurrentBack;
        const char* link;
        int externalBorder;
        const char* historyHover;
    };
    const Case cases[] = {
        {"Dark", QColor(69, 77, 158), QColor(60, 60, 60), QColor(33, 33, 33), "rgb(78, 99, 215)", 2,
         "VLHistoryItem:hover { background: rgb(55, 55, 55); border: none; }\n"
         "VLHistoryItem QLabel { background: transparent; color: rgb(255, 255, 255); }"},
        {"Light", QColor(130, 145, 235), QColor(235, 235, 235), QColor(214, 214, 214), "rgb(102, 115, 207)", 2,
         "VLHistoryItem:hover { background: rgb(220, 220, 220); border: none; }\n"
         "VLHistoryItem QLabel { background: transparent; color: rgb(3, 3, 3); }"},
        {"Medium", QColor(102, 115, 207), QColor(98, 98, 98), QColor(75, 75, 75), "rgb(175, 190, 244)", 2,
         "VLHistoryItem:hover { background: rgb(81, 81, 84); border: none; }\n"
         "VLHistoryItem QLabel { background: transparent; color: rgb(255, 255, 255); }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        ThemePath path(QString(":/") + c.theme);
        KTResource::InitResource();
        EXPECT_EQ(Color(KTResource::LayerSelectionColor), c.layerSelection);
        EXPECT_EQ(Color(KTResource::DocumentBorderColor), c.documentBorder);
        EXPECT_EQ(Color(KTResource::DocumentTabCurrentBack), c.tabCurrentBack);
        EXPECT_EQ(Color(KTResource::LayerColorNoColor), QColor(0, 0, 0, 0));
        // The link colour stays text: the dialogs paste it into their pages.
        EXPECT_EQ(KTResource::GetData(KTResource::LinkRGB), QVariant(QString(c.link)));
        EXPECT_EQ(KTResource::GetData(KTResource::LayerSelectionExternalBorderWidth).toInt(), c.externalBorder);
        EXPECT_EQ(KTResource::GetData(KTResource::HistoryItemEnabledStyleHover).toString(), QString(c.historyHover));
        EXPECT_TRUE(KTResource::GetData(KTResource::HistoryItemDisabledStyle).toString().contains("font-style: italic;"));
        EXPECT_TRUE(KTResource::GetData(KTResource::RecentListItemTopTextColor).toString().endsWith("};"));

        const QFont top = KTResource::GetData(KTResource::PopupItemAreaTopItemFont).value<QFont>();
        EXPECT_EQ(top.pixelSize(), 12);
        EXPECT_EQ(top.weight(), 75);
        EXPECT_EQ(top.family(), QFont().family());
        const QRect margins = KTResource::GetData(KTResource::WidgetBorderMargins).toRect();
        EXPECT_EQ(QList<int>({margins.left(), margins.top(), margins.right(), margins.bottom()}),
                  QList<int>({3, 0, 3, 3}));
        EXPECT_EQ(KTResource::GetData(KTResource::StyledItemShadowTextOffset).toPoint(), QPoint(2, 2));
        EXPECT_EQ(KTResource::GetData(KTResource::PanelWidth).toInt(), 325);
    }
}

// Loading a theme's constants hands the kernel its share, so the windows it
// paints (title bars, sub-window captions, pop-up lists) take the theme's
// colours and margins, not the built-in ones of the medium theme.
TEST(KTResource, LoadingAThemeHandsTheKernelItsConstants)
{
    struct Case
    {
        const char* theme;
        QColor keyCaption;
        QColor otherCaption;
    };
    const Case cases[] = {
        {"Light", QColor(6, 6, 6), QColor(150, 150, 150)},
        {"Dark", QColor(202, 202, 202), QColor(150, 150, 150)},
        {"Light", QColor(6, 6, 6), QColor(150, 150, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        ThemePath path(QString(":/") + c.theme);
        KTResource::InitResource();
        const KTKernelTheme& kernel = KTKernelTheme::Current();
        EXPECT_EQ(kernel.MdiKeyWindowTitleTextColor, c.keyCaption);
        EXPECT_EQ(kernel.MdiNotKeyWindowTitleTextColor, c.otherCaption);
        EXPECT_EQ(kernel.TitleTextColor, c.keyCaption);
        EXPECT_EQ(kernel.MdiWindowTitleColor, Color(KTResource::MdiWindowTitleColor));
        EXPECT_EQ(kernel.PopupItemAreaBackground, Color(KTResource::PopupItemAreaBackground));
        EXPECT_EQ(kernel.PopupItemAreaTopItemFont, KTResource::GetData(KTResource::PopupItemAreaTopItemFont).value<QFont>());
        EXPECT_EQ(kernel.WidgetBorderMargins, QMargins(3, 0, 3, 3));
    }
    KTKernelTheme::SetCurrent(KTKernelTheme());
}

TEST(KTResource, WithoutAThemeEveryRoleTakesItsDefault)
{
    QDir::setSearchPaths("theme", {});
    KTResource::InitResource();

    EXPECT_EQ(Color(KTResource::DocumentBorderColor), QColor(128, 128, 128));
    EXPECT_EQ(Color(KTResource::LayerSelectionColor), QColor(78, 132, 196));
    const QFont bottom = KTResource::GetData(KTResource::PopupItemAreaBottomItemFont).value<QFont>();
    EXPECT_EQ(bottom.pixelSize(), 8);
    EXPECT_EQ(bottom.weight(), QFont().weight());
    EXPECT_EQ(KTResource::GetData(KTResource::LinkRGB).toString(), QString("rgb(0,0,255)"));
    EXPECT_EQ(KTResource::GetData(KTResource::HistoryItemSelectedStyle).toString(), QString());
    EXPECT_EQ(KTResource::GetData(KTResource::LayerSelectionExternalBorderWidth).toInt(), 1);
    const QRect title = KTResource::GetData(KTResource::TitleBarMargins).toRect();
    EXPECT_EQ(QList<int>({title.left(), title.top(), title.right(), title.bottom()}), QList<int>({5, 0, 5, 0}));

    // The layout constants and the pages do not depend on the theme; the
    // built-in file has no PanelWidth2K.
    EXPECT_EQ(KTResource::GetData(KTResource::PanelWidth2K).toInt(), 460);
    EXPECT_EQ(KTResource::GetData(KTResource::RightSectionWidth).toInt(), 250);
    EXPECT_EQ(KTResource::GetData(KTResource::PanelTopSectionHeight).toInt(), 201);
    EXPECT_FALSE(KTResource::GetData(KTResource::InfoDialogPage).toString().isEmpty());
}

TEST(KTResource, ParsesTheThemeFileLeniently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("themeconst.ini"),
              "[General]\n"
              "PopupItemAreaBorder = \"rgb(119,119,119)\"\n"
              "PopupItemAreaBackground=\"rgb(119, 119, 119, 128, 77)\"\n"
              "PopupItemAreaBackgroundHovered=\"none\"\n"
              "PopupItemAreaTopItemColor=\"rgb(300, 0, 0)\"\n"
              "PopupItemAreaBottomItemColor=rgb(1, 2, 3)\n"
              "StyleItemFont=\"Font(\\\"Serif\\\", 14, 63)\"\n"
              "PopupItemAreaTopItemFont=\"Font(\\\"\\\", 13, 99)\"\n"
              "PopupItemAreaBottomItemFont=\"no quotes 9 40\"\n"
              "InternalLayerMargins=\"Margins(3, 0, 3, 3)\"\n"
              "TitleBarMargins=\"Margins(-4, 7)\"\n"
              "StyledItemShadowTextOffset=\"Point(9)\"\n"
              "StyleItemSelectedMargin=12\n"
              "LinkRGB=\"rgb(1, 2, 3)\"\n");
    ThemePath path(dir.path());
    KTResource::InitResource();

    EXPECT_EQ(Color(KTResource::PopupItemAreaBorder), QColor(119, 119, 119));
    EXPECT_EQ(Color(KTResource::PopupItemAreaBackground), QColor(119, 119, 119, 128));
    EXPECT_EQ(Color(KTResource::PopupItemAreaBackgroundHovered), QColor(0, 0, 0));
    EXPECT_FALSE(Color(KTResource::PopupItemAreaTopItemColor).isValid());
    // Unquoted, the commas make a list, which reads as an empty text.
    EXPECT_EQ(Color(KTResource::PopupItemAreaBottomItemColor), QColor(0, 0, 0));
    // Keys the file lacks keep their defaults.
    EXPECT_EQ(Color(KTResource::LayerSelectionColor), QColor(78, 132, 196));

    const QFont styled = KTResource::GetData(KTResource::StyleItemFont).value<QFont>();
    EXPECT_EQ(styled.family(), QString("Serif"));
    EXPECT_EQ(styled.pixelSize(), 14);
    EXPECT_EQ(styled.weight(), 63);
    const QFont top = KTResource::GetData(KTResource::PopupItemAreaTopItemFont).value<QFont>();
    EXPECT_EQ(top.family(), QFont().family());
    EXPECT_EQ(top.pixelSize(), 13);
    EXPECT_EQ(top.weight(), QFont().weight());
    const QFont bottom = KTResource::GetData(KTResource::PopupItemAreaBottomItemFont).value<QFont>();
    EXPECT_EQ(bottom.pixelSize(), 10);
    EXPECT_EQ(bottom.weight(), 50);

    const QRect margins = KTResource::GetData(KTResource::InternalLayerMargins).toRect();
    EXPECT_EQ(QList<int>({margins.left(), margins.top(), margins.right(), margins.bottom()}),
              QList<int>({3, 0, 3, 3}));
    const QRect partial = KTResource::GetData(KTResource::TitleBarMargins).toRect();
    EXPECT_EQ(QList<int>({partial.left(), partial.top(), partial.right(), partial.bottom()}),
              QList<int>({4, 7, 0, 0}));
    EXPECT_EQ(KTResource::GetData(KTResource::StyledItemShadowTextOffset).toPoint(), QPoint(9, 0));
    EXPECT_EQ(KTResource::GetData(KTResource::StyleItemSelectedMargin).toInt(), 12);
    EXPECT_EQ(KTResource::GetData(KTResource::LinkRGB).toString(), QString("rgb(1, 2, 3)"));

    // A later call with another theme replaces every value.
    QDir::setSearchPaths("theme", {":/Light"});
    KTResource::InitResource();
    EXPECT_EQ(Color(KTResource::PopupItemAreaBorder), QColor(201, 201, 201));
    EXPECT_EQ(KTResource::GetData(KTResource::StyleItemSelectedMargin).toInt(), 3);
}

TEST(KTResource, PagesFillEveryPlaceholder)
{
    QDir::setSearchPaths("theme", {":/Dark"});
    KTResource::InitResource();

    struct Case
    {
        KTResource::ConstRole role;
        int placeholders;
        QStringList mustHold;
    };
    const Case cases[] = {
        {KTResource::InfoDialogPage, 13,
         {"theme:velmora.png", "href=\"preferences\"", "href=\"mailto:v7\">v7</a>", "href=\"manual\">v10</a>",
          "color: v13", "MS Shell Dlg 2"}},
        {KTResource::LegalNoticesDialogPage, 2, {"color: v1", "<p>v2</p>", "legal/zlib_COPYRIGHT.txt"}},
        {KTResource::NewVersionDialogPage, 6, {"color: v1", "href=\"v3\">v4</a>", "href=\"v5\">v6</a>"}},
    };
    for (const Case& c : cases) {
        QString page = KTResource::GetData(c.role).toString();
        ASSERT_FALSE(page.isEmpty()) << c.role;
        // The dialogs fill the numbers one after another with QString::arg.
        for (int n = 1; n <= c.placeholders; ++n)
            page = page.arg(QString("v%1").arg(n));
        EXPECT_FALSE(page.contains(QRegularExpression("%\\d"))) << c.role;
        for (const QString& text : c.mustHold)
            EXPECT_TRUE(page.contains(text)) << c.role << " " << text.toStdString();
    }
}

TEST(KTResource, BuiltInFontRegisters)
{
    const int id = QFontDatabase::addApplicationFont(":/fonts/Montserrat-SemiBold.ttf");
    ASSERT_NE(id, -1);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains("Montserrat"));
    // The start page asks for the face by its full name.
    EXPECT_EQ(QFontInfo(QFont("Montserrat SemiBold")).styleName(), QString("SemiBold"));
    QFontDatabase::removeApplicationFont(id);
}

TEST(KTResource, ExportPresetDefaults)
{
    QSettings resolutions(":/ExportAndShareResolution.ini", QSettings::IniFormat);
    EXPECT_EQ(resolutions.value("Version").toString(), QString("2.3.0"));
    const QStringList expected = {"800x600", "1024x768", "1152x864", "1176x664", "1280x720", "1280x768",
                                  "1280x800", "1280x1024", "1360x768", "1366x768", "1400x1050", "1440x900",
                                  "1600x900", "1600x1200", "1680x1050", "1768x992", "1920x1080", "2048x1152",
                                  "2560x1440"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(resolutions.value(QString("Resolutions/%1").arg(i)).toString(), expected.at(i)) << i;
    EXPECT_FALSE(resolutions.contains(QString("Resolutions/%1").arg(expected.size())));

    QSettings sizes(":/ExportAndShareSize.ini", QSettings::IniFormat);
    EXPECT_EQ(sizes.value("Version").toString(), QString("2.3.0"));
    const QList<qint64> bytes = {262144, 524288, 1048576, 2097152, 3145728, 4194304, 5242880, 7340032, 10485760};
    for (int i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(sizes.value(QString("Sizes/%1").arg(i)).toLongLong(), bytes.at(i)) << i;
    EXPECT_FALSE(sizes.contains(QString("Sizes/%1").arg(bytes.size())));
}
