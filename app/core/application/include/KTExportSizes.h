#pragma once

// The process-wide list of export file sizes in bytes, kept in
// "exportandsharesize.ini" in the user data folder and seeded from the
// built-in defaults on the first run. The twin of KTExportResolutions.

#include <QList>
#include <QObject>

class KTExportSizesPrivate;

class KTExportSizes : public QObject
{
    Q_OBJECT

public:
    static KTExportSizes* GetInstance();

    static int GetSize();
    static QList<qint64> GetList();
    // Throws std::out_of_range ("size index is out of range") for an index
    // outside the list.
    static qint64 Get(int index);
    // Inserts after the last entry that is not greater; returns the index.
    static int Add(qint64 value);
    // Inserts at the index, clamped to 0 .. count.
    static void Add(int index, qint64 value);
    static void Set(int index, qint64 value);
    static void Remove(int index);

    // Owned by the application object, which creates, loads and releases it.
    static void InitInstance();
    static void Load(const QString& path);
    static void ReleaseInstance();

signals:
    void Inserted(int index);
    void Changhed(int index);
    void Removed(int index);

private:
    KTExportSizes();
    ~KTExportSizes() override;

    KTExportSizesPrivate* d;
    friend class KTExportSizesPrivate;
};
