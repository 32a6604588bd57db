// The start dialog: the splash's plug-in line, the component report and the
// order in which the start sequence sets up the window.
#include "VLShellTestPrinting.h"
#include "KTApplication.h"
#include "KTDocumentUtilizer.h"
#include "KTMainWindow.h"
#include "KTShellTesting.h"
#include "KTStartDlg.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLMenuManager.h"
#include "VLShellProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// A resource folder with everything the report looks for, and plug-in files
// for every kind.
struct Install
{
    Install()
    {
        Touch(root.path() + "/Resources/colormanagement/sRGB.icc");
        Touch(root.path() + "/Resources/styles/None.ini");
        Touch(root.path() + "/Resources/texture/Paper.jpg");
        const char* names[] = {"adjustments", "filter", "codecs", "bristles", "essentials", "workshop"};
        for (const char* name : names)
            Touch(Plugin(name));
        facts.resourcePath = root.path() + "/Resources";
        facts.pluginFiles.insert(VLApplication::Adjustments, {Plugin("adjustments")});
        facts.pluginFiles.insert(VLApplication::Filter, {Plugin("filter")});
        facts.pluginFiles.insert(VLApplication::Codecs, {Plugin("codecs")});
        facts.pluginFiles.insert(VLApplication::Bristles, {Plugin("bristles")});
        facts.pluginFiles.insert(VLApplication::Tools, {Plugin("essentials"), Plugin("workshop")});
    }
    QString Plugin(const QString& name) const { return root.path() + "/plugins/" + name + ".so"; }

    QTemporaryDir root;
    KTStartDlg::ComponentFacts facts;
};

using Row = QPair<QString, QPair<QString, QString>>;

QList<Row> Rows(const ComponentErrors& report)
{
    QList<Row> rows;
    for (auto it = report.cbegin(); it != report.cend(); ++it)
        rows.append({it.key(), it.value()});
    return rows;
}

// The top-level window of the start sequence, recording the calls it gets.
class RecordingWindow : public KTMainWindow
{
public:
    explicit RecordingWindow(QStringList* log) : m_log(log) {}
    void CreateDocks() override { Record("CreateDocks"); KTMainWindow::CreateDocks(); }
    void ApplyDefaultLayout() override { Record("ApplyDefaultLayout"); KTMainWindow::ApplyDefaultLayout(); }
    void CreateWelcomeScreen() override { Record("CreateWelcomeScreen"); KTMainWindow::CreateWelcomeScreen(); }
    void CheckBackupFiles() override { Record("CheckBackupFiles"); KTMainWindow::CheckBackupFiles(); }
    void CheckForNewVersion() override { Record("CheckForNewVersion"); KTMainWindow::CheckForNewVersion(); }
    void RestoreLayout() override { Record("RestoreLayout"); KTMainWindow::RestoreLayout(); }
    void ConnectShortcutBar() override { Record("ConnectShortcutBar"); KTMainWindow::ConnectShortcutBar(); }
    void RestoreGeometry() override { Record("RestoreGeometry"); KTMainWindow::RestoreGeometry(); }
    void OpenFiles(const QStringList& files) override
    {
        Record("OpenFiles(" + files.join(',') + ")");
        KTMainWindow::OpenFiles(files);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        Record("show");
        KTMainWindow::showEvent(event);
    }

private:
    void Record(const QString& step)
    {
        if (!m_log->contains(step))
            m_log->append(step);
    }
    QStringList* m_log;
};

} // namespace

TEST(KTStartDlg, SplashNamesThePluginCategory)
{
    KTStartDlg dialog(nullptr);
    struct Case
    {
        const char* file;
        const char* shown;
    };
    const Case cases[] = {
        {"/p/filter.so", "Loading Filters..."},
        {"/p/CODECS.so", "Loading Image formats..."},
        {"/p/workshop.so", "Loading Tools..."},
        {"/p/MyStuff.so", "Loading MyStuff..."},
    };
    for (const Case& c : cases) {
        dialog.OnLoadBegin(c.file);
        EXPECT_EQ(dialog.PluginText(), c.shown) << c.file;
    }
}

