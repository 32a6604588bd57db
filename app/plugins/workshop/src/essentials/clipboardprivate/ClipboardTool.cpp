#include "ClipboardTool.h"

#include "ClipboardPixels.h"

#include "IDocumentView.h"
#include "KTClipboardPasteToMask.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTDocumentSelectionLockerForRead.h"
#include "KTLayerNameHelper.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTShortcut.h"
#include "KestUndoStack.h"
#include "LayerCreateCommand.h"
#include "LayerCreateCommandData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "MainMenuActionEntry.h"
#include "Utils.h"
#include "VLApplication.h"
#include "VLCompose.h"
#include "VLConvertImage.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLMenuManager.h"
#include "VLScaleImage.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimerEvent>

#include <exception>
#include <memory>
#include <utility>

namespace {

const VLMenuManager::MenuRole kEditRole = VLMenuManager::EditMenu;
const int kDelay = 500;
// The system clipboard never gets a side longer than this from a copy.
const int kSystemSide = 5000;

QString ClipText(const char* text)
{
    return QCoreApplication::translate("ClipboardTool", text);
}

class ClipboardWaitCursor
{
public:
    ClipboardWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClipboardWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QIcon ThumbnailIcon(const QImage& thumbnail)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawImage(QPoint((32 - thumbnail.width()) / 2, (32 - thumbnail.height()) / 2), thumbnail);
    painter.end();
    return VLIconHelper::DisabledIcon(pixmap);
}

QClipboard* SystemClipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

ClipboardTool::ClipboardTool(QObject* parent) : QObject(parent)
{
    m_model = new QStandardItemModel(0, 1);
    m_selection = new QItemSelectionModel(m_model);
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this, &ClipboardTool::CurrentRowChanged);
    CreateActions();
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->SetClipboardModel(m_model, m_selection, m_pasteActions);
}

ClipboardTool::~ClipboardTool()
{
    StopDelay();
    Follow(false);
    for (const QPointer<KTShortcut>& shortcut : m_shortcuts)
        delete shortcut.data();
    m_entries.clear();
    if (QClipboard* clipboard = SystemClipboard()) {
        if (m_filed) {
            const bool blocked = clipboard->blockSignals(true);
            clipboard->clear(QClipboard::Clipboard);
            clipboard->blockSignals(blocked);
        }
        disconnect(clipboard, nullptr, this, nullptr);
    }
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->SetClipboardModel(nullptr, nullptr, {});
    // The entries give their orders back before the actions go.
    qDeleteAll(m_menuEntries);
    delete m_pasteAsMenu.data();
    for (QAction* action : m_actions)
        delete action;
    delete m_separator;
    delete m_selection;
    delete m_model;
}

