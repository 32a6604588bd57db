/*
 * Sets up the application object and gives the rest of the program access to its settings, pattern
 * list, shared widgets and usage events. The static calls reach their state through
 * VLApplicationPrivate::Instance() and fall back to a default or do nothing when it is null.
 * Settings live in two ini files, and each read or write opens the file anew after a check that it
 * is usable. The typed and numbered accessors end in the string-keyed GetUserValue and
 * SetUserValue, so rules for user.ini belong there. Usage events are turned into JSON and handed
 * to a worker that is created on demand.
 */
#include "VLApplication.h"
#include "VLPatternFiles.h"

#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "VLApplication_p.h"
#include "VLDiagnostics.h"
#include "VLParallel.h"
#include "VLPixelRatioRound.h"
#include "VLPlatformPaths.h"
#include "VLSettingsFileAccess.h"
#include "VLStatisticsService.h"
#include "VLStatisticsWorker.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

namespace {

const char* const kUserIni = "user.ini";
const char* const kAppIni = "app.ini";
// SetUserValue writes this under "Version" only when it finds no user.ini; a file that is already
// there keeps its own entry.
const char* const kUserIniVersion = "2.4.0";
const char* const kTexturePatternKey = "TexturePatternIndex";
constexpr int kProgressTimeoutMs = 2000;

// Keys of the numbered user values; index = role.
const char* const kRoleKeys[] = {
    nullptr,
    "Version",
    "Language/Index",
    "Theme/Path",
    "ColorManagement/WorkingProfileID",
    "ColorManagement/MissingPolicy",
    "ColorManagement/EqualPolicy",
    "ColorManagement/NotEqualPolicy",
    "ColorManagement/ColorSpaceMismatchPolicy",
    "MessagesAndConfirmationsSettings/ShowPNGCompressionSettings",
    "MessagesAndConfirmationsSettings/ShowJPGCompressionSettings",
    "MessagesAndConfirmationsSettings/ShowTIFFCompressionSettings",
    "Save/PathOpen",
    "Save/PathExport",
    "SaveAs/Suffix",
    "Batch/Path/Open",
    "Batch/Path/Input",
    "Batch/Path/Output",
    "Colors/Background",
    "Colors/Foreground",
    "Colors/Mask/Background",
    "Colors/Mask/Foreground",
    "StartupWindow/Show",
    "TexturePatternIndex",
    "ApplicationTemporaryPath",
    "CreateBackupEnabled",
    "CreateBackupDuration",
    "DynamicResolutionScalingEnabled",
    "DynamicResolutionScalingValue",
    "PreviewSplitter",
};
// The leading nullptr is counted too: 30 entries, so roles 1 to 29 name a key. Role 12, for
// example, reads "Save/PathOpen". Inserting a key in the middle would shift the keys of all later
// roles, so the table and the role numbers have to change together.
constexpr int kRoleCount = int(sizeof(kRoleKeys) / sizeof(kRoleKeys[0]));

QString IniPath(const QString& folder, const char* file)
{
    return QDir::toNativeSeparators(folder + QDir::separator() + QLatin1String(file));
}

// Only the full ini paths are stored. The folder getters, and the comparisons in the folder
// setters, get the folder back from the path here.
QString FolderOf(const QString& iniPath)
{
    return QFileInfo(iniPath).absolutePath();
}

} // namespace

// ---------------------------------------------------------------------------
// Private object

VLApplicationPrivate::VLApplicationPrivate(VLApplication* owner) : owner(owner)
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);

    // The application-wide ratio is the highest among the screens, so with one screen at 1.0 and
    // one at 2.0 the value passed on is 2.0. It is read once, at construction.
    const qreal ratio = owner->devicePixelRatio();
    VL_INFO(QStringLiteral("Device pixel ratio is %1").arg(ratio, 0, 'g', QLocale::FloatingPointShortest));
    VLPixelRatioRound::SetPixelRatio(ratio);

    // Both instances have to exist before the Load calls at the end of this constructor; the
    // destructor releases them.
    KTExportResolutions::InitInstance();
    KTExportSizes::InitInstance();

    const QString dataFolder = VLPlatformPaths::DataFolder();
    const QString userDataFolder = VLPlatformPaths::UserDataFolder();
    appIniPath = IniPath(dataFolder, kAppIni);
    userIniPath = IniPath(userDataFolder, kUserIni);
    // The folder is created first, so that a first run does not reach the check below with a
    // folder that was simply never made.
    CreateFolder(userDataFolder);
    // What the user changes is written there on the way and at the exit,
    // when no window is left to tell of it: a folder that takes nothing is
    // told now, once, before any of its files is read.
    VLSettingsFileAccess::CheckFolderWritable(userDataFolder);

    // ScanLanguages reads translationsPath, so the path has to be set before the scan.
    translationsPath = QDir(VLApplication::GetResourcePath() + QStringLiteral("/translations")).absolutePath();
    ScanLanguages();

    KTExportResolutions::Load(userDataFolder + QStringLiteral("/exportandshareresolution.ini"));
    KTExportSizes::Load(userDataFolder + QStringLiteral("/exportandsharesize.ini"));
}

