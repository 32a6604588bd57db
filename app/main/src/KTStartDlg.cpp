/*
 * Shows the splash and carries the program from there to its main window. Showing the dialog
 * queues the initialization, which creates the window, hands it to the caller's holder and loads
 * the plugins while the splash names each one. The end of loading, whether announced or not, leads
 * to OnPluginsLoaded, which closes the splash, reports missing components, restores and shows the
 * window and opens the files of the command line. Two flags make each of these stages run once,
 * though both can be reached more often.
 */
#include "KTStartDlg.h"

#include "KTApplication.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTShellTesting.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLFileDialog.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLStringHelper.h"
#include "VelmoraMain.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#if __has_include("KTSystemDiagnosticDlg.h")
#include "KTSystemDiagnosticDlg.h"
#define VL_HAS_DIAGNOSTIC_DIALOG 1
#endif

namespace {

// The open choosers' preview: the reader of the file's kind, borrowed from
// the readers pool on the chooser's pool task.
QImage FilePreview(const QString& path, VLFileDialog::PreviewStop& stop)
{
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    VLImageFileReader* reader = files ? files->AcquireReader(QFileInfo(path).suffix()) : nullptr;
    if (!reader)
        return QImage();
    // A stop can come while the read is running, and the stopper passes it on to the reader. It is
    // set before IsStopped is asked: in the other order, a stop arriving between the two would
    // reach nobody and the whole preview would be read.
    stop.SetStopper([reader] { reader->Cancel(); });
    const QImage image = stop.IsStopped() ? QImage() : reader->ReadPreview(path);
    // Cleared before the reader goes back to the pool, or a late stop would cancel the work of
    // whoever borrows the reader next.
    stop.SetStopper({});
    files->ReleaseAcquiredReader(reader);
    return image;
}

// The one presenter of the program, empty until SetReportPresenter is called. Being a local
// static, it exists whenever it is first asked for.
KTStartDlg::ReportPresenter& Presenter()
{
    static KTStartDlg::ReportPresenter presenter;
    return presenter;
}

// A presenter, if set, takes the place of all dialogs. Otherwise the diagnostic dialog shows the
// report where its header was found at build time, and a plain message box where it was not.
void ShowReport(const ComponentErrors& report)
{
    if (Presenter()) {
        Presenter()(report);
        return;
    }
#ifdef VL_HAS_DIAGNOSTIC_DIALOG
    KTSystemDiagnosticDlg dialog(nullptr);
    dialog.SetComponents(report);
    dialog.Exec(true);
#else
    QStringList lines;
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        // A line reads "name: problem", with the detail in parentheses if there is one, as in
        // "Filters: Loading error (detail)".
        QString line = it.key() + QStringLiteral(": ") + it.value().first;
        if (!it.value().second.isEmpty())
            line += QStringLiteral(" (") + it.value().second + QLatin1Char(')');
        lines.append(line);
    }
    KTMessageBox::Warning(nullptr, VLProgram::MessageBoxTitle,
                          KTStartDlg::tr("Some components are missing or failed to load:\n%1").arg(lines.join('\n')),
                          KTMessageBox::Close, KTMessageBox::Close);
#endif
}

// The label has no parent until a layout takes it in. Its height is fixed at 18, while its width
// is left to the layout.
QLabel* SplashLabel(const QString& name, const QString& text, const QString& sheet)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setMinimumSize(0, 18);
    label->setMaximumSize(16777215, 18);
    label->setStyleSheet(sheet);
    return label;
}

} // namespace

// An empty presenter brings the dialogs back.
void KTStartDlg::SetReportPresenter(ReportPresenter presenter)
{
    Presenter() = std::move(presenter);
}