void ClipboardTool::CreateActions()
{
    auto make = [this](ActionId id, const QString& text, const QKeySequence& key, const char* slot, const char* icon) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (icon)
            action->setIcon(VLIconHelper::DisabledIcon(QString::fromLatin1(icon)));
        if (slot)
            connect(action, SIGNAL(triggered()), this, slot);
        action->setEnabled(false);
        m_actions[id] = action;
        return action;
    };
    VLMenuManager* menus = VLMenuManager::GetInstance();
    if (menus && VLMenuManager::GetAction(kEditRole, 3))
        return;
    make(CopyAction, ClipText("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), SLOT(StartCopy()), nullptr);
    make(CopyMergedAction, ClipText("Copy Merged"), QKeySequence(QStringLiteral("Ctrl+Shift+C")),
         SLOT(StartCopyMerged()), nullptr);
    make(CutAction, ClipText("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), SLOT(StartCut()), nullptr);
    make(PasteAction, ClipText("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), SLOT(OnPasteTriggered()), nullptr);
    make(NewImageAction, ClipText("New image"), QKeySequence(), SLOT(PasteAsNew()), nullptr);
    make(NewLayerAction, ClipText("New layer"), QKeySequence(), SLOT(PasteAsNewLayer()), "theme:layers.png");
    m_pasteAsMenu = new QMenu(ClipText("Paste as"));
    m_pasteAsMenu->setObjectName(QStringLiteral("QMENUNOICON"));
    m_pasteAsMenu->addAction(m_actions[NewImageAction]);
    m_pasteAsMenu->addAction(m_actions[NewLayerAction]);
    m_pasteAsMenu->setEnabled(false);
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    make(PasteAsNewImageAction, ClipText("Paste as a new image"), QKeySequence(QStringLiteral("Ctrl+Shift+V")),
         SLOT(PasteAsNew()), "theme:picture.png");
    make(DeleteAction, ClipText("Delete from clipboard"), QKeySequence(), SLOT(Delete()),
         "theme:deletecurrentpath.png");
    make(CopyToSystemAction, ClipText("Copy to system clipboard"), QKeySequence(), SLOT(OnCopyToSystemClipboard()),
         "theme:export_clipboard.png");
    m_pasteActions = {m_actions[NewLayerAction], m_actions[PasteAsNewImageAction], m_actions[DeleteAction],
                      m_actions[CopyToSystemAction]};

    m_menuEntries = {new MainMenuActionEntry(m_actions[CopyAction], {kEditRole, 3}),
                     new MainMenuActionEntry(m_actions[CopyMergedAction], {kEditRole, 4}),
                     new MainMenuActionEntry(m_actions[CutAction], {kEditRole, 5}),
                     new MainMenuActionEntry(m_actions[PasteAction], {kEditRole, 6}),
                     new MainMenuActionEntry(m_pasteAsMenu, {kEditRole, 7}),
                     new MainMenuActionEntry(m_separator, {kEditRole, 8})};
    m_filed = true;
    // The panel's key works wherever the program has focus, also while the
    // panel is hidden.
    if (QWidget* main = KTMdiArea::MainWindow()) {
        main->addAction(m_actions[PasteAsNewImageAction]);
        auto* copyKey = new KTShortcut(main, QKeySequence(QStringLiteral("Ctrl+Ins")));
        connect(copyKey, &KTShortcut::Activated, m_actions[CopyAction], &QAction::trigger);
        auto* pasteKey = new KTShortcut(main, QKeySequence(QStringLiteral("Shift+Ins")));
        connect(pasteKey, &KTShortcut::Activated, m_actions[PasteAction], &QAction::trigger);
        m_shortcuts = {copyKey, pasteKey};
    }
    if (QClipboard* clipboard = SystemClipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardTool::DataChanged);
}

QList<QAction*> ClipboardTool::GetPasteActions() const
{
    return m_pasteActions;
}

void ClipboardTool::SetModels(QStandardItemModel* model, QItemSelectionModel* selection)
{
    if (!model || !selection)
        return;
    disconnect(m_selection, nullptr, this, nullptr);
    m_model = model;
    m_selection = selection;
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this, &ClipboardTool::CurrentRowChanged);
}

void ClipboardTool::DocumentStateChanged()
{
    UpdateCopyActions();
    RefreshPasteActions();
}

// ---- following the view -------------------------------------------------------

void ClipboardTool::Follow(bool on)
{
    if (!on) {
        if (m_document)
            disconnect(m_document, nullptr, this, nullptr);
        if (m_layersModel)
            disconnect(m_layersModel, nullptr, this, nullptr);
        if (m_layerSelection)
            disconnect(m_layerSelection, nullptr, this, nullptr);
        m_view = nullptr;
        m_document = nullptr;
        m_documentView = nullptr;
        m_layerSelection = nullptr;
        m_layersModel = nullptr;
        m_history = nullptr;
        return;
    }
    if (m_document) {
        connect(m_document, &KTDocumentInterface::SelectionChanged, this, &ClipboardTool::SelectionChanged);
        connect(m_document, &KTDocumentInterface::Locked, this, &ClipboardTool::DocumentLocked);
        connect(m_document, &KTDocumentInterface::Unlocked, this, &ClipboardTool::DocumentUnlocked);
        connect(m_document, &KTDocumentInterface::AboutToClose, this, &ClipboardTool::OnDocumentAboutToClose);
        connect(m_document, &QObject::destroyed, this, &ClipboardTool::OnDocumentAboutToClose);
        if (KTDocumentModel* model = m_document->GetModel()) {
            m_layersModel = model;
            connect(model, &KTDocumentModel::LayerSelectedChanged, this, &ClipboardTool::OnLayerSelectionChanged);
            connect(model, &KTDocumentModel::MaskSelectedChanged, this, &ClipboardTool::OnMaskSelectionChanged);
        }
    }
    if (m_layerSelection)
        connect(m_layerSelection, &QItemSelectionModel::currentRowChanged, this, &ClipboardTool::CurrentLayerChanged);
}

void ClipboardTool::SetDocumentView(IDocumentView* view)
{
    if (m_pending)
        return;
    if (view != m_view || (view && view->GetDocument() != m_document)) {
        Follow(false);
        if (view) {
            m_view = view;
            m_document = view->GetDocument();
            m_documentView = view->GetView();
            m_layerSelection = m_documentView ? m_documentView->GetLayerSelection() : nullptr;
            m_history = view->GetHistory();
            Follow(true);
        }
    }
    UpdateCopyActions();
    RefreshPasteActions();
}

void ClipboardTool::OnDocumentAboutToClose()
{
    // A delayed copy or cut of this document is dropped with it.
    StopDelay();
    m_cutHold.Reset();
    m_pending = false;
    m_cut = false;
    m_merged = false;
    Follow(false);
    UpdateCopyActions();
    RefreshPasteActions();
}

// ---- states -------------------------------------------------------------------

int ClipboardTool::CurrentLayerIndex() const
{
    if (!m_document || !m_layerSelection)
        return -1;
    const QModelIndexList rows = m_layerSelection->selectedRows(0);
    if (rows.size() != 1)
        return -1;
    const int index = rows.first().row() + 1;
    return index < int(m_document->GetLayerCount()) ? index : -1;
}

bool ClipboardTool::IsMaskTarget(int index) const
{
    KTDocumentModel* model = m_document ? m_document->GetModel() : nullptr;
    return model && index > 0 && model->GetMaskSelected(index - 1);
}

void ClipboardTool::UpdateCopyActions()
{
    if (!m_actions[CopyAction])
        return;
    const int index = CurrentLayerIndex();
    bool enabled = m_document && m_view && index > 0 && m_document->HasSelection() && !m_document->GetLockState();
    int kind = -1;
    if (enabled) {
        kind = m_document->GetLayerType(uint(index));
        enabled = kind != KTDocumentInterface::AdjustmentLayer && kind != KTDocumentInterface::GroupLayer;
    }
    m_actions[CopyAction]->setEnabled(enabled);
    m_actions[CopyMergedAction]->setEnabled(enabled);
    m_actions[CutAction]->setEnabled(enabled && kind == KTDocumentInterface::RasterLayer);
}

void ClipboardTool::UpdatePasteActions(bool hasEntries)
{
    if (!m_actions[PasteAction])
        return;
    const bool entries = hasEntries && !(m_document && m_document->GetLockState());
    const int index = CurrentLayerIndex();
    const bool layer = m_document && m_view && index > 0;
    const bool target =
        layer && (m_document->GetLayerType(uint(index)) == KTDocumentInterface::RasterLayer || IsMaskTarget(index));
    m_actions[PasteAction]->setEnabled(entries && layer && target);
    m_actions[NewLayerAction]->setEnabled(entries && layer && target);
    for (ActionId id : {PasteAsNewImageAction, NewImageAction, DeleteAction, CopyToSystemAction})
        m_actions[id]->setEnabled(entries);
    if (m_pasteAsMenu)
        m_pasteAsMenu->setEnabled(hasEntries);
}

void ClipboardTool::RefreshPasteActions()
{
    UpdatePasteActions(!m_entries.isEmpty());
}

void ClipboardTool::SelectionChanged()
{
    UpdateCopyActions();
}

void ClipboardTool::CurrentLayerChanged(const QModelIndex& /*current*/, const QModelIndex& /*previous*/)
{
    UpdateCopyActions();
    RefreshPasteActions();
}

void ClipboardTool::DocumentLocked()
{
    if (!m_actions[PasteAction])
        return;
    for (ActionId id : {NewImageAction, NewLayerAction, CopyAction, CopyMergedAction, CutAction, PasteAction,
                        PasteAsNewImageAction})
        m_actions[id]->setEnabled(false);
    if (m_pasteAsMenu)
        m_pasteAsMenu->setEnabled(false);
}

void ClipboardTool::DocumentUnlocked()
{
    UpdateCopyActions();
    RefreshPasteActions();
}

void ClipboardTool::OnMaskSelectionChanged(bool /*selected*/)
{
    RefreshPasteActions();
}

void ClipboardTool::OnLayerSelectionChanged(bool /*selected*/)
{
    RefreshPasteActions();
}

void ClipboardTool::PasteAsMenuAboutToShow()
{
    if (m_pasteAsMenu)
        m_pasteAsMenu->setEnabled(!m_entries.isEmpty());
}

bool ClipboardTool::CheckMemory(quint64 bytes) const
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    if (!manager || manager->CheckAvailableMemory(bytes))
        return true;
    KTMessageBox::Critical(nullptr, ClipText("Warning"), ClipText("Not enough memory to continue. Please close some files."),
                           KTMessageBox::Close, KTMessageBox::Close);
    return false;
}

bool ClipboardTool::LockRefuses(int index) const
{
    const uint locks = m_document->GetLayerLocks(uint(index));
    QString text;
    if (locks & KTDocumentInterface::FlagLockAll)
        text = ClipText("Warning. Layer is locked!");
    else if (locks & KTDocumentInterface::FlagLockImagePixels)
        text = ClipText("Warning. Image pixels are locked!");
    else
        return false;
    KTMessageBox::Warning(KTMdiArea::MainWindow(), ClipText("Velmora"), text, KTMessageBox::Close);
    return true;
}

// ---- the delayed copy and cut -------------------------------------------------

void ClipboardTool::StartCopy()
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->blockSignals(false);
    RestartDelay(kDelay);
}

void ClipboardTool::StartCopyMerged()
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->blockSignals(false);
    m_merged = true;
    RestartDelay(kDelay);
}

void ClipboardTool::StartCut()
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->blockSignals(false);
    m_cut = true;
    // The cut's step comes when the delay ends: an undo or redo asked for
    // meanwhile waits for it, as it came after the cut.
    m_cutHold.Reset(m_history);
    RestartDelay(kDelay);
}

