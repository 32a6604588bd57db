#pragma once

// The recent files and the favourite files of the whole process, newest
// first, kept in the user values from one run to the next, with a small table
// of per-file values for the list views. Every change is announced.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class VLRecentManagerPrivate;

class VLRecentManager : public QObject
{
    Q_OBJECT

public:
    // Creates the manager and loads the lists, once.
    static void InitInstance();
    static VLRecentManager* GetInstance();
    // Saves the lists and limits and deletes the manager.
    static void ReleaseInstance();
    // Writes the lists and limits now (the program's end writes them before
    // anything that could fail is torn down).
    void Save() const;
    static int GetRecentMaximumNumber();
    static int GetFavoriteMaximumNumber();

    void PushRecent(const QString& path);
    void PushFavorite(const QString& path);
    // A favourite goes back to the front of the recent files; a recent file
    // is dropped.
    void Remove(const QString& path);
    // A favourite is dropped altogether; a recent file is dropped.
    void RemoveFromRecent(const QString& path);
    void ContentUpdated(const QString& path);

    QStringList GetRecents() const;
    QStringList GetFavorites() const;
    int GetRecentCount() const;
    int GetFavoriteCount() const;
    int GetRecentsNumber() const;
    int GetFavoritesNumber() const;
    void SetRecentsNumber(int limit);
    void SetFavoritesNumber(int limit);
    bool IsRecent(const QString& path) const;
    bool IsFavorite(const QString& path) const;

    QVariant GetItemData(const QString& path, int role, const QVariant& defaultValue = QVariant()) const;
    // Only for files pushed since the start; others have no item data.
    void SetItemData(const QString& path, int role, const QVariant& value);

signals:
    void FavoriteInserted(QString path);
    void RecentInserted(QString path);
    void FavoriteRemoved(QString path);
    void FavoriteRemovedTotal(QString path);
    void RecentMovedToFavorite(QString path);
    void RecentRemoved(QString path);
    void FavoriteUpdated(QString path);
    void RecentUpdated(QString path);
    void FavoriteDataChanged(QString path, int role);
    void RecentDataChanged(QString path, int role);
    void FavoritesLimitChanged(int limit);
    void RecentsLimitChanged(int limit);

private:
    VLRecentManager();
    ~VLRecentManager() override;

    VLRecentManagerPrivate* d;
    friend class VLRecentManagerPrivate;
};
