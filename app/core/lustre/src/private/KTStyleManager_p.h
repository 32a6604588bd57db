#pragma once

#include "KTIDContainer.h"

#include <QList>
#include <QMap>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class KTStyle;
class KTStyleGroup;
class KTStyleManager;
class QSettings;

class KTStyleManagerPrivate
{
public:
    explicit KTStyleManagerPrivate(KTStyleManager* owner) : q(owner) {}

    void AddStyle(KTStyle* style);
    void AddGroup(KTStyleGroup* group);
    bool LoadStyleFile(const QString& path);
    QString UniqueFileName(const KTStyle& style, const QString& folder, const QSet<QString>& taken) const;
    // Whether the file at path is a readable style file of that style.
    static bool IsCopyOf(const QString& path, const KTStyle& style);
    bool WriteStyleFile(const KTStyle* style, const QString& path) const;
    bool WriteSettingsFile();
    // Keeps the user's settings file aside and tells the user once.
    void HoldDamagedSettingsFile();

    KTStyleManager* q;
    KTIDContainer styleIds;
    KTIDContainer groupIds;
    QList<KTStyle*> styles;
    QMap<QString, KTStyle*> styleMap;
    QList<KTStyleGroup*> groups;
    QMap<QString, KTStyleGroup*> groupMap;
    QString userSettingsPath;
    QString installedSettingsPath;
    int version = -1;
    // Names of the files in the user's style folder that this store read or
    // wrote: the only files a save may replace or remove there.
    QSet<QString> ownStyleFiles;
    // The user's settings file did not read whole: it stays as it is while
    // the groups are those it gave (loadedGroups).
    bool held = false;
    QStringList loadedGroups;
    // Something that is no settings file is at the user's path: nothing is
    // written this session.
    bool sessionOnly = false;
    // Style identifier -> the group identifier its file named, for styles
    // whose group did not load.
    QHash<QString, QString> lostGroups;
};