void ClipboardTool::StartDelay(int ms)
{
    if (m_timerId == -1)
        m_timerId = startTimer(ms, Qt::CoarseTimer);
}

void ClipboardTool::RestartDelay(int ms)
{
    if (m_pending)
        return;
    m_pending = true;
    StopDelay();
    StartDelay(ms);
}

void ClipboardTool::StopDelay()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
}

void ClipboardTool::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    FinishDelay();
}

void ClipboardTool::FinishDelay()
{
    const KestHistoryHold cutHold = std::move(m_cutHold);
    if (!m_pending)
        return;
    StopDelay();
    if (m_cut) {
        m_cut = false;
        Cut();
    } else {
        Copy();
    }
    m_merged = false;
    m_pending = false;
}

// ---- copy and cut -------------------------------------------------------------

QImage ClipboardTool::ScaleToFit(const VLImageRGBA32& image, int size)
{
    if (image.IsEmpty())
        return QImage();
    const double scale = std::min(double(size) / image.Height(), double(size) / image.Width());
    QImage scaled(std::max(1, int(image.Width() * scale)), std::max(1, int(image.Height() * scale)),
                  QImage::Format_ARGB32);
    if (scaled.isNull())
        return QImage();
    scaled.fill(Qt::transparent);
    ScaleImage(image, QPointF(0, 0), scale, scaled);
    return scaled;
}

