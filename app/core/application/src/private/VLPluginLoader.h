#pragma once

// Loads and unloads the program's plug-in libraries on behalf of the
// application object, which forwards its plug-in operations and signals here.
//
// "plugins.ini" in the resources folder names the "brush" and "general"
// folders (relative to the application folder, or absolute); every plug-in
// file of the brush folder and then of the general folder is loaded in name
// order. Each root object is cast to the container interface, asked to create
// its plug-ins and then for the list of them; the outcome is recorded per
// file. The core files only the image-file plug-ins (with the image file
// manager) and keeps the brush factory; every other plug-in registers itself.
//
// GUI thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class IBrushFactory;
class QPluginLoader;
class VLIPluginContainer;
class VLPlugin;

struct PluginLoadRecord
{
    enum Status
    {
        StatusInitial = 1, // never final
        StatusError = 2,
        StatusLoaded = 3,
        StatusMissing = 7,
        // Loaded once, unloaded since: the loader is gone, the text stays.
        StatusUnloaded = 8,
    };

    qint32 status = StatusInitial;
    QString fileName;
    QString text;
    qint32 loadTime = 0;
    // Owned; only while the file is loaded.
    QPluginLoader* loader = nullptr;
};

class VLPluginLoader : public QObject
{
    Q_OBJECT

public:
    // Bit flags choosing plug-ins, as the application object declares them.
    enum PluginsLoadType
    {
        Adjustments = 1,
        Filter = 2,
        Codecs = 4,
        Bristles = 8,
        Tools = 16,
    };

    // The suffix of plug-in files on this platform.
    static const QString PluginSuffix;
    // The identifier of the plug-in that serves as the brush factory.
    static const QString BrushFactoryID;

    VLPluginLoader(const QString& applicationFolder, const QString& resourcesFolder, QObject* parent = nullptr);
    ~VLPluginLoader() override;

    // Both end with PluginsLoadingFinished(), also when a folder is missing.
    void LoadPlugins();
    void LoadPlugins(int types);
    // No finished signal.
    void LoadPlugins(const QStringList& files);
    void LoadPlugin(const QString& file);

    // The expected paths of one type's files, each canonical (empty when the
    // file does not exist); an empty list for an unknown type or a combination.
    QStringList PluginFileName(int type) const;
    // The files of the records that did not load, in record order.
    QVector<QString> GetErrorPlugins() const;
    // The text of the first record of the file; "Errors not found" without one.
    QString GetErrorInfo(const QString& file) const;
    static IBrushFactory* GetBrushFactory();
    // Clears the brush factory when the application goes away.
    static void ForgetBrushFactory();

    void UIReady();
    void FlushData();
    void UnloadPlugins();
    void UnloadPlugins(const QStringList& files);
    void UnloadPlugin(const QString& file);

    const QList<PluginLoadRecord>& Records() const;

signals:
    void PluginLoading(QString fileName);
    void PluginLoaded(QString fileName);
    void PluginLoadingError(QString fileName, QString error);
    void PluginsLoadingFinished();
    void FlushPluginData();

private:
    void ReadFolders(QString* brush, QString* general) const;
    static QStringList PluginFilesOf(const QString& folder, const std::function<bool(const QString&)>& wanted);
    void LoadAll(int types, bool everything);
    PluginLoadRecord LoadRecord(const QString& file);
    // Files the image-file plug-ins with the image file manager and keeps the
    // brush factory (`file`), or withdraws both again.
    static void FileWithCore(const QList<VLPlugin*>& plugins, bool file);
    // Takes the container's plug-ins out of the image file manager and clears
    // the brush factory, then lets the container destroy them.
    static void ReleaseContainer(VLIPluginContainer* container);
    // Unloads a loaded record's library and forgets its loader.
    void UnloadRecord(PluginLoadRecord& record);

    QString m_applicationFolder;
    QString m_resourcesFolder;
    QList<PluginLoadRecord> m_loadRecords;
};
