// The main window's documents: the document manager's operations, the
// activation of a document window, the close question, drops of images and
// the recent files.
#include "MainWindow.h"

#include "KTBatchDocument.h"
#include "KTBatchView.h"
#include "LayersWidget.h"
#include "KTImageStyleWidget.h"

#include "KTApplication.h"
#include "KTComboBox.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLEXIFElement.h"
#include "KTDocumentManager.h"
#include "KTDocumentsComboBox.h"
#include "KTMessageBox.h"
#include "KTInputLine.h"
#include "KestUndoStack.h"
#include "MainWindow_p.h"
#include "MdiArea.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLBackupManager.h"
#include "VLCMSManager.h"
#include "VLConvertImage.h"
#include "VLDiagnostics.h"
#include "VLHistoryPanel.h"
#include "VLNavigatorPanel.h"
#include "VLImageFileManager.h"
#include "VLMainToolBar.h"
#include "VLRecentManager.h"
#include "KTFileIOManager.h"
#include "VelmoraMain.h"

#include "KTDocumentModel.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace {

VLDocumentView* ViewOf(QWidget* window)
{
    auto* widget = qobject_cast<VLDocumentWidget*>(window);
    return widget ? widget->GetView() : nullptr;
}

// The combo box line under a document's name: its size and, when it has a
// known file, the upper-case extension.
QString DocumentInfoLine(KTDocumentInterface* document, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix.isEmpty())
        return QStringLiteral("%1x%2").arg(document->GetWidth()).arg(document->GetHeight());
    return QStringLiteral("%1x%2,  %3").arg(document->GetWidth()).arg(document->GetHeight()).arg(suffix);
}

// The combo box's picture of a document: what the view shows, fitted. It
// follows the composition after a pause, so a stroke redraws it once.
constexpr int kThumbnailSide = 64;
constexpr int kThumbnailDelayMs = 500;

// Made for the list's screen: on a screen of twice the density the list
// draws the picture into twice as many pixels, so it gets twice as many.
QImage DocumentThumbnail(KTDocumentInterface* document, const QWidget* list)
{
    const int ratio = qMax(1, qRound(list ? list->devicePixelRatioF() : 1.0));
    const QSize size(kThumbnailSide * ratio, kThumbnailSide * ratio);
    QImage thumbnail = document->IsStyleEnabled() ? document->GetStyledCompositionThumbnail(size, true)
                                                  : document->GetLayerThumbnail(0, size, true);
    thumbnail.setDevicePixelRatio(ratio);
    return thumbnail;
}

KTComboBox* DocumentList()
{
    VLMainToolBar* bar = VLMainToolBar::Instance();
    return bar ? bar->GetDocumentList() : nullptr;
}

int ListIndexOf(KTDocumentInterface* document)
{
    KTComboBox* list = DocumentList();
    if (!list)
        return -1;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->GetItemData(i, Qt::UserRole + 2).value<void*>() == document)
            return i;
    }
    return -1;
}

// File Info reads the format from the document's own list, which names the
// file it was read from: a save under another format changes the file, so
// the list follows it, as the documents box does.
void NoteFileFormat(KTDocumentInterface* document, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return;
    QList<VLEXIFElement> elements = document->GetExif();
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [](const VLEXIFElement& e) { return e.GetType() == VLEXIFElement::FileFormatType; }),
                   elements.end());
    elements.append(VLEXIFElement(VLEXIFElement::FileFormatType, suffix));
    document->SetExif(elements);
}