void ClipboardTool::ToSystemClipboard(const QImage& image)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard || image.isNull())
        return;
    disconnect(clipboard, &QClipboard::dataChanged, this, &ClipboardTool::DataChanged);
    clipboard->setImage(image, QClipboard::Clipboard);
    connect(clipboard, &QClipboard::dataChanged, this, &ClipboardTool::DataChanged);
}

void ClipboardTool::Copy()
{
    const bool merged = m_merged;
    m_merged = false;
    if (!m_document || !m_view)
        return;
    const int index = merged ? 0 : CurrentLayerIndex();
    if (index < 0 || !m_document->HasSelection())
        return;
    const QRect S = m_document->GetSelectionGeometry();
    if (S.isEmpty() || !CheckMemory(quint64(S.width()) * quint64(S.height()) * 4u))
        return;
    VLApplication::SendStatisticsEvent(merged ? QStringLiteral("edit_copy_merged") : QStringLiteral("edit_copy"));
    ClipboardWaitCursor cursor;
    VLImageRGBA32 copied;
    {
        KTDocumentLayerLockerForRead lock(m_document, uint(index));
        const VLImageRGBA32* source = m_document->GetAdditionalLayerImage(uint(index));
        QRect sourceRect = source ? m_document->GetAdditionalLayerRect(uint(index)) : QRect();
        if (!source) {
            source = m_document->GetLayerImageForRead(uint(index));
            sourceRect = m_document->GetLayerRect(uint(index));
        }
        const VLImageRGBA32* mask = index > 0 && m_document->HasLayerMask(uint(index)) &&
                                            m_document->IsMaskEnabled(uint(index))
                                        ? m_document->GetLayerMaskForRead(uint(index))
                                        : nullptr;
        bool maskType = true;
        if (mask && !m_document->GetMaskType(uint(index), maskType))
            maskType = true;
        const VLImageRGBA32 empty;
        copied = ClipboardCopyPixels(source ? *source : empty, sourceRect, m_document->GetSelectionMask(), S, mask,
                                     mask ? m_document->GetMaskRect(uint(index)) : QRect(), maskType);
    }
    m_ownCopy = true;
    AddEntry(copied, MakeEntryName(copied, false), 0, ThumbnailIcon(ScaleToFit(copied, 32)));
    const QImage outside = (S.width() > kSystemSide || S.height() > kSystemSide) ? ScaleToFit(copied, kSystemSide)
                                                                                 : ConvertImage(copied);
    if (QClipboard* clipboard = SystemClipboard(); clipboard && !outside.isNull())
        clipboard->setImage(outside, QClipboard::Clipboard);
    // The change the copy made has been heard (or the platform tells none).
    m_ownCopy = false;
}

