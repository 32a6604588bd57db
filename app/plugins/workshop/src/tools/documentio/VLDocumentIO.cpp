/*
 * Carries out the file commands of the document window: open, save, save as, export, print and
 * adding input to a batch. The menu actions lead to handlers that act on the current document,
 * while the image file manager comes in through two registered callbacks, which end in the same
 * OpenFile and SaveDocument. A write goes through one sequence: hold the document, settle name and
 * format, create a writer by suffix, write, release the writer, then report and update the
 * document's name and changed state. Readers and writers are borrowed from the manager and must be
 * given back on each path. UpdateState and SaveState keep the actions enabled in step with the
 * document's lock and changed state.
 */
#include "VLDocumentIO.h"

#include "KTAddToBatchDialog.h"
#include "KTBatchDocument.h"
#include "KTBatchManager.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTInputLine.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTPopupInfo.h"
#include "KTStyleProxy.h"
#include "KestUndoStack.h"
#include "MainMenuActionEntry.h"
#include "MdiArea.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSTransform.h"
#include "VLCommonInfo.h"
#include "VLConvertImage.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLFileBookmark.h"
#include "VLFileDialog.h"
#include "VLFileNameConversion.h"
#include "VLIconHelper.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLImageFileWriter.h"
#include "VLIncompleteDocumentInfo.h"
#include "VLMainToolBar.h"
#include "VLMenuManager.h"
#include "VLPrintPreviewDialog.h"
#include "VLRecentManager.h"
#include "VLStringHelper.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTextCodec>
#include <QThread>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// Flags of a writer's format: the bit that says the format keeps layers.
constexpr int kKeepsLayers = 4;

// The format groups a batch never reads: the layered format's, the
// layered-document group and the camera raw group.
const QStringList kBatchExcludedGroups = {QStringLiteral("{00000000-0000-0000-0000-000000000010}"),
                                          QStringLiteral("{00000000-0000-0000-0000-000000000016}"),
                                          QStringLiteral("{00000000-0000-0000-0000-000000000018}")};

// Whether a file of the writer's format holds the whole document: one
// without layers gets a document of several layers flattened. Only a save
// that holds it leaves nothing unsaved; after a flattening one the document
// stays changed, so closing it still asks and its backup keeps the layers.
bool HoldsDocument(VLImageFileWriter* writer, const QString& suffix, KTDocumentInterface* document)
{
    // The suffix is lowered because it comes from the user's file name, as in "Photo.PNG". A count
    // of 2 still passes for a format without layers; from 3 on the answer is false and the callers
    // ask before flattening.
    return (writer->GetFormatFlags(suffix.toLower()) & kKeepsLayers) || document->GetLayerCount() <= 2;
}

