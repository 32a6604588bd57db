// Themes, working colours, languages and translations of the application
// object.

#include "VLApplication.h"
#include "VLApplication_p.h"
#include "VLDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

namespace {

// The value under this key is a theme folder such as ":/Light", not the number of the theme.
const char* const kThemeKey = "Theme/Path";
const char* const kDefaultThemeFolder = ":/Dark";
// The "theme:" prefix is resolved through the search path that LoadTheme sets, so the name leads
// to a file only after that step.
const char* const kStyleSheet = "theme:velmora.qss";
const char* const kFallbackLanguage = "en";

// Read on the GUI thread only, as the theme itself.
VLTheme s_themeWithoutObject = Medium;

// The name is only marked for translation here. LoadLanguage translates it with tr() once the
// translators are installed.
struct LanguageEntry
{
    const char* code;
    const char* name;
};

// In scan order; the names are translated in the context of VLApplication.
const LanguageEntry kLanguages[] = {
    {"en", QT_TRANSLATE_NOOP("VLApplication", "English")},
    {"de", QT_TRANSLATE_NOOP("VLApplication", "German")},
    {"ru", QT_TRANSLATE_NOOP("VLApplication", "Russian")},
    {"sv", QT_TRANSLATE_NOOP("VLApplication", "Swedish")},
    {"fr", QT_TRANSLATE_NOOP("VLApplication", "French")},
    {"pt", QT_TRANSLATE_NOOP("VLApplication", "Portuguese")},
};

// The current gradient of the gradient tools, shared by the whole process.
QBrush g_gradient;

QString LanguageFolder(const QString& code)
{
    return code + QStringLiteral(".lproj");
}

// A language code names one folder inside the translations folder; a code
// read from the settings must not lead anywhere else.
bool EnterLanguageFolder(QDir& dir, const QString& code)
{
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\')))
        return false;
    // "en" leads to "en.lproj". When this fails, dir stays in the folder it was in, and
    // LoadLanguage relies on that to try the fallback language from the same starting point.
    return dir.cd(LanguageFolder(code));
}

// A value edited into the file that names no colour reads as the default:
// an invalid colour would paint black wherever it is used.
QColor StoredColor(const char* key, Qt::GlobalColor def)
{
    const QColor color = VLApplication::GetUserValue(QLatin1String(key), QColor(def)).value<QColor>();
    return color.isValid() ? color : QColor(def);
}

} // namespace

// ---------------------------------------------------------------------------
// Themes

bool VLApplication::LoadTheme()
{
    const QString folder = GetUserValue(QLatin1String(kThemeKey), QLatin1String(kDefaultThemeFolder)).toString();
    // The chosen folder alone answers "theme:" names, so a second load
    // cannot keep finding the files of the first theme.
    QDir::setSearchPaths(QStringLiteral("theme"), QStringList{folder});
    QFile file(QString::fromLatin1(kStyleSheet));
    // On failure the style sheet and d->theme stay as they were, although the search path already
    // points to the new folder.
    if (!file.open(QIODevice::ReadOnly)) {
        VL_LOG(QStringLiteral("Load theme error."));
        return false;
    }
    setStyleSheet(QString::fromLatin1(file.readAll()));
    // The theme is recorded only after the sheet was read. A folder that is neither Medium nor
    // Light counts as Dark, and GetApplicationTheme has to keep to the same rule.
    if (folder == GetName(Medium))
        d->theme = Medium;
    else if (folder == GetName(Light))
        d->theme = Light;
    else
        d->theme = Dark;
    return true;
}

VLTheme VLApplication::GetTheme()
{
    // This is the theme last loaded, whereas GetApplicationTheme reads the one chosen in the
    // settings. After SetApplicationTheme the two differ until LoadTheme runs again.
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    return p ? p->theme : s_themeWithoutObject;
}

void VLApplication::SetThemeWithoutObject(VLTheme theme)
{
    s_themeWithoutObject = theme;
}

VLTheme VLApplication::GetApplicationTheme()
{
    const QString folder = GetUserValue(QLatin1String(kThemeKey), QLatin1String(kDefaultThemeFolder)).toString();
    if (folder == GetName(Medium))
        return Medium;
    if (folder == GetName(Light))
        return Light;
    return Dark;
}

void VLApplication::SetApplicationTheme(VLTheme theme)
{
    // Only the choice is stored; the look of the running program changes with the next LoadTheme.
    SetUserValue(QLatin1String(kThemeKey), GetName(theme));
}

