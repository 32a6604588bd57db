#pragma once

// The process-wide list of export resolutions (width x height), kept in
// "exportandshareresolution.ini" in the user data folder and seeded from the
// built-in defaults on the first run. Every change is announced, so every
// open export dialog keeps its lists in step.

#include <QList>
#include <QObject>
#include <QSize>

class KTExportResolutionsPrivate;

class KTExportResolutions : public QObject
{
    Q_OBJECT

public:
    static KTExportResolutions* GetInstance();

    static int GetSize();
    static QList<QSize> GetList();
    // Throws std::out_of_range ("resolution index is out of range") for an
    // index outside the list.
    static QSize Get(int index);
    // Inserts after the last entry whose width is not greater; returns the index.
    static int Add(const QSize& value);
    // Inserts at the index, clamped to 0 .. count.
    static void Add(int index, const QSize& value);
    static void Set(int index, const QSize& value);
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
    KTExportResolutions();
    ~KTExportResolutions() override;

    KTExportResolutionsPrivate* d;
    friend class KTExportResolutionsPrivate;
};
