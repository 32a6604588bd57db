#pragma once

#include "KTIDContainer.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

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
    bool WriteSettingsFile() const;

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
};