VLApplicationPrivate::~VLApplicationPrivate()
{
    // This destructor is called from the body of ~VLApplication, so the owner is still a whole
    // VLApplication while the loader goes away, and signals connected to it still have a receiver.
    ReleasePluginState();
    KTExportResolutions::ReleaseInstance();
    KTExportSizes::ReleaseInstance();
    // Instance() already gives null at this point, so a static call that starts now cannot create
    // the worker again.
    usageEvents.reset();
}

VLApplicationPrivate* VLApplicationPrivate::Instance()
{
    // The result is null in three cases: there is no application object, the running one is not a
    // VLApplication, or its d is not set, which is so during construction and destruction of the
    // private object.
    VLApplication* app = VLApplication::GetInstance();
    return app ? app->d : nullptr;
}

bool VLApplicationPrivate::CreateFolder(const QString& path)
{
    if (QDir(path).exists())
        return true;
    // mkpath also creates missing parent folders. Callers here ignore the result; a folder that
    // could not be made shows up later, when a file in it is used.
    return QDir().mkpath(path);
}

VLStatisticsWorker* VLApplicationPrivate::StatisticsWorker(bool create)
{
    // The lock makes creation happen once even if two threads send their first event together. The
    // returned pointer stays owned by usageEvents and is used after the lock is gone, so the
    // worker must not be replaced while the private object lives.
    std::lock_guard<std::mutex> lock(usageEventsMutex);
    if (!usageEvents && create)
        usageEvents = std::make_unique<VLStatisticsWorker>();
    return usageEvents.get();
}

// ---------------------------------------------------------------------------
// Object

VLApplication::VLApplication(int& argc, char** argv) : QApplication(argc, argv), d(nullptr)
{
    // The pool would otherwise take every processor of the machine, also
    // under a narrower affinity mask.
    VLSizeGlobalPool();
    // d stays null until this constructor returns. A static settings call made from inside it
    // therefore gets its default and does not read the file.
    d = new VLApplicationPrivate(this);
}

VLApplication::~VLApplication()
{
    // Statics called while the private object goes away must already see
    // no private object.
    VLApplicationPrivate* p = d;
    d = nullptr;
    delete p;
}

VLApplication* VLApplication::GetInstance()
{
    return qobject_cast<VLApplication*>(QCoreApplication::instance());
}

bool VLApplication::event(QEvent* e)
{
    if (e->type() == QEvent::ApplicationActivate)
        emit AboutActivated();
    else if (e->type() == QEvent::ApplicationDeactivate)
        emit AboutDeactivated();
    // The base class still gets both activation events after the signals have gone out, so its own
    // handling is not cut off.
    return QApplication::event(e);
}

// ---------------------------------------------------------------------------
// Folders and settings

QString VLApplication::GetResourcePath()
{
    // applicationDirPath needs an application object, so without one the answer is an empty path.
    if (!QCoreApplication::instance())
        return QString();
    QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.cd(QStringLiteral("../Resources")))
        VL_LOG(QStringLiteral("The Resources folder does not exist"));
    // A failed cd leaves dir where it was. With the program in /opt/app/bin the result is
    // /opt/app/Resources, or /opt/app/bin itself when there is no Resources folder; callers get a
    // usable path either way and only the log tells the difference.
    return dir.absolutePath();
}

QString VLApplication::GetDataFolder()
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    return p ? FolderOf(p->appIniPath) : QString();
}

void VLApplication::SetDataFolder(const QString& folder)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p || folder == FolderOf(p->appIniPath))
        return;
    // Only the path changes. Values in the previous app.ini are not carried over, so later reads
    // see what the new folder holds, or the defaults.
    p->appIniPath = IniPath(folder, kAppIni);
    VLApplicationPrivate::CreateFolder(folder);
}