void Warn(QWidget* parent, const QString& text)
{
    KTMessageBox::Warning(parent, VLDocumentIO::tr("Warning"), text, KTMessageBox::Close, KTMessageBox::Close);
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
    // An empty name must stop here: QFileInfo would turn it into no file at all, and the spelling
    // comparison below could then only mislead.
    if (!factory || fileName.isEmpty())
        return nullptr;
    const QFileInfo file(fileName);
    for (KTDocumentInterface* open : factory->CreatedDocuments()) {
        const QString path = open->GetDocumentFile().filePath();
        if (path.isEmpty())
            continue;
        const QFileInfo other(path);
        // For two existing files QFileInfo's comparison resolves links, so a link and its target
        // count as one. Where either is missing there is nothing to resolve, and the cleaned
        // absolute spellings are compared: "/a/b/../c.png" and "/a/c.png" are then the same.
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
    KTPopupInfo::ShowTextPopup(VLDocumentIO::tr("File has been saved."), QPixmap(QStringLiteral("theme:filesave.png")),
                               132, KTMdiArea::MainWindow(), 1000, 500, 500);
}

void ExportedPopup()
{
    KTPopupInfo::ShowTextPopup(VLDocumentIO::tr("File has been exported."),
                               QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:filesave.png"))), 132,
                               KTMdiArea::MainWindow(), 1000, 500, 500);
}

// The usage event of a save, Save As or export: the canvas, its profile,
// the file's suffix and (not for an export) the document's style.
void SendFileEvent(KTDocumentInterface* document, const QString& suffix, const QString& name, bool withStyle)
{
    const quint32 width = document->GetWidth();
    const quint32 height = document->GetHeight();
    QJsonObject properties;
    properties.insert(QStringLiteral("canvas_width"), qint64(width));
    properties.insert(QStringLiteral("canvas_height"), qint64(height));
    // In millions of pixels: a canvas of 4000 by 3000 gives 12.0.
    properties.insert(QStringLiteral("pixel_count"), double(quint32(height * width)) * 1e-6);
    properties.insert(QStringLiteral("color_profile"), document->GetICCProfile().GetInfo());
    properties.insert(QStringLiteral("extension"), suffix.toLower());
    if (withStyle) {
        KTStyleProxy* style = document->GetStyleProxy();
        // A document without a style still sends the property, so each event with a style asked
        // for has the same set of keys.
        properties.insert(QStringLiteral("image_style"), style ? style->GetStyleName() : QStringLiteral("Unknown"));
    }
    QJsonObject event;
    event.insert(QStringLiteral("event_type"), name);
    event.insert(QStringLiteral("event_properties"), properties);
    VLApplication::SendStatisticsEvent(QJsonDocument(event));
}

// Selects the wording of the messages below; the steps that lead to a save or an export are
// decided by the callers.
enum class Writing { Save, Export };

// Turns a writer's status into a message for the user. A status with no case here shows nothing,
// so a writer that gains a new failure status needs a case added, or the failed write ends without
// a word.
void ReportWriteStatus(int status, const QString& fileName, QWidget* parent, Writing writing = Writing::Save)
{
    const QString name = Normalized(fileName);
    const bool save = writing == Writing::Save;
    switch (status) {
    case 1:
        Warn(parent, save ? VLDocumentIO::tr("File \"%1\" cannot be saved. File is locked.").arg(name)
                          : VLDocumentIO::tr("File \"%1\" cannot be exported. File is locked.").arg(name));
        break;
    case 2:
        Warn(parent, save ? VLDocumentIO::tr("File \"%1\" cannot be saved. Unexpected write error.").arg(name)
                          : VLDocumentIO::tr("File \"%1\" cannot be exported. Unexpected write error.").arg(name));
        break;
    case 8: {
        // Measured when the message is made, after the failed write, for the place the file was to
        // go to.
        const QString space = VLCommonInfo::getSizeStr(VLCommonInfo::getAvailableSpace(fileName));
        Warn(parent, VLDocumentIO::tr("File \"%1\" cannot be saved. Insufficient disk space (%2).").arg(name, space));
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
    // Save passes the document being written, so writing over its own file is allowed. Export
    // passes null, which no holder equals, so the file of any open document is refused. Both
    // callers ask for another name when this returns true.
    KTDocumentInterface* holder = OpenDocumentOf(fileName);
    if (!holder || holder == document)
        return false;
    const QString name = Normalized(fileName);
    Warn(parent, writing == Writing::Save
                     ? VLDocumentIO::tr("File \"%1\" cannot be saved. It is open in another window.").arg(name)
                     : VLDocumentIO::tr("File \"%1\" cannot be exported. It is open in a window.").arg(name));
    return true;
}

// The message of a read that gave no document. A status no reader should
// report is taken as a read error, so a failed open never passes silently.
void ReportReadStatus(int status, const QString& fileName, bool* proceed)
{
    // Statuses 0 and 1 count as the user's cancel and show no message. Status 64, out of memory,
    // is the one that clears proceed, telling the caller not to go on with further files; proceed
    // is written without a check and must not be null.
    const QString name = Normalized(fileName);
    switch (status) {
    case 0:
    case 1: VLApplication::SendStatisticsEvent(QStringLiteral("file_open_cancel")); break;
    case 2: Warn(nullptr, VLDocumentIO::tr("File \"%1\" cannot be opened. File is not found.").arg(name)); break;
    case 4: Warn(nullptr, VLDocumentIO::tr("File \"%1\" cannot be opened. File is not accessible.").arg(name)); break;
    case 8: Warn(nullptr, VLDocumentIO::tr("Cannot open the image. Maximum dimentions exceeded.")); break;
    case 16: Warn(nullptr, VLDocumentIO::tr("File \"%1\" cannot be opened. Image is broken.").arg(name)); break;
    case 32:
        Warn(nullptr, VLDocumentIO::tr("File \"%1\" cannot be opened. Image data is not supported.").arg(name));
        break;
    case 64:
        KTMessageBox::Critical(nullptr, VLDocumentIO::tr("Warning"),
                               VLDocumentIO::tr("File \"%1\" Not enough memory. Please close some files.").arg(name),
                               KTMessageBox::Close, KTMessageBox::Close);
        *proceed = false;
        break;
    default:
        Warn(nullptr, VLDocumentIO::tr("File \"%1\" cannot be opened. Unexpected read error.").arg(name));
        break;
    }
}

} // namespace

// The leading "::" is needed: inside the class the plain name finds this member first, and the
// call would recurse for ever instead of reaching the function above.
void VLDocumentIO::ReportReadStatus(int status, const QString& fileName, bool* proceed)
{
    ::ReportReadStatus(status, fileName, proceed);
}

namespace {

// With the action as its default the button takes over its icon, text and enabled state and
// triggers it, so UpdateState need not know of the button. A missing button or action is passed
// over.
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

// The pending step is committed first so that the file and the undo history agree on what was
// written. The view may be null, for a document no window shows; then there is no history to
// commit. The result is the writer's status, 0 for success, and must be read before the writer is
// released.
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
// loops that handle whatever comes meanwhile. A close the user asks for then
// waits in the program's line and is carried out once the command has ended;
// the end of the session, which waits for nobody, asks every document to
// close, and the document stays locked until the command ends, so such a
// close is refused as for any locked document instead of taking the document,
// and the view that parents those windows, from under the command. A document
// that was locked already stays so.
class CommandHold
{
public:
    // Holds may nest: SaveDocument calls SaveDocumentAs while its own hold lives. The inner Lock
    // then reports that it took nothing, and the inner hold leaves the lock for the outer one to
    // undo.
    CommandHold(KTDocumentInterface* document, VLDocumentIO* io)
        : m_document(document), m_io(io), m_locked(document->Lock())
    {
        // What the user asks for meanwhile (a close, an undo, a typed
        // shortcut) waits in the program's line for the file to be done.
        m_line.Take();
    }
    ~CommandHold()
    {
        // Unlocks only what this hold locked. Without the check, an inner hold or a command run on
        // a document locked by a tool would open it to changes too early.
        if (!m_locked)
            return;
        m_document->Unlock();
        // The lock has disabled the commands, so they are worked out again now that the document
        // is free. This runs before the members are destroyed, so m_line goes after the unlock,
        // and what waited in it meets an unlocked document.
        m_io->UpdateState();
    }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

private:
    // Not owned and not guarded: the document must outlive the hold, which the lock itself sees to
    // by having closes refused.
    KTDocumentInterface* m_document;
    VLDocumentIO* m_io;
    bool m_locked;
    KTInputLineHold m_line;
};

// The parent of the batch dialogs: the current document window.
QWidget* BatchParent()
{
    return KTMdiArea::MainWindow();
}

} // namespace

// ---------------------------------------------------------------------------
// The batch view's hooks

class VLDocumentIO::DragAndDropHandler : public KTBatchManager::KTInputDnDHandler
{
public:
    explicit DragAndDropHandler(VLDocumentIO* tool) : KTInputDnDHandler(tool) {}

protected:
    // Asked while something is dragged over the batch view. The first local entry decides: a
    // folder is accepted, a file is accepted when its suffix can be read. Entries that are not
    // local, such as web links, are skipped, and a drag of nothing but those is refused.
    bool DoIsAccept(const QMimeData& data) const override
    {
        if (!data.hasUrls())
            return false;
        VLImageFileManager* files = VLImageFileManager::GetInstance();
        for (const QUrl& url : data.urls()) {
            if (!url.isLocalFile())
                continue;
            const QFileInfo info(url.toLocalFile());
            if (info.isDir())
                return true;
            if (!files)
                continue;
            // Compared without regard to case, so "IMG.JPG" matches a listed "jpg".
            return files->GetSupportedReadFormats().contains(info.suffix(), Qt::CaseInsensitive);
        }
        return false;
    }
    void DoDropData(KTBatchInputModel* model, const QMimeData& data) override
    {
        // Takes every local path of the drop, folders included, and leaves the sorting out to the
        // dialog. Entries that are not local are dropped without a message.
        QStringList paths;
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        if (paths.isEmpty() || !model)
            return;
        KTAddToBatchDialog dialog(model, BatchParent());
        dialog.setWindowTitle(VLDocumentIO::tr("Add to batch input"));
        dialog.AddFiles(paths);
    }
};

class VLDocumentIO::UpdateHandler : public KTBatchManager::KTInputUpdateHandler
{
public:
    explicit UpdateHandler(VLDocumentIO* tool) : KTInputUpdateHandler(tool) {}

protected:
    // Hands the index and the force flag unchanged to the dialog's Update, which does the work;
    // this hook only supplies the dialog's parent and title.
    void DoUpdate(KTBatchInputModel* model, const QModelIndex& index, bool force) override
    {
        if (!model)
            return;
        KTAddToBatchDialog dialog(model, BatchParent());
        dialog.setWindowTitle(VLDocumentIO::tr("Update batch entry"));
        dialog.Update(index, force);
    }
};

// ---------------------------------------------------------------------------

VLDocumentIO::VLDocumentIO(QObject* parent)
    : VLGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000003}"), QStringLiteral("Document I/O"),
                    QString(), 1, parent)
{
}

