#include "VLPluginLoader.h"

#include "IBrushFactory.h"
#include "VLDiagnostics.h"
#include "VLIPluginContainer.h"
#include "VLImageFileManager.h"
#include "VLImageFilePlugin.h"
#include "VLPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPluginLoader>
#include <QSettings>

#include <functional>

namespace {

IBrushFactory* s_brushFactory = nullptr;

QString Seconds(qint32 milliseconds)
{
    return QString::number(milliseconds * 0.001, 'g', QLocale::FloatingPointShortest);
}

bool HasPluginSuffix(const QFileInfo& info)
{
    return info.suffix().compare(VLPluginLoader::PluginSuffix, Qt::CaseInsensitive) == 0;
}

} // namespace

const QString VLPluginLoader::PluginSuffix = QStringLiteral("so");
const QString VLPluginLoader::BrushFactoryID = QStringLiteral("{00000000-0000-0000-0000-000000000002}");

VLPluginLoader::VLPluginLoader(const QString& applicationFolder, const QString& resourcesFolder, QObject* parent)
    : QObject(parent), m_applicationFolder(applicationFolder), m_resourcesFolder(resourcesFolder)
{
}

VLPluginLoader::~VLPluginLoader()
{
    // Loaders of files still loaded are freed; the libraries stay mapped
    // until the process ends, as Qt keeps them.
    for (PluginLoadRecord& record : m_loadRecords) {
        delete record.loader;
        record.loader = nullptr;
    }
}

void VLPluginLoader::ReadFolders(QString* brush, QString* general) const
{
    QSettings settings(m_resourcesFolder + QStringLiteral("/plugins.ini"), QSettings::IniFormat);
    *brush = settings.value(QStringLiteral("brush")).toString();
    *general = settings.value(QStringLiteral("general")).toString();
}

QStringList VLPluginLoader::PluginFilesOf(const QString& folder, const std::function<bool(const QString&)>& wanted)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (HasPluginSuffix(entry) && wanted(entry.fileName()))
            files.append(entry.absoluteFilePath());
    }
    return files;
}

void VLPluginLoader::LoadAll(int types, bool everything)
{
    QString brush;
    QString general;
    ReadFolders(&brush, &general);

    QStringList files;
    if (everything || (types & Bristles)) {
        // An empty name would mean the application folder itself, whose
        // libraries are not plug-ins: it counts as missing.
        QDir dir(m_applicationFolder);
        if (brush.isEmpty() || !dir.cd(brush))
            VL_LOG(QStringLiteral("Brush folder is missing"));
        else
            files += PluginFilesOf(dir.absolutePath(), [](const QString&) { return true; });
    }

    QDir dir(m_applicationFolder);
    if (general.isEmpty() || !dir.cd(general)) {
        VL_LOG(QStringLiteral("The plugins folder does not exist"));
        // Start-up waits for the finished signal: end the operation with it
        // even though nothing was loaded.
        emit PluginsLoadingFinished();
        return;
    }
    files += PluginFilesOf(dir.absolutePath(), [everything, types](const QString& name) {
        if (everything)
            return true;
        const QString base = QFileInfo(name).baseName();
        return ((base == QLatin1String("essentials") || base == QLatin1String("workshop")) && (types & Tools)) ||
               (base == QLatin1String("adjustments") && (types & Adjustments)) ||
               (base == QLatin1String("filter") && (types & Filter)) ||
               (base == QLatin1String("codecs") && (types & Codecs));
    });

    LoadPlugins(files);
    emit PluginsLoadingFinished();
}

void VLPluginLoader::LoadPlugins()
{
    LoadAll(0, true);
}

void VLPluginLoader::LoadPlugins(int types)
{
    LoadAll(types, false);
}

void VLPluginLoader::LoadPlugins(const QStringList& files)
{
    for (const QString& file : files) {
        emit PluginLoading(file);
        QCoreApplication::processEvents();
        m_loadRecords.append(LoadRecord(file));
        const PluginLoadRecord& record = m_loadRecords.last();
        if (record.loader) {
            VL_LOG(QStringLiteral("Plugin: \"%1\" loaded successfully. Loading time is %2 sec.")
                       .arg(file, Seconds(record.loadTime)));
            emit PluginLoaded(file);
        } else {
            const QString text = record.text;
            VL_LOG(QStringLiteral("Plugin: \"%1\" loading error. Loading time is %2 sec. Error message is \"%3\".")
                       .arg(file, Seconds(record.loadTime), text));
            emit PluginLoadingError(file, text);
        }
        QCoreApplication::processEvents();
    }
}

void VLPluginLoader::LoadPlugin(const QString& file)
{
    LoadPlugins(QStringList{file});
}

PluginLoadRecord VLPluginLoader::LoadRecord(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    PluginLoadRecord record;
    record.status = PluginLoadRecord::StatusInitial;
    record.fileName = file;
    record.text = QStringLiteral("Plugin OK.");

    if (!QFileInfo::exists(file)) {
        record.status = PluginLoadRecord::StatusMissing;
        record.text = QStringLiteral("Missing file");
    } else {
        auto* loader = new QPluginLoader(file);
        QObject* root = loader->instance();
        VLIPluginContainer* container = root ? qobject_cast<VLIPluginContainer*>(root) : nullptr;
        if (!root) {
            record.status = PluginLoadRecord::StatusError;
            record.text = loader->errorString();
            delete loader;
        } else if (!container) {
            record.status = PluginLoadRecord::StatusError;
            record.text = QStringLiteral("Is not an Velmora's plugin.");
            loader->unload();
            loader->deleteLater();
        } else {
            container->Initialize();
            const QList<VLPlugin*> plugins = container->GetPlugins();
            if (plugins.isEmpty()) {
                record.status = PluginLoadRecord::StatusError;
                record.text = QStringLiteral("Empty container.");
                // Initialize may have made objects that it did not list
                // (menu entries, registrations); Release takes them back
                // before their code is unmapped.
                container->Release();
                loader->unload();
                loader->deleteLater();
            } else {
                FileWithCore(plugins, true);
                record.loader = loader;
                record.status = PluginLoadRecord::StatusLoaded;
            }
        }
    }
    record.loadTime = qint32(timer.elapsed());
    return record;
}

