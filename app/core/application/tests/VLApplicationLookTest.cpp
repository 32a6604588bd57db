// Themes, working colours, languages and translations.
#include "VLApplication.h"
#include "VLApplication_p.h"
#include "VLCoreTestSupport.h"

#include "KTResource.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

using VLCoreTest::LogCapture;
using VLCoreTest::ScopedFolders;

namespace {

// Restores the application's style sheet, theme and search path afterwards.
class ThemeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        VLApplication* app = VLApplication::GetInstance();
        app->setStyleSheet(QString());
        VLApplicationPrivate::Instance()->theme = Medium;
        QDir::setSearchPaths("theme", {});
    }
    ScopedFolders folders;
};

QString ThemeFolder(const QTemporaryDir& dir, const QByteArray& sheet)
{
    EXPECT_TRUE(VLCoreTest::WriteFile(dir.path() + "/velmora.qss", sheet));
    return dir.path();
}

} // namespace

TEST_F(ThemeTest, StoredThemeNames)
{
    EXPECT_EQ(VLApplication::GetApplicationTheme(), Dark);
    const std::pair<VLTheme, const char*> table[] = {
        {Dark, ":/Dark"}, {Light, ":/Light"}, {Medium, ":/Medium"}, {VLTheme(0), ""}, {VLTheme(4), ""}};
    for (const auto& row : table) {
        EXPECT_EQ(VLApplication::GetName(row.first), QString(row.second));
        VLApplication::SetApplicationTheme(row.first);
        EXPECT_EQ(VLApplication::GetUserValue("Theme/Path", "unset").toString(), QString(row.second));
        // Anything but the medium and light folders reads as dark.
        EXPECT_EQ(VLApplication::GetApplicationTheme(), row.first == Light || row.first == Medium ? row.first : Dark);
    }
}

TEST_F(ThemeTest, WithoutAStoredThemeTheDarkOneApplies)
{
    if (!QFile::exists(":/Dark/velmora.qss"))
        GTEST_SKIP() << "built-in themes are not linked";
    VLApplication* app = VLApplication::GetInstance();
    EXPECT_EQ(VLApplication::GetTheme(), Medium);
    ASSERT_TRUE(app->LoadTheme());
    EXPECT_EQ(VLApplication::GetTheme(), Dark);
    EXPECT_EQ(app->GetTheme(), Dark);
    EXPECT_EQ(QDir::searchPaths("theme"), QStringList{":/Dark"});
    QFile sheet(":/Dark/velmora.qss");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_EQ(app->styleSheet(), QString::fromLatin1(sheet.readAll()));
    // The theme constants are read through the search path just set, as the
    // program does right after loading the theme.
    KTResource::InitResource();
    EXPECT_EQ(KTResource::GetData(KTResource::ConstRole(85)).toString(), "rgb(78, 99, 215)");
}

TEST_F(ThemeTest, StyleSheetOfTheStoredFolderIsApplied)
{
    VLApplication* app = VLApplication::GetInstance();
    QTemporaryDir first;
    QTemporaryDir second;
    VLApplication::SetUserValue("Theme/Path", ThemeFolder(first, "QWidget { color: red; }"));
    ASSERT_TRUE(app->LoadTheme());
    EXPECT_EQ(app->styleSheet(), "QWidget { color: red; }");
    EXPECT_EQ(VLApplication::GetTheme(), Dark);

    // A second load reads the new folder, not the first one.
    VLApplication::SetUserValue("Theme/Path", ThemeFolder(second, "QWidget { color: blue; }"));
    ASSERT_TRUE(app->LoadTheme());
    EXPECT_EQ(app->styleSheet(), "QWidget { color: blue; }");
}