// Undoes the registrations of Initialize. The file manager and the batch manager may live on after
// this tool, and the callbacks carry a plain pointer to it, so a handler left behind would call
// into a destroyed object.
VLDocumentIO::~VLDocumentIO()
{
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    // The cast picks the overload of Register: a bare null would fit both the open and the save
    // handler.
    if (files && m_ownsOpenHandler)
        files->Register(VLImageFileManager::OpenHandler(nullptr), nullptr);
    if (files && m_ownsSaveHandler)
        files->Register(VLImageFileManager::SaveHandler(nullptr), nullptr);
    if (KTBatchManager* batch = KTBatchManager::Instance()) {
        // The pointers are guarded ones and are null if Initialize never ran or the action is
        // already gone.
        for (QAction* action : {m_addFile.data(), m_addFolder.data()}) {
            if (action)
                batch->UnregisterInputAction(action);
        }
        // Compared by identity, because another handler may have been registered in the meantime;
        // that one must stay.
        if (m_dropHandler && static_cast<QObject*>(batch->InputDragAndDropHandler()) == m_dropHandler.data())
            batch->UnregisterDragAndDropHandler();
        if (m_updateHandler && static_cast<QObject*>(batch->InputUpdateHandler()) == m_updateHandler.data())
            batch->UnregisterInputHandler();
    }
    // The menu entries give their places back before the actions go.
    m_entries.clear();
}

// Creates an action and puts it into the File menu at the given place. An empty text makes a
// separator, for which key and icon are ignored. The action is a child of this tool, while its
// place in the menu is held by the entry kept in m_entries.
QAction* VLDocumentIO::AddMenuAction(int order, const QString& text, const QKeySequence& key, const QString& icon)
{
    auto* action = new QAction(this);
    if (text.isEmpty()) {
        action->setSeparator(true);
    } else {
        action->setText(text);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // With the application as context the shortcut works whichever of the program's
            // windows has the focus, not just the one that holds the menu.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (!icon.isEmpty())
            action->setIcon(VLIconHelper::DisabledIcon(icon));
    }
    // The entry's list is the path in the menu: the File menu, then the order number, which sets
    // where the action stands among the others.
    m_entries.push_back(std::make_unique<MainMenuActionEntry>(action, QList<int>{VLMenuManager::FileMenu, order}));
    return action;
}

// Builds the actions, binds them to the tool bar and registers with the managers. Each manager and
// the tool bar may be missing, and the parts that need it are then left out. UpdateState comes
// near the end, when the actions it sets exist.
void VLDocumentIO::Initialize()
{
    VLGeneralTool::Initialize();
    m_open = AddMenuAction(1, tr("Open files"), QKeySequence::Open, QStringLiteral("theme:fileopen.png"));
    connect(m_open, &QAction::triggered, this, &VLDocumentIO::OnOpen);
    if (VLApplication* app = VLApplication::GetInstance()) {
        QPointer<QAction> open = m_open;
        // The signal's value goes straight to setEnabled: true enables the Open command and false
        // disables it, whatever the signal's name suggests. The guarded pointer covers an action
        // deleted before this tool.
        connect(app, &VLApplication::LockOpenFile, this, [open](bool enabled) {
            if (open)
                open->setEnabled(enabled);
        });
    }
    if (KTBatchManager* batch = KTBatchManager::Instance()) {
        auto* drop = new DragAndDropHandler(this);
        auto* update = new UpdateHandler(this);
        // Kept so that the destructor can tell whether the registered handlers are still these.
        m_dropHandler = drop;
        m_updateHandler = update;
        batch->RegisterDragAndDropHandler(drop);
        batch->RegisterInputUpdateHandler(update);
    }
    m_save = AddMenuAction(6, tr("&Save"), QKeySequence::Save, QStringLiteral("theme:filesave.png"));
    connect(m_save, &QAction::triggered, this, &VLDocumentIO::OnSave);
    m_saveAs = AddMenuAction(7, tr("Save As"), QKeySequence(QStringLiteral("Ctrl+Shift+s")), QString());
    connect(m_saveAs, &QAction::triggered, this, &VLDocumentIO::OnSaveAs);
    m_export = AddMenuAction(8, tr("Export to file"), QKeySequence(), QStringLiteral("theme:export_disk.png"));
    connect(m_export, &QAction::triggered, this, &VLDocumentIO::OnExport);

    if (VLMainToolBar* bar = VLMainToolBar::Instance()) {
        BindButton(bar->GetOpenFileButton(), m_open);
        BindButton(bar->GetSaveFileButton(), m_save);
        // Accepting the tool bar's export settings runs the same OnExport as the menu entry, which
        // reads format, size and limit back from the bar.
        connect(bar, &VLMainToolBar::ExportSettingsAccepted, this, &VLDocumentIO::OnExport);
        // The tool bar's button ends in this export: it is on while the
        // command is, as the Save button is.
        QPointer<QPushButton> button = bar->GetExportSettingsButton();
        // A plain pointer will do here, since the command is itself the sender of the signal and
        // so exists whenever the lambda runs.
        QAction* command = m_export;
        connect(m_export, &QAction::changed, this, [button, command] {
            if (button)
                button->setEnabled(command->isEnabled());
        });
    }

    m_addFile = new QAction(QStringLiteral("AddFile"), this);
    m_addFolder = new QAction(QStringLiteral("AddFolder"), this);
    if (VLImageFileManager* files = VLImageFileManager::GetInstance()) {
        if (KTBatchManager* batch = KTBatchManager::Instance()) {
            // The numbers order the two entries, files before folders, with room left between
            // them.
            batch->RegisterInputAction(m_addFile, 10);
            batch->RegisterInputAction(m_addFolder, 20);
        }
        // The tool passes itself as the user data, which the static callbacks cast back. The two
        // flags set below record the registration, so the destructor withdraws the handlers only
        // if it was made.
        files->Register(&VLDocumentIO::OpenCallback, this);
        files->Register(&VLDocumentIO::SaveCallback, this);
        m_ownsOpenHandler = m_ownsSaveHandler = true;
    }
    connect(m_addFile, &QAction::triggered, this, &VLDocumentIO::OnAddBatchFile);
    connect(m_addFolder, &QAction::triggered, this, &VLDocumentIO::OnAddBatchFolder);

    // Separators at 110 and 121 set Print, at 111, apart from its neighbours in the menu.
    AddMenuAction(110, QString(), QKeySequence(), QString());
    m_print = AddMenuAction(111, tr("Print"), QKeySequence::Print, QString());
    connect(m_print, &QAction::triggered, this, &VLDocumentIO::OnPrint);
    AddMenuAction(121, QString(), QKeySequence(), QString());
    UpdateState();
    if (VLMainToolBar* bar = VLMainToolBar::Instance()) {
        // Set once by hand, because the changed signal comes only on a change: an action that
        // UpdateState leaves enabled as it was created sends nothing, and the button would keep
        // whatever state it had.
        if (QPushButton* button = bar->GetExportSettingsButton())
            button->setEnabled(m_export->isEnabled());
    }
}

