#include "VLInterimDocumentIO.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTPopupInfo.h"
#include "VLIncompleteDocumentInfo.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "MainWindow_p.h"
#include "MdiArea.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCommonInfo.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLFileDialog.h"
#include "VLFileNameConversion.h"
#include "VLIconHelper.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLImageFileWriter.h"
#include "VLMainToolBar.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLStringHelper.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

// Flags of a writer's format: the bit that says the format keeps layers.
constexpr int kKeepsLayers = 4;

// Whether a file of the writer's format holds the whole document: one
// without layers gets a document of several layers flattened. Only a save
// that holds it leaves nothing unsaved; after a flattening one the document
// stays changed, so closing it still asks and its backup keeps the layers.
bool HoldsDocument(VLImageFileWriter* writer, const QString& suffix, KTDocumentInterface* document)
{
    return (writer->GetFormatFlags(suffix.toLower()) & kKeepsLayers) || document->GetLayerCount() <= 2;
}

void Warn(QWidget* parent, const QString& text)
{
    KTMessageBox::Warning(parent, VLInterimDocumentIO::tr("Warning"), text, KTMessageBox::Close,
                          KTMessageBox::Close);
}

// A file's name as the messages show it. The boxes show plain text: the
// soft hyphens that let a long path wrap are the character itself, and the
// name keeps its own "&", "<" and quotes (entities would show as written).
QString Normalized(const QString& fileName)
{
    return VLFileNameConversion::GetWrappableFileName(fileName);
}

// The open document whose file this is, by whatever path (a link, a
// relative or untidy spelling); none when no window has it. Both names are
// looked up afresh, as a document's file information may be old; names of
// files that do not exist are one file only when they spell one path.
KTDocumentInterface* OpenDocumentOf(const QString& fileName)
{
    KTDocumentFactory* factory = KTDocumentFactory::Instance();
    if (!factory || fileName.isEmpty())
        return nullptr;
    const QFileInfo file(fileName);
    for (KTDocumentInterface* open : factory->CreatedDocuments()) {
        const QString path = open->GetDocumentFile().filePath();
        if (path.isEmpty())
            continue;
        const QFileInfo other(path);
        const bool same = file.exists() && other.exists()
                              ? file == other
                              : QDir::cleanPath(file.absoluteFilePath()) == QDir::cleanPath(other.absoluteFilePath());
        if (same)
            return open;
    }
    return nullptr;
}

void SavedPopup()
{
    KTPopupInfo::ShowTextPopup(VLInterimDocumentIO::tr("File has been saved."),
                               QPixmap(QStringLiteral("theme:filesave.png")), 132, KTMdiArea::MainWindow(), 1000,
                               500, 500);
}

void ExportedPopup()
{
    KTPopupInfo::ShowTextPopup(VLInterimDocumentIO::tr("File has been exported."),
                               QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:filesave.png"))), 132,
                               KTMdiArea::MainWindow(), 1000, 500, 500);
}

enum class Writing { Save, Export };

void ReportWriteStatus(int status, const QString& fileName, QWidget* parent, Writing writing = Writing::Save)
{
    const QString name = Normalized(fileName);
    const bool save = writing == Writing::Save;
    switch (status) {
    case 1:
        Warn(parent, save ? VLInterimDocumentIO::tr("File \"%1\" cannot be saved. File is locked.").arg(name)
                          : VLInterimDocumentIO::tr("File \"%1\" cannot be exported. File is locked.").arg(name));
        break;
    case 2:
        Warn(parent,
             save ? VLInterimDocumentIO::tr("File \"%1\" cannot be saved. Unexpected write error.").arg(name)
                  : VLInterimDocumentIO::tr("File \"%1\" cannot be exported. Unexpected write error.").arg(name));
        break;
    case 8: {
        const QString space = VLCommonInfo::getSizeStr(VLCommonInfo::getAvailableSpace(fileName));
        Warn(parent, VLInterimDocumentIO::tr("File \"%1\" cannot be saved. Insufficient disk space (%2).")
                         .arg(name, space));
        break;
    }
    default: break;
    }
}

