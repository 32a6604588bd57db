// Loading and unloading real fixture plug-ins from fixture folders.

#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLBrushToolManager.h"
#include "VLImageFileManager.h"
#include "VLLogCapture.h"
#include "VLPluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Dynamic properties of the application object in which the fixture plug-ins count their calls.
// The application object outlives a single test, so SetUp puts them back to 0; a counter missing
// from this list would carry its value into the next test.
const char* const kCounters[] = {"essentials.initialize", "essentials.release", "essentials.uiready",
                                 "empty.initialize",      "empty.release",      "codecs.initialize",
                                 "codecs.release",        "adjustments.release", "bristles.release"};

// A property that was not set reads as an invalid QVariant, which converts to 0, so a misspelt key
// looks like a call that did not happen.
int Count(const char* key)
{
    return qApp->property(key).toInt();
}

// An installation in a temporary folder: bin/ (the application folder),
// Resources/plugins.ini, plugins/brush and plugins/general.
class VLPluginLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp early and skips the test body, but TearDown still runs, which
        // is why it checks loader for null.
        ASSERT_TRUE(root.isValid());
        for (const char* key : kCounters)
            qApp->setProperty(key, 0);
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        QDir(root.path()).mkpath(QStringLiteral("Resources"));
        QSettings ini(root.filePath(QStringLiteral("Resources/plugins.ini")), QSettings::IniFormat);
        // bin and Resources both lie directly under root, so ../plugins/brush means
        // root/plugins/brush from either of them. The folder itself is not made here: Install
        // makes it when a test puts something in.
        ini.setValue(QStringLiteral("brush"), QStringLiteral("../plugins/brush"));
        ini.setValue(QStringLiteral("general"), QStringLiteral("../plugins/general"));
        // Writes the file now. Otherwise it could stay unwritten until ini is destroyed at the end
        // of SetUp, after the loader has been made.
        ini.sync();
        // The managers have to exist before plug-ins load, because loading files codecs,
        // adjustments and brush tools with them.
        VLImageFileManager::InitInstance();
        VLAdjustmentManager::InitInstance();
        VLBrushToolManager::InitInstance();
        loader.reset(new VLPluginLoader(root.filePath(QStringLiteral("bin")), root.filePath(QStringLiteral("Resources"))));
    }
    void TearDown() override
    {
        // Plug-ins are unloaded while the managers still exist, since unloading withdraws what was
        // registered there.
        if (loader)
            loader->UnloadPlugins();
        loader.reset();
        // Objects given to deleteLater go when a DeferredDelete event reaches them. The test runs
        // no event loop, so the events are sent by hand, before the managers are released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VLBrushToolManager::ReleaseInstance();
        VLAdjustmentManager::ReleaseInstance();
        VLImageFileManager::ReleaseInstance();
    }

    // Copies a fixture plug-in into a folder of the installation.
    QString Install(const char* fixture, const QString& folder, const QString& name = QString())
    {
        // Makes the folder on demand. The tests for a missing brush or general folder rely on
        // this: a folder that nobody installs into does not exist.
        QDir(root.path()).mkpath(folder);
        // Without a name the file is called after the fixture: codecs goes to
        // plugins/general/codecs.so. A name lets one fixture be installed twice in the same
        // folder.
        const QString target =
            root.filePath(folder + QLatin1Char('/') + (name.isEmpty() ? QLatin1String(fixture) + QStringLiteral(".so") : name));
        // The macro has to be a string literal, because it is joined with the rest of the pattern
        // at compile time.
        const QString source = QStringLiteral(VL_FIXTURE_PLUGIN_DIR "/%1.so").arg(QLatin1String(fixture));
        // QFile::copy does not overwrite, so installing to the same target twice fails here.
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(QFile::copy(source, target)) << qPrintable(source);
        return target;
    }
    QString General(const char* fixture, const QString& name = QString())
    {
        return Install(fixture, QStringLiteral("plugins/general"), name);
    }

    // Deletes the folder with its contents when destroyed. It is declared before loader, so it is
    // destroyed after it.
    QTemporaryDir root;
    std::unique_ptr<VLPluginLoader> loader;
};