void ClipboardTool::Cut()
{
    if (!m_document || !m_view)
        return;
    const int index = CurrentLayerIndex();
    if (index <= 0 || !m_document->HasSelection())
        return;
    if (m_document->GetLayerType(uint(index)) != KTDocumentInterface::RasterLayer || LockRefuses(index))
        return;
    Copy();
    // The copy may have given way to a closing document.
    if (!m_document || !m_view)
        return;
    ClipboardWaitCursor cursor;
    auto* data = new LayerPaintCommandData;
    {
        KTDocumentLayerLockerForRead lock(m_document, uint(index));
        const QRect LR = m_document->GetLayerRect(uint(index));
        const QRect S = m_document->GetSelectionGeometry();
        VLImageRGBA32 before;
        const VLImageRGBA32 after = ClipboardCutPixels(m_document->GetLayerImageForRead(uint(index)), LR,
                                                       m_document->GetSelectionMask(), S, &before);
        data->SetLayerID(uint(index));
        data->SetUndoGeometry(LR);
        data->SetRedoGeometry(S);
        data->SetUndoImage(before, QRect());
        data->SetRedoImage(after, QRect());
    }
    auto* command = new LayerPaintCommand(m_document, true);
    command->setText(ClipText("Cut"));
    command->SetCommandData(data);
    if (m_history) {
        m_history->push(command);
    } else {
        command->redoExec(data);
        delete command;
    }
}

// ---- paste --------------------------------------------------------------------

void ClipboardTool::OnPasteTriggered()
{
    const int index = CurrentLayerIndex();
    if (index > 0) {
        if (IsMaskTarget(index) || m_document->GetLayerType(uint(index)) != KTDocumentInterface::RasterLayer)
            PasteAsNewLayer();
        else if (m_document->GetLayerRect(uint(index)) == QRect(0, 0, 0, 0))
            Paste();
        else
            PasteAsNewLayer();
    }
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_paste"));
}

