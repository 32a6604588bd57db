#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class VLRecentManager;

class VLRecentManagerPrivate
{
public:
    explicit VLRecentManagerPrivate(VLRecentManager* owner) : owner(owner) {}

    void Load();
    void Save() const;

    // Data-stream form of a list: a signed 32-bit count, then the strings.
    static QByteArray ToBytes(const QStringList& list);
    // The stored paths whose files still exist, in stored order.
    static QStringList FromBytes(const QByteArray& bytes);

    // Takes the last recent file off, with its item data.
    void DropOldestRecent();

    VLRecentManager* owner;
    QMap<QString, QMap<int, QVariant>> itemData;
    int favoritesLimit = 10;
    int recentsLimit = 15;
    QStringList favorites;
    QStringList recents;
};