// Sets the commands from the current document's lock. It must run again after each change of the
// lock, which is why CommandHold's destructor calls it.
void VLDocumentIO::UpdateState()
{
    VLDocumentWidget* widget = GetDocumentWidget();
    KTDocumentInterface* document = nullptr;
    if (widget && widget->GetView() && widget->GetView()->GetModel())
        document = widget->GetView()->GetModel()->GetDocument();
    const bool unlocked = document && !document->GetLockState();
    // Open needs no document, so it is on when there is none, and off only while the current one
    // is locked. The commands below need a document, and one that is not locked.
    if (m_open)
        m_open->setEnabled(!document || unlocked);
    for (QAction* action : {m_saveAs.data(), m_export.data(), m_print.data()}) {
        if (action)
            action->setEnabled(unlocked);
    }
    SaveState();
}

void VLDocumentIO::OnDocumentStateChanged(int)
{
    // Only Save depends on whether the document has changed; the other commands depend on the lock
    // alone, so they are not worked out again here.
    SaveState();
}

void VLDocumentIO::SaveState()
{
    // Null until Initialize has made the action, and state changes may arrive before that.
    if (!m_save)
        return;
    KTDocumentInterface* document = CurrentDocument();
    // A document with nothing unsaved has Save off, while Save As, Export and Print stay on for
    // it.
    m_save->setEnabled(document && !document->GetLockState() && document->IsDocumentChanged());
}

KTDocumentInterface* VLDocumentIO::CurrentDocument() const
{
    // Null when there is no document window, no view or no model; the handlers test the result
    // before they use it.
    VLDocumentView* view = CurrentView();
    return view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
}

VLDocumentView* VLDocumentIO::CurrentView() const
{
    VLDocumentWidget* widget = GetDocumentWidget();
    return widget ? widget->GetView() : nullptr;
}

// Searches the windows for the one that shows the document. A save may be asked for a document
// that is not the current one, so the current view would be the wrong one to commit and to parent
// dialogs on. Null when no window shows it, which Write allows for.
VLDocumentView* VLDocumentIO::FindDocumentView(KTDocumentInterface* document)
{
    MdiArea* area = KTDocumentManager::GetDocumentArea();
    if (!area || !document)
        return nullptr;
    for (QWidget* window : area->Documents()) {
        // The area can hold windows of other kinds; the cast gives null for those and they are
        // skipped.
        auto* widget = qobject_cast<VLDocumentWidget*>(window);
        VLDocumentView* view = widget ? widget->GetView() : nullptr;
        if (view && view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    }
    return nullptr;
}

// Runs the update check by triggering the Help menu's entry at place 4, so this class needs no
// knowledge of how the check works. Moving that entry in the menu would break the link.
void VLDocumentIO::OnCheckForUpdate()
{
    if (VLMenuManager::GetInstance()) {
        if (QAction* update = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 4))
            update->trigger();
    }
}

// ---------------------------------------------------------------------------
// Opening

QStringList VLDocumentIO::AskOpenFileNames()
{
    // An empty filter means no readable format is registered; the empty result then looks to the
    // caller just like a cancelled dialog.
    const QString filter = VLImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return {};
    const QStringList files = VLFileDialog::GetOpenFileNames(tr("Open image"), VLApplication::GetPathOpen(), filter);
    // The folder of the first file chosen is where the next dialog starts.
    if (!files.isEmpty())
        VLApplication::SetPathOpen(QFileInfo(files.first()).absolutePath());
    return files;
}

void VLDocumentIO::OnOpen()
{
    const QStringList files = AskOpenFileNames();
    if (files.isEmpty()) {
        VLApplication::SendStatisticsEvent(QStringLiteral("file_open_cancel"));
        return;
    }
    VLApplication* app = VLApplication::GetInstance();
    // Sent before any file is read. If the manager is missing or its Open returns false,
    // FileOpenedCancel follows, so a listener that begins something on the first signal can end it
    // on the second.
    if (app)
        emit app->FileOpened();
    VLImageFileManager* manager = VLImageFileManager::GetInstance();
    if ((!manager || !manager->Open(files)) && app)
        emit app->FileOpenedCancel();
}

// The open handler given to the file manager. It returns whether a new document was opened, and
// through proceed whether the caller should go on with its remaining files.
bool VLDocumentIO::OpenCallback(const QString& fileName, bool* proceed, void* userData)
{
    auto* self = static_cast<VLDocumentIO*>(userData);
    // Opening creates windows and shows dialogs, which Qt allows on the GUI thread alone, so a
    // call from another thread is logged and refused.
    if (QThread::currentThread() != self->thread()) {
        VL_LOG(QStringLiteral("Opening file from non gui thread."));
        return false;
    }
    bool local = true;
    // The functions below write to proceed without a check, so a caller that passes null gets a
    // local variable in its place.
    if (!proceed)
        proceed = &local;
    if (QFileInfo::exists(fileName))
        return self->OpenFile(VLFileNameConversion::ToFullPath(fileName), proceed);
    KTMessageBox::Warning(nullptr, tr("Open file"),
                          tr("Cannot open file \"%1\". File does not exist.").arg(Normalized(fileName)),
                          KTMessageBox::Close, KTMessageBox::Close);
    return false;
}