bool InTemporaryFolder(const QString& path)
{
    const QString temporary = KTFileIOManager::GetTemporaryPath();
    if (temporary.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    const QString root = QDir::cleanPath(QDir(temporary).absolutePath());
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

// ---------------------------------------------------------------------------
// Look-ups

VLOpenDocument* MainWindowPrivate::Find(KTDocumentInterface* document)
{
    if (!document)
        return nullptr;
    for (VLOpenDocument& open : documents) {
        if (open.document == document && open.window)
            return &open;
    }
    return nullptr;
}

VLOpenDocument* MainWindowPrivate::FindBatch(KTBatchDocument* batch)
{
    if (!batch)
        return nullptr;
    for (VLOpenDocument& open : documents) {
        if (open.batch == batch && open.window)
            return &open;
    }
    return nullptr;
}

VLOpenDocument* MainWindowPrivate::FindWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    for (VLOpenDocument& open : documents) {
        if (open.window == window)
            return &open;
    }
    return nullptr;
}

void MainWindowPrivate::AddToRecentFiles(const QString& path)
{
    VLRecentManager* recent = VLRecentManager::GetInstance();
    if (!recent || path.isEmpty() || InTemporaryFolder(path))
        return;
    recent->PushRecent(path);
}

void MainWindowPrivate::ApplyResolutionScaling(KTDocumentInterface* document, VLDocumentView* view) const
{
    ApplyResolutionScaling(document, view,
                           VLApplication::GetUserValue(QStringLiteral("DynamicResolutionScalingEnabled"), true).toBool(),
                           VLApplication::GetUserValue(QStringLiteral("DynamicResolutionScalingValue"), 50).toInt());
}

void MainWindowPrivate::OnResolutionScalingChanged(bool enabled, int value)
{
    for (const VLOpenDocument& open : documents) {
        if (!open.document)
            continue;
        auto* widget = qobject_cast<VLDocumentWidget*>(open.window.data());
        ApplyResolutionScaling(open.document, widget ? widget->GetView() : nullptr, enabled, value);
    }
}

void MainWindowPrivate::ApplyResolutionScaling(KTDocumentInterface* document, VLDocumentView* view, bool enabled,
                                               int value)
{
    document->SetDynamicResolutionScalingEnabled(enabled);
    document->SetDynamicResolutionScalingValue(value);
    if (view) {
        view->SetDynamicResolutionScalingEnabled(enabled);
        view->SetDynamicResolutionScalingValue(float(value) / 100.0f);
    }
}

bool MainWindowPrivate::IsActiveDocumentLocked() const
{
    KTDocumentInterface* current = q->GetCurrentDocument();
    return current && current->GetLockState();
}

// ---------------------------------------------------------------------------
// The document manager's operations

bool MainWindow::AddDocument(KTDocumentInterface* document, const QString& filePath, const QByteArray& format)
{
    if (!document || d->area->IsBlocked() || d->Find(document))
        return false;
    auto* window = new VLDocumentWidget;
    VLDocumentView* view = window->GetView();
    view->SetDocument(document);
    if (KestUndoStack* history = view->GetHistory())
        history->SetInitialMeta(filePath.isEmpty() ? tr("New") : tr("Open"), QStringLiteral("default"));
    d->ApplyResolutionScaling(document, view);

    VLOpenDocument open;
    open.window = window;
    open.document = document;
    open.filePath = filePath;
    open.format = format;
    open.identifier = document->GetDocumentIdentifier();
    d->documents.append(open);

    if (KTComboBox* list = DocumentList()) {
        list->InsertItem(0);
        list->SetItemData(0, document->GetDocumentName(), Qt::DisplayRole);
        list->SetItemData(0, 0, Qt::CheckStateRole);
        list->SetItemData(0, DocumentInfoLine(document, filePath), Qt::UserRole + 1);
        list->SetItemData(0, QVariant::fromValue<void*>(document), Qt::UserRole + 2);
        if (auto* documents = qobject_cast<KTDocumentsComboBox*>(list))
            documents->SetThumbnail(0, DocumentThumbnail(document, documents));
        list->show();
    }
    auto* thumbnailTimer = new QTimer(window);
    thumbnailTimer->setObjectName(QStringLiteral("ThumbnailTimer"));
    thumbnailTimer->setSingleShot(true);
    thumbnailTimer->setInterval(kThumbnailDelayMs);
    connect(thumbnailTimer, &QTimer::timeout, this, [document] {
        const int index = ListIndexOf(document);
        if (auto* documents = qobject_cast<KTDocumentsComboBox*>(DocumentList()); documents && index >= 0)
            documents->SetThumbnail(index, DocumentThumbnail(document, documents));
    });
    const auto scheduleThumbnail = [thumbnailTimer](const QRect&) { thumbnailTimer->start(); };
    connect(document, &KTDocumentInterface::CompositionChanged, thumbnailTimer, scheduleThumbnail);
    connect(document, &KTDocumentInterface::StyledCompositionChanged, thumbnailTimer, scheduleThumbnail);
    connect(document, &KTDocumentInterface::DocumentStateChanged, this, &MainWindow::OnDocumentStateChanged);
    connect(document, &KTDocumentInterface::Locked, this, [this, document] { d->PanelsFollowLockOf(document); });
    connect(document, &KTDocumentInterface::Unlocked, this, [this, document] { d->PanelsFollowLockOf(document); });
    connect(document, &KTDocumentInterface::DocumentNameChanged, this, [document](const QString& name) {
        const int index = ListIndexOf(document);
        if (KTComboBox* list = DocumentList(); list && index >= 0)
            list->SetItemData(index, name, Qt::DisplayRole);
    });
    connect(document, &KTDocumentInterface::SizeChanged, this, [this, document](QSize) {
        const int index = ListIndexOf(document);
        VLOpenDocument* record = d->Find(document);
        if (KTComboBox* list = DocumentList(); list && index >= 0 && record)
            list->SetItemData(index, DocumentInfoLine(document, record->filePath), Qt::UserRole + 1);
    });
    // A drop on the picture lands on the view, which takes the drag before
    // the area around it: it is taken up as the area's drops are, once the
    // drop event has returned.
    connect(view, &VLDocumentView::DropFiles, this,
            [this](const QStringList& names, int) { OnDropFiles(names); }, Qt::QueuedConnection);
    connect(view, &VLDocumentView::DropImage, this, [this](const QImage& image, int) { OnDropImage(image); },
            Qt::QueuedConnection);
    connect(window, &VLDocumentWidget::LockDocumentWidget, this, [this] { d->BlockArea(true); });
    connect(window, &VLDocumentWidget::UnlockDocumentWidget, this, [this] { d->BlockArea(false); });

    d->AddToRecentFiles(filePath);
    MdiAreaMode();
    d->area->AddDocument(window);
    d->backups->Watch(document);
    VL_LOG(QStringLiteral("Document \"%1\" is shown.").arg(document->GetDocumentName()));
    return true;
}

bool MainWindow::AddBatchDocument(KTBatchDocument* document, const QString& filePath)
{
    if (!document)
        return false;
    if (VLOpenDocument* open = d->FindBatch(document)) {
        d->area->ShowDocument(open->window);
        return true;
    }
    // The view owns the document from here on.
    auto* view = new KTBatchView;
    view->SetDocument(document);
    VLOpenDocument open;
    open.window = view;
    open.batch = document;
    open.filePath = filePath.isEmpty() ? document->GetFileName() : filePath;
    d->documents.append(open);
    MdiAreaMode();
    d->area->AddDocument(view);
    VL_LOG(QStringLiteral("Batch \"%1\" is shown.").arg(document->GetDocumentName()));
    return true;
}

bool MainWindow::SetDocumentFilePath(KTDocumentInterface* document, const QString& filePath,
                                     const QByteArray& format)
{
    VLOpenDocument* open = d->Find(document);
    if (!open)
        return false;
    open->filePath = filePath;
    open->format = format;
    NoteFileFormat(document, filePath);
    d->AddToRecentFiles(filePath);
    const int index = ListIndexOf(document);
    if (KTComboBox* list = DocumentList(); list && index >= 0)
        list->SetItemData(index, DocumentInfoLine(document, filePath), Qt::UserRole + 1);
    return true;
}

bool MainWindow::SetBatchFilePath(KTBatchDocument* document, const QString& filePath)
{
    VLOpenDocument* open = d->FindBatch(document);
    if (!open)
        return false;
    open->filePath = filePath;
    return true;
}

bool MainWindow::GetDocumentFilePath(KTDocumentInterface* document, QString& filePath, QByteArray& format)
{
    const VLOpenDocument* open = d->Find(document);
    if (!open)
        return false;
    filePath = open->filePath;
    format = open->format;
    return true;
}

bool MainWindow::GetBatchFilePath(KTBatchDocument* document, QString& filePath)
{
    const VLOpenDocument* open = d->FindBatch(document);
    if (!open)
        return false;
    filePath = open->filePath;
    return true;
}

KTDocumentInterface* MainWindow::GetCurrentDocument()
{
    const VLOpenDocument* open = d->FindWindow(d->area->CurrentDocument());
    return open ? open->document : nullptr;
}

KTBatchDocument* MainWindow::GetCurrentBatchDocument()
{
    const VLOpenDocument* open = d->FindWindow(d->area->CurrentDocument());
    return open ? open->batch : nullptr;
}

QString MainWindow::GetNewDocumentName()
{
    QSet<QString> used;
    for (const VLOpenDocument& open : qAsConst(d->documents)) {
        if (open.window && open.document)
            used.insert(open.document->GetDocumentName());
    }
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("Untitled-%1").arg(number);
        if (!used.contains(name))
            return name;
    }
}