void ClipboardTool::Paste()
{
    if (!m_document || !m_view)
        return;
    const int index = CurrentLayerIndex();
    if (index <= 0)
        return;
    const bool maskTarget = IsMaskTarget(index);
    if (!maskTarget && m_document->GetLayerType(uint(index)) != KTDocumentInterface::RasterLayer)
        return;
    if (LockRefuses(index))
        return;
    if (maskTarget) {
        PasteIntoMask(index);
        return;
    }
    if (m_currentRow < 0 || m_currentRow >= m_entries.size())
        return;
    ClipboardWaitCursor cursor;
    const VLImageRGBA32 P = m_entries.at(m_currentRow).image;
    auto* data = new LayerPaintCommandData;
    {
        KTDocumentLayerLockerForRead lock(m_document, uint(index));
        const QSize canvas = m_document->GetDocumentSize();
        const QPoint Q((canvas.width() - P.Width()) / 2, (canvas.height() - P.Height()) / 2);
        const QRect LR = m_document->GetLayerRect(uint(index));
        const bool selected = m_document->HasSelection();
        const QRect T = selected ? m_document->GetSelectionGeometry() : QRect(Q, P.Size());
        const bool keep = m_document->GetLayerLocks(uint(index)) & KTDocumentInterface::FlagLockTransparentPixels;
        VLImageRGBA32 before;
        const VLImageRGBA32 after =
            ClipboardPastePixels(m_document->GetLayerImageForRead(uint(index)), LR, P, T,
                                 selected ? &m_document->GetSelectionMask() : nullptr, keep, &before);
        data->SetLayerID(uint(index));
        data->SetUndoGeometry(LR);
        data->SetRedoGeometry(T);
        data->SetUndoImage(before, QRect());
        data->SetRedoImage(after, QRect());
    }
    auto* command = new LayerPaintCommand(m_document, true);
    command->setText(ClipText("Paste"));
    command->SetCommandData(data);
    if (m_history) {
        m_history->push(command);
    } else {
        command->redoExec(data);
        delete command;
    }
}

void ClipboardTool::PasteIntoMask(int index)
{
    if (m_currentRow < 0 || m_currentRow >= m_entries.size())
        return;
    // The mask is copied here and its step pushed after the progress
    // window's loop: the history stays where it is until then.
    const KestHistoryHold hold(m_history);
    bool maskType = true;
    if (!m_document->GetMaskType(uint(index), maskType))
        maskType = true;
    const QRect MR = m_document->GetMaskRect(uint(index));
    const VLImageRGBA32 P = m_entries.at(m_currentRow).image;
    const bool selected = m_document->HasSelection();
    const QRect SG = selected ? m_document->GetSelectionGeometry() : QRect();
    std::unique_ptr<KTClipboardPasteToMaskBase> work;
    {
        KTDocumentLayerLockerForRead lock(m_document, uint(index));
        const VLImageRGBA32* maskImage = m_document->GetLayerMaskForRead(uint(index));
        const VLImageRGBA32 M = maskImage ? *maskImage : VLImageRGBA32();
        if (selected) {
            KTDocumentSelectionLockerForRead selectionLock(m_document);
            work.reset(new KTClipboardPasteToMaskBySelection(P, M, m_document->GetSelectionMask(), MR.topLeft(),
                                                             SG.topLeft(), maskType, KTMdiArea::MainWindow()));
        } else {
            work.reset(new KTClipboardPasteToMask(P, M, MR.topLeft(), maskType, KTMdiArea::MainWindow()));
        }
    }
    const int answer = work->Execute();
    if (answer != 1 || work->IsCancelled() || !work->IsComplete()) {
        work->WaitForFinished();
        return;
    }
    const VLImageRGBA32& R = work->GetResult();
    LayerMaskPaintCommandData* data = nullptr;
    LayerMaskPaintCommand* command = nullptr;
    try {
        data = new LayerMaskPaintCommandData;
        const QRect redo = selected ? QRect(SG.topLeft(), R.Size()) : QRect(QPoint(0, 0), R.Size());
        {
            KTDocumentLayerLockerForRead lock(m_document, uint(index));
            const VLImageRGBA32* maskImage = m_document->GetLayerMaskForRead(uint(index));
            data->SetUndoImage(maskImage ? *maskImage : VLImageRGBA32(), (redo & MR).translated(-MR.topLeft()));
        }
        data->SetLayerID(uint(index));
        data->SetUndoGeometry(MR);
        data->SetRedoGeometry(redo);
        data->SetRedoImage(R, QRect());
        if (property("vlFailMaskPaste").toBool())
            throw std::runtime_error("mask paste failure requested");
        command = new LayerMaskPaintCommand(m_document, true);
        command->setText(ClipText("Paste"));
        command->SetCommandData(data);
        LayerMaskPaintCommandData* payload = data;
        data = nullptr;
        if (m_history) {
            LayerMaskPaintCommand* pushed = command;
            command = nullptr;
            m_history->push(pushed);
        } else {
            command->redoExec(payload);
        }
    } catch (const std::exception& error) {
        delete command;
        delete data;
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), ClipText("Operation error"),
                              ClipText("Cannot paste. Unexpected error occurred."), KTMessageBox::Close,
                              KTMessageBox::Close);
        return;
    } catch (...) {
        delete command;
        delete data;
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        throw;
    }
    delete command;
}