// Returns true only when a new document or batch has been put into a window. A file that is
// already open has its window brought up and gives false, with proceed still true, so the caller's
// other files are not held back.
bool VLDocumentIO::OpenFile(const QString& fileName, bool* proceed)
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
    if (!info.isFile()) {
        Warn(nullptr, tr("File \"%1\" cannot be opened. Unsupported file format.").arg(Normalized(fileName)));
        return false;
    }
    // From here to ReleaseReader at the end there must be no early return, or the reader is not
    // given back; failures set document to null and fall through instead. The return for a batch
    // comes where no reader was created.
    VLImageFileReader* reader = files->CreateReader(info.suffix());
    if (!reader) {
        // Batch files are no image format and have no reader, so they are recognised here, after
        // the lookup failed, by their suffix in any case.
        if (info.suffix().compare(QStringLiteral("batch"), Qt::CaseInsensitive) == 0)
            return OpenBatch(fileName);
        Warn(nullptr, tr("File \"%1\" cannot be opened. Unsupported file format.").arg(Normalized(fileName)));
        return false;
    }
    reader->SetOpenAsDocument(true);
    if (VLCMSManager* cms = VLCMSManager::GetInstance())
        reader->SetWorkingProfile(cms->GetRGBProfile(cms->GetWorkingRGBIndex()));
    KTDocumentInterface* document = reader->ReadDocument(fileName, true, KTMdiArea::MainWindow());
    // Read at once, as the later branches need it after the document itself may have been dropped.
    const int status = reader->GetStatus();
    // A reader can give back a document and still report a failure. Such a document is released,
    // not shown, and the status is reported below.
    if (status != 0 && document) {
        KTDocumentFactory::Instance()->Release(document);
        document = nullptr;
    }
    // Asked whether or not the read succeeded, since a newer file format may be the very reason it
    // failed. The reader gives an empty string when there is nothing to say.
    const QString newer = reader->GetAppVersionOfCreatedFile();
    if (!newer.isEmpty()) {
        const int answer = KTMessageBox::Information(
            nullptr, tr("Warning"),
            tr("This file was created with a newer version of Velmora (%1). Probably, it contains some data that "
               "cannot be used by your version. Would you like to upgrade?")
                .arg(newer),
            KTMessageBox::Yes | KTMessageBox::No, 0);
        if (answer == KTMessageBox::Yes)
            OnCheckForUpdate();
    }
    // A document without an area is treated as a failed read even though its status was 0.
    // Clearing proceed keeps the caller from trying further files when memory may be short.
    if (document && document->GetDocumentSize().isEmpty()) {
        KTDocumentFactory::Instance()->Release(document);
        document = nullptr;
        *proceed = false;
        Warn(nullptr, tr("File \"%1\" cannot be opened.\nUnexpected error.\nThis may be caused by insufficient  "
                         "memory.\nClose some files in this case.")
                          .arg(Normalized(fileName)));
    } else if (document) {
        // Name and file are set before the manager takes the document, so they are there when its
        // window is made. The file is also what OpenDocumentOf looks at to find the document on a
        // second open.
        document->SetDocumentName(info.fileName());
        document->SetDocumentFile(info);
        const QByteArray options = reader->GetOptions();
        // The manager takes the document over only when it returns true; on false it is still
        // owned here and must be released.
        if (!manager->AddDocument(document, QDir::toNativeSeparators(fileName), options)) {
            KTDocumentFactory::Instance()->Release(document);
            document = nullptr;
        }
    } else {
        // Reached with a null document only: the read gave none, or gave one with a failing
        // status.
        ReportReadStatus(status, fileName, proceed);
    }
    files->ReleaseReader(reader);
    return document != nullptr;
}

// A batch file is read before any window shows it: a file the batch reader
// refuses (damaged, cut short, nested too deep) says so and opens nothing,
// where an empty batch would pass for the file.
bool VLDocumentIO::OpenBatch(const QString& fileName)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    QFile file(fileName);
    if (!manager || !file.open(QIODevice::ReadOnly))
        return false;
    // Owned here until the manager accepts it, so each early return below destroys the batch.
    auto batch = std::make_unique<KTBatchDocument>();
    if (!batch->Deserialize(QTextCodec::codecForName("UTF-8")->toUnicode(file.readAll()))) {
        Warn(nullptr, tr("File \"%1\" cannot be opened. Unexpected read error.").arg(Normalized(fileName)));
        return false;
    }
    batch->SetFileName(fileName);
    batch->SetDocumentName(QFileInfo(fileName).fileName());
    // Comes after the contents and names are set, so that loading does not leave the batch marked
    // as changed.
    batch->SetModificationState(0);
    if (!manager->AddBatchDocument(batch.get(), QString()))
        return false;
    // The manager owns the batch from here on. Releasing it before AddBatchDocument had answered
    // would leak it on a refusal.
    batch.release();
    return true;
}

// ---------------------------------------------------------------------------
// Saving

void VLDocumentIO::OnSave()
{
    KTDocumentInterface* document = CurrentDocument();
    // The signal is sent only when a file was written, while UpdateState runs either way, because
    // a failed or cancelled save may still have committed a step or shown dialogs in between.
    if (document && SaveDocument(document)) {
        if (KTDocumentManager* manager = KTDocumentManager::Instance())
            emit manager->CurrentDocumentSaved();
    }
    UpdateState();
}

void VLDocumentIO::OnSaveAs()
{
    KTDocumentInterface* document = CurrentDocument();
    if (document && SaveDocumentAs(document, QString())) {
        if (KTDocumentManager* manager = KTDocumentManager::Instance())
            emit manager->CurrentDocumentSaved();
    }
    UpdateState();
}

// The save handler given to the file manager. It calls SaveDocument and not OnSave, as the
// document handed in need not be the current one and CurrentDocumentSaved would then be untrue.
bool VLDocumentIO::SaveCallback(KTDocumentInterface* document, void* userData)
{
    auto* self = static_cast<VLDocumentIO*>(userData);
    if (QThread::currentThread() != self->thread()) {
        VL_LOG(QStringLiteral("Saving a document from non gui thread."));
        return false;
    }
    return self->SaveDocument(document);
}