void MainWindow::ShowDocument(KTDocumentInterface* document)
{
    if (d->area->IsBlocked())
        return;
    VLOpenDocument* open = d->Find(document);
    if (!open)
        return;
    if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();
    d->pages->setCurrentWidget(d->area);
    d->area->ShowDocument(open->window);
}

VLDocumentWidget* MainWindow::GetCurrentDocumentWidget() const
{
    return qobject_cast<VLDocumentWidget*>(d->area->CurrentDocument());
}

// ---------------------------------------------------------------------------
// Activation

void MainWindowPrivate::RebindUndoRedo(VLDocumentView* view)
{
    for (const QMetaObject::Connection& connection : qAsConst(stackConnections))
        QObject::disconnect(connection);
    stackConnections.clear();
    KestUndoStack* stack = view ? view->GetHistory() : nullptr;
    boundStack = stack;
    if (!undoAction || !redoAction)
        return;
    // While work holds the history, or steps wait, what Undo and Redo will
    // find is still to come: both take a press then and let it wait in line
    // (also before the first step, a stroke still being recorded, and a
    // redo typed after an undo that itself waits), rather than dropping it.
    // A redo that finds nothing to redo when its turn comes does nothing.
    const auto undoable = [stack] { return stack && (stack->canUndo() || stack->IsBusy()); };
    const auto redoable = [stack] { return stack && (stack->canRedo() || stack->IsBusy()); };
    undoAction->setEnabled(undoable());
    redoAction->setEnabled(redoable());
    if (!stack)
        return;
    QAction* undo = undoAction;
    QAction* redo = redoAction;
    const auto followUndo = [undo, undoable] { undo->setEnabled(undoable()); };
    const auto followRedo = [redo, redoable] { redo->setEnabled(redoable()); };
    stackConnections << QObject::connect(undoAction, &QAction::triggered, stack, &KestUndoStack::undo)
                     << QObject::connect(redoAction, &QAction::triggered, stack, &KestUndoStack::redo)
                     << QObject::connect(stack, &KestUndoStack::canUndoChanged, undoAction, followUndo)
                     << QObject::connect(stack, &KestUndoStack::busyChanged, undoAction, followUndo)
                     << QObject::connect(stack, &KestUndoStack::canRedoChanged, redoAction, followRedo)
                     << QObject::connect(stack, &KestUndoStack::busyChanged, redoAction, followRedo);
}