void ClipboardTool::PasteAsNewLayer()
{
    if (!m_document || !m_view)
        return;
    const int index = CurrentLayerIndex();
    if (index <= 0 || m_currentRow < 0 || m_currentRow >= m_entries.size())
        return;
    const VLImageRGBA32& P = m_entries.at(m_currentRow).image;
    if (!CheckMemory(quint64(P.Width()) * quint64(P.Height()) * 4u))
        return;
    {
        ClipboardWaitCursor cursor;
        auto* data = new LayerCreateCommandData(m_layerSelection, LayerCreateCommandData::RasterLayer, -1);
        data->SetLayerId(uint(index));
        data->SetBlendMode(0);
        data->SetOpacity(1.0);
        data->SetGroup(m_document->GetLayerGroup(uint(index)));
        data->SetLayerName(KTLayerNameHelper::MakeDefaultName(m_document, KTLayerNameHelper::NewLayerName, uint(index)));
        auto* command = new LayerCreateCommand(m_document, true);
        command->SetCommandData(data);
        if (m_history) {
            m_history->beginMacro(ClipText("New layer"), QStringLiteral("default"));
            m_history->push(command);
        } else {
            command->redoExec(data);
            delete command;
        }
        if (m_layerSelection && m_layerSelection->model()) {
            const QModelIndex row = m_layerSelection->model()->index(index - 1, 0);
            m_layerSelection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        }
    }
    Paste();
    if (m_history)
        m_history->endMacro();
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_paste_as_new_layer"));
}

void ClipboardTool::PasteAsNew()
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    if (m_currentRow < 0 || m_currentRow >= m_entries.size() || !manager)
        return;
    const VLImageRGBA32 P = m_entries.at(m_currentRow).image;
    if (!CheckMemory(quint64(P.Width()) * quint64(P.Height()) * 12u))
        return;
    KTDocumentFactory* factory = KTDocumentFactory::Instance();
    if (!factory)
        return;
    ClipboardWaitCursor cursor;
    if (VLApplication* application = VLApplication::GetInstance())
        emit application->FileOpened();
    KTDocumentInterface* document = factory->Create(KTDocumentInterface::RGBA32i);
    if (!document)
        return;
    document->SetDocumentName(QFileInfo(manager->GetNewDocumentName()).fileName());
    document->SetDocumentSize(P.Size());
    document->AddLayerFromImage(ClipText("Background layer"), P);
    if (!manager->AddDocument(document, QString(), QByteArray())) {
        factory->Release(document);
        return;
    }
    document->SetDocumentState(document->GetDocumentState() + 1);
    VLApplication::SendStatisticsEvent(QStringLiteral("edit_paste_as_new_image"));
}

// ---- the history --------------------------------------------------------------