TEST(KTStartDlg, ComponentReportListsWhatIsMissingOrFailed)
{
    KTStartDlg dialog(nullptr);
    {
        Install install;
        EXPECT_TRUE(dialog.BuildComponentReport(install.facts).isEmpty());
    }
    {
        // A failed plug-in by its category (or base name), a failed and
        // missing adjustments file as one row (the later entry wins).
        Install install;
        install.facts.errorPlugins = QStringList{install.Plugin("CODECS"), install.Plugin("mystuff"), install.Plugin("adjustments")};
        install.facts.errorInfo.insert(install.Plugin("CODECS"), "undefined symbol: foo");
        install.facts.errorInfo.insert(install.Plugin("mystuff"), "Empty container.");
        QFile::remove(install.Plugin("adjustments"));
        const QList<Row> expected{
            {"Adjustments", {"Component is missing", ""}},
            {"Image formats", {"Loading error", "undefined symbol: foo"}},
            {"mystuff", {"Loading error", "Empty container."}},
        };
        EXPECT_EQ(Rows(dialog.BuildComponentReport(install.facts)), expected);
    }
    {
        // Both tool files missing: one row. A tools list of other than two
        // files is not checked.
        Install install;
        QFile::remove(install.Plugin("essentials"));
        QFile::remove(install.Plugin("workshop"));
        EXPECT_EQ(Rows(dialog.BuildComponentReport(install.facts)),
                  (QList<Row>{{"General tools", {"Component is missing", ""}}}));
        install.facts.pluginFiles.insert(VLApplication::Tools, {install.Plugin("essentials")});
        EXPECT_TRUE(dialog.BuildComponentReport(install.facts).isEmpty());
    }
    {
        // An empty texture folder; colour profiles of the other suffix pass;
        // missing image formats.
        Install install;
        QFile::remove(install.root.path() + "/Resources/texture/Paper.jpg");
        QFile::rename(install.root.path() + "/Resources/colormanagement/sRGB.icc",
                      install.root.path() + "/Resources/colormanagement/sRGB.icm");
        install.facts.jpg = false;
        const QList<Row> expected{
            {"Brush patterns", {"Brush patterns are missing", ""}},
            {"Internal image plugins.", {"Internal image format plugins are missing.", ""}},
        };
        EXPECT_EQ(Rows(dialog.BuildComponentReport(install.facts)), expected);
    }
}

TEST(KTStartDlg, StartSequenceSetsUpTheWindowInOrderAndOnce)
{
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
    QStringList log;
    KTShellTesting::SetTopLevelWindowFactory([&log] { return new RecordingWindow(&log); });
    ComponentErrors shown;
    bool reported = false;
    KTStartDlg::SetReportPresenter([&](const ComponentErrors& report) {
        shown = report;
        reported = true;
    });
    auto connection = QObject::connect(VLApplication::GetInstance(), &VLApplication::PluginLoading,
                                       [&log] { if (!log.contains("plugins")) log.append("plugins"); });

    std::shared_ptr<KTMainWindow> holder;
    {
        KTStartDlg dialog(&holder);
        dialog.OnStartInitialization();
        dialog.OnStartInitialization(); // a second show changes nothing
        ASSERT_TRUE(holder);
        EXPECT_TRUE(holder->isVisible());
        // The build ships every component (stand-ins where needed).
        EXPECT_FALSE(reported) << Rows(shown).size();
    }
    const QStringList expected{"CreateDocks", "plugins", "RestoreGeometry", "RestoreLayout", "ApplyDefaultLayout",
                               "ConnectShortcutBar", "show", "OpenFiles()", "CreateWelcomeScreen",
                               "CheckBackupFiles", "CheckForNewVersion"};
    EXPECT_EQ(log, expected);
    EXPECT_NE(holder->GetMainWindow()->GetDocumentArea(), nullptr);
    EXPECT_NE(KTDocumentUtilizer::Instance(), nullptr) << "closed documents wind down on the disposer's thread";

    QObject::disconnect(connection);
    holder.reset();
    EXPECT_EQ(KTDocumentUtilizer::Instance(), nullptr) << "the window's end releases what the disposer holds";
    QMetaObject::invokeMethod(KTApplication::GetInstance(), "OnReleaseIPCServer");
    KTShellTesting::SetTopLevelWindowFactory({});
    KTStartDlg::SetReportPresenter({});
    VLMenuManager::ReleaseInstance();
}

TEST(KTStartDlgProgram, TheWindowAppearsAlsoWithoutThePluginFolder)
{
    VLShellProbe probe;
    // Resources of our own: the build's, but plugins.ini names a folder that
    // does not exist.
    const QString resources = QFileInfo(probe.BinFolder() + "/../Resources").absoluteFilePath();
    const QString build = QFileInfo(resources).symLinkTarget();
    ASSERT_FALSE(build.isEmpty());
    QFile::remove(resources);
    QDir().mkpath(resources);
    for (const QFileInfo& entry : QDir(build).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != "plugins.ini")
            QFile::link(entry.absoluteFilePath(), resources + "/" + entry.fileName());
    }
    QFile ini(resources + "/plugins.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nbrush=../nowhere/brush\ngeneral=../nowhere/general\n");
    ini.close();

    probe.Set("VL_PROBE_MODE", "window");
    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains("REPORT Image I/O module|Component is missing")) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("WINDOW\n")) << result.output.toStdString();
    EXPECT_TRUE(probe.LogLines().filter("IPC server has started.").size() == 1);
}

// A file name that is not valid text in the system's encoding cannot reach a
// reader (every reader takes its file by text): the user is told which file
// and why, rather than nothing at all.
TEST(KTStartDlgProgram, AFileNameThatIsNoValidTextIsNamedWithTheReason)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_MODE", "window");
    probe.Set("LC_ALL", "C.UTF-8");
    const QByteArray name = QFile::encodeName(probe.BinFolder()) + "/photo-\xff\xfe.png";
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const VLShellProbe::Result result = probe.RunWithByteArguments({name});
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.output.contains("WINDOW\n")) << result.output.toStdString();
    EXPECT_EQ(result.boxes.filter("is not valid text").size(), 1) << result.boxes.join('\n').toStdString();
    EXPECT_EQ(probe.LogLines().filter("named on the command line is not opened").size(), 1);
}