QString VLApplication::GetName(VLTheme theme)
{
    // These strings serve both as folders to load from and as the values kept in user.ini. If the
    // Light or Medium string changed, a choice stored earlier would no longer match and would read
    // as Dark.
    switch (theme) {
    case Dark:
        return QStringLiteral(":/Dark");
    case Light:
        return QStringLiteral(":/Light");
    case Medium:
        return QStringLiteral(":/Medium");
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Working colours

QColor VLApplication::GetBackground() { return StoredColor("Colors/Background", Qt::white); }
QColor VLApplication::GetForeground() { return StoredColor("Colors/Foreground", Qt::black); }
QColor VLApplication::GetMaskBackground() { return StoredColor("Colors/Mask/Background", Qt::black); }
QColor VLApplication::GetMaskForeground() { return StoredColor("Colors/Mask/Foreground", Qt::white); }

void VLApplication::SetBackground(const QColor& color)
{
    VLApplication* app = GetInstance();
    // An unset colour compares as its default, so setting white while nothing is stored does
    // nothing. QColor equality includes the colour model, so white given as HSV counts as a change
    // from RGB white. The getter spells its key out while the setter goes through the role table,
    // so a renamed key has to change in both places; the three setters below work the same way.
    if (!app || GetBackground() == color)
        return;
    SetUserValue(ColorsBackground, color);
    emit app->BackgroundChanged();
}

void VLApplication::SetForeground(const QColor& color)
{
    VLApplication* app = GetInstance();
    if (!app || GetForeground() == color)
        return;
    SetUserValue(ColorsForeground, color);
    emit app->ForegroundChanged();
}

void VLApplication::SetMaskBackground(const QColor& color)
{
    VLApplication* app = GetInstance();
    if (!app || GetMaskBackground() == color)
        return;
    SetUserValue(ColorsMaskBackground, color);
    emit app->MaskBackgroundChanged();
}

void VLApplication::SetMaskForeground(const QColor& color)
{
    VLApplication* app = GetInstance();
    if (!app || GetMaskForeground() == color)
        return;
    SetUserValue(ColorsMaskForeground, color);
    emit app->MaskForegroundChanged();
}

void VLApplication::SetRecentColor(const QColor& color)
{
    // Unlike the working colours, the recent colour and the recent picker colour are kept in
    // memory only and are not written to the settings.
    if (color == d->recentColor)
        return;
    d->recentColor = color;
    emit RecentColorChanged(color);
}

void VLApplication::SetRecentPicker(const QColor& color)
{
    if (color == d->recentPicker)
        return;
    d->recentPicker = color;
    emit RecentPickerChanged(color);
}

void VLApplication::SetGradient(const QBrush& brush)
{
    // No signal tells of a new gradient; users of it have to ask GetGradient when they need it.
    g_gradient = brush;
}

QBrush VLApplication::GetGradient()
{
    return g_gradient;
}

// ---------------------------------------------------------------------------
// Languages

void VLApplicationPrivate::ScanLanguages()
{
    const QDir translations(translationsPath);
    for (const LanguageEntry& entry : kLanguages) {
        const QString code = QLatin1String(entry.code);
        // A plain file with the folder's name does not count as a language. Codes are appended in
        // table order, so a second scan would list them twice.
        if (translations.exists(LanguageFolder(code)) && QFileInfo(translations.filePath(LanguageFolder(code))).isDir())
            languages.append(code);
        else
            VL_LOG(QStringLiteral("No %1 translations.").arg(code));
    }
}

QStringList VLApplication::GetLanguages()
{
    return d->languages;
}

QString VLApplication::GetLanguage()
{
    return d->language;
}

QString VLApplication::GetLanguageName(const QString& code)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    // The names are filled in by LoadLanguage, so until it has got that far the answer is empty,
    // as it is for a code outside the table.
    return p ? p->languageNames.value(code) : QString();
}

QString VLApplication::GetDefaultLanguage()
{
    // This reads the settings that came with the installation, not user.ini, so the user's own
    // choice has no effect on the result.
    QSettings install(GetResourcePath() + QStringLiteral("/settings/installsettings.ini"), QSettings::IniFormat);
    return install.value(QLatin1String(kLanguageKey), QLatin1String(kFallbackLanguage)).toString();
}

bool VLApplication::LoadLanguage(const QString& code)
{
    QDir dir(d->translationsPath);
    QString current = code;
    if (!EnterLanguageFolder(dir, code)) {
        VL_LOG(QStringLiteral("Translations for \"%1\" language not found.").arg(code));
        current = QLatin1String(kFallbackLanguage);
        // The fallback is also stored, so the next start asks for "en" directly. Both the setting
        // and d->language have changed even if the "en" folder turns out to be missing and the
        // call returns false.
        SetUserValue(QLatin1String(kLanguageKey), current);
        d->language = current;
        if (!dir.cd(LanguageFolder(current)))
            return false;
    }

    int installed = 0;
    // Qt asks the translator installed last first. As the files are installed in name order, a
    // text found in both a.qm and b.qm comes from b.qm.
    const QStringList files = dir.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        const QString path = dir.absolutePath() + QDir::separator() + name;
        // The application object owns each translator that loads; one that fails is deleted at
        // once and the loop goes on with the next file.
        auto* translator = new QTranslator(this);
        if (translator->load(path)) {
            installTranslator(translator);
            ++installed;
        } else {
            VL_LOG(QStringLiteral("Load translator \"%1\" error.").arg(path));
            delete translator;
        }
    }

    // This has to follow the installation above, because tr() then gives the names in the new
    // language. All six are filled in, also those whose folder was not found by the scan.
    for (const LanguageEntry& entry : kLanguages)
        d->languageNames.insert(QLatin1String(entry.code), tr(entry.name));
    // The language is taken over even when no translator could be loaded; only the return value
    // tells of that.
    d->language = current;
    return installed > 0;
}

bool VLApplication::LoadLanguageForBatch(const QString& code)
{
    QDir dir(d->translationsPath);
    const QString notFound = QStringLiteral("Translations for \"%1\" language not found.").arg(code);
    // The order matters: EnterLanguageFolder moves dir into the language folder, and only then
    // does the check for batch.qm look in the right place. Unlike LoadLanguage there is no
    // fallback here, and the stored setting, d->language and the language names stay untouched.
    if (!EnterLanguageFolder(dir, code) || !dir.exists(QStringLiteral("batch.qm"))) {
        VL_LOG(notFound);
        return false;
    }
    const QString path = dir.absolutePath() + QDir::separator() + QStringLiteral("batch.qm");
    auto* translator = new QTranslator(this);
    if (!translator->load(path)) {
        VL_LOG(QStringLiteral("Load translator \"%1\" error.").arg(path));
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}