void MainWindowPrivate::FollowInPanels(VLDocumentView* view, const VLOpenDocument* open)
{
    if (!historyPanel || !navigatorPanel)
        return;
    if (followedView && followedView != view) {
        historyPanel->DocumentDeactivated(followedView);
        followedView->viewport()->removeEventFilter(q);
    }
    followedView = view;
    historyPanel->DocumentActivated(view);
    historyPanel->UpdateUIState(view && open ? open->document : nullptr);
    navigatorPanel->SetSourceView(view);
    if (view)
        view->viewport()->installEventFilter(q);
}

void MainWindowPrivate::PanelsFollowLockOf(KTDocumentInterface* document)
{
    const VLOpenDocument* open = FindWindow(currentWindow);
    if (historyPanel && open && open->document == document)
        historyPanel->UpdateUIState(document);
}

void MainWindowPrivate::BlockArea(bool blocked)
{
    area->Block(blocked);
    if (VLApplication* app = VLApplication::GetInstance())
        emit app->LockOpenFile(!blocked);
}

void MainWindow::OnDocumentActivated(QWidget* widget)
{
    if (d->currentWindow && d->currentWindow != widget) {
        auto* previous = qobject_cast<VLDocumentWidget*>(d->currentWindow.data());
        if (VLDocumentView* view = ViewOf(previous))
            view->Deactivate();
        if (d->shortcutBar)
            d->shortcutBar->DisconnectDocument(previous);
    }
    d->currentWindow = widget;
    auto* window = qobject_cast<VLDocumentWidget*>(widget);
    QObject::disconnect(d->titleFollower);
    const auto showTitle = [this](const QString& title) { d->ShowTitle(title); };
    if (window)
        d->titleFollower = connect(window, &VLDocumentWidget::TitleUpdated, this, showTitle);
    else if (auto* batch = qobject_cast<KTBatchView*>(widget))
        d->titleFollower = connect(batch, &KTBatchView::TitleUpdated, this, showTitle);
    d->ShowTitle(widget ? widget->windowTitle() : QString());
    VLDocumentView* view = ViewOf(window);
    if (view)
        view->Activate();
    if (d->layersPanel) {
        d->layersPanel->setDocumentView(view);
        KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
        d->layersPanel->setPathsModel(document ? document->GetPathListModel() : nullptr,
                                      document ? view->GetPathSelection() : nullptr);
    }
    if (d->shortcutBar) {
        if (window)
            d->shortcutBar->ConnectDocument(window);
        else
            d->shortcutBar->DisconnectDocument(nullptr);
    }
    d->RebindUndoRedo(view);
    d->FollowInPanels(view, d->FindWindow(widget));
    if (const VLOpenDocument* open = d->FindWindow(widget)) {
        const int index = ListIndexOf(open->document);
        if (KTComboBox* list = DocumentList(); list && index >= 0)
            list->RaiseItem(index);
    }
    if (d->fileInfoAction)
        d->fileInfoAction->setEnabled(view != nullptr);
    if (d->closeAction)
        d->closeAction->setEnabled(widget != nullptr);
    if (d->closeAllAction)
        d->closeAllAction->setEnabled(widget != nullptr);
}

