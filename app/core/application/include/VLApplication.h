#pragma once

// The process's application object and the root of the state every
// deliverable shares: folders, "user.ini" and "app.ini", themes, colours,
// languages, texture patterns, a few registered objects, usage events and the
// application-wide signals. The main program derives its own application
// class from it; everything else reaches it through the static operations.

#include "VLTheme.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

class QAction;
class IBrushFactory;
class KTWidget;
class VLColorWidget;
class VLApplicationPrivate;

class VLApplication : public QApplication
{
    Q_OBJECT

public:
    // The user.ini keys several deliverables share, by number. 0 and any
    // value above 29 name no key.
    enum UseDataRole : int
    {
        Version = 1,
        LanguageIndex = 2,
        ThemePath = 3,
        WorkingProfileID = 4,
        MissingPolicy = 5,
        EqualPolicy = 6,
        NotEqualPolicy = 7,
        ColorSpaceMismatchPolicy = 8,
        ShowPNGCompressionSettings = 9,
        ShowJPGCompressionSettings = 10,
        ShowTIFFCompressionSettings = 11,
        SavePathOpen = 12,
        SavePathExport = 13,
        SaveAsSuffix = 14,
        BatchPathOpen = 15,
        BatchPathInput = 16,
        BatchPathOutput = 17,
        ColorsBackground = 18,
        ColorsForeground = 19,
        ColorsMaskBackground = 20,
        ColorsMaskForeground = 21,
        StartupWindowShow = 22,
        TexturePatternIndex = 23,
        ApplicationTemporaryPath = 24,
        CreateBackupEnabled = 25,
        CreateBackupDuration = 26,
        DynamicResolutionScalingEnabled = 27,
        DynamicResolutionScalingValue = 28,
        PreviewSplitter = 29
    };

    // What to do with a file that carries no colour profile.
    enum ColorManagementMissingPolicy : int
    {
        MissingAsk = 0,
        MissingDoNotAsk = 1
    };
    // What to do when the file's profile equals the working profile.
    enum ColorManagementEqualPolicy : int
    {
        EqualAsk = 0,
        EqualDoNotAsk = 1
    };
    // What to do when the file's profile differs from the working profile.
    enum ColorManagementNotEqualPolicy : int
    {
        NotEqualAsk = 0,
        NotEqualAssignAndConvert = 1,
        NotEqualAssign = 2,
        NotEqualKeep = 3
    };
    // What to do when the file's colour space differs.
    enum ColorManagementColorSpaceMismatchPolicy : int
    {
        MismatchAsk = 0,
        MismatchConvert = 1
    };

    VLApplication(int& argc, char** argv);
    ~VLApplication() override;

    static VLApplication* GetInstance();

    // Folders and the two settings files.
    static QString GetResourcePath();
    static QString GetDataFolder();
    static void SetDataFolder(const QString& folder);
    static QString GetUserDataFolder();
    static void SetUserDataFolder(const QString& folder);

    static QVariant GetApplicationValue(const QString& key, const QVariant& def = QVariant());
    static void SetAppicationValue(const QString& key, const QVariant& value);
    static QVariant GetUserValue(const QString& key, const QVariant& def = QVariant());
    static void SetUserValue(const QString& key, const QVariant& value);

    static QString GetName(UseDataRole role);
    static QVariant GetUserValue(UseDataRole role, const QVariant& def = QVariant());
    static void SetUserValue(UseDataRole role, const QVariant& value);

    static int GetProgressTimeout();

    // Typed accessors over user.ini: no comparison, no signal.
    static QString GetPathOpen();
    static void SetPathOpen(const QString& path);
    static QString GetPathExport();
    static void SetPathExport(const QString& path);
    static QString GetBatchPathOpen();
    static void SetBatchPathOpen(const QString& path);
    static QString GetBatchPathInput();
    static void SetBatchPathInput(const QString& path);
    static QString GetBatchPathOutput();
    static void SetBatchPathOutput(const QString& path);
    static ColorManagementMissingPolicy GetColorManagementMissingPolicy();
    static void SetColorManagementMissingPolicy(ColorManagementMissingPolicy policy);
    static ColorManagementEqualPolicy GetColorManagementEqualPolicy();
    static void SetColorManagementEqualPolicy(ColorManagementEqualPolicy policy);
    static ColorManagementNotEqualPolicy GetColorManagementNotEqualPolicy();
    static void SetColorManagementNotEqualPolicy(ColorManagementNotEqualPolicy policy);
    static ColorManagementColorSpaceMismatchPolicy GetColorManagementColorSpaceMismatchPolicy();
    static void SetColorManagementColorSpaceMismatchPolicy(ColorManagementColorSpaceMismatchPolicy policy);
    static bool IsPNGCompressionVisible();
    static void SetPNGCompressionVisible(bool visible);
    static bool IsJPGCompressionVisible();
    static void SetJPGCompressionVisible(bool visible);
    static bool IsTIFCompressionVisible();
    static void SetTIFCompressionVisible(bool visible);
    static bool WarnAboutLayerInfo();
    static void SetWarnAboutLayerInfo(bool warn);