// Two windows on one file would overwrite each other's work, and a copy
// exported over a window's file (its own document's too) would leave that
// window showing as saved what the file no longer holds: such a file is
// refused with a word why, and the user chooses again.
bool HeldByAnotherWindow(const QString& fileName, KTDocumentInterface* document, Writing writing, QWidget* parent)
{
    KTDocumentInterface* holder = OpenDocumentOf(fileName);
    if (!holder || holder == document)
        return false;
    const QString name = Normalized(fileName);
    Warn(parent, writing == Writing::Save
                     ? VLInterimDocumentIO::tr("File \"%1\" cannot be saved. It is open in another window.").arg(name)
                     : VLInterimDocumentIO::tr("File \"%1\" cannot be exported. It is open in a window.").arg(name));
    return true;
}

void ReportReadStatus(int status, const QString& fileName, bool* proceed)
{
    const QString name = Normalized(fileName);
    switch (status) {
    case 0:
    case 1: VLApplication::SendStatisticsEvent(QStringLiteral("file_open_cancel")); break;
    case 2: Warn(nullptr, VLInterimDocumentIO::tr("File \"%1\" cannot be opened. File is not found.").arg(name)); break;
    case 4:
        Warn(nullptr, VLInterimDocumentIO::tr("File \"%1\" cannot be opened. File is not accessible.").arg(name));
        break;
    case 8:
        Warn(nullptr, VLInterimDocumentIO::tr("File \"%1\" cannot be opened. Maximum dimentions exceeded.").arg(name));
        break;
    case 16: Warn(nullptr, VLInterimDocumentIO::tr("File \"%1\" cannot be opened. Image is broken.").arg(name)); break;
    case 32:
        Warn(nullptr, VLInterimDocumentIO::tr("File \"%1\" cannot be opened. Image data is not supported.").arg(name));
        break;
    case 64:
        KTMessageBox::Critical(nullptr, VLInterimDocumentIO::tr("Warning"),
                               VLInterimDocumentIO::tr("File \"%1\" Not enough memory. Please close some files.").arg(name),
                               KTMessageBox::Close, KTMessageBox::Close);
        *proceed = false;
        break;
    case 256:
        Warn(nullptr, VLInterimDocumentIO::tr("File \"%1\" cannot be opened. Unexpected read error.").arg(name));
        break;
    default: break;
    }
}

QAction* MakeAction(VLMenuManager::MenuRole role, int order, const QString& text, const QKeySequence& key,
                    const QString& icon)
{
    QAction* action = MakeMenuAction(role, order, text, key);
    if (action && !icon.isEmpty())
        action->setIcon(VLIconHelper::DisabledIcon(icon));
    return action;
}

void BindButton(QToolButton* button, QAction* action)
{
    if (!button || !action)
        return;
    button->setWindowTitle(action->text());
    button->setDefaultAction(action);
    button->show();
}

// Commits the view's pending step and writes (a flat format's writer brings
// the composite up to date itself). Save writes with the format's stored
// options; Save As lets the writer ask for them (the JPEG, PNG and TIFF
// settings dialogs, as the preferences allow).
enum class Options { Stored, Ask };

int Write(VLImageFileWriter* writer, KTDocumentInterface* document, const QString& fileName, VLDocumentView* view,
          Options options)
{
    if (view && view->GetHistory())
        view->GetHistory()->commit();
    if (options == Options::Ask)
        writer->WriteDocument(document, fileName, true, view);
    else
        writer->WriteDocument(document, fileName, QByteArray(), true, view);
    return writer->GetStatus();
}

// A file command's hold on its document. Its questions, dialogs and the
// writer's progress window (which the writer's worker waits behind) run event
// loops that handle whatever comes meanwhile: the end of the session or a quit
// signal asks every document to close. The document stays locked until the
// command ends, so such a close is refused as for any locked document instead
// of taking the document, and the view that parents those windows, from under
// the command. A document that was locked already stays so.
class CommandHold
{
public:
    CommandHold(KTDocumentInterface* document, VLInterimDocumentIO* io)
        : m_document(document), m_io(io), m_locked(document->Lock())
    {
    }
    ~CommandHold()
    {
        if (!m_locked)
            return;
        m_document->Unlock();
        m_io->UpdateState();
    }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

private:
    KTDocumentInterface* m_document;
    VLInterimDocumentIO* m_io;
    bool m_locked;
};

} // namespace