TEST_F(ThemeTest, UnreadableStyleSheetKeepsTheTheme)
{
    VLApplication* app = VLApplication::GetInstance();
    QTemporaryDir empty;
    VLApplication::SetUserValue("Theme/Path", empty.path());
    LogCapture log;
    EXPECT_FALSE(app->LoadTheme());
    EXPECT_TRUE(log.Has("Load theme error."));
    EXPECT_EQ(VLApplication::GetTheme(), Medium);
    EXPECT_TRUE(app->styleSheet().isEmpty());
}

TEST(VLApplicationColors, DefaultsAndStoredForms)
{
    ScopedFolders folders;
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::white));
    EXPECT_EQ(VLApplication::GetForeground(), QColor(Qt::black));
    EXPECT_EQ(VLApplication::GetMaskBackground(), QColor(Qt::black));
    EXPECT_EQ(VLApplication::GetMaskForeground(), QColor(Qt::white));

    VLApplication::SetUserValue("Colors/Background", "red");
    EXPECT_EQ(VLApplication::GetBackground(), QColor(Qt::red));
    VLApplication::SetUserValue("Colors/Background", "#00ff00");
    EXPECT_EQ(VLApplication::GetBackground(), QColor(0, 255, 0));
}

TEST(VLApplicationColors, AStoredValueThatIsNoColourReadsAsTheDefault)
{
    // The file is the user's to edit: text that names no colour, a number or
    // an empty value must not become a colour nobody chose (an invalid one
    // paints black, so a white background turned black).
    ScopedFolders folders;
    const struct
    {
        const char* key;
        QColor (*get)();
        QColor fallback;
    } rows[] = {
        {"Colors/Background", &VLApplication::GetBackground, Qt::white},
        {"Colors/Foreground", &VLApplication::GetForeground, Qt::black},
        {"Colors/Mask/Background", &VLApplication::GetMaskBackground, Qt::black},
        {"Colors/Mask/Foreground", &VLApplication::GetMaskForeground, Qt::white},
    };
    for (const auto& row : rows) {
        for (const QVariant& stored : {QVariant("no colour at all"), QVariant(12), QVariant(""), QVariant(QColor())}) {
            VLApplication::SetUserValue(row.key, stored);
            EXPECT_EQ(row.get(), row.fallback) << row.key << " " << stored.toString().toStdString();
        }
    }
}

TEST(VLApplicationColors, OnlyARealChangeIsStoredAndAnnounced)
{
    ScopedFolders folders;
    VLApplication* app = VLApplication::GetInstance();
    struct Row
    {
        void (*set)(const QColor&);
        QColor (*get)();
        void (VLApplication::*signal)();
        QColor initial;
    };
    const Row rows[] = {
        {&VLApplication::SetBackground, &VLApplication::GetBackground, &VLApplication::BackgroundChanged, Qt::white},
        {&VLApplication::SetForeground, &VLApplication::GetForeground, &VLApplication::ForegroundChanged, Qt::black},
        {&VLApplication::SetMaskBackground, &VLApplication::GetMaskBackground, &VLApplication::MaskBackgroundChanged, Qt::black},
        {&VLApplication::SetMaskForeground, &VLApplication::GetMaskForeground, &VLApplication::MaskForegroundChanged, Qt::white},
    };
    for (const Row& row : rows) {
        QSignalSpy changed(app, row.signal);
        const QByteArray before = VLCoreTest::ReadFile(folders.UserIni());
        row.set(row.initial);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(VLCoreTest::ReadFile(folders.UserIni()), before);
        row.set(QColor(10, 20, 30));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(row.get(), QColor(10, 20, 30));
        row.set(QColor(10, 20, 30));
        EXPECT_EQ(changed.count(), 1);
        row.set(row.initial);
    }
}