// The holder belongs to the caller and must outlive this dialog: it receives the main window,
// which so goes on living after the splash has closed.
KTStartDlg::KTStartDlg(std::shared_ptr<KTMainWindow>* holder, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::CustomizeWindowHint), m_holder(holder)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(448, 448);
    setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0);"));
    setWindowTitle(QCoreApplication::translate("Splash", "Velmora"));

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("m_pBackground"));
    grid->addWidget(background, 0, 0);

    auto* column = new QVBoxLayout(background);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(4);
    // The top margin of 392 leaves the texts the lowest 56 of the 448 pixels, below the picture's
    // main part. The two values of -1 leave those margins to the style.
    column->setContentsMargins(20, 392, -1, -1);
    const QString sheet = QStringLiteral("color: #999999;\nfont: 13px \"Segoe UI\";");
    auto* first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout"));
    first->setSpacing(4);
    m_pluginName = SplashLabel(QStringLiteral("m_pPluginName"), QCoreApplication::translate("Splash", "Initializing..."),
                               sheet);
    first->addWidget(m_pluginName);
    first->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* second = new QHBoxLayout;
    second->setObjectName(QStringLiteral("horizontalLayout1"));
    second->setSpacing(4);
    QLabel* version = SplashLabel(QStringLiteral("m_pVersionLbl"), QStringLiteral("Version"), sheet + '\n');
    QLabel* build = SplashLabel(QStringLiteral("m_pBuildLbl"), QStringLiteral("Build"), sheet + '\n');
    second->addWidget(version);
    second->addWidget(build);
    second->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(first);
    column->addLayout(second);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    background->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:SplashImage.png")))
                              .scaled(448, 448, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    version->setText(QCoreApplication::translate("QObject", "Version %1").arg(VLProgram::VersionText));
    build->setText(QCoreApplication::translate("QObject", "Build %1").arg(GetBuildNumber()));

    // The keys are base names in lower case, as Category looks them up. Two plugin files share the
    // name for tools.
    m_categories.insert(QStringLiteral("essentials"), tr("Tools"));
    m_categories.insert(QStringLiteral("workshop"), tr("Tools"));
    m_categories.insert(QStringLiteral("bristles"), tr("Brushes"));
    m_categories.insert(QStringLiteral("adjustments"), tr("Adjustments"));
    m_categories.insert(QStringLiteral("filter"), tr("Filters"));
    m_categories.insert(QStringLiteral("codecs"), tr("Image formats"));

    if (VLApplication* app = VLApplication::GetInstance())
        connect(app, &VLApplication::PluginLoading, this, &KTStartDlg::OnLoadBegin);
    // Queued, so the start runs from the event loop after showEvent has returned, and not in the
    // middle of showing the splash.
    connect(this, &KTStartDlg::InitializeApplication, this, &KTStartDlg::OnStartInitialization, Qt::QueuedConnection);
}

KTStartDlg::~KTStartDlg() = default;

// Gives the name a user sees for a plugin file. "Filter.dll" has the base name "Filter", is looked
// up as "filter" and gives the text for filters; a file that is not in the table keeps its own
// base name, with its case.
QString KTStartDlg::Category(const QString& fileName) const
{
    const QString base = QFileInfo(fileName).baseName();
    return m_categories.value(base.toLower(), base);
}

QString KTStartDlg::PluginText() const
{
    return m_pluginName->text();
}

void KTStartDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Emitted at each show, also a repeated one; m_started lets only the first begin the start.
    emit InitializeApplication();
}

void KTStartDlg::OnLoadBegin(QString fileName)
{
    m_pluginName->setText(tr("Loading %1...").arg(Category(fileName)));
}

void KTStartDlg::OnStartInitialization()
{
    if (m_started)
        return;
    m_started = true;
    VLApplication* core = VLApplication::GetInstance();
    // Connected before loading begins, so an announcement made during the load is not missed.
    if (core)
        connect(core, &VLApplication::PluginsLoadingFinished, this, &KTStartDlg::OnPluginsLoaded);

    // A test may supply its own window; a null result means the real one is made.
    KTMainWindow* window = KTShellTesting::MakeTopLevelWindow();
    if (!window)
        window = new KTMainWindow(nullptr, {});
    // The holder takes ownership here. This must come before the plugins load, because
    // OnPluginsLoaded finds the window through the holder and returns at once while it is empty.
    if (m_holder)
        *m_holder = std::shared_ptr<KTMainWindow>(window);
    window->setVisible(false);
    // The docks must exist before OnPluginsLoaded restores their layout.
    window->CreateDocks();

    if (KTApplication* app = KTApplication::GetInstance())
        app->StartInitialization();
    else if (core)
        VLApplication::LoadPlugins();
    // Loading that ended without its announcement still leads to the window.
    OnPluginsLoaded();

    // OnPluginsLoaded has been called by now, through the signal or directly, so these steps come
    // after its work of restoring and showing the window.
    window->ConnectInsufficientMemory();
    window->CreateWelcomeScreen();
    window->CheckBackupFiles();
    window->CheckForNewVersion();
}