QStringList VLPluginLoader::PluginFileName(int type) const
{
    QString brush;
    QString general;
    ReadFolders(&brush, &general);
    QStringList bases;
    QString folder = general;
    switch (type) {
    case Adjustments:
        bases << QStringLiteral("adjustments");
        break;
    case Filter:
        bases << QStringLiteral("filter");
        break;
    case Codecs:
        bases << QStringLiteral("codecs");
        break;
    case Bristles:
        bases << QStringLiteral("bristles");
        folder = brush;
        break;
    case Tools:
        bases << QStringLiteral("essentials") << QStringLiteral("workshop");
        break;
    default:
        return QStringList();
    }
    QStringList paths;
    const QDir dir(QDir(m_applicationFolder).filePath(folder));
    for (const QString& base : bases)
        paths.append(QFileInfo(dir.filePath(base + QLatin1Char('.') + PluginSuffix)).canonicalFilePath());
    return paths;
}

QVector<QString> VLPluginLoader::GetErrorPlugins() const
{
    QVector<QString> files;
    for (const PluginLoadRecord& record : m_loadRecords) {
        if (record.status != PluginLoadRecord::StatusLoaded && record.status != PluginLoadRecord::StatusUnloaded)
            files.append(record.fileName);
    }
    return files;
}

QString VLPluginLoader::GetErrorInfo(const QString& file) const
{
    for (const PluginLoadRecord& record : m_loadRecords) {
        if (record.fileName == file)
            return record.text;
    }
    return QStringLiteral("Errors not found");
}

IBrushFactory* VLPluginLoader::GetBrushFactory()
{
    return s_brushFactory;
}

void VLPluginLoader::ForgetBrushFactory()
{
    s_brushFactory = nullptr;
}

void VLPluginLoader::UIReady()
{
    for (int i = m_loadRecords.size() - 1; i >= 0; --i) {
        const PluginLoadRecord& record = m_loadRecords.at(i);
        if (record.status != PluginLoadRecord::StatusLoaded || !record.loader)
            continue;
        QObject* root = record.loader->instance();
        if (auto* container = root ? qobject_cast<VLIPluginContainer*>(root) : nullptr)
            container->OnUIReady();
    }
}

void VLPluginLoader::FlushData()
{
    emit FlushPluginData();
}

void VLPluginLoader::FileWithCore(const QList<VLPlugin*>& plugins, bool file)
{
    VLImageFileManager* manager = VLImageFileManager::GetInstance();
    for (VLPlugin* plugin : plugins) {
        if (!plugin)
            continue;
        if (plugin->GetInterfaceType() == VLPlugin::ImageFileInterface) {
            auto* filePlugin = qobject_cast<VLImageFilePlugin*>(plugin);
            if (filePlugin && manager) {
                if (file)
                    manager->Register(filePlugin);
                else
                    manager->Unregister(filePlugin);
            }
        } else if (plugin->GetPluginID() == BrushFactoryID) {
            s_brushFactory = file ? dynamic_cast<IBrushFactory*>(plugin) : nullptr;
        }
    }
}

void VLPluginLoader::ReleaseContainer(VLIPluginContainer* container)
{
    FileWithCore(container->GetPlugins(), false);
    container->Release();
}

void VLPluginLoader::UnloadRecord(PluginLoadRecord& record)
{
    if (!record.loader)
        return;
    if (record.status == PluginLoadRecord::StatusLoaded) {
        QObject* root = record.loader->instance();
        if (auto* container = root ? qobject_cast<VLIPluginContainer*>(root) : nullptr)
            ReleaseContainer(container);
        if (record.loader->unload())
            VL_LOG(QStringLiteral("Plugin: \"%1\" is unloaded successfully.").arg(record.fileName));
        else
            VL_LOG(QStringLiteral("Plugin: \"%1\" unloading error.").arg(record.fileName));
        record.status = PluginLoadRecord::StatusUnloaded;
    }
    delete record.loader;
    record.loader = nullptr;
}

void VLPluginLoader::UnloadPlugins()
{
    for (int i = m_loadRecords.size() - 1; i >= 0; --i)
        UnloadRecord(m_loadRecords[i]);
}

void VLPluginLoader::UnloadPlugins(const QStringList& files)
{
    for (int i = 0; i < m_loadRecords.size();) {
        if (!files.contains(m_loadRecords.at(i).fileName)) {
            ++i;
            continue;
        }
        UnloadRecord(m_loadRecords[i]);
        m_loadRecords.removeAt(i);
    }
}

void VLPluginLoader::UnloadPlugin(const QString& file)
{
    UnloadPlugins(QStringList{file});
}

const QList<PluginLoadRecord>& VLPluginLoader::Records() const
{
    return m_loadRecords;
}