QString ClipboardTool::MakeEntryName(const VLImageRGBA32& image, bool imported) const
{
    int number = 1;
    if (!m_entries.isEmpty()) {
        const QStringList words = m_entries.last().name.split(QLatin1Char('\n')).first().split(QLatin1Char(' '));
        number = (words.size() > 1 ? words.at(1).toInt() : 0) + 1;
    }
    return QStringLiteral("%1 %2\n%3x%4 px")
        .arg(imported ? ClipText("Imported") : ClipText("Copy"))
        .arg(number)
        .arg(image.Width())
        .arg(image.Height());
}

void ClipboardTool::AddEntry(const VLImageRGBA32& image, const QString& name, int checksum, const QIcon& icon)
{
    auto* item = new QStandardItem(icon, name);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setEditable(false);
    item->setCheckable(false);
    m_entries.append({image, name, checksum});
    m_currentRow = -1;
    m_model->appendRow(item);
    MakeCurrent(m_entries.size() - 1);
    RefreshPasteActions();
}

void ClipboardTool::MakeCurrent(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current |
                                            QItemSelectionModel::Rows);
    m_currentRow = row;
}

bool ClipboardTool::IsNewImage(const QImage& image, int checksum) const
{
    for (const ClipboardEntry& entry : m_entries) {
        if (entry.checksum == checksum && entry.image.Width() == image.width() &&
            entry.image.Height() == image.height())
            return false;
    }
    return true;
}

QImage ClipboardTool::ReadForeignImage(const QMimeData* mime) const
{
    const int most = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    auto fits = [most](const QSize& size) {
        if (!size.isValid() || size.isEmpty() || size.width() > most || size.height() > most)
            return false;
        // The decoded picture and its tiled copy.
        KTDocumentManager* manager = KTDocumentManager::Instance();
        return !manager || manager->CheckAvailableMemory(quint64(size.width()) * quint64(size.height()) * 8u);
    };
    // Encoded pictures are sized from their header first, so a picture that
    // claims a huge size is refused before any pixel memory is taken.
    for (const QString& format : mime->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QByteArray bytes = mime->data(format);
        if (bytes.isEmpty())
            continue;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        if (!reader.canRead())
            continue;
        if (!fits(reader.size()))
            return QImage();
        QImage image = reader.read();
        if (!image.isNull() && fits(image.size()))
            return image;
        return QImage();
    }
    // A picture handed over inside this process.
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    return fits(image.size()) ? image : QImage();
}

void ClipboardTool::DataChanged()
{
    if (m_ownCopy) {
        m_ownCopy = false;
        return;
    }
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!mime || !mime->hasImage() || mime->hasText()) {
        // The list shows no current row; pastes keep the entry they had.
        const int kept = m_currentRow;
        m_selection->clearSelection();
        m_selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        m_currentRow = kept;
        return;
    }
    QImage image = ReadForeignImage(mime);
    if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        const int checksum = int(Utils::CRC32(0, image.constBits(), size_t(image.sizeInBytes())));
        if (IsNewImage(image, checksum)) {
            const VLImageRGBA32 converted = ConvertImage(image);
            if (!converted.IsEmpty())
                AddEntry(converted, MakeEntryName(converted, true), checksum,
                         ThumbnailIcon(image.scaled(32, 32, Qt::KeepAspectRatio, Qt::FastTransformation)));
        }
    }
    RefreshPasteActions();
}

void ClipboardTool::CurrentRowChanged(const QModelIndex& current, const QModelIndex& /*previous*/)
{
    if (m_removingRow) {
        m_removingRow = false;
        return;
    }
    if (current.isValid() && current.row() >= 0 && current.row() < m_entries.size())
        m_currentRow = current.row();
}

void ClipboardTool::Delete()
{
    if (m_currentRow >= 0 && m_currentRow < m_entries.size()) {
        m_removingRow = true;
        m_entries.removeAt(m_currentRow);
        m_model->removeRow(m_currentRow);
        m_removingRow = false;
        if (m_entries.isEmpty())
            m_currentRow = -1;
        else
            MakeCurrent(std::min(m_currentRow, int(m_entries.size()) - 1));
    }
    RefreshPasteActions();
}

void ClipboardTool::OnCopyToSystemClipboard()
{
    if (m_currentRow < 0 || m_currentRow >= m_entries.size())
        return;
    ToSystemClipboard(ConvertImage(m_entries.at(m_currentRow).image));
}
