#pragma once

// The process-wide registry of image-file plug-ins: which plug-in reads and
// writes each format, the format groups and the file-dialog filters built from
// them; the readers and writers made through the plug-ins, the pools of
// ready-made readers lent to worker threads, and the open and save handlers
// that the document I/O registers.

#include <QObject>
#include <QString>
#include <QStringList>

class KTDocumentInterface;
class QImage;
class QSize;
class VLImageFileManagerPrivate;
class VLImageFilePlugin;
class VLImageFileReader;
class VLImageFileWriter;

class VLImageFileManager : public QObject
{
    Q_OBJECT

public:
    using OpenHandler = bool (*)(const QString& fileName, bool* proceed, void* userData);
    using SaveHandler = bool (*)(KTDocumentInterface* document, void* userData);

    static void InitInstance();
    static VLImageFileManager* GetInstance();
    static void ReleaseInstance();

    bool Register(VLImageFilePlugin* plugin);
    bool Unregister(VLImageFilePlugin* plugin);

    QStringList GetSupportedReadFormats() const;
    QStringList GetSupportedWriteFormats() const;
    QStringList GetSupportedReadGroups() const;
    QStringList GetSupportedWriteGroups() const;
    QString GetGroupName(const QString& groupUID) const;
    QStringList GetGroupReadFormats(const QString& groupUID) const;
    QStringList GetGroupWriteFormats(const QString& groupUID) const;
    QStringList GetGroupFormats(const QString& groupUID) const;
    VLImageFilePlugin* GetPluginForRead(const QString& extension) const;
    VLImageFilePlugin* GetPluginForWrite(const QString& extension) const;

    // File-dialog filters, "Name (*.a *.b);;Other (*.c)"; empty without an
    // instance. Excluded groups disappear, and their formats leave the
    // all-formats entry.
    static QString GetFilterForRead(const QStringList& excludedGroups);
    static QString GetFilterForRead();
    static QString GetFilterForWrite(const QStringList& excludedGroups);
    static QString GetFilterForWrite();

    // Readers and writers belong to the caller until given back here.
    VLImageFileReader* CreateReader(const QString& extension);
    VLImageFileReader* CreateReaderByUID(const QString& uid);
    VLImageFileWriter* CreateWriter(const QString& extension);
    VLImageFileWriter* CreateWriterByUID(const QString& uid);
    void ReleaseReader(VLImageFileReader* reader);
    void ReleaseWriter(VLImageFileWriter* writer);

    // One pool per reader kind, as many readers as logical processors. A
    // thread that holds a borrowed reader must not release a reader of the
    // same pool: it would wait for itself.
    static void InitReadersPool();
    VLImageFileReader* AcquireReader(const QString& extension);
    void ReleaseAcquiredReader(VLImageFileReader* reader);
    static void ReleaseReadersPool();
    // A file's preview through a borrowed reader of the pool, fitted into
    // box (aspect kept, smooth); null without a manager, a reader or a
    // preview. A JPEG is decoded at a reduced scale by Qt's reader instead
    // (VLReadFittedJpeg), damaged ones giving null too. Any thread.
    static QImage ReadFittedPreview(const QString& path, const QSize& box);

    void Register(OpenHandler handler, void* userData);
    void Register(SaveHandler handler, void* userData);
    // Whether a handler is registered: a stand-in installs its own only
    // where no plug-in did.
    bool HasOpenHandler() const;
    bool HasSaveHandler() const;
    bool Open(const QString& fileName, bool* proceed);
    bool Open(const QStringList& fileNames);
    bool Save(KTDocumentInterface* document);

signals:
    void SupportedGroupsChanged();
    void SupportedGroupChanged(const QString& groupUID);

private slots:
    void OnPluginDestroyed(QObject* object);
    void OnReaderDestroyed(QObject* object);
    void OnWriterDestroyed(QObject* object);

private:
    VLImageFileManager();
    ~VLImageFileManager() override;
    Q_DISABLE_COPY(VLImageFileManager)

    static void RemoveExcludedFormats(QStringList& formats, const QStringList& excludedGroups);
    static QString BuildFilter(bool read, const QStringList& excludedGroups);

    VLImageFileManagerPrivate* d;
    friend class VLImageFileManagerPrivate;
};