    // Themes. GetTheme is static so that both VLApplication::GetTheme() and
    // GetInstance()->GetTheme() work; without an object it answers the theme
    // SetThemeWithoutObject last gave (Medium unless given), so a process
    // that draws the widgets without the application object (the screenshot
    // galleries) gets each look's own colours.
    bool LoadTheme();
    static VLTheme GetTheme();
    static void SetThemeWithoutObject(VLTheme theme);
    static VLTheme GetApplicationTheme();
    static void SetApplicationTheme(VLTheme theme);
    static QString GetName(VLTheme theme);

    // Working colours: stored in user.ini, announced only on a real change.
    static QColor GetBackground();
    static void SetBackground(const QColor& color);
    static QColor GetForeground();
    static void SetForeground(const QColor& color);
    static QColor GetMaskBackground();
    static void SetMaskBackground(const QColor& color);
    static QColor GetMaskForeground();
    static void SetMaskForeground(const QColor& color);
    void SetRecentColor(const QColor& color);
    void SetRecentPicker(const QColor& color);
    static void SetGradient(const QBrush& brush);
    static QBrush GetGradient();

    // Languages and translations.
    QStringList GetLanguages();
    QString GetLanguage();
    static QString GetLanguageName(const QString& code);
    static QString GetDefaultLanguage();
    bool LoadLanguage(const QString& code);
    bool LoadLanguageForBatch(const QString& code);

    // Texture patterns and shared objects.
    int LoadPatterns(const QString& folder);
    static int GetPatternCount();
    static QString GetPatternFile(int index);
    static int GetTexturePatternIndex();
    static void SetTexturePatternIndex(int index);
    void RegisterRefineSelectionAction(QAction* action);
    QAction* GetRefineSelection() const;
    const VLColorWidget* GetColorWidget() const;
    KTWidget* GetColorPickerPanel() const;

    // Usage events, handed to the usage-reporting service by a worker thread.
    static void SendStatisticsEvent(const QString& name, int number = 0);
    static void SendStatisticsEvent(const QString& name, int number, std::map<QString, QString> properties);
    static void SendStatisticsEvent(const QJsonDocument& event);
    static void StopStatisticsEvents();

    // ---- Plug-in loading -------------------------------------------------
    // The plug-in files of the "brush" and "general" folders that
    // "plugins.ini" in the resources folder names, loaded in name order and
    // reported one by one with PluginLoading, then PluginLoaded or
    // PluginLoadingError; PluginsLoadingFinished ends LoadPlugins. Defined in
    // src/VLApplicationPlugins.cpp; without an application object the
    // operations do nothing and answer empty or null.
    enum PluginsLoadType : int
    {
        Adjustments = 1,
        Filter = 2,
        Codecs = 4,
        Bristles = 8,
        Tools = 16
    };
    Q_DECLARE_FLAGS(PluginsLoadTypes, PluginsLoadType)

    static void LoadPlugins();
    static void LoadPlugins(QFlags<PluginsLoadType> types);
    static void LoadPlugins(const QStringList& files);
    static void LoadPlugin(const QString& file);
    // The expected paths of one type's files; an empty entry names a
    // missing component.
    static QStringList PluginFileName(PluginsLoadType type);
    static std::vector<QString> GetErrorPlugins();
    static QString GetErrorInfo(const QString& file);
    static IBrushFactory* GetBrushFactory();
    static void UIReady();
    static void FlushData();
    static void UnloadPlugins();
    static void UnloadPlugins(const QStringList& files);
    static void UnloadPlugin(const QString& file);
    // ----------------------------------------------------------------------

signals:
    void BackgroundChanged();
    void ForegroundChanged();
    void RecentColorChanged(QColor color);
    void RecentPickerChanged(QColor color);
    void MaskBackgroundChanged();
    void MaskForegroundChanged();
    void TexturePatternChanged(int index);
    void PluginLoading(QString fileName);
    void PluginLoaded(QString fileName);
    void PluginLoadingError(QString fileName, QString error);
    void PluginsLoadingFinished();
    void RefineSelectionRegistered(QAction* pAction);
    void FlushPluginData();
    void AboutActivated();
    void AboutDeactivated();
    void LockOpenFile(bool lock);
    void BackupEnabledChanged(bool enabled);
    void BackupDurationChanged(int minutes);
    void DynamicResolutionScalingChanged(bool enabled, int value);
    void FileOpened();
    void FileOpenedCancel();

protected:
    bool event(QEvent* e) override;
    void SetColorWidget(VLColorWidget* widget);
    void SetColorPickerPanel(KTWidget* panel);

private:
    friend class VLApplicationPrivate;
    VLApplicationPrivate* d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VLApplication::PluginsLoadTypes)