// Reached through the signal and by the direct call in OnStartInitialization; whichever comes
// first with a window in the holder does the work.
void KTStartDlg::OnPluginsLoaded()
{
    if (m_postLoadDone || !m_holder || !*m_holder)
        return;
    // Set before the work, as the dialogs below may run an event loop in which a further
    // announcement could arrive.
    m_postLoadDone = true;
    KTMainWindow* window = m_holder->get();
    if (KTApplication* app = KTApplication::GetInstance()) {
        app->LoadStyleData();
        app->StartIPCServer();
    }
    // The pool comes first: FilePreview borrows its readers from it, as soon as a file chooser
    // asks for a preview.
    VLImageFileManager::InitReadersPool();
    VLFileDialog::SetPreviewSource(&FilePreview);
    close();
    // The result is not needed here: missing components are reported, but the start goes on.
    CheckMissingComponents();
    // The geometry comes before the layout, so the docks are arranged in a window that already has
    // its size.
    window->RestoreGeometry();
    window->RestoreLayout();
    // A first start arranges its panels before the window shows, so the
    // files named on the command line are fitted into the work area they
    // keep and their questions show over arranged panels.
    window->ApplyDefaultLayout();
    window->ConnectShortcutBar();
    window->show();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    VL_LOG(QStringLiteral("The main window is shown."));
    // What the start had to tell, in front of the window now that it shows.
    KTMessageBox::ShowNoticesOver(window);
    // The first argument is the program itself and is skipped. Missing files are reported before
    // the existing ones are opened.
    ReportMissingFileArguments(QCoreApplication::arguments().mid(1));
    window->OpenFiles(GetExistingFileArguments());
}

// Collects what the report is built from, so that BuildComponentReport can judge any set of facts,
// also one made up by a caller, without asking the application.
KTStartDlg::ComponentFacts KTStartDlg::GatherComponentFacts()
{
    ComponentFacts facts;
    for (const QString& file : VLApplication::GetErrorPlugins()) {
        facts.errorPlugins.append(file);
        facts.errorInfo.insert(file, VLApplication::GetErrorInfo(file));
    }
    for (VLApplication::PluginsLoadType kind : {VLApplication::Adjustments, VLApplication::Filter,
                                                VLApplication::Codecs, VLApplication::Bristles,
                                                VLApplication::Tools})
        facts.pluginFiles.insert(int(kind), VLApplication::PluginFileName(kind));
    facts.resourcePath = VLApplication::GetResourcePath();
    // Loading a real picture of each format shows whether Qt can decode it; a null image counts as
    // missing support.
    facts.png = !QImage(QStringLiteral("theme:velmora.png")).isNull();
    facts.jpg = !QImage(QStringLiteral("theme:velmora.jpg")).isNull();
    facts.ico = !QIcon(QStringLiteral("theme:Velmora.ico")).isNull();
    return facts;
}