void MainWindowPrivate::ShowTitle(const QString& documentTitle)
{
    q->setWindowTitle(documentTitle.isEmpty() ? VLProgram::MessageBoxTitle
                                              : QStringLiteral("%1 - %2").arg(documentTitle, VLProgram::MessageBoxTitle));
}

// Nothing of the window follows a document's state any more; the slot
// stays for the undo and redo entries that reach it.
void MainWindow::OnDocumentStateChanged() {}

// ---------------------------------------------------------------------------
// Closing

// Asks before a changed document's window closes: Save (through the save
// handler), Don't save, Cancel. False when the window must stay.
bool MainWindowPrivate::AskToSave(QWidget* window, VLOpenDocument* open)
{
    if (auto* batch = qobject_cast<KTBatchView*>(window))
        return AskToCloseBatch(batch);
    KTDocumentInterface* document = open->document;
    if (!document)
        return true;
    // What comes before the question (the pending step, those who answer
    // the document's closing) may fail, memory running out: the question is
    // asked all the same, so the quit never skips it.
    try {
        if (VLDocumentView* view = ViewOf(window)) {
            if (KestUndoStack* history = view->GetHistory())
                history->commit();
        }
        document->NotifyAboutWantToClose();
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Before the question about \"%1\": %2")
                   .arg(document->GetDocumentName(), QString::fromLocal8Bit(error.what())));
    }
    if (!TakesCloseNow(window, document)) {
        document->CancelWantToClose();
        return false;
    }
    // Nobody may be there to answer: what is unsaved is in the backup.
    if (terminating)
        return true;
    // Unsaved changes of the document's layer style come first: going back
    // to them keeps the window, whatever its pixels.
    if (document->GetStyleProxy()) {
        area->ShowDocument(window);
        if (!KTImageStyleWidget::CanCloseDocument(document, q)) {
            document->CancelWantToClose();
            return false;
        }
    }
    if (!document->IsDocumentChanged())
        return true;
    area->ShowDocument(window);
    KTMessageBox box(q);
    box.setWindowTitle(VLProgram::MessageBoxTitle);
    box.SetIcon(KTMessageBox::WarningIcon);
    box.SetText(MainWindow::tr("Image \"%1\" has not been saved!").arg(document->GetDocumentName()));
    box.AddButton(MainWindow::tr("Save"), KTMessageBox::Yes);
    box.AddButton(MainWindow::tr("Don't save"), KTMessageBox::No);
    box.AddButton(MainWindow::tr("Cancel"), KTMessageBox::Cancel);
    box.SetDefaultButton(KTMessageBox::Yes);
    const int answer = box.Exec(true);
    bool close = false;
    if (answer == KTMessageBox::No) {
        close = true;
    } else if (answer == KTMessageBox::Yes) {
        VLImageFileManager* files = VLImageFileManager::GetInstance();
        close = files && files->Save(document);
    }
    if (!close)
        document->CancelWantToClose();
    return close;
}