VLInterimDocumentIO::VLInterimDocumentIO(MainWindow* window) : QObject(window), m_window(window) {}

VLInterimDocumentIO::~VLInterimDocumentIO()
{
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (files && m_ownsOpenHandler)
        files->Register(VLImageFileManager::OpenHandler(nullptr), nullptr);
    if (files && m_ownsSaveHandler)
        files->Register(VLImageFileManager::SaveHandler(nullptr), nullptr);
}

void VLInterimDocumentIO::Install()
{
    using M = VLMenuManager;
    if (!m_open && (m_open = MakeAction(M::FileMenu, 1, tr("Open files"), QKeySequence::Open,
                                        QStringLiteral("theme:fileopen.png")))) {
        connect(m_open, &QAction::triggered, this, &VLInterimDocumentIO::OnOpen);
        if (VLMainToolBar* bar = VLMainToolBar::Instance())
            BindButton(bar->GetOpenFileButton(), m_open);
    }
    if (!m_save && (m_save = MakeAction(M::FileMenu, 6, tr("&Save"), QKeySequence::Save,
                                        QStringLiteral("theme:filesave.png")))) {
        connect(m_save, &QAction::triggered, this, &VLInterimDocumentIO::OnSave);
        if (VLMainToolBar* bar = VLMainToolBar::Instance())
            BindButton(bar->GetSaveFileButton(), m_save);
    }
    if (!m_saveAs && (m_saveAs = MakeAction(M::FileMenu, 7, tr("Save As"), QKeySequence(QStringLiteral("Ctrl+Shift+s")),
                                            QString())))
        connect(m_saveAs, &QAction::triggered, this, &VLInterimDocumentIO::OnSaveAs);
    if (!m_export && (m_export = MakeAction(M::FileMenu, 8, tr("Export to file"), QKeySequence(),
                                            QStringLiteral("theme:export_disk.png")))) {
        connect(m_export, &QAction::triggered, this, &VLInterimDocumentIO::OnExport);
        if (VLMainToolBar* bar = VLMainToolBar::Instance()) {
            connect(bar, &VLMainToolBar::ExportSettingsAccepted, this, &VLInterimDocumentIO::OnExport);
            // The tool bar's button ends in this export: it is on while the
            // command is, as the Save button is.
            QPushButton* button = bar->GetExportSettingsButton();
            QAction* command = m_export;
            connect(m_export, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
            button->setEnabled(m_export->isEnabled());
        }
    }

    MakeZoomCommands();

    if (VLImageFileManager* files = VLImageFileManager::GetInstance()) {
        if (!files->HasOpenHandler()) {
            files->Register(&VLInterimDocumentIO::OpenCallback, this);
            m_ownsOpenHandler = true;
        }
        if (!files->HasSaveHandler()) {
            files->Register(&VLInterimDocumentIO::SaveCallback, this);
            m_ownsSaveHandler = true;
        }
    }
    UpdateState();
}

void VLInterimDocumentIO::MakeZoomCommands()
{
    // All or nothing: a tool that took the first place brings the rest.
    using M = VLMenuManager;
    QAction* in = m_zoom.isEmpty() ? MakeAction(M::ViewMenu, 0, tr("Zoom in"), QKeySequence::ZoomIn, QString())
                                   : nullptr;
    if (!in)
        return;
    connect(in, &QAction::triggered, this, [this] { Zoom(2.0, true); });
    m_zoom.append(in);
    if (QAction* out = MakeAction(M::ViewMenu, 1, tr("Zoom out"), QKeySequence::ZoomOut, QString())) {
        connect(out, &QAction::triggered, this, [this] { Zoom(0.5, true); });
        m_zoom.append(out);
    }
    for (int order : {2, 11}) {
        if (QAction* separator = VLMenuManager::CreateAction(M::ViewMenu, order))
            separator->setSeparator(true);
    }
    const int percents[] = {25, 50, 100, 200, 400, 600, 800, 1000};
    for (int i = 0; i < 8; ++i) {
        const int percent = percents[i];
        QAction* action = MakeAction(M::ViewMenu, 3 + i, QStringLiteral("%1%").arg(percent),
                                     percent == 100 ? QKeySequence(QStringLiteral("Ctrl+1")) : QKeySequence(),
                                     QString());
        if (!action)
            continue;
        connect(action, &QAction::triggered, this, [this, percent] { Zoom(percent * 0.01, false); });
        m_zoom.append(action);
    }
    if (QAction* fit = MakeAction(M::ViewMenu, 12, tr("Fit on screen"), QKeySequence(QStringLiteral("Ctrl+0")),
                                  QString())) {
        connect(fit, &QAction::triggered, this, [this] {
            if (VLDocumentView* view = CurrentView())
                view->FitSizeToViewPort();
        });
        m_zoom.append(fit);
    }
    // Keys of the window that no menu shows: Ctrl+= zooms in (where "+"
    // needs Shift), Ctrl+Alt+0 shows actual pixels.
    auto* equals = new QAction(m_window);
    equals->setShortcut(QKeySequence(QStringLiteral("Ctrl+=")));
    connect(equals, &QAction::triggered, in, &QAction::trigger);
    auto* actual = new QAction(m_window);
    actual->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    connect(actual, &QAction::triggered, this, [this] { Zoom(1.0, false); });
    for (QAction* key : {equals, actual}) {
        key->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(key);
        m_zoom.append(key);
    }
}

void VLInterimDocumentIO::Zoom(double factor, bool relative)
{
    VLDocumentView* view = CurrentView();
    if (!view)
        return;
    const QRectF shown(view->mapToScene(QPoint(0, 0)),
                       view->mapToScene(QPoint(view->viewport()->width(), view->viewport()->height())));
    const QPointF centre = shown.center();
    if (relative)
        view->Scale(factor, centre);
    else
        view->SetFactor(factor, centre);
    view->centerOn(centre);
}

VLDocumentView* VLInterimDocumentIO::CurrentView() const
{
    VLDocumentWidget* widget = m_window->GetCurrentDocumentWidget();
    return widget ? widget->GetView() : nullptr;
}

VLDocumentView* VLInterimDocumentIO::ViewOf(KTDocumentInterface* document) const
{
    for (QWidget* window : m_window->GetDocumentArea()->Documents()) {
        auto* widget = qobject_cast<VLDocumentWidget*>(window);
        VLDocumentView* view = widget ? widget->GetView() : nullptr;
        if (view && view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    }
    return nullptr;
}

void VLInterimDocumentIO::UpdateState()
{
    KTDocumentInterface* document = m_window->GetCurrentDocument();
    const bool unlocked = document && !document->GetLockState();
    if (m_open)
        m_open->setEnabled(!document || unlocked);
    if (m_save)
        m_save->setEnabled(unlocked && document->GetDocumentState() != 0);
    if (m_saveAs)
        m_saveAs->setEnabled(unlocked);
    if (m_export)
        m_export->setEnabled(unlocked);
    for (const QPointer<QAction>& action : qAsConst(m_zoom)) {
        if (action)
            action->setEnabled(document != nullptr);
    }
}

// ---------------------------------------------------------------------------
// Opening

void VLInterimDocumentIO::OnOpen()
{
    const QString filter = VLImageFileManager::GetFilterForRead();
    QStringList files;
    if (!filter.isEmpty()) {
        files = VLFileDialog::GetOpenFileNames(tr("Open image"), VLApplication::GetPathOpen(), filter);
        if (!files.isEmpty())
            VLApplication::SetPathOpen(QFileInfo(files.first()).absolutePath());
    }
    if (files.isEmpty()) {
        VLApplication::SendStatisticsEvent(QStringLiteral("file_open_cancel"));
        return;
    }
    VLApplication* app = VLApplication::GetInstance();
    if (app)
        emit app->FileOpened();
    VLImageFileManager* manager = VLImageFileManager::GetInstance();
    if ((!manager || !manager->Open(files)) && app)
        emit app->FileOpenedCancel();
}

bool VLInterimDocumentIO::OpenCallback(const QString& fileName, bool* proceed, void* userData)
{
    auto* self = static_cast<VLInterimDocumentIO*>(userData);
    if (QThread::currentThread() != self->thread()) {
        VL_LOG(QStringLiteral("Opening file from non gui thread."));
        return false;
    }
    bool local = true;
    if (!proceed)
        proceed = &local;
    if (QFileInfo::exists(fileName))
        return self->OpenFile(VLFileNameConversion::ToFullPath(fileName), proceed);
    KTMessageBox::Warning(nullptr, tr("Open file"),
                          tr("Cannot open file \"%1\". File does not exist.").arg(Normalized(fileName)),
                          KTMessageBox::Close, KTMessageBox::Close);
    return false;
}

bool VLInterimDocumentIO::OpenFile(const QString& fileName, bool* proceed)
{
    *proceed = true;
    KTDocumentManager* manager = KTDocumentManager::Instance();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!manager || !files || !QFileInfo::exists(fileName))
        return false;
    const QFileInfo info(fileName);
    if (KTDocumentInterface* open = OpenDocumentOf(fileName)) {
        manager->ShowDocument(open);
        return false;
    }
    // A pipe or a device under a picture's name would hold the reader at its
    // first read for ever (a pipe's opening waits for a writer): only regular
    // files reach a reader.
    VLImageFileReader* reader = info.isFile() ? files->CreateReader(info.suffix()) : nullptr;
    if (!reader) {
        Warn(nullptr, tr("File \"%1\" cannot be opened. Unsupported file format.").arg(Normalized(fileName)));
        return false;
    }
    reader->SetOpenAsDocument(true);
    if (VLCMSManager* cms = VLCMSManager::GetInstance())
        reader->SetWorkingProfile(cms->GetRGBProfile(cms->GetWorkingRGBIndex()));
    KTDocumentInterface* document = reader->ReadDocument(fileName, true, KTMdiArea::MainWindow());
    const int status = reader->GetStatus();
    if (status != 0 && document) {
        KTDocumentFactory::Instance()->Release(document);
        document = nullptr;
    }
    const QString newer = reader->GetAppVersionOfCreatedFile();
    if (!newer.isEmpty()) {
        const int answer = KTMessageBox::Information(
            nullptr, tr("Warning"),
            tr("This file was created with a newer version of Velmora (%1). Probably, it contains some data that "
               "cannot be used by your version. Would you like to upgrade?")
                .arg(newer),
            KTMessageBox::Yes | KTMessageBox::No, 0);
        if (answer == KTMessageBox::Yes) {
            if (QAction* update = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 4))
                update->trigger();
        }
    }
    if (document && document->GetDocumentSize().isEmpty()) {
        KTDocumentFactory::Instance()->Release(document);
        document = nullptr;
        *proceed = false;
        Warn(nullptr, tr("File \"%1\" cannot be opened.\nUnexpected error.\nThis may be caused by insufficient  "
                         "memory.\nClose some files in this case.")
                          .arg(Normalized(fileName)));
    } else if (document) {
        document->SetDocumentName(info.fileName());
        document->SetDocumentFile(info);
        const QByteArray options = reader->GetOptions();
        if (!manager->AddDocument(document, QDir::toNativeSeparators(fileName), options)) {
            KTDocumentFactory::Instance()->Release(document);
            document = nullptr;
        }
    } else {
        ReportReadStatus(status, fileName, proceed);
    }
    files->ReleaseReader(reader);
    return document != nullptr;
}