// Asks what to do when the format cannot hold the layers. The callers read 1 as write it
// flattened, 2 as save in the layered format instead, and anything else as write nothing.
int VLDocumentIO::AskIncompleteDocument()
{
    // While the warning is off, the answer remembered with "Don't ask again".
    if (!VLApplication::WarnAboutLayerInfo())
        return VLApplication::GetUserValue(QStringLiteral("DocumentIO/IncompleteInfo"), 1).toInt();
    VLIncompleteDocumentInfo prompt(KTMdiArea::MainWindow());
    const int answer = prompt.Exec(true);
    // Only the two answers that lead to a save are remembered. If a refusal were kept, each later
    // save into a flat format would end without a question and without a file.
    if (prompt.IsDontAsk() && (answer == 1 || answer == 2)) {
        VLApplication::SetUserValue(QStringLiteral("DocumentIO/IncompleteInfo"), answer);
        VLApplication::SetWarnAboutLayerInfo(false);
    }
    return answer;
}

// Writes the document to the file it came from, or passes to Save As when it has none. True means
// that a file was written, not that nothing is left unsaved: after a flattening save the document
// still counts as changed.
bool VLDocumentIO::SaveDocument(KTDocumentInterface* document)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!document || !manager || !files)
        return false;
    // Content a tool keeps floating lands in its layer before it is written.
    VLApplication::FlushData();
    const CommandHold hold(document, this);
    QString path;
    QByteArray format;
    // An empty path marks a document that has never been saved.
    manager->GetDocumentFilePath(document, path, format);
    if (path.isEmpty())
        return SaveDocumentAs(document, QString());
    const QString suffix = QFileInfo(path).suffix();
    VLImageFileWriter* writer = files->CreateWriter(suffix);
    // The format may be one that can be read but not written; the user then chooses another in
    // Save As.
    if (!writer)
        return SaveDocumentAs(document, QString());
    VLDocumentView* view = FindDocumentView(document);
    // Worked out before the writer is released and used twice: for the question below and, after
    // the write, for whether the document may count as saved.
    const bool whole = HoldsDocument(writer, suffix, document);
    // Layers would be lost: ask first, offering the layered format.
    if (!whole) {
        const int answer = AskIncompleteDocument();
        if (answer == 2) {
            // Released first, because SaveDocumentAs creates a writer of its own. The suffix
            // passed on only preselects the layered format in the dialog; the user can still pick
            // another one.
            files->ReleaseWriter(writer);
            return SaveDocumentAs(document, QStringLiteral("velx"));
        }
        // "Don't save" writes nothing: the document is not saved, so a
        // closing window stays open with its work.
        if (answer != 1) {
            files->ReleaseWriter(writer);
            return false;
        }
    }
    const int status = Write(writer, document, path, view, Options::Stored);
    files->ReleaseWriter(writer);
    // On failure the function leaves before the document is marked as saved, so it stays changed
    // and closing it still asks.
    if (status != 0) {
        ReportWriteStatus(status, path, view);
        return false;
    }
    SavedPopup();
    if (VLRecentManager* recent = VLRecentManager::GetInstance())
        recent->ContentUpdated(path);
    if (whole)
        document->SetDocumentSaved();
    VL_LOG(QStringLiteral("Document \"%1\" is saved.").arg(document->GetDocumentName()));
    SendFileEvent(document, suffix, QStringLiteral("file_save"), true);
    return true;
}

// Asks for a name and writes there. After a successful write the document takes on the new name
// and file; until then nothing about it is altered, so a cancel or a failure leaves it tied to its
// old file. An empty requestedSuffix lets the current path's suffix choose the filter.
bool VLDocumentIO::SaveDocumentAs(KTDocumentInterface* document, const QString& requestedSuffix)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!document || !manager || !files)
        return false;
    // Content a tool keeps floating lands in its layer before it is written.
    VLApplication::FlushData();
    const CommandHold hold(document, this);
    QString path;
    QByteArray format;
    manager->GetDocumentFilePath(document, path, format);
    // A document never saved has only its name to suggest. Being no full path, it resolves against
    // the working directory, and the dialog starts there.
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
    VLDocumentView* view = FindDocumentView(document);
    const bool whole = HoldsDocument(writer, suffix, document);
    // A flat format chosen here loses the layers as Save into one would:
    // the same question first.
    if (!whole) {
        const int answer = AskIncompleteDocument();
        // The writer goes back before either way out. Answer 2 starts over with the layered format
        // preselected, so a name is asked for again; that call's hold nests inside this one.
        if (answer != 1) {
            files->ReleaseWriter(writer);
            if (answer == 2)
                return SaveDocumentAs(document, QStringLiteral("velx"));
            VLApplication::SendStatisticsEvent(QStringLiteral("file_save_as_cancel"));
            return false;
        }
    }
    const int status = Write(writer, document, chosen, view, Options::Ask);
    files->ReleaseWriter(writer);
    if (status != 0) {
        ReportWriteStatus(status, chosen, view);
        VLApplication::SendStatisticsEvent(QStringLiteral("file_save_as_cancel"));
        return false;
    }
    SavedPopup();
    // Remembered only after the write succeeded, so a format that was cancelled or failed is not
    // offered next time. ChooseSaveFilter reads it back.
    VLApplication::SetUserValue(QStringLiteral("SaveAs/suffix"), suffix);
    document->SetDocumentName(QFileInfo(chosen).fileName());
    document->SetDocumentFile(QFileInfo(chosen));
    if (whole)
        document->SetDocumentSaved();
    // The stored options belong to one format and are carried over only if the suffix stays the
    // same: "a.png" saved as "b.PNG" keeps them, "a.png" saved as "b.jpg" starts with none. The
    // variable path still holds the old file here.
    const bool sameSuffix = QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
    manager->SetDocumentFilePath(document, QDir::toNativeSeparators(chosen), sameSuffix ? format : QByteArray());
    VL_LOG(QStringLiteral("Document \"%1\" is saved.").arg(document->GetDocumentName()));
    SendFileEvent(document, suffix, QStringLiteral("file_save_as"), true);
    return true;
}

QString VLDocumentIO::AskSaveFileName(KTDocumentInterface* document, const QString& currentPath,
                                      const QString& requestedSuffix)
{
    // The dialog starts in the current file's folder. If that folder has been removed, it starts
    // in the last one used for opening.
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
    // A suffix the caller asks for comes before that of the current file.
    if (suffix.isEmpty())
        suffix = VLFileNameConversion::GetSupportedExtension(currentPath, writeFilter);
    const QString suggested = VLFileNameConversion::GetCompleteBaseFileName(QFileInfo(currentPath).fileName(), readFilter);
    QString selected = ChooseSaveFilter(suffix, writeFilter);
    // Leaves the loop with an empty string when the dialog is cancelled, or with a name that
    // passed both checks. Declining to replace a file, or naming one open in another window, asks
    // again, and the filter chosen last stays selected.
    for (;;) {
        const QString answer = VLFileDialog::GetSaveFileName(tr("Save file"), folder, writeFilter, suggested, &selected);
        if (answer.isEmpty())
            return QString();
        const QString confirmed = ConfirmFileName(answer, selected, CurrentView());
        if (!confirmed.isEmpty() && !HeldByAnotherWindow(confirmed, document, Writing::Save, CurrentView()))
            return confirmed;
    }
}