TEST(VLApplicationColors, RecentColoursAndGradient)
{
    VLApplication* app = VLApplication::GetInstance();
    // The colours are the application's: start from known ones, whatever an
    // earlier test (or an earlier round of this one) left.
    app->SetRecentColor(Qt::black);
    app->SetRecentPicker(Qt::black);
    QSignalSpy recent(app, &VLApplication::RecentColorChanged);
    QSignalSpy picker(app, &VLApplication::RecentPickerChanged);
    app->SetRecentColor(Qt::red);
    app->SetRecentColor(Qt::red);
    app->SetRecentPicker(Qt::blue);
    app->SetRecentPicker(Qt::green);
    ASSERT_EQ(recent.count(), 1);
    EXPECT_EQ(recent.at(0).at(0).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(picker.count(), 2);

    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0.5, Qt::red);
    VLApplication::SetGradient(QBrush(gradient));
    EXPECT_EQ(VLApplication::GetGradient(), QBrush(gradient));
}

namespace {

// Loads translations and takes every translator out again afterwards, so
// the other tests keep reading English texts.
class LanguageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        VLApplication* app = VLApplication::GetInstance();
        for (QTranslator* translator : app->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    ScopedFolders folders;
};

} // namespace

TEST_F(LanguageTest, InstalledLanguagesAndNames)
{
    VLApplication* app = VLApplication::GetInstance();
    // The build ships these six, in scan order.
    EXPECT_EQ(app->GetLanguages(), QStringList({"en", "de", "ru", "sv", "fr", "pt"}));
    if (app->GetLanguage().isEmpty()) {
        EXPECT_TRUE(VLApplication::GetLanguageName("de").isEmpty());
    }

    ASSERT_TRUE(app->LoadLanguage("de"));
    EXPECT_EQ(app->GetLanguage(), "de");
    EXPECT_EQ(VLApplication::GetLanguageName("de"), QString::fromUtf8("Deutsch"));
    EXPECT_EQ(VLApplication::GetLanguageName("sv"), QString::fromUtf8("Schwedisch"));
    EXPECT_TRUE(VLApplication::GetLanguageName("xx").isEmpty());
    // The stored language is not touched by a successful load.
    EXPECT_FALSE(QFile::exists(folders.UserIni()));

    ASSERT_TRUE(app->LoadLanguage("ru"));
    EXPECT_EQ(VLApplication::GetLanguageName("fr"), QString::fromUtf8("Французский"));
}

TEST_F(LanguageTest, MissingLanguageFallsBackToEnglish)
{
    VLApplication* app = VLApplication::GetInstance();
    for (const char* code : {"xx", "../en.lproj/..", ""}) {
        LogCapture log;
        EXPECT_TRUE(app->LoadLanguage(code)) << code;
        EXPECT_TRUE(log.Has(QString("Translations for \"%1\" language not found.").arg(code))) << code;
        EXPECT_EQ(app->GetLanguage(), "en");
        EXPECT_EQ(VLApplication::GetUserValue("Language/Index").toString(), "en");
        EXPECT_EQ(VLApplication::GetLanguageName("pt"), "Portuguese");
    }
}

TEST_F(LanguageTest, BatchTranslationNeedsItsFile)
{
    VLApplication* app = VLApplication::GetInstance();
    const int before = app->findChildren<QTranslator*>().size();
    LogCapture log;
    EXPECT_FALSE(app->LoadLanguageForBatch("de"));
    EXPECT_FALSE(app->LoadLanguageForBatch("xx"));
    EXPECT_TRUE(log.Has("Translations for \"de\" language not found."));
    EXPECT_EQ(app->findChildren<QTranslator*>().size(), before);
    EXPECT_TRUE(app->GetLanguage() != "xx");
}

TEST(VLApplicationLanguages, DefaultLanguageIsTheInstallLanguage)
{
    const QString install = VLApplication::GetResourcePath() + "/settings/installsettings.ini";
    if (QFile::exists(install)) {
        QSettings settings(install, QSettings::IniFormat);
        EXPECT_EQ(VLApplication::GetDefaultLanguage(), settings.value("Language/Index", "en").toString());
    } else {
        EXPECT_EQ(VLApplication::GetDefaultLanguage(), "en");
    }
}