// ---------------------------------------------------------------------------
// Saving

void VLInterimDocumentIO::OnSave()
{
    if (KTDocumentInterface* document = m_window->GetCurrentDocument())
        SaveDocument(document);
    UpdateState();
}

void VLInterimDocumentIO::OnSaveAs()
{
    if (KTDocumentInterface* document = m_window->GetCurrentDocument())
        SaveDocumentAs(document, QString());
    UpdateState();
}

void VLInterimDocumentIO::OnExport()
{
    KTDocumentInterface* document = m_window->GetCurrentDocument();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!document || document->GetLockState() || !files)
        return;
    const CommandHold hold(document, this);
    VLDocumentView* view = CurrentView();
    const QString chosen = AskExportFileName(document);
    if (chosen.isEmpty())
        return;
    const QString suffix = QFileInfo(chosen).suffix();
    VLImageFileWriter* writer = files->CreateWriter(suffix);
    if (!writer) {
        VL_LOG(QStringLiteral("Fatal error."));
        return;
    }
    if (VLMainToolBar* bar = VLMainToolBar::Instance()) {
        if (!bar->GetExportSize().isEmpty())
            writer->SetFormatProperty(suffix, VLImageFileWriter::PropertyExportSize, bar->GetExportSize());
        if (bar->GetExportFileLimit() != -1)
            writer->SetFormatProperty(suffix, VLImageFileWriter::PropertyExportFileSizeLimit,
                                      bar->GetExportFileLimit());
    }
    const int status = Write(writer, document, chosen, view, Options::Stored);
    files->ReleaseWriter(writer);
    if (status != 0) {
        ReportWriteStatus(status, chosen, view, Writing::Export);
        return;
    }
    ExportedPopup();
    VL_LOG(QStringLiteral("Document \"%1\" is exported.").arg(document->GetDocumentName()));
    VLApplication::SendStatisticsEvent(QStringLiteral("file_export"));
    if (KTDocumentManager* manager = KTDocumentManager::Instance())
        emit manager->CurrentDocumentSaved();
}