bool MainWindowPrivate::TakesCloseNow(QWidget* window, KTDocumentInterface* document)
{
    VLDocumentView* view = ViewOf(window);
    KestUndoStack* history = view ? view->GetHistory() : nullptr;
    // The end of the session waits for nobody; the backup has the work.
    // Work in another document is no reason to wait: this one closes now.
    if (history && history->HasWorkOfItsOwn() && !terminating) {
        WaitToClose(window);
        return false;
    }
    if (!document->GetLockState())
        return true;
    if (!terminating) {
        area->ShowDocument(window);
        KTMessageBox::Information(q, VLProgram::MessageBoxTitle,
                                  MainWindow::tr("Image \"%1\" is busy. Finish or cancel what is under way in it, "
                                                 "then close it again.")
                                      .arg(document->GetDocumentName()),
                                  KTMessageBox::Ok, KTMessageBox::Ok);
    }
    return false;
}

void MainWindowPrivate::WaitToClose(QWidget* window)
{
    waitingCloses.erase(std::remove_if(waitingCloses.begin(), waitingCloses.end(),
                                       [](const WaitingClose& waiting) { return !waiting.Waiting(); }),
                        waitingCloses.end());
    for (WaitingClose& waiting : waitingCloses) {
        // A quit or close-all asked while a close waits takes its place, in
        // line where the close stood; one that waits already covers every
        // later close, and the same close asked again is the same request.
        if (closeRequest != CloseOneWindow) {
            if (closeRequest > waiting.request)
                waiting.request = closeRequest;
            return;
        }
        if (waiting.request != CloseOneWindow || waiting.window == window)
            return;
    }
    auto ticket = std::make_shared<int>(0);
    WaitingClose waiting;
    waiting.ticket = ticket;
    waiting.window = window;
    waiting.request = closeRequest;
    waitingCloses.append(waiting);
    // In the program's line with the undos, redos and shortcuts that wait
    // for the same work: those asked for before the close move first; a
    // question it asks at its turn takes those given after it with it.
    KTInputLine::Submit(q, [this, ticket] { RunWaitingClose(ticket.get()); });
}

void MainWindowPrivate::RunWaitingClose(const int* ticket)
{
    const auto found = std::find_if(waitingCloses.begin(), waitingCloses.end(),
                                    [ticket](const WaitingClose& waiting) { return waiting.ticket.lock().get() == ticket; });
    if (found == waitingCloses.end())
        return;
    const WaitingClose request = *found;
    waitingCloses.erase(found);
    switch (request.request) {
    case CloseOneWindow:
        if (request.window) {
            const auto restore = qScopeGuard([this, before = closeRequest] { closeRequest = before; });
            closeRequest = CloseOneWindow;
            CloseWindow(request.window);
        }
        break;
    case CloseAllWindows:
        q->OnCloseAllDocuments();
        break;
    case QuitProgram:
        q->window()->close();
        break;
    }
}

// A running batch is stopped before its view closes (the view releases its
// run); a changed one is offered to be saved. False when the view must stay.
bool MainWindowPrivate::AskToCloseBatch(KTBatchView* view)
{
    KTBatchDocument* document = view->GetDocument();
    const QString name = document ? document->GetDocumentName() : view->windowTitle();
    const bool running = view->GetCurrentState() == KTBatchView::Processing;
    if (!running && (!document || document->ModificationState() == 0))
        return true;
    if (terminating) {
        if (running)
            view->StopProcessing();
        return true;
    }
    area->ShowDocument(view);
    KTMessageBox box(q);
    box.setWindowTitle(VLProgram::MessageBoxTitle);
    box.SetIcon(KTMessageBox::WarningIcon);
    if (running) {
        box.SetText(MainWindow::tr("Batch \"%1\" is running. Do you want to stop it?").arg(name));
        box.AddButton(MainWindow::tr("Stop"), KTMessageBox::Yes);
        box.AddButton(MainWindow::tr("Cancel"), KTMessageBox::Cancel);
        box.SetDefaultButton(KTMessageBox::Cancel);
        if (box.Exec(true) != KTMessageBox::Yes)
            return false;
        view->StopProcessing();
        return true;
    }
    box.SetText(MainWindow::tr("Batch \"%1\" has not been saved!").arg(name));
    box.AddButton(MainWindow::tr("Save"), KTMessageBox::Yes);
    box.AddButton(MainWindow::tr("Don't save"), KTMessageBox::No);
    box.AddButton(MainWindow::tr("Cancel"), KTMessageBox::Cancel);
    box.SetDefaultButton(KTMessageBox::Yes);
    const int answer = box.Exec(true);
    if (answer == KTMessageBox::No)
        return true;
    return answer == KTMessageBox::Yes && view->Save();
}