QString VLApplication::GetUserDataFolder()
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    return p ? FolderOf(p->userIniPath) : QString();
}

void VLApplication::SetUserDataFolder(const QString& folder)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p || folder == FolderOf(p->userIniPath))
        return;
    // As with the data folder, nothing is copied from the old user.ini; the next SetUserValue
    // starts a new file if the folder has none.
    p->userIniPath = IniPath(folder, kUserIni);
    VLApplicationPrivate::CreateFolder(folder);
}

QVariant VLApplication::GetApplicationValue(const QString& key, const QVariant& def)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p || !VLSettingsFileAccess::SettingsFileUsable(p->appIniPath))
        return def;
    // A new QSettings for each call means that a folder changed by SetDataFolder takes effect with
    // the next read.
    QSettings settings(p->appIniPath, QSettings::IniFormat);
    VLSettingsFileAccess::ReadAllSections(settings);
    return settings.value(key, def);
}

void VLApplication::SetAppicationValue(const QString& key, const QVariant& value)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p)
        return;
    if (!QFile::exists(p->appIniPath))
        VLApplicationPrivate::CreateFolder(FolderOf(p->appIniPath));
    if (!VLSettingsFileAccess::SettingsFileUsable(p->appIniPath))
        return;
    QSettings settings(p->appIniPath, QSettings::IniFormat);
    settings.setValue(key, value);
    // QSettings would otherwise write later, at the latest in its destructor, after the status had
    // been checked. The sync forces the write now, so that the status tells whether this value
    // reached the disk.
    settings.sync();
    // A file that did not parse is no failure to write.
    if (settings.status() == QSettings::AccessError)
        VLSettingsFileAccess::NotifyNotWritten(p->appIniPath);
}

QVariant VLApplication::GetUserValue(const QString& key, const QVariant& def)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p)
        return def;
    QVariant value = def;
    // A file that cannot be used leaves every value at its default.
    if (VLSettingsFileAccess::SettingsFileUsable(p->userIniPath)) {
        QSettings settings(p->userIniPath, QSettings::IniFormat);
        VLSettingsFileAccess::ReadAllSections(settings);
        value = settings.value(key, def);
    }
    // The stripping also covers the caller's default: a stored "pt_BR" and a default "pt_BR" both
    // come back as "pt". For this key the result is a string even if the default was of another
    // type.
    if (key == QLatin1String(kLanguageKey)) {
        // A code with a region suffix reads as the bare language code.
        static const QRegularExpression region(QStringLiteral("(_.*)$"));
        return value.toString().remove(region);
    }
    return value;
}

void VLApplication::SetUserValue(const QString& key, const QVariant& value)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p)
        return;
    const QString path = p->userIniPath;
    // Nothing replaces what is there when it cannot be read as settings.
    if (!VLSettingsFileAccess::SettingsFileUsable(path))
        return;
    if (!QFile::exists(path)) {
        VLApplicationPrivate::CreateFolder(FolderOf(path));
        // This inner object is destroyed at the closing brace, which writes the Version entry out
        // before the second QSettings opens the same path.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Version"), QString::fromLatin1(kUserIniVersion));
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(key, value);
    // As in SetAppicationValue, the write has to happen before the status can tell of it.
    settings.sync();
    // A file that did not parse is no failure to write.
    if (settings.status() == QSettings::AccessError)
        VLSettingsFileAccess::NotifyNotWritten(path);
}

QString VLApplication::GetName(UseDataRole role)
{
    const int index = int(role);
    // Index 0 is refused because its entry is null, and 30 because it is past the end; both give
    // an empty string, which the numbered overloads below take as "no key".
    if (index < 1 || index >= kRoleCount)
        return QString();
    return QString::fromLatin1(kRoleKeys[index]);
}

QVariant VLApplication::GetUserValue(UseDataRole role, const QVariant& def)
{
    // A number outside the table names no key: the caller's default holds.
    const QString key = GetName(role);
    return key.isEmpty() ? def : GetUserValue(key, def);
}

void VLApplication::SetUserValue(UseDataRole role, const QVariant& value)
{
    // A number outside the table names no key: there is nothing to write.
    const QString key = GetName(role);
    if (!key.isEmpty())
        SetUserValue(key, value);
}