QString VLInterimDocumentIO::AskExportFileName(KTDocumentInterface* document)
{
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    VLMainToolBar* bar = VLMainToolBar::Instance();
    if (!files || !bar)
        return QString();
    const QString format = bar->GetExportFileFormat().toLower();
    // The first group in identifier order is the layered format's, which an
    // export never writes.
    QStringList groups = files->GetSupportedWriteGroups();
    std::sort(groups.begin(), groups.end());
    QString group;
    for (int i = 1; i < groups.size() && group.isEmpty(); ++i) {
        if (files->GetGroupWriteFormats(groups.at(i)).contains(format, Qt::CaseInsensitive))
            group = groups.at(i);
    }
    if (format.isEmpty() || group.isEmpty())
        return QString();
    QString patterns;
    for (const QString& each : files->GetGroupWriteFormats(group))
        patterns += QStringLiteral("*.%1 ").arg(each);
    patterns.chop(1);
    const QString filter = QStringLiteral("%1 (%2)").arg(files->GetGroupName(group), patterns);
    // The suffixes a typed name keeps: the format's and those its writer
    // takes the export's dimensions and size limit for as it does for the
    // format (jpeg beside jpg). A group may hold other formats as well, such
    // as ppm beside bmp, which would be written full size.
    const auto exportFlags = [files](const QString& suffix) {
        VLImageFileWriter* writer = files->CreateWriter(suffix);
        const int flags = writer ? writer->GetFormatFlags(suffix.toLower()) : -1;
        files->ReleaseWriter(writer);
        return flags;
    };
    const int formatFlags = exportFlags(format);
    QString kept;
    for (const QString& each : files->GetGroupWriteFormats(group)) {
        if (each.compare(format, Qt::CaseInsensitive) == 0 || exportFlags(each) == formatFlags)
            kept += QStringLiteral("*.%1 ").arg(each);
    }
    kept.chop(1);
    const QString accepted = QStringLiteral("(%1)").arg(kept);
    const QString readFilter = VLImageFileManager::GetFilterForRead();
    const QString suggested =
        VLFileNameConversion::GetCompleteBaseFileName(document->GetDocumentName(), readFilter) + QLatin1Char('.') + format;
    for (;;) {
        QString selected = filter;
        const QString folder = VLApplication::GetPathExport();
        const QString answer = VLFileDialog::GetSaveFileName(tr("Save file"), folder, filter, suggested, &selected);
        if (answer.isEmpty())
            return QString();
        // Only the export format's own suffixes stand: a name typed with
        // another format's would be written in that format, without the
        // export's dimensions and size limit (the layered format's keeping
        // every layer).
        const QString confirmed = ConfirmFileName(answer, filter, CurrentView(), accepted);
        if (!confirmed.isEmpty() && !HeldByAnotherWindow(confirmed, nullptr, Writing::Export, CurrentView())) {
            VLApplication::SetPathExport(QFileInfo(confirmed).absolutePath());
            return confirmed;
        }
    }
}

