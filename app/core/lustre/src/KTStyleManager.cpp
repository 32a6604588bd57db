#include "KTStyleManager.h"

#include "KTStyle.h"
#include "KTStyleGroup.h"
#include "KTStyleGroup_p.h"
#include "KTStyleManager_p.h"
#include "KTStyle_p.h"
#include "VLDiagnostics.h"
#include "VLPlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

KTStyleManager* KTStyleManager::s_instance = nullptr;

namespace {

const char* const kSettingsFileName = "stylesettings.ini";
const char* const kStyleFolderName = "Styles";

// Runs one identifier operation under the container's lock.
template <typename Operation>
auto Locked(KTIDContainer& ids, Operation operation)
{
    ids.Lock();
    struct Unlocker
    {
        KTIDContainer& ids;
        ~Unlocker() { ids.Unlock(); }
    } unlocker { ids };
    return operation();
}

// The numbers of the sections "<prefix>N" that the file really holds, below
// `count`, in ascending order: a count from a file is not trusted to be small.
QList<int> PresentSections(const QSettings& settings, const QString& prefix, int count)
{
    QList<int> numbers;
    for (const QString& section : settings.childGroups()) {
        if (!section.startsWith(prefix))
            continue;
        bool isNumber = false;
        const int number = section.midRef(prefix.size()).toInt(&isNumber);
        if (isNumber && number >= 0 && number < count && section == prefix + QString::number(number))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString CleanedFileName(const QString& styleName)
{
    // Control characters too: a zero in a name read from a damaged file
    // would end the file name.
    static const QRegularExpression forbidden(QStringLiteral("<|>|:|\"|/|\\\\|\\||\\?|\\*|'|\\s|\\p{Cc}"));
    QString name = styleName;
    name.remove(forbidden);
    // A file name holds at most 255 bytes: a long name (150 letters of a
    // script of two bytes each) is cut at a whole character, so that the
    // number and ".ini" after it still fit.
    while (name.toUtf8().size() > 200) {
        name.chop(1);
        if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate())
            name.chop(1);
    }
    // Nor a leading dot: the file would be hidden, which the folder's
    // listing leaves out.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("0") : name;
}

// Forgets a registered style or group that is being destroyed: takes it out
// of the list and the map and frees its identifier. False for an object the
// store does not hold. The object is past its own destructor here: only its
// address is used.
template <typename T>
bool TakeDestroyed(QObject* object, QList<T*>& list, QMap<QString, T*>& map, KTIDContainer& ids, QString& uid)
{
    const auto found = std::find_if(list.begin(), list.end(),
        [object](T* item) { return static_cast<QObject*>(item) == object; });
    if (found == list.end())
        return false;
    uid = map.key(*found);
    list.erase(found);
    map.remove(uid);
    Locked(ids, [&] { ids.UnregisterID(uid); return 0; });
    return true;
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

} // namespace

KTStyleManager::KTStyleManager()
    : d(std::make_unique<KTStyleManagerPrivate>(this))
{
    d->userSettingsPath = QDir(VLPlatformPaths::UserDataFolder()).absoluteFilePath(kSettingsFileName);
}

KTStyleManager::~KTStyleManager()
{
    VL_LOG(QStringLiteral("Destroy"));
    // A store released before it was ever loaded (the program closed during
    // start-up) holds nothing of the user's: saving it would wipe the list of
    // groups on disk.
    if (d->version != -1 || !d->styles.isEmpty() || !d->groups.isEmpty())
        Serialize();
    const QList<KTStyle*> styles = d->styles;
    for (KTStyle* style : styles) {
        disconnect(style, &QObject::destroyed, this, &KTStyleManager::OnStyleDestroyed);
        delete style;
    }
    const QList<KTStyleGroup*> groups = d->groups;
    for (KTStyleGroup* group : groups) {
        disconnect(group, &QObject::destroyed, this, &KTStyleManager::OnStyleGroupDestroyed);
        delete group;
    }
    d->styles.clear();
    d->styleMap.clear();
    d->groups.clear();
    d->groupMap.clear();
    Locked(d->styleIds, [this] { d->styleIds.Clear(); return 0; });
    Locked(d->groupIds, [this] { d->groupIds.Clear(); return 0; });
    VL_LOG(QStringLiteral("Destroyed"));
}

void KTStyleManager::InitInstance()
{
    if (!s_instance)
        s_instance = new KTStyleManager();
}

KTStyleManager* KTStyleManager::Instance()
{
    return s_instance;
}

void KTStyleManager::ReleaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void KTStyleManager::SetSettingsPath(const QString& folder)
{
    d->installedSettingsPath = QDir(QDir(folder).absolutePath()).filePath(kSettingsFileName);
}

void KTStyleManager::SetAppDataPath(const QString& folder)
{
    d->userSettingsPath = QDir(QDir(folder).absolutePath()).filePath(kSettingsFileName);
}

bool KTStyleManager::Deserialize()
{
    const bool userExists = QFileInfo(d->userSettingsPath).isFile();
    const bool installedExists = QFileInfo(d->installedSettingsPath).isFile();
    QString chosen;
    if (userExists) {
        const int userVersion = QSettings(d->userSettingsPath, QSettings::IniFormat).value("version", 0).toInt();
        const int installedVersion = QSettings(d->installedSettingsPath, QSettings::IniFormat).value("version", 0).toInt();
        // A newer installation brings its own presets; without an installed
        // file the user's own stay in use.
        chosen = (userVersion != installedVersion && installedExists) ? d->installedSettingsPath : d->userSettingsPath;
    } else if (installedExists) {
        chosen = d->installedSettingsPath;
    } else {
        VL_LOG(QStringLiteral("No style settings file."));
        return false;
    }

    QSettings settings(chosen, QSettings::IniFormat);
    d->version = settings.value("version", 0).toInt();
    const QString stylePath = settings.value("style/path").toString();
    const int groupCount = settings.value("style/count", 0).toInt();

    for (int number : PresentSections(settings, QStringLiteral("group"), groupCount)) {
        settings.beginGroup(QStringLiteral("group%1").arg(number));
        const QString uid = settings.value("uid").toString();
        const QString name = settings.value("name").toString();
        settings.endGroup();
        if (uid.isEmpty())
            continue;
        if (!Locked(d->groupIds, [&] { return d->groupIds.RegisterID(uid); })) {
            VL_LOG(QStringLiteral("Error to register group UID: %1").arg(uid));
            continue;
        }
        d->AddGroup(new KTStyleGroup(name, uid, this));
    }

    const QString styleFolder = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath() + QLatin1Char('/') + stylePath);
    const QDir folder(styleFolder);
    const bool userFolder = SameFolder(styleFolder, QFileInfo(d->userSettingsPath).absolutePath() + QLatin1Char('/') + kStyleFolderName);
    // Hidden files too: a style whose name began with a dot was written so.
    const QStringList files = folder.entryList({ QStringLiteral("*.ini") }, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        // Only files that became styles are the store's to replace or remove.
        if (d->LoadStyleFile(folder.absoluteFilePath(file)) && userFolder)
            d->ownStyleFiles.insert(file);
    }
    return true;
}

bool KTStyleManagerPrivate::LoadStyleFile(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    const QString name = file.value("name").toString();
    QString uid = file.value("uid").toString();
    const QString groupUid = file.value("gUID").toString();
    bool isNumber = false;
    const int fileVersion = file.value("version", QStringLiteral("-1")).toString().toInt(&isNumber);
    if (!isNumber || fileVersion != 1)
        return false;
    const int count = file.value("count", 0).toInt();

    Locked(styleIds, [&] {
        // An empty identifier is one the registry takes, but no style could
        // be told apart by it.
        if (uid.isEmpty() || !styleIds.RegisterID(uid))
            uid = styleIds.CreateAndRegisterID();
        return 0;
    });

    auto* style = new KTStyle(name, uid, groupMap.value(groupUid, nullptr), q);
    for (int number : PresentSections(file, QStringLiteral("effect"), count)) {
        file.beginGroup(QStringLiteral("effect%1").arg(number));
        const QString effect = file.value("uid").toString();
        const QByteArray data = QByteArray::fromHex(file.value("data").toString().toLatin1());
        const bool enabled = file.value("enabled", true).toBool();
        file.endGroup();
        if (!effect.isEmpty())
            style->AppendEffect(effect, data, enabled);
    }
    AddStyle(style);
    return true;
}

void KTStyleManagerPrivate::AddStyle(KTStyle* style)
{
    styles.append(style);
    styleMap.insert(style->GetUID(), style);
    QObject::connect(style, &QObject::destroyed, q, &KTStyleManager::OnStyleDestroyed);
    emit q->StyleRegistered(style->GetUID());
}

void KTStyleManagerPrivate::AddGroup(KTStyleGroup* group)
{
    groups.append(group);
    groupMap.insert(group->GetUID(), group);
    QObject::connect(group, &QObject::destroyed, q, &KTStyleManager::OnStyleGroupDestroyed);
    emit q->StyleGroupRegistered(group->GetUID());
}

QString KTStyleManagerPrivate::UniqueFileName(const KTStyle& style, const QString& folder, const QSet<QString>& taken) const
{
    // Two styles whose cleaned names are equal get distinct files, and a file
    // that this store never read (a style it could not load, say) is never
    // overwritten. An older copy of the same style is the exception: after
    // an update the installed presets are read from the installed folder,
    // and their copies in the user's folder must give way, or each preset
    // would come back twice.
    const QString base = CleanedFileName(style.GetName());
    const QDir dir(folder);
    QString candidate = base + QStringLiteral(".ini");
    for (int number = 2;; ++number) {
        const QString path = dir.filePath(candidate);
        const bool used = taken.contains(candidate.toLower())
            || (!ownStyleFiles.contains(candidate) && QFileInfo::exists(path) && !IsCopyOf(path, style));
        if (!used)
            return candidate;
        candidate = QStringLiteral("%1-%2.ini").arg(base).arg(number);
    }
}

bool KTStyleManagerPrivate::IsCopyOf(const QString& path, const KTStyle& style)
{
    if (!QFileInfo(path).isFile())
        return false;
    QSettings file(path, QSettings::IniFormat);
    bool isNumber = false;
    const int fileVersion = file.value("version", QStringLiteral("-1")).toString().toInt(&isNumber);
    return isNumber && fileVersion == 1 && !style.GetUID().isEmpty() && file.value("uid").toString() == style.GetUID();
}

bool KTStyleManagerPrivate::WriteStyleFile(const KTStyle* style, const QString& path) const
{
    // The file is rewritten whole (keys of effects or a group the style no
    // longer has must not come back) and replaced in one step.
    QSettings file(path, QSettings::IniFormat);
    file.setAtomicSyncRequired(true);
    file.clear();
    file.setValue("name", style->GetName());
    file.setValue("uid", style->GetUID());
    file.setValue("count", style->GetEffectCount());
    file.setValue("version", QStringLiteral("1"));
    if (style->GetGroup())
        file.setValue("gUID", style->GetGroup()->GetUID());
    for (int i = 0; i < style->GetEffectCount(); ++i) {
        file.beginGroup(QStringLiteral("effect%1").arg(i));
        file.setValue("uid", style->EffectAt(i));
        file.setValue("data", QString::fromLatin1(style->DataAt(i).toHex()));
        file.setValue("enabled", style->IsEnabled(i));
        file.endGroup();
    }
    file.sync();
    return file.status() == QSettings::NoError;
}

bool KTStyleManagerPrivate::WriteSettingsFile() const
{
    QSettings settings(userSettingsPath, QSettings::IniFormat);
    settings.setAtomicSyncRequired(true);
    for (const QString& section : settings.childGroups()) {
        if (section.startsWith(QLatin1String("group")))
            settings.remove(section);
    }
    settings.setValue("version", version);
    settings.setValue("style/path", QString::fromLatin1(kStyleFolderName));
    int written = 0;
    for (const KTStyleGroup* group : groups) {
        settings.beginGroup(QStringLiteral("group%1").arg(written++));
        settings.setValue("name", group->GetName());
        settings.setValue("uid", group->GetUID());
        settings.endGroup();
    }
    settings.setValue("style/count", written);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool KTStyleManager::Serialize()
{
    // The style folder comes first: when it cannot be made nothing is
    // written, and the user's settings stay as they were.
    const QString styleFolder = QFileInfo(d->userSettingsPath).absolutePath() + QLatin1Char('/') + kStyleFolderName;
    if (d->userSettingsPath.isEmpty() || !QDir().mkpath(styleFolder) || !QFileInfo(styleFolder).isDir()) {
        VL_LOG(QStringLiteral("Error to serialize the styles."));
        return false;
    }

    bool complete = true;
    QSet<QString> written;
    QSet<QString> taken;
    const QDir folder(styleFolder);
    for (const KTStyle* style : d->styles) {
        const QString name = d->UniqueFileName(*style, styleFolder, taken);
        taken.insert(name.toLower());
        if (d->WriteStyleFile(style, folder.filePath(name))) {
            written.insert(name);
        } else {
            VL_LOG(QStringLiteral("Can't write the style file %1").arg(folder.filePath(name)));
            complete = false;
        }
    }

    // Files of styles that were removed or renamed since they were read or
    // written would bring them back at the next start. After a failed write
    // they stay: one of them may hold the only copy of that style.
    if (complete) {
        for (const QString& file : qAsConst(d->ownStyleFiles)) {
            if (!written.contains(file))
                QFile::remove(folder.filePath(file));
        }
        d->ownStyleFiles = written;
    } else {
        d->ownStyleFiles.unite(written);
    }

    if (!d->WriteSettingsFile()) {
        VL_LOG(QStringLiteral("Can't write the style settings file %1").arg(d->userSettingsPath));
        complete = false;
    }
    return complete;
}

KTStyleGroup* KTStyleManager::CreateGroup(const QString& name)
{
    const QString uid = Locked(d->groupIds, [this] { return d->groupIds.CreateAndRegisterID(); });
    auto* group = new KTStyleGroup(name, uid, this);
    d->AddGroup(group);
    return group;
}

KTStyle* KTStyleManager::CreateStyle(const QString& name, KTStyleGroup* group)
{
    const QString uid = Locked(d->styleIds, [this] { return d->styleIds.CreateAndRegisterID(); });
    auto* style = new KTStyle(name, uid, nullptr, this);
    d->styles.append(style);
    d->styleMap.insert(uid, style);
    connect(style, &QObject::destroyed, this, &KTStyleManager::OnStyleDestroyed);
    style->SetGroup(group);
    emit StyleRegistered(uid);
    return style;
}

void KTStyleManager::RegisterGroup(KTStyleGroup* group)
{
    if (!group || d->groups.contains(group))
        return;
    group->d->uid = Locked(d->groupIds, [this] { return d->groupIds.CreateAndRegisterID(); });
    d->AddGroup(group);
}

void KTStyleManager::RegisterStyle(KTStyle* style)
{
    if (!style || d->styles.contains(style))
        return;
    style->d->uid = Locked(d->styleIds, [this] { return d->styleIds.CreateAndRegisterID(); });
    d->AddStyle(style);
}

KTStyleGroup* KTStyleManager::GetGroup(const QString& uid) const
{
    return d->groupMap.value(uid, nullptr);
}

KTStyle* KTStyleManager::GetStyle(const QString& uid) const
{
    return d->styleMap.value(uid, nullptr);
}

QList<KTStyleGroup*> KTStyleManager::GetGroups() const
{
    return d->groups;
}

QList<KTStyle*> KTStyleManager::GetStyles() const
{
    return d->styles;
}

bool KTStyleManager::IsGroupRegistered(const QString& uid) const
{
    return d->groupMap.contains(uid);
}

bool KTStyleManager::IsStyleRegistered(const QString& uid) const
{
    return d->styleMap.contains(uid);
}

bool KTStyleManager::RemoveGroup(KTStyleGroup* group)
{
    if (!group || !d->groups.contains(group))
        return false;
    delete group;
    return true;
}

bool KTStyleManager::RemoveStyle(KTStyle* style)
{
    if (!style || !d->styles.contains(style))
        return false;
    delete style;
    return true;
}

bool KTStyleManager::RemoveGroup(const QString& uid)
{
    return RemoveGroup(GetGroup(uid));
}

bool KTStyleManager::RemoveStyle(const QString& uid)
{
    return RemoveStyle(GetStyle(uid));
}

QString KTStyleManager::GetStyleNameTemplate() const
{
    const int count = d->styles.size();
    for (int k = 1; k <= count; ++k) {
        const QRegularExpression pattern(QStringLiteral("^\\s*Style\\s*-\\s*%1\\s*$").arg(k));
        const bool taken = std::any_of(d->styles.cbegin(), d->styles.cend(),
            [&pattern](const KTStyle* style) { return pattern.match(style->GetName()).hasMatch(); });
        if (!taken)
            return tr("Style-%1").arg(k);
    }
    return tr("Style-%1").arg(count + 1);
}

void KTStyleManager::OnStyleDestroyed(QObject* object)
{
    QString uid;
    if (TakeDestroyed(object, d->styles, d->styleMap, d->styleIds, uid))
        emit StyleUnregistered(uid);
}

void KTStyleManager::OnStyleGroupDestroyed(QObject* object)
{
    QString uid;
    if (TakeDestroyed(object, d->groups, d->groupMap, d->groupIds, uid))
        emit StyleGroupUnregistered(uid);
}