void MainWindow::OnDocumentAboutClose(QWidget* widget, bool& accept)
{
    VLOpenDocument* open = d->FindWindow(widget);
    if (!open)
        return;
    // The question runs an event loop, which may meet a second request to
    // close this window (the end of the session closes every document): that
    // one is refused, instead of closing the window and releasing its record
    // and document under the question.
    if (d->asking.contains(widget)) {
        accept = false;
        return;
    }
    // Let go of however the question ends: a failure that leaves it
    // (memory that runs out) must not refuse every later close unasked.
    d->asking.insert(widget);
    const auto asked = qScopeGuard([this, widget] { d->asking.remove(widget); });
    const bool answered = d->AskToSave(widget, open);
    if (!answered) {
        accept = false;
        return;
    }
    if (d->shortcutBar && widget == d->currentWindow)
        d->shortcutBar->DisconnectDocument(qobject_cast<VLDocumentWidget*>(widget));
    // The panels let go of the view before its window goes.
    if (widget == d->currentWindow)
        d->FollowInPanels(nullptr, nullptr);
    if (open->document) {
        disconnect(open->document, nullptr, this, nullptr);
        const int index = ListIndexOf(open->document);
        if (KTComboBox* list = DocumentList(); list && index >= 0) {
            list->RemoveItem(index);
            // Here and not on DocumentClosed, which the windowed mode of the
            // area never reports: the empty list stayed on the tool bar.
            if (list->Count() == 0)
                list->hide();
        }
        d->backups->Unwatch(open->document);
    }
    // After a round still writing this document has ended, which would
    // otherwise record its backup again.
    d->backups->Forget(open->identifier);
    open->document = nullptr;
    open->window.clear();
}

void MainWindow::OnDocumentClosed()
{
    for (int i = d->documents.size() - 1; i >= 0; --i) {
        const VLOpenDocument& open = d->documents.at(i);
        if (!open.window || (!open.document && !open.batch))
            d->documents.removeAt(i);
    }
    if (d->documents.isEmpty())
        WelcomeScreenMode();
}

void MainWindowPrivate::EndOnTerminationSignal()
{
    terminating = true;
    backups->KeepForNextStart();
    // The first call waits for a round still writing; the second writes
    // what changed since that round began.
    backups->BackupNow(true);
    backups->BackupNow(true);
}

bool MainWindowPrivate::CloseWindow(QWidget* window)
{
    return area->CloseDocument(window);
}

bool MainWindow::CloseAllDocuments()
{
    // Documents waiting for a new mode of the area count as open: they are
    // asked about like the others instead of going unasked with the area.
    d->area->PlacePendingDocuments();
    const auto request = qScopeGuard([this, before = d->closeRequest] { d->closeRequest = before; });
    if (d->closeRequest == MainWindowPrivate::CloseOneWindow)
        d->closeRequest = MainWindowPrivate::CloseAllWindows;
    const QList<QWidget*> windows = d->area->Documents();
    // A document still at work, or the active one locked, is met before
    // any other is asked about: nothing closes half-way.
    if (!d->terminating) {
        for (QWidget* window : windows) {
            VLDocumentView* view = ViewOf(window);
            KestUndoStack* history = view ? view->GetHistory() : nullptr;
            if (history && history->IsBusy()) {
                d->WaitToClose(window);
                return false;
            }
        }
    }
    if (d->IsActiveDocumentLocked()) {
        if (QWidget* window = d->area->CurrentDocument())
            d->TakesCloseNow(window, GetCurrentDocument());
        return false;
    }
    for (QWidget* window : windows) {
        if (!d->CloseWindow(window))
            return false;
    }
    return true;
}

bool MainWindow::HandleClose(QCloseEvent* event)
{
    const auto request = qScopeGuard([this, before = d->closeRequest] { d->closeRequest = before; });
    d->closeRequest = MainWindowPrivate::QuitProgram;
    if (!CloseAllDocuments()) {
        if (event)
            event->ignore();
        return false;
    }
    // A clean exit leaves nothing of its own to offer at the next start.
    d->backups->RemoveAll();
    return true;
}