bool VLInterimDocumentIO::SaveCallback(KTDocumentInterface* document, void* userData)
{
    auto* self = static_cast<VLInterimDocumentIO*>(userData);
    if (QThread::currentThread() != self->thread()) {
        VL_LOG(QStringLiteral("Saving a document from non gui thread."));
        return false;
    }
    return self->SaveDocument(document);
}

int VLInterimDocumentIO::AskIncompleteDocument()
{
    // While the warning is off, the answer remembered with "Don't ask again".
    if (!VLApplication::WarnAboutLayerInfo())
        return VLApplication::GetUserValue(QStringLiteral("DocumentIO/IncompleteInfo"), 1).toInt();
    VLIncompleteDocumentInfo prompt(m_window);
    const int answer = prompt.Exec(true);
    if (prompt.IsDontAsk() && (answer == 1 || answer == 2)) {
        VLApplication::SetUserValue(QStringLiteral("DocumentIO/IncompleteInfo"), answer);
        VLApplication::SetWarnAboutLayerInfo(false);
    }
    return answer;
}

bool VLInterimDocumentIO::SaveDocument(KTDocumentInterface* document)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!document || !manager || !files)
        return false;
    const CommandHold hold(document, this);
    QString path;
    QByteArray format;
    manager->GetDocumentFilePath(document, path, format);
    if (path.isEmpty())
        return SaveDocumentAs(document, QString());
    const QString suffix = QFileInfo(path).suffix();
    VLImageFileWriter* writer = files->CreateWriter(suffix);
    if (!writer)
        return SaveDocumentAs(document, QString());
    VLDocumentView* view = ViewOf(document);
    const bool whole = HoldsDocument(writer, suffix, document);
    // Layers would be lost: ask first, offering the layered format.
    if (!whole) {
        const int answer = AskIncompleteDocument();
        if (answer == 2) {
            files->ReleaseWriter(writer);
            return SaveDocumentAs(document, QStringLiteral("velx"));
        }
        if (answer == 0) {
            files->ReleaseWriter(writer);
            return false;
        }
    }
    const int status = Write(writer, document, path, view, Options::Stored);
    files->ReleaseWriter(writer);
    if (status != 0) {
        ReportWriteStatus(status, path, view);
        return false;
    }
    SavedPopup();
    if (VLRecentManager* recent = VLRecentManager::GetInstance())
        recent->ContentUpdated(path);
    if (whole)
        document->SetDocumentState(0);
    VL_LOG(QStringLiteral("Document \"%1\" is saved.").arg(document->GetDocumentName()));
    VLApplication::SendStatisticsEvent(QStringLiteral("file_save"));
    return true;
}