// Finds the dialog's filter entry for a suffix. With "PNG (*.png);;TIFF (*.tif *.tiff)" a request
// for "tiff" gives the second entry.
QString VLDocumentIO::ChooseSaveFilter(const QString& requested, const QString& writeFilter)
{
    QString suffix = requested;
    // Without a usable suffix the one last saved with is taken, and "png" if there is none yet.
    if (suffix.isEmpty() || !writeFilter.contains(suffix, Qt::CaseInsensitive))
        suffix = VLApplication::GetUserValue(QStringLiteral("SaveAs/suffix"), QStringLiteral("png")).toString();
    const QStringList entries = writeFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        // The whole entry is searched, its title as well as its patterns, and the first hit wins,
        // so the order of the write filter matters.
        if (entry.contains(suffix, Qt::CaseInsensitive))
            return entry;
    }
    return QString();
}

// Adds the first suffix of a filter entry to a name. "TIFF (*.tif *.tiff)" splits at its dots into
// "TIFF (*", "tif *" and "tiff)"; the second part is cut at the bracket and the space to "tif",
// and "scan" becomes "scan.tif". The first dot is taken for the pattern's, so the entry's title
// must hold none.
QString VLDocumentIO::AppendFilterSuffix(const QString& fileName, const QString& filterEntry)
{
    const QStringList parts = filterEntry.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // An entry without a dot, such as "All (*)" or an empty one, names no suffix, and the file
    // name stays as it is.
    if (parts.size() < 2)
        return fileName;
    const QString extension = parts.at(1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0);
    return fileName + QLatin1Char('.') + extension;
}