void MainWindow::OnCloseDocument()
{
    const auto request = qScopeGuard([this, before = d->closeRequest] { d->closeRequest = before; });
    d->closeRequest = MainWindowPrivate::CloseOneWindow;
    if (QWidget* window = d->area->CurrentDocument())
        d->CloseWindow(window);
}

void MainWindow::OnCloseAllDocuments()
{
    const auto request = qScopeGuard([this, before = d->closeRequest] { d->closeRequest = before; });
    d->closeRequest = MainWindowPrivate::CloseAllWindows;
    CloseAllDocuments();
}

// ---------------------------------------------------------------------------
// Images dropped without a file

void MainWindow::OnDropImage(QImage image)
{
    if (d->DropsRefused())
        return;
    // Image data that could not be read arrives as a null image; the drag
    // was taken, so the user hears why nothing opens.
    if (image.isNull()) {
        KTMessageBox::Warning(this, tr("Warning"), tr("The dropped image cannot be opened. Image is broken."),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    // The document would refuse the size and stay empty under the picture's
    // layer: such a picture is refused as the open command refuses its file.
    const int most = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    if (image.width() > most || image.height() > most) {
        KTMessageBox::Warning(this, tr("Warning"), tr("Cannot open the image. Maximum dimentions exceeded."),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    const quint64 bytes = quint64(image.width()) * quint64(image.height()) * 12u;
    if (KTDocumentManager* manager = KTDocumentManager::Instance(); manager && !manager->CheckAvailableMemory(bytes)) {
        KTMessageBox::Critical(this, tr("Warning"), tr("Not enough memory to continue. Please close some files."),
                               KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    KTDocumentFactory* factory = KTDocumentFactory::Instance();
    if (!factory)
        return;
    KTDocumentInterface* document = factory->Create(KTDocumentInterface::RGBA32i);
    if (!document)
        return;
    document->SetDocumentSize(image.size());
    if (VLCMSManager* cms = VLCMSManager::GetInstance())
        document->SetICCProfile(cms->GetRGBProfile(cms->GetWorkingRGBIndex()));
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    document->InsertLayerWithImage(tr("Background layer"), ConvertImage(pixels), QPoint(0, 0), 0, 1.0, 1);
    document->SetDocumentName(GetNewDocumentName());
    if (!AddDocument(document, QString(), QByteArray()))
        factory->Release(document);
}

// ---------------------------------------------------------------------------
// Recent files

void MainWindow::OnRecentMenuAboutToShow()
{
    QMenu* menu = d->recentMenu;
    VLRecentManager* recent = VLRecentManager::GetInstance();
    if (!menu)
        return;
    menu->clear();
    if (!recent)
        return;
    // The stored lists may be longer than the numbers the user asked to see.
    const QStringList favourites = recent->GetFavorites().mid(0, qMax(0, recent->GetFavoritesNumber()));
    const QStringList recents = recent->GetRecents().mid(0, qMax(0, recent->GetRecentsNumber()));
    // A menu never grows past its screen: a longer path would lose its file
    // name at the edge, and two long paths of one folder would look alike.
    // Ten average characters leave room for the menu's frame and margins.
    const QFontMetrics metrics(menu->font());
    const int widest = (menu->screen() ? menu->screen()->availableGeometry().width() : 1024)
                       - 10 * metrics.averageCharWidth();
    auto add = [this, menu, &metrics, widest](const QString& path) {
        // An "&" of the path would mark the next character as the entry's key
        // and vanish from the name shown.
        QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, widest);
        QAction* action = menu->addAction(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(action, &QAction::triggered, this, [this, path] {
            if (!QFileInfo::exists(path)) {
                KTMessageBox::Warning(this, tr("Warning"),
                                      tr("File \"%1\" does not exist.").arg(QDir::toNativeSeparators(path)),
                                      KTMessageBox::Close, KTMessageBox::Close);
                if (VLRecentManager* manager = VLRecentManager::GetInstance())
                    manager->RemoveFromRecent(path);
                return;
            }
            OpenFiles({path});
        });
    };
    for (const QString& path : favourites)
        add(path);
    if (!favourites.isEmpty() && !recents.isEmpty())
        menu->addSeparator();
    for (const QString& path : recents)
        add(path);
    if (menu->isEmpty())
        menu->addAction(tr("No recent files"))->setEnabled(false);
}