bool VLInterimDocumentIO::SaveDocumentAs(KTDocumentInterface* document, const QString& requestedSuffix)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!document || !manager || !files)
        return false;
    const CommandHold hold(document, this);
    QString path;
    QByteArray format;
    manager->GetDocumentFilePath(document, path, format);
    if (path.isEmpty())
        path = document->GetDocumentName();
    const QString chosen = AskSaveFileName(document, path, requestedSuffix);
    if (chosen.isEmpty()) {
        VLApplication::SendStatisticsEvent(QStringLiteral("file_save_as_cancel"));
        return false;
    }
    const QString suffix = QFileInfo(chosen).suffix();
    VLImageFileWriter* writer = files->CreateWriter(suffix);
    if (!writer) {
        VL_LOG(QStringLiteral("Fatal error."));
        return false;
    }
    VLDocumentView* view = ViewOf(document);
    const bool whole = HoldsDocument(writer, suffix, document);
    const int status = Write(writer, document, chosen, view, Options::Ask);
    files->ReleaseWriter(writer);
    if (status != 0) {
        ReportWriteStatus(status, chosen, view);
        VLApplication::SendStatisticsEvent(QStringLiteral("file_save_as_cancel"));
        return false;
    }
    SavedPopup();
    VLApplication::SetUserValue(QStringLiteral("SaveAs/suffix"), suffix);
    document->SetDocumentName(QFileInfo(chosen).fileName());
    document->SetDocumentFile(QFileInfo(chosen));
    if (whole)
        document->SetDocumentState(0);
    const bool sameSuffix = QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
    manager->SetDocumentFilePath(document, QDir::toNativeSeparators(chosen), sameSuffix ? format : QByteArray());
    VL_LOG(QStringLiteral("Document \"%1\" is saved.").arg(document->GetDocumentName()));
    VLApplication::SendStatisticsEvent(QStringLiteral("file_save_as"));
    return true;
}