TEST_F(VLPluginLoaderTest, StatusAndTextPerFile)
{
    const QString bristles = Install("bristles", QStringLiteral("plugins/brush"));
    const QString adjustments = General("adjustments");
    const QString codecs = General("codecs");
    const QString empty = General("empty");
    const QString essentials = General("essentials");
    const QString other = General("other");
    // A suffix in capitals counts as a plug-in file too. This is a second copy of essentials under
    // another name, so the essentials counters below reach 2.
    const QString upper = General("essentials", QStringLiteral("zeta.SO"));
    const QString broken = root.filePath(QStringLiteral("plugins/general/broken.so"));
    {
        // The block closes the file, so its text is on disk before the loader reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    QFile::copy(codecs, root.filePath(QStringLiteral("plugins/general/codecs.txt"))); // not a plug-in file

    QSignalSpy loading(loader.get(), &VLPluginLoader::PluginLoading);
    QSignalSpy loaded(loader.get(), &VLPluginLoader::PluginLoaded);
    QSignalSpy errors(loader.get(), &VLPluginLoader::PluginLoadingError);
    QSignalSpy finished(loader.get(), &VLPluginLoader::PluginsLoadingFinished);
    VLTest::LogCapture capture;
    loader->LoadPlugins();
    // Deletions put off during loading are done here, so the counts below are taken after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The brush folder comes first, then the general folder by file name, with zeta.SO last.
    // codecs.txt is missing from the list because its suffix keeps it from being tried.
    const QStringList order{bristles, adjustments, broken, codecs, empty, essentials, other, upper};
    // ASSERT, because the loop below indexes the spy by the size of order.
    ASSERT_EQ(loading.count(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(loading.at(i).at(0).toString(), order.at(i));
    // One signal for the whole run, not one for each folder.
    EXPECT_EQ(finished.count(), 1);

    struct Expected
    {
        QString file;
        int status;
        QString text; // empty: the loader's own error text
    };
    // Status 3 goes with "Plugin OK." and a loader that is kept, status 2 with a file that was
    // refused. The rows stand in load order, because they are compared with the records by index.
    const Expected expected[] = {
        {bristles, 3, QStringLiteral("Plugin OK.")},
        {adjustments, 3, QStringLiteral("Plugin OK.")},
        {broken, 2, QString()},
        {codecs, 3, QStringLiteral("Plugin OK.")},
        {empty, 2, QStringLiteral("Empty container.")},
        {essentials, 3, QStringLiteral("Plugin OK.")},
        {other, 2, QStringLiteral("Is not an Velmora's plugin.")},
        {upper, 3, QStringLiteral("Plugin OK.")},
    };
    const QList<PluginLoadRecord>& records = loader->Records();
    ASSERT_EQ(records.size(), int(std::size(expected)));
    for (int i = 0; i < records.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(records.at(i).fileName, e.file);
        EXPECT_EQ(records.at(i).status, e.status) << qPrintable(e.file);
        if (e.text.isEmpty())
            EXPECT_FALSE(records.at(i).text.isEmpty());
        else
            EXPECT_EQ(records.at(i).text, e.text);
        // A refused file still gets a record, but without a loader, so there is nothing left in it
        // to unload.
        EXPECT_EQ(records.at(i).loader != nullptr, e.status == 3);
    }

    // Three refused and five loaded make up the eight files tried. In the error signal argument 0
    // is the file and argument 1 the text.
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors.at(0).at(0).toString(), broken);
    EXPECT_EQ(errors.at(1).at(1).toString(), QStringLiteral("Empty container."));
    EXPECT_EQ(errors.at(2).at(1).toString(), QStringLiteral("Is not an Velmora's plugin."));
    EXPECT_EQ(loaded.count(), 5);
    // The log tells the same story as the signals: one line with the loading time for each of the
    // five successes and three failures.
    EXPECT_EQ(capture.Matching(QStringLiteral("loaded successfully. Loading time is")).size(), 5);
    EXPECT_EQ(capture.Matching(QStringLiteral("loading error. Loading time is")).size(), 3);
    EXPECT_EQ(capture.Matching(QStringLiteral("Error message is \"Is not an Velmora's plugin.\".")).size(), 1);

    // The refused files are listed in load order. GetErrorInfo also answers for a file that
    // loaded, with "Plugin OK."; "Errors not found" means that the loader has no record of the
    // file.
    EXPECT_EQ(loader->GetErrorPlugins(), (QVector<QString>{broken, empty, other}));
    EXPECT_EQ(loader->GetErrorInfo(essentials), QStringLiteral("Plugin OK."));
    EXPECT_EQ(loader->GetErrorInfo(empty), QStringLiteral("Empty container."));
    EXPECT_EQ(loader->GetErrorInfo(QStringLiteral("never.so")), QStringLiteral("Errors not found"));

    // The empty container was told to release what Initialize made.
    EXPECT_EQ(Count("empty.initialize"), 1);
    // Without this release, what Initialize made would stay behind, since a refused plug-in keeps
    // no loader for a later unload.
    EXPECT_EQ(Count("empty.release"), 1);

    // What the core filed and what registered itself.
    EXPECT_NE(VLPluginLoader::GetBrushFactory(), nullptr);
    // The formats come sorted and without dots. In the filter text below, the "All" entry uses
    // that sorted order, while the JPEG entry lists *.jpg before *.jpeg.
    EXPECT_EQ(VLImageFileManager::GetInstance()->GetSupportedReadFormats(),
              (QStringList{QStringLiteral("bmp"), QStringLiteral("jpeg"), QStringLiteral("jpg")}));
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(),
              QStringLiteral("All (*.bmp *.jpeg *.jpg);;Bitmap files (*.bmp);;JPEG files (*.jpg *.jpeg)"));
    EXPECT_EQ(VLAdjustmentManager::GetInstance()->GetRegistered(),
              QStringList{QStringLiteral("{A0000000-0000-0000-0000-000000000001}")});
    EXPECT_EQ(VLBrushToolManager::GetInstance()->GetRegistered(),
              QStringList{QStringLiteral("{00000000-0000-0000-0000-000000000002}")});

    loader->UIReady();
    // Both copies of essentials get the call and add to the same property on the application
    // object, hence 2.
    EXPECT_EQ(Count("essentials.uiready"), 2);

    loader->UnloadPlugins();
    // Unloading has to withdraw the factory, formats, adjustments and tools, or the managers would
    // go on offering things whose code is gone.
    EXPECT_EQ(VLPluginLoader::GetBrushFactory(), nullptr);
    EXPECT_TRUE(VLImageFileManager::GetInstance()->GetSupportedReadFormats().isEmpty());
    EXPECT_TRUE(VLAdjustmentManager::GetInstance()->GetRegistered().isEmpty());
    EXPECT_TRUE(VLBrushToolManager::GetInstance()->GetRegistered().isEmpty());
    EXPECT_EQ(Count("essentials.release"), 2);
    // Unloading everything keeps the records and clears only their loaders, so the error list and
    // the texts can still be asked for. Unloading chosen files removes their records instead.
    for (const PluginLoadRecord& record : loader->Records())
        EXPECT_EQ(record.loader, nullptr);
    EXPECT_EQ(loader->GetErrorPlugins(), (QVector<QString>{broken, empty, other}));
    EXPECT_EQ(loader->GetErrorInfo(codecs), QStringLiteral("Plugin OK."));

    // A second unload and a late UIReady touch nothing.
    loader->UnloadPlugins();
    loader->UIReady();
    EXPECT_EQ(Count("essentials.release"), 2);
    EXPECT_EQ(Count("essentials.uiready"), 2);
}

TEST_F(VLPluginLoaderTest, MissingFileAndListsLoadWithoutFinishedSignal)
{
    const QString essentials = General("essentials");
    QSignalSpy finished(loader.get(), &VLPluginLoader::PluginsLoadingFinished);
    QSignalSpy errors(loader.get(), &VLPluginLoader::PluginLoadingError);
    const QString missing = root.filePath(QStringLiteral("plugins/general/missing.so"));
    // The missing file comes first to show that it does not stop the rest of the list.
    loader->LoadPlugins(QStringList{missing, essentials});
    loader->LoadPlugin(missing);
    // The finished signal belongs to loading by folder; a list or a single file does not send it.
    EXPECT_EQ(finished.count(), 0);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).at(1).toString(), QStringLiteral("Missing file"));
    // Records add up over the calls: two from the list and one from the single load, so the
    // missing file stands there twice.
    ASSERT_EQ(loader->Records().size(), 3);
    // Status 7 goes with the text "Missing file" and differs from the 2 of a file that exists but
    // is refused.
    EXPECT_EQ(loader->Records().at(0).status, 7);
    EXPECT_EQ(loader->Records().at(1).status, 3);
}