int VLApplication::GetProgressTimeout()
{
    return kProgressTimeoutMs;
}

// ---------------------------------------------------------------------------
// Typed accessors

QString VLApplication::GetPathOpen() { return GetUserValue(SavePathOpen, QString()).toString(); }
void VLApplication::SetPathOpen(const QString& path) { SetUserValue(SavePathOpen, path); }
QString VLApplication::GetPathExport() { return GetUserValue(SavePathExport, QString()).toString(); }
void VLApplication::SetPathExport(const QString& path) { SetUserValue(SavePathExport, path); }
QString VLApplication::GetBatchPathOpen() { return GetUserValue(BatchPathOpen, QString()).toString(); }
void VLApplication::SetBatchPathOpen(const QString& path) { SetUserValue(BatchPathOpen, path); }
QString VLApplication::GetBatchPathInput() { return GetUserValue(BatchPathInput, QString()).toString(); }
void VLApplication::SetBatchPathInput(const QString& path) { SetUserValue(BatchPathInput, path); }
QString VLApplication::GetBatchPathOutput() { return GetUserValue(BatchPathOutput, QString()).toString(); }
void VLApplication::SetBatchPathOutput(const QString& path) { SetUserValue(BatchPathOutput, path); }

VLApplication::ColorManagementMissingPolicy VLApplication::GetColorManagementMissingPolicy()
{
    // Policies are kept as plain numbers, so the numeric values of the enums are part of the file
    // format: renumbering one changes what existing user.ini files mean. The default of 1 applies
    // only to a missing key; text that is no number reads as 0.
    return ColorManagementMissingPolicy(GetUserValue(MissingPolicy, 1).toInt());
}
void VLApplication::SetColorManagementMissingPolicy(ColorManagementMissingPolicy policy)
{
    SetUserValue(MissingPolicy, int(policy));
}
VLApplication::ColorManagementEqualPolicy VLApplication::GetColorManagementEqualPolicy()
{
    return ColorManagementEqualPolicy(GetUserValue(EqualPolicy, 1).toInt());
}
void VLApplication::SetColorManagementEqualPolicy(ColorManagementEqualPolicy policy)
{
    SetUserValue(EqualPolicy, int(policy));
}
VLApplication::ColorManagementNotEqualPolicy VLApplication::GetColorManagementNotEqualPolicy()
{
    // The default here is 3, not 1 as for the two policies above, so these getters cannot share
    // one default.
    return ColorManagementNotEqualPolicy(GetUserValue(NotEqualPolicy, 3).toInt());
}
void VLApplication::SetColorManagementNotEqualPolicy(ColorManagementNotEqualPolicy policy)
{
    SetUserValue(NotEqualPolicy, int(policy));
}
VLApplication::ColorManagementColorSpaceMismatchPolicy VLApplication::GetColorManagementColorSpaceMismatchPolicy()
{
    return ColorManagementColorSpaceMismatchPolicy(GetUserValue(ColorSpaceMismatchPolicy, 0).toInt());
}
void VLApplication::SetColorManagementColorSpaceMismatchPolicy(ColorManagementColorSpaceMismatchPolicy policy)
{
    SetUserValue(ColorSpaceMismatchPolicy, int(policy));
}

// Ini values come back as text. toBool takes "false", "0" and an empty string as false and other
// text as true; the default of true holds only while the key is missing.
bool VLApplication::IsPNGCompressionVisible() { return GetUserValue(ShowPNGCompressionSettings, true).toBool(); }
void VLApplication::SetPNGCompressionVisible(bool visible) { SetUserValue(ShowPNGCompressionSettings, visible); }
bool VLApplication::IsJPGCompressionVisible() { return GetUserValue(ShowJPGCompressionSettings, true).toBool(); }
void VLApplication::SetJPGCompressionVisible(bool visible) { SetUserValue(ShowJPGCompressionSettings, visible); }
bool VLApplication::IsTIFCompressionVisible() { return GetUserValue(ShowTIFFCompressionSettings, true).toBool(); }
void VLApplication::SetTIFCompressionVisible(bool visible) { SetUserValue(ShowTIFFCompressionSettings, visible); }
bool VLApplication::WarnAboutLayerInfo()
{
    // This key has no entry in kRoleKeys, so getter and setter each spell it out, and the two
    // spellings must stay the same.
    return GetUserValue(QStringLiteral("DocumentIO/IncompleteInfoState"), true).toBool();
}
void VLApplication::SetWarnAboutLayerInfo(bool warn)
{
    SetUserValue(QStringLiteral("DocumentIO/IncompleteInfoState"), warn);
}