QString VLInterimDocumentIO::AskSaveFileName(KTDocumentInterface* document, const QString& currentPath,
                                             const QString& requestedSuffix)
{
    QString folder;
    if (!currentPath.isEmpty()) {
        const QDir dir = QFileInfo(currentPath).absoluteDir();
        folder = dir.exists() ? dir.absolutePath() : VLApplication::GetPathOpen();
    } else {
        folder = QDir::currentPath();
        if (QDir(VLApplication::GetPathOpen()).exists())
            folder = VLApplication::GetPathOpen();
    }
    const QString writeFilter = VLImageFileManager::GetFilterForWrite();
    const QString readFilter = VLImageFileManager::GetFilterForRead();
    QString suffix = requestedSuffix;
    if (suffix.isEmpty())
        suffix = VLFileNameConversion::GetSupportedExtension(currentPath, writeFilter);
    const QString suggested = VLFileNameConversion::GetCompleteBaseFileName(QFileInfo(currentPath).fileName(), readFilter);
    QString selected = ChooseSaveFilter(suffix, writeFilter);
    for (;;) {
        const QString answer = VLFileDialog::GetSaveFileName(tr("Save file"), folder, writeFilter, suggested, &selected);
        if (answer.isEmpty())
            return QString();
        const QString confirmed = ConfirmFileName(answer, selected, CurrentView());
        if (!confirmed.isEmpty() && !HeldByAnotherWindow(confirmed, document, Writing::Save, CurrentView()))
            return confirmed;
    }
}

QString VLInterimDocumentIO::ChooseSaveFilter(const QString& requested, const QString& writeFilter)
{
    QString suffix = requested;
    if (suffix.isEmpty() || !writeFilter.contains(suffix, Qt::CaseInsensitive))
        suffix = VLApplication::GetUserValue(QStringLiteral("SaveAs/suffix"), QStringLiteral("png")).toString();
    const QStringList entries = writeFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (entry.contains(suffix, Qt::CaseInsensitive))
            return entry;
    }
    return QString();
}

QString VLInterimDocumentIO::AppendFilterSuffix(const QString& fileName, const QString& filterEntry)
{
    const QStringList parts = filterEntry.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return fileName;
    const QString extension = parts.at(1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0);
    return fileName + QLatin1Char('.') + extension;
}

QString VLInterimDocumentIO::ConfirmFileName(const QString& fileName, const QString& selectedFilter, QWidget* parent,
                                             const QString& acceptedFilter)
{
    const QString accepted = acceptedFilter.isEmpty() ? VLImageFileManager::GetFilterForWrite() : acceptedFilter;
    if (!VLFileNameConversion::GetSupportedExtension(fileName, accepted).isEmpty())
        return fileName;
    const QFileInfo info(fileName);
    const QString base
        = VLFileNameConversion::GetCompleteBaseFileName(info.fileName(), VLImageFileManager::GetFilterForRead());
    const QString completed = AppendFilterSuffix(info.dir().filePath(base), selectedFilter);
    if (QFileInfo::exists(completed)) {
        const int answer = KTMessageBox::Warning(
            parent, tr("Save file"),
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(completed).fileName()),
            KTMessageBox::Yes | KTMessageBox::No, KTMessageBox::No);
        if (answer != KTMessageBox::Yes)
            return QString();
    }
    return completed;
}