TEST_F(VLPluginLoaderTest, MissingBrushFolderStillLoadsTheGeneralFolder)
{
    QDir(root.path()).mkpath(QStringLiteral("plugins/general"));
    // Nothing is installed into plugins/brush, so that folder does not exist. The loader logs this
    // and goes on to the general folder.
    General("essentials");
    QSignalSpy finished(loader.get(), &VLPluginLoader::PluginsLoadingFinished);
    VLTest::LogCapture capture;
    loader->LoadPlugins();
    EXPECT_EQ(capture.Matching(QStringLiteral("Brush folder is missing")).size(), 1);
    EXPECT_EQ(loader->Records().size(), 1);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(VLPluginLoaderTest, MissingGeneralFolderLoadsNothingButFinishes)
{
    // The brush plug-in is in place and could load, yet a missing general folder stops the whole
    // run: no record and no brush factory.
    Install("bristles", QStringLiteral("plugins/brush"));
    QSignalSpy finished(loader.get(), &VLPluginLoader::PluginsLoadingFinished);
    VLTest::LogCapture capture;
    loader->LoadPlugins();
    EXPECT_EQ(capture.Matching(QStringLiteral("The plugins folder does not exist")).size(), 1);
    EXPECT_TRUE(loader->Records().isEmpty());
    EXPECT_EQ(VLPluginLoader::GetBrushFactory(), nullptr);
    // Start-up waits for this signal.
    EXPECT_EQ(finished.count(), 1);

    // Loading by type has to finish in the same way. The spy keeps its count, so 2 means one more
    // signal.
    loader->LoadPlugins(VLPluginLoader::Codecs);
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(VLPluginLoaderTest, UnloadingChosenFilesWithdrawsWhatTheCoreFiled)
{
    const QString bristles = Install("bristles", QStringLiteral("plugins/brush"));
    const QString codecs = General("codecs");
    const QString essentials = General("essentials");
    // The files are named directly, so the folders in plugins.ini play no part in this load.
    loader->LoadPlugins(QStringList{bristles, codecs, essentials});
    ASSERT_NE(VLPluginLoader::GetBrushFactory(), nullptr);
    ASSERT_FALSE(VLImageFileManager::GetInstance()->GetSupportedReadFormats().isEmpty());

    // The order differs from the load order, and essentials in the same loader must stay
    // untouched.
    loader->UnloadPlugins(QStringList{codecs, bristles});
    EXPECT_EQ(VLPluginLoader::GetBrushFactory(), nullptr);
    EXPECT_TRUE(VLImageFileManager::GetInstance()->GetSupportedReadFormats().isEmpty());
    // With no codec left the filter text is empty; no bare "All" entry remains.
    EXPECT_EQ(VLImageFileManager::GetFilterForRead(), QString());
    EXPECT_EQ(Count("codecs.release"), 1);
    EXPECT_EQ(Count("bristles.release"), 1);
    // The records of the two files are gone, not just their loaders, so GetErrorInfo no longer
    // knows codecs.
    ASSERT_EQ(loader->Records().size(), 1);
    EXPECT_EQ(loader->Records().at(0).fileName, essentials);
    EXPECT_EQ(loader->GetErrorInfo(codecs), QStringLiteral("Errors not found"));

    loader->UnloadPlugin(essentials);
    EXPECT_EQ(Count("essentials.release"), 1);
    EXPECT_TRUE(loader->Records().isEmpty());
}

TEST_F(VLPluginLoaderTest, ChosenTypesAndExpectedFileNames)
{
    const QString bristles = Install("bristles", QStringLiteral("plugins/brush"));
    const QString codecs = General("codecs");
    General("essentials");
    General("adjustments");

    // The types combine as flags. essentials and adjustments lie in the general folder too but get
    // no record, since their types were not asked for.
    loader->LoadPlugins(VLPluginLoader::Codecs | VLPluginLoader::Bristles);
    ASSERT_EQ(loader->Records().size(), 2);
    EXPECT_EQ(loader->Records().at(0).fileName, bristles);
    EXPECT_EQ(loader->Records().at(1).fileName, codecs);

    // PluginFileName gives canonical paths, while the records keep the path as it was found. The
    // expected value is converted as well, because the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(loader->PluginFileName(VLPluginLoader::Codecs), QStringList{QFileInfo(codecs).canonicalFilePath()});
    EXPECT_EQ(loader->PluginFileName(VLPluginLoader::Bristles), QStringList{QFileInfo(bristles).canonicalFilePath()});
    // Tools stands for two expected files. The list has one place per expected file, and an empty
    // string marks one that is not there, so a caller has to check the entries and not just the
    // size.
    const QStringList tools = loader->PluginFileName(VLPluginLoader::Tools);
    ASSERT_EQ(tools.size(), 2);
    EXPECT_TRUE(tools.at(0).endsWith(QStringLiteral("/essentials.so")));
    EXPECT_EQ(tools.at(1), QString()); // workshop is missing
    EXPECT_EQ(loader->PluginFileName(VLPluginLoader::Filter), QStringList{QString()});
    // For 3 the list itself is empty, unlike Filter's list with one empty name.
    EXPECT_TRUE(loader->PluginFileName(3).isEmpty());
}

} // namespace

namespace {

// The application object forwards its plug-in operations and signals to the
// loader.
TEST_F(VLPluginLoaderTest, ApplicationForwardsToTheLoader)
{
    VLApplication* app = VLApplication::GetInstance();
    ASSERT_NE(app, nullptr);
    const QString essentials = General("essentials");
    // The spies sit on the application object, so they count only what it passes on, not what the
    // loader sends itself.
    QSignalSpy loading(app, &VLApplication::PluginLoading);
    QSignalSpy loaded(app, &VLApplication::PluginLoaded);
    QSignalSpy flush(app, &VLApplication::FlushPluginData);
    VLApplication::LoadPlugin(essentials);
    EXPECT_EQ(loading.count(), 1);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toString(), essentials);
    EXPECT_EQ(VLApplication::GetErrorInfo(essentials), QStringLiteral("Plugin OK."));
    // A plug-in that loaded well is not listed here, although GetErrorInfo has a text for it.
    EXPECT_TRUE(VLApplication::GetErrorPlugins().empty());
    VLApplication::UIReady();
    EXPECT_EQ(Count("essentials.uiready"), 1);
    VLApplication::FlushData();
    EXPECT_EQ(flush.count(), 1);
    // Unloading by name drops the record too, so the answer changes from "Plugin OK." to "Errors
    // not found".
    VLApplication::UnloadPlugin(essentials);
    EXPECT_EQ(Count("essentials.release"), 1);
    EXPECT_EQ(VLApplication::GetErrorInfo(essentials), QStringLiteral("Errors not found"));
    EXPECT_TRUE(VLApplication::PluginFileName(VLApplication::PluginsLoadType(3)).isEmpty());
    // Two places again, one per expected tool file, whether or not the file is there.
    EXPECT_EQ(VLApplication::PluginFileName(VLApplication::Tools).size(), 2);
}

} // namespace

namespace {

// Without folder names the program's own folder is not scanned: its
// libraries are not plug-ins.
TEST_F(VLPluginLoaderTest, UnnamedFoldersCountAsMissing)
{
    // An empty folder name resolved against bin would give bin itself, and this plug-in would then
    // be loaded by mistake.
    Install("essentials", QStringLiteral("bin"));
    // With the file gone, neither the brush nor the general folder has a name.
    QFile::remove(root.filePath(QStringLiteral("Resources/plugins.ini")));
    QSignalSpy finished(loader.get(), &VLPluginLoader::PluginsLoadingFinished);
    VLTest::LogCapture capture;
    loader->LoadPlugins();
    EXPECT_TRUE(loader->Records().isEmpty());
    EXPECT_EQ(capture.Matching(QStringLiteral("Brush folder is missing")).size(), 1);
    EXPECT_EQ(capture.Matching(QStringLiteral("The plugins folder does not exist")).size(), 1);
    EXPECT_EQ(finished.count(), 1);
    // Not even a trial load took place: the library in bin was not initialized.
    EXPECT_EQ(Count("essentials.initialize"), 0);
}

} // namespace