// Makes sure that a name ends in a suffix that can be written. Returns the name itself, the
// completed name, or an empty string when the user declines to replace a file; the callers take
// the empty string as a request to ask again.
QString VLDocumentIO::ConfirmFileName(const QString& fileName, const QString& selectedFilter, QWidget* parent,
                                      const QString& acceptedFilter)
{
    const QString accepted = acceptedFilter.isEmpty() ? VLImageFileManager::GetFilterForWrite() : acceptedFilter;
    if (!VLFileNameConversion::GetSupportedExtension(fileName, accepted).isEmpty())
        return fileName;
    const QFileInfo info(fileName);
    const QString base
        = VLFileNameConversion::GetCompleteBaseFileName(info.fileName(), VLImageFileManager::GetFilterForRead());
    // The name "/pics/scan" with the entry "PNG (*.png)" becomes "/pics/scan.png".
    const QString completed = AppendFilterSuffix(info.dir().filePath(base), selectedFilter);
    // The file dialog knew only the name as typed, so a clash with the completed name has not been
    // asked about yet. No is the default button, so that a hasty Enter does not replace a file.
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

// ---------------------------------------------------------------------------
// Export

void VLDocumentIO::OnExport()
{
    KTDocumentInterface* document = CurrentDocument();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    // The lock is tested here too, because the tool bar's signal calls this directly and not
    // through the action that UpdateState disables.
    if (!document || document->GetLockState() || !files)
        return;
    const CommandHold hold(document, this);
    VLDocumentView* view = CurrentView();
    const QString chosen = AskExportFileName(document);
    if (chosen.isEmpty())
        return;
    // Taken from the chosen name and not from the tool bar, since the user may have typed another
    // writable suffix.
    const QString suffix = QFileInfo(chosen).suffix();
    VLImageFileWriter* writer = files->CreateWriter(suffix);
    if (!writer) {
        VL_LOG(QStringLiteral("Fatal error."));
        return;
    }
    if (VLMainToolBar* bar = VLMainToolBar::Instance()) {
        // An empty size and a limit of -1 mean that the bar sets none; the writer's property is
        // then left alone.
        if (!bar->GetExportSize().isEmpty())
            writer->SetFormatProperty(suffix, VLImageFileWriter::PropertyExportSize, bar->GetExportSize());
        if (bar->GetExportFileLimit() != -1)
            writer->SetFormatProperty(suffix, VLImageFileWriter::PropertyExportFileSizeLimit,
                                      bar->GetExportFileLimit());
    }
    // Written with the stored options, so no format dialog follows the settings already made in
    // the tool bar.
    const int status = Write(writer, document, chosen, view, Options::Stored);
    files->ReleaseWriter(writer);
    if (status != 0) {
        ReportWriteStatus(status, chosen, view, Writing::Export);
        return;
    }
    // Unlike a save, an export leaves the document's name, file and changed state as they were:
    // the exported file is a copy.
    ExportedPopup();
    VL_LOG(QStringLiteral("Document \"%1\" is exported.").arg(document->GetDocumentName()));
    SendFileEvent(document, suffix, QStringLiteral("file_export"), false);
    // Listeners hear this signal for an export as well as for a save, so it does not tell them
    // that the document has nothing unsaved.
    if (KTDocumentManager* manager = KTDocumentManager::Instance())
        emit manager->CurrentDocumentSaved();
}

// Finds the format group of the tool bar's export format, builds a filter from it and asks for the
// file. An empty result means that the dialog was cancelled or that the bar's format belongs to no
// group that can be exported to.
QString VLDocumentIO::AskExportFileName(KTDocumentInterface* document)
{
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    VLMainToolBar* bar = VLMainToolBar::Instance();
    if (!files || !bar)
        return QString();
    const QString format = bar->GetExportFileFormat().toLower();
    // The first group in identifier order is the layered format's, which an
    // export never writes.
    QStringList groups = files->GetSupportedWriteGroups();
    // The loop below starts at 1 to pass over the first group, which is right only once the list
    // is sorted.
    std::sort(groups.begin(), groups.end());
    QString group;
    for (int i = 1; i < groups.size() && group.isEmpty(); ++i) {
        if (files->GetGroupWriteFormats(groups.at(i)).contains(format, Qt::CaseInsensitive))
            group = groups.at(i);
    }
    if (format.isEmpty() || group.isEmpty())
        return QString();
    // Each format adds a pattern with a space after it, and the last space is cut off again: "jpg"
    // and "jpeg" give "*.jpg *.jpeg", and the filter reads like "JPEG (*.jpg *.jpeg)".
    QString patterns;
    for (const QString& each : files->GetGroupWriteFormats(group))
        patterns += QStringLiteral("*.%1 ").arg(each);
    patterns.chop(1);
    const QString filter = QStringLiteral("%1 (%2)").arg(files->GetGroupName(group), patterns);
    const QString readFilter = VLImageFileManager::GetFilterForRead();
    const QString suggested =
        VLFileNameConversion::GetCompleteBaseFileName(document->GetDocumentName(), readFilter) + QLatin1Char('.') + format;
    for (;;) {
        QString selected = filter;
        const QString folder = VLApplication::GetPathExport();
        const QString answer = VLFileDialog::GetSaveFileName(tr("Save file"), folder, filter, suggested, &selected);
        if (answer.isEmpty())
            return QString();
        // A name typed with any writable suffix is written in the format it
        // names, as the user typed it; one without gets the export format's.
        const QString confirmed = ConfirmFileName(answer, filter, CurrentView());
        // The folder is stored only for a name that was accepted, so a refused one does not move
        // the place where the next round or the next export starts.
        if (!confirmed.isEmpty() && !HeldByAnotherWindow(confirmed, nullptr, Writing::Export, CurrentView())) {
            VLApplication::SetPathExport(QFileInfo(confirmed).absolutePath());
            return confirmed;
        }
    }
}

// ---------------------------------------------------------------------------
// Printing

QImage VLDocumentIO::PrintImage(KTDocumentInterface* document)
{
    // Without a colour manager the working profile is empty, and the overload below then leaves
    // the colours unconverted.
    VLCMSManager* cms = VLCMSManager::GetInstance();
    return PrintImage(document, cms ? cms->GetRGBProfile(cms->GetWorkingRGBIndex()) : VLCMSProfile());
}

QImage VLDocumentIO::PrintImage(KTDocumentInterface* document, const VLCMSProfile& working)
{
    VLImageRGBA32 composition;
    {
        // The lock covers just the taking of the composition. The conversion, which takes longer,
        // works on the copy and does not keep the document from being written to meanwhile.
        const KTDocumentLayerLockerForRead lock(document, 0);
        composition = document->GetStyledComposition();
    }
    const VLCMSProfile source = document->GetICCProfile();
    // No conversion when either profile is unknown or both are the same. If the transform cannot
    // be built, the reason is logged and the picture is printed with its colours as they are.
    if (!source.IsEmpty() && !working.IsEmpty() && source != working) {
        // Tile by tile on the pool; the copy's tiles detach from the
        // document's as they are converted.
        const VLCMSTransform transform(source, working);
        if (transform.IsEmpty())
            VL_LOG(QStringLiteral("The document's colour profile cannot be used for printing: %1")
                       .arg(transform.GetError()));
        else
            transform(composition);
    }
    return ConvertImage(composition);
}

void VLDocumentIO::OnPrint()
{
    VLDocumentView* view = CurrentView();
    KTDocumentInterface* document = CurrentDocument();
    if (!view || !document)
        return;
    // Tested before the picture is built, which for a large document would be time spent for
    // nothing.
    if (VLPrintPreviewDialog::GetPrintersCount() <= 0) {
        Warn(view, tr("Unable to print. No printers found."));
        return;
    }
    const CommandHold hold(document, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The picture is taken once, before the dialog opens, so the preview and the print both show
    // the document as it was when the command was given.
    const QImage image = PrintImage(document);
    QApplication::restoreOverrideCursor();
    VLPrintPreviewDialog dialog(view);
    dialog.SetSource(image);
    dialog.RestoreSettings(VLApplication::GetUserValue(QStringLiteral("DocumentIO/Printer")).toByteArray());
    dialog.setWindowTitle(document->GetDocumentName());
    // The printer settings are stored only when the dialog ends with 1; any other ending keeps the
    // earlier ones.
    if (dialog.Exec() == 1)
        VLApplication::SetUserValue(QStringLiteral("DocumentIO/Printer"), dialog.SaveSettings());
}

// ---------------------------------------------------------------------------
// Batch input

QStringList VLDocumentIO::AskBatchFileNames()
{
    // Leaves out the excluded groups, so files of those formats are not offered for a batch.
    const QString filter = VLImageFileManager::GetFilterForRead(kBatchExcludedGroups);
    if (filter.isEmpty())
        return {};
    const QStringList files
        = VLFileDialog::GetOpenFileNames(tr("Open image"), VLApplication::GetBatchPathInput(), filter);
    if (!files.isEmpty())
        VLApplication::SetBatchPathInput(QFileInfo(files.first()).absolutePath());
    return files;
}

QStringList VLDocumentIO::AskBatchFolder()
{
    const QString folder = VLFileDialog::GetExistingDirectory(tr("Open folder"), VLApplication::GetBatchPathInput());
    if (folder.isEmpty())
        return {};
    // Stores the folder that contains the chosen one: after "/pics/trip" the next dialog starts in
    // "/pics", where the neighbouring folders can be seen.
    VLApplication::SetBatchPathInput(QFileInfo(folder).absolutePath());
    return {folder};
}

// The shared body of both batch actions. It needs a current batch document with an input model and
// asks for the paths only once it has one, so no file dialog opens without a batch to fill.
void VLDocumentIO::AddToBatch(bool folders)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    if (!manager) {
        VL_LOG(QStringLiteral("Document manager does not exist."));
        return;
    }
    KTBatchDocument* batch = manager->GetCurrentBatchDocument();
    if (!batch || !batch->GetInputModel())
        return;
    const QStringList paths = folders ? AskBatchFolder() : AskBatchFileNames();
    if (paths.isEmpty())
        return;
    // Bookmarked before the dialog opens, so the paths are kept as bookmarks even if nothing is
    // added in it.
    for (const QString& path : paths)
        VLFileBookmark::AddBookmark(path);
    KTAddToBatchDialog dialog(batch->GetInputModel(), BatchParent());
    if (folders) {
        dialog.setWindowTitle(tr("Add folders"));
        dialog.AddFolders(paths);
    } else {
        dialog.setWindowTitle(tr("Add files"));
        dialog.AddFiles(paths);
    }
}

void VLDocumentIO::OnAddBatchFile()
{
    AddToBatch(false);
}

void VLDocumentIO::OnAddBatchFolder()
{
    AddToBatch(true);
}
