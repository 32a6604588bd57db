#pragma once

// State of the application object. Value accessors open a fresh settings
// object per call, so nothing here caches a value of the ini files.

#include "VLApplication.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// The user value of the chosen language (its index).
inline const char* const kLanguageKey = "Language/Index";

class QAction;
class KTWidget;
class VLColorWidget;
class VLPluginLoader;
class VLStatisticsWorker;

class VLApplicationPrivate
{
public:
    explicit VLApplicationPrivate(VLApplication* owner);
    ~VLApplicationPrivate();

    // The private object of the running application, or null.
    static VLApplicationPrivate* Instance();

    // Makes the folder with all missing parents; true when it exists after.
    static bool CreateFolder(const QString& path);

    // Scans the translations folder for the known languages.
    void ScanLanguages();

    // The usage-event worker, created with the first event.
    VLStatisticsWorker* StatisticsWorker(bool create);

    VLApplication* owner;
    QString appIniPath;
    QString userIniPath;
    QString translationsPath;
    QStringList languages;
    QString language;
    QMap<QString, QString> languageNames;
    VLTheme theme = Medium;
    // ---- Plug-in loading ---------------------------------------------------
    // The loader keeps the per-file records (loadRecords); made on first use.
    VLPluginLoader* PluginLoader();
    VLPluginLoader* pluginLoader = nullptr;
    // -------------------------------------------------------------------------
    QStringList patternFiles;
    QAction* refineSelection = nullptr;
    QColor recentColor;
    QColor recentPicker;
    VLColorWidget* colorWidget = nullptr;
    KTWidget* colorPickerPanel = nullptr;
    std::unique_ptr<VLStatisticsWorker> usageEvents;

private:
    // Events may come from any thread; the worker is made once.
    std::mutex usageEventsMutex;

    // Called first at destruction, before the stores are released: the
    // plug-in loader forgets its process-wide pointers there (the brush
    // factory). Defined in src/VLApplicationPlugins.cpp.
    void ReleasePluginState();
};