// ---------------------------------------------------------------------------
// Texture patterns and shared objects

int VLApplication::LoadPatterns(const QString& folder)
{
    const QStringList files = VLListPatternFiles(folder);
    // Files are added behind those already loaded, so indexes handed out earlier keep their
    // meaning. With 5 files present, a folder of 3 returns 3, the new files take indexes 5 to 7
    // and GetPatternCount gives 8. Loading a folder twice lists its files twice.
    d->patternFiles.append(files);
    return files.size();
}

int VLApplication::GetPatternCount()
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    return p ? p->patternFiles.size() : 0;
}

QString VLApplication::GetPatternFile(int index)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    // The index may come from the settings and can outlast the files it was chosen from, so one
    // outside the list gives an empty string.
    if (!p || index < 0 || index >= p->patternFiles.size())
        return QString();
    return p->patternFiles.at(index);
}

int VLApplication::GetTexturePatternIndex()
{
    return GetUserValue(QLatin1String(kTexturePatternKey), 0).toInt();
}

void VLApplication::SetTexturePatternIndex(int index)
{
    VLApplication* app = GetInstance();
    // The comparison is with the stored value or its default of 0, so setting 0 while nothing is
    // stored writes nothing and sends no signal.
    if (!app || index == GetTexturePatternIndex())
        return;
    SetUserValue(QLatin1String(kTexturePatternKey), index);
    emit app->TexturePatternChanged(index);
}

void VLApplication::RegisterRefineSelectionAction(QAction* action)
{
    // Registering the same action again stays silent. A null pointer is a change like any other:
    // it clears the slot and is signalled.
    if (action == d->refineSelection)
        return;
    d->refineSelection = action;
    emit RefineSelectionRegistered(action);
}

QAction* VLApplication::GetRefineSelection() const
{
    return d->refineSelection;
}

void VLApplication::SetColorWidget(VLColorWidget* widget)
{
    d->colorWidget = widget;
}

const VLColorWidget* VLApplication::GetColorWidget() const
{
    return d->colorWidget;
}

void VLApplication::SetColorPickerPanel(KTWidget* panel)
{
    d->colorPickerPanel = panel;
}

KTWidget* VLApplication::GetColorPickerPanel() const
{
    return d->colorPickerPanel;
}

// ---------------------------------------------------------------------------
// Usage events

void VLApplication::SendStatisticsEvent(const QString& name, int /*number*/)
{
    QJsonObject root;
    root.insert(QStringLiteral("event_type"), name);
    // Both name-based overloads only build the JSON; the checks for a private object and a service
    // are made once, in the QJsonDocument overload.
    SendStatisticsEvent(QJsonDocument(root));
}

void VLApplication::SendStatisticsEvent(const QString& name, int /*number*/, std::map<QString, QString> properties)
{
    QJsonObject props;
    for (const auto& property : properties)
        props.insert(property.first, property.second);
    QJsonObject root;
    root.insert(QStringLiteral("event_type"), name);
    // Name "open" with the property w = "10" becomes
    // {"event_type":"open","event_properties":{"w":"10"}}. Property values are strings in the
    // JSON, also when they hold numbers, and an empty map still gives an empty event_properties
    // object.
    root.insert(QStringLiteral("event_properties"), props);
    SendStatisticsEvent(QJsonDocument(root));
}

void VLApplication::SendStatisticsEvent(const QJsonDocument& event)
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p)
        return;
    // Without a service nobody could ever take the event: drop it now
    // instead of keeping it and a waiting thread for the rest of the run.
    if (!VLStatisticsService::Installed())
        return;
    // The first event that gets past both checks creates the worker; later ones go to the same
    // object.
    p->StatisticsWorker(true)->Enqueue(event);
}

void VLApplication::StopStatisticsEvents()
{
    VLApplicationPrivate* p = VLApplicationPrivate::Instance();
    if (!p)
        return;
    // Asking without creating keeps a run that sent no events from making a worker just to stop
    // it. The stopped worker is not deleted here; it lives until the private object is destroyed.
    if (VLStatisticsWorker* worker = p->StatisticsWorker(false))
        worker->Stop();
}
