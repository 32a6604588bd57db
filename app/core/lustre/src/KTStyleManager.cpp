#include "KTStyleManager.h"

#include "KTStyle.h"
#include "KTStyleGroup.h"
#include "KTStyleGroup_p.h"
#include "KTStyleManager_p.h"
#include "KTStyle_p.h"
#include "VLDiagnostics.h"
#include "VLPlatformPaths.h"
#include "VLSettingsFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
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

// Whether a settings file reads whole as the store writes it: every line
// ended, no zeros, every line of every section a key or a comment (settings
// has read all its sections), and the style section (written last) with both
// its keys. A file cut anywhere before its end, or zeroed, loses that
// section.
bool ReadsWhole(const QString& path, const QSettings& settings)
{
    QFile file;
    if (!VLSettingsFileAccess::OpenForReading(file, path, nullptr))
        return false;
    const QByteArray bytes = file.readAll();
    return !bytes.isEmpty() && bytes.endsWith('\n') && !bytes.contains('\0')
        && settings.status() == QSettings::NoError && settings.contains(QStringLiteral("style/count"))
        && settings.contains(QStringLiteral("style/path"));
}

// "(uid|name)" of every group, in order: whether the user changed the groups.
QStringList GroupsOf(const QList<KTStyleGroup*>& groups)
{
    QStringList list;
    for (const KTStyleGroup* group : groups)
        list << group->GetUID() + QLatin1Char('|') + group->GetName();
    return list;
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
    SaveIfLoaded();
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

bool KTStyleManager::SaveIfLoaded()
{
    // A store released before it was ever loaded (the program closed during
    // start-up) holds nothing of the user's.
    if (d->version == -1 && d->styles.isEmpty() && d->groups.isEmpty())
        return true;
    return Serialize();
}

void KTStyleManager::OnStyleChanged()
{
    if (!SaveIfLoaded())
        VL_LOG(QStringLiteral("Error to write the changed style."));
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
    // Something at the user's path that is no settings file (a FIFO, a
    // folder, a loop of links) is neither read nor replaced: the installed
    // presets serve this session, and nothing is written. (A file far too
    // large is moved aside by the check, and the path is then free.)
    d->sessionOnly = !VLSettingsFileAccess::SettingsFileUsable(d->userSettingsPath);
    d->held = false;
    const bool userExists = !d->sessionOnly && QFileInfo(d->userSettingsPath).isFile();
    const bool installedExists = VLSettingsFileAccess::SettingsFileUsable(d->installedSettingsPath)
        && QFileInfo(d->installedSettingsPath).isFile();
    const int installedVersion =
        installedExists ? QSettings(d->installedSettingsPath, QSettings::IniFormat).value("version", 0).toInt() : 0;
    QString chosen;
    if (userExists) {
        QSettings user(d->userSettingsPath, QSettings::IniFormat);
        // A section of a name under "style" would hide the style section's
        // keys, and a whole file would read as a damaged one.
        VLSettingsFileAccess::ReadAllSections(user);
        const int userVersion = user.value("version", 0).toInt();
        d->held = !ReadsWhole(d->userSettingsPath, user);
        // A newer installation brings its own presets; without an installed
        // file the user's own stay in use. A damaged file is no sign of an
        // update: what it still holds is the user's.
        chosen = (userVersion != installedVersion && installedExists && !d->held) ? d->installedSettingsPath
                                                                                  : d->userSettingsPath;
    } else if (installedExists) {
        chosen = d->installedSettingsPath;
    } else {
        VL_LOG(QStringLiteral("No style settings file."));
        return false;
    }
    if (d->held)
        d->HoldDamagedSettingsFile();

    QSettings settings(chosen, QSettings::IniFormat);
    VLSettingsFileAccess::ReadAllSections(settings);
    d->version = settings.value("version", 0).toInt();
    // A damaged file's version, when it lost it, would later read as an
    // update and replace the user's own presets.
    if (d->held && !settings.contains(QStringLiteral("version")) && installedExists)
        d->version = installedVersion;
    QString stylePath = settings.value("style/path").toString();
    // The style folder is never the settings file's own folder: its "*.ini"
    // (the settings file itself) would load as styles, and be removed as
    // theirs.
    if (QDir::cleanPath(QFileInfo(chosen).absolutePath() + QLatin1Char('/') + stylePath)
        == QDir::cleanPath(QFileInfo(chosen).absolutePath())) {
        if (!stylePath.isEmpty())
            VL_LOG(QStringLiteral("The style folder of %1 is its own folder: \"%2\" is used.").arg(chosen, kStyleFolderName));
        stylePath = QString::fromLatin1(kStyleFolderName);
    }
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
    d->loadedGroups = GroupsOf(d->groups);
    return true;
}

void KTStyleManagerPrivate::HoldDamagedSettingsFile()
{
    QString kept;
    const bool keptAside = VLSettingsFileAccess::KeepAside(userSettingsPath, QString(), &kept);
    const QString path = QDir::toNativeSeparators(userSettingsPath);
    VL_LOG(QStringLiteral("The style settings file %1 does not read whole%2; it is left as it is until the groups change.")
               .arg(path, keptAside ? QStringLiteral(" (kept as %1)").arg(QDir::toNativeSeparators(kept)) : QString()));
    const QString title = QCoreApplication::translate("KTStyleManager", "Layer Styles");
    VLSettingsFileAccess::Notify(
        userSettingsPath, title,
        keptAside ? QCoreApplication::translate("KTStyleManager",
                                                "Your layer style groups could not be read whole from \"%1\". The "
                                                "file was kept as \"%2\" and stays as it is until you change the "
                                                "groups.")
                        .arg(path, QDir::toNativeSeparators(kept))
                  : QCoreApplication::translate("KTStyleManager",
                                                "Your layer style groups could not be read whole from \"%1\". The "
                                                "file stays as it is until you change the groups.")
                        .arg(path));
}

bool KTStyleManagerPrivate::LoadStyleFile(const QString& path)
{
    if (!VLSettingsFileAccess::SettingsFileUsable(path))
        return false;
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
    // A group this start could not read (from a damaged settings file) is
    // still the style's until the user puts it elsewhere: its file keeps it.
    if (!groupUid.isEmpty() && !style->GetGroup()) {
        lostGroups.insert(uid, groupUid);
        QObject::connect(style, &KTStyle::GroupChanged, q, [this, uid] { lostGroups.remove(uid); });
    }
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
    QObject::connect(style, &KTStyle::StyleChanged, q, &KTStyleManager::OnStyleChanged);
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
    if (!QFileInfo(path).isFile() || !VLSettingsFileAccess::SettingsFileUsable(path))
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
    if (!VLSettingsFileAccess::SettingsFileUsable(path))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.setAtomicSyncRequired(true);
    file.clear();
    file.setValue("name", style->GetName());
    file.setValue("uid", style->GetUID());
    file.setValue("count", style->GetEffectCount());
    file.setValue("version", QStringLiteral("1"));
    if (style->GetGroup())
        file.setValue("gUID", style->GetGroup()->GetUID());
    else if (lostGroups.contains(style->GetUID()))
        file.setValue("gUID", lostGroups.value(style->GetUID()));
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

bool KTStyleManagerPrivate::WriteSettingsFile()
{
    // A file that did not read whole is not written with less than it held
    // until the user changes the groups.
    if (held && GroupsOf(groups) == loadedGroups)
        return true;
    if (!VLSettingsFileAccess::SettingsFileUsable(userSettingsPath))
        return false;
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
    if (settings.status() != QSettings::NoError)
        return false;
    held = false;
    return true;
}

bool KTStyleManager::Serialize()
{
    // Nothing of this session replaces what is at the user's path.
    if (d->sessionOnly) {
        VL_LOG(QStringLiteral("The styles are kept for this session only: %1 is no settings file.")
                   .arg(d->userSettingsPath));
        return true;
    }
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
    connect(style, &KTStyle::StyleChanged, this, &KTStyleManager::OnStyleChanged);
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