// Turns the facts into entries keyed by the translated component name. The first text of an entry
// says what is wrong, the second adds a detail and may be empty. The paths in the facts are looked
// up on disk here, so the result also depends on the files present at the time of the call.
ComponentErrors KTStartDlg::BuildComponentReport(const ComponentFacts& facts) const
{
    ComponentErrors report;
    for (const QString& file : facts.errorPlugins)
        report.insert(Category(file), {tr("Loading error"), facts.errorInfo.value(file)});

    // The component names are only marked for translation in the table and pass through tr when
    // reported; the log texts stay in English.
    struct MissingKind
    {
        int kind;
        const char* log;
        const char* component;
    };
    const MissingKind kinds[] = {
        {VLApplication::Adjustments, "Adjustments file is missing", QT_TR_NOOP("Adjustments")},
        {VLApplication::Filter, "Filters file is missing", QT_TR_NOOP("Filters")},
        {VLApplication::Codecs, "Codecs file is missing", QT_TR_NOOP("Image I/O module")},
        {VLApplication::Bristles, "Brushes file is missing", QT_TR_NOOP("Generic brushes")},
    };
    const QPair<QString, QString> missing(tr("Component is missing"), QString());
    for (const MissingKind& kind : kinds) {
        const QStringList files = facts.pluginFiles.value(kind.kind);
        // A kind without any file name is not reported: only a name that is known but not found on
        // disk counts as missing.
        if (!files.isEmpty() && !QFileInfo::exists(files.first())) {
            VL_LOG(QString::fromLatin1(kind.log));
            report.insert(tr(kind.component), missing);
        }
    }
    const QStringList tools = facts.pluginFiles.value(VLApplication::Tools);
    // The tools come as two files, which the log tells apart while the user sees one name for
    // both. A list of any other length is not checked.
    if (tools.size() == 2) {
        if (!QFileInfo::exists(tools.at(0))) {
            VL_LOG(QStringLiteral("essentials file is missing"));
            report.insert(tr("General tools"), missing);
        }
        if (!QFileInfo::exists(tools.at(1))) {
            VL_LOG(QStringLiteral("workshop file is missing"));
            report.insert(tr("General tools"), missing);
        }
    }

    // The three formats share one entry in the report; only the log says which of them failed.
    if (!facts.png || !facts.jpg || !facts.ico) {
        report.insert(tr("Internal image plugins."), {tr("Internal image format plugins are missing."), QString()});
        if (!facts.png)
            VL_LOG(QStringLiteral("No PNG support."));
        if (!facts.jpg)
            VL_LOG(QStringLiteral("No JPG support."));
        if (!facts.ico)
            VL_LOG(QStringLiteral("No ICO support."));
    }

    struct Folder
    {
        const char* name;
        QStringList filters;
        const char* component;
        const char* problem;
    };
    const Folder folders[] = {
        {"colormanagement", {QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QT_TR_NOOP("Color management system"),
         QT_TR_NOOP("Color management system is missing")},
        {"styles", {QStringLiteral("*.ini")}, QT_TR_NOOP("Styles"), QT_TR_NOOP("System styles are missing")},
        {"texture", {QStringLiteral("*.jpg")}, QT_TR_NOOP("Brush patterns"), QT_TR_NOOP("Brush patterns are missing")},
    };
    for (const Folder& folder : folders) {
        // Made anew for each folder because cd moves the object: with one shared QDir, "styles"
        // would be looked for inside "colormanagement".
        QDir dir(facts.resourcePath);
        // A folder counts as missing when it cannot be entered or holds no file of the wanted
        // kinds. QDir matches these patterns without regard to case, so "A.JPG" satisfies "*.jpg".
        if (!dir.cd(QString::fromLatin1(folder.name)) || dir.entryList(folder.filters, QDir::Files, QDir::Unsorted).isEmpty())
            report.insert(tr(folder.component), {tr(folder.problem), QString()});
    }
    return report;
}

// Returns true if nothing is missing, and false once a report has been shown.
bool KTStartDlg::CheckMissingComponents()
{
    const ComponentErrors report = BuildComponentReport(GatherComponentFacts());
    // The desktop keeps no registry of program paths here: both keys have
    // no data.
    VL_LOG(QStringLiteral("\n\nVelmora.exe keys\nNo data\nNo data\nVelmoraBatchProcessing.exe keys\nNo data\nNo data\n"));
    if (report.isEmpty())
        return true;
    ShowReport(report);
    return false;
}
