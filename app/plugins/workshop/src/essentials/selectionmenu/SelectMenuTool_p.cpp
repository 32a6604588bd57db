/*
 * Builds the actions of the Select menu, switches them on and off with the state of the current
 * document, and carries out what they ask for. SetDocumentView moves the signal connections to the
 * new view's objects and then refreshes the actions; later signals lead back to the same refresh
 * methods. A selection or arrange slot fetches the document anew, checks it, fills a command with
 * its data and hands both to PushOrRun, while the layer slots change the selection model directly.
 * The refresh methods share the action lists, in which Select all has to stay first. The facade
 * only forwards to the private object.
 */
#include "SelectMenuTool_p.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTSelectionMaskHelper.h"
#include "KestUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "MainMenuActionEntry.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "SelectionMenuTool.h"
#include "VLApplication.h"
#include "VLCompose.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLMenuManager.h"
#include "VLSelectionContextMenu.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QPainterPath>

#include <exception>
#include <functional>
#include <memory>

namespace {

const VLMenuManager::MenuRole kSelectRole = VLMenuManager::SelectMenu;

QString SelectText(const char* text)
{
    // The lookup goes by this context and the source text, so the context has to match the one in
    // the QT_TRANSLATE_NOOP table of CreateActions. Without a translation Qt gives back the source
    // text.
    return QCoreApplication::translate("SelectionMenuTool", text);
}

// Pushes a command on the view's stack, or runs and drops it without one.
void PushOrRun(KestUndoStack* stack, KestCommand* command, KestCommandData* data)
{
    // Only the command goes to the stack, so SetCommandData must have been called on it before. In
    // the run-at-once case the data is passed to redoExec directly, and nothing remains that could
    // undo the change.
    if (stack) {
        stack->push(command);
        return;
    }
    std::unique_ptr<KestCommand> owned(command);
    std::unique_ptr<KestCommandData> ownedData(data);
    owned->redoExec(data);
}

// Runs a selection change; a standard exception is logged and reported with
// the text, any other is reported as fatal and passed on.
void GuardedSelection(const QString& failure, const std::function<void()>& change,
                      const std::function<void()>& cleanup)
{
    try {
        change();
    } catch (const std::exception& error) {
        // Cleanup comes before the message box because the box waits for the user: Deselect and
        // InvertSelection take their wait cursor away in it.
        cleanup();
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), SelectText("Operation error"), failure, KTMessageBox::Close,
                              KTMessageBox::Close);
    } catch (...) {
        cleanup();
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), SelectText("Operation error"),
                              failure + SelectText("\nApplication will stop!"), KTMessageBox::Close,
                              KTMessageBox::Close);
        // The rethrow leaves the calling slot as well, so nothing after GuardedSelection runs
        // there in this case. After a standard exception the caller carries on with its next
        // statement.
        throw;
    }
}

// Integer centre of a rectangle, as the toolkit's rectangles count it.
QPoint Centre(const QRect& rect)
{
    // QRect's right() is left + width - 1, so a canvas 100 wide runs from 0 to 99 and its centre
    // is 99 / 2 = 49. A selection from 10 to 29 has 39 / 2 = 19, and the difference of 30 puts it
    // at 40 to 59, with 40 free pixels on both sides. Halves are cut off towards zero.
    return QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
}

} // namespace

// ---- the facade ---------------------------------------------------------------

SelectionMenuTool::SelectionMenuTool(QObject* parent) : QObject(parent), d(new SelectionMenuToolPrivate(this)) {}

// The private object is a QObject child of the facade, so the QObject base class deletes it.
SelectionMenuTool::~SelectionMenuTool() = default;

void SelectionMenuTool::SetDocumentView(IDocumentView* view)
{
    d->SetDocumentView(view);
}

// Holds just Select all, Deselect and Invert selection. The layer actions and the separators are
// reached through GetMainMenuEntries.
QList<QAction*> SelectionMenuTool::GetMainMenuActions() const
{
    return d->GetSelectionActions();
}

QList<QMenu*> SelectionMenuTool::GetMainMenus() const
{
    return d->GetSubmenus();
}

// The map is a copy, but the entries in it belong to the private object and are deleted with it,
// so a caller must neither delete them nor use them after that.
QMap<int, MainMenuActionEntry*> SelectionMenuTool::GetMainMenuEntries() const
{
    return d->GetEntries();
}

// ---- the implementation -------------------------------------------------------

SelectionMenuToolPrivate::SelectionMenuToolPrivate(QObject* parent) : QObject(parent)
{
    CreateActions();
}

SelectionMenuToolPrivate::~SelectionMenuToolPrivate()
{
    // Signals are cut first so that none can reach a refresh method while the actions it would
    // touch are being taken down.
    Connect(false);
    // The entries give their orders back before the actions and the menu go.
    qDeleteAll(m_entries);
    // The menu was made without a parent, so nothing else here deletes it, and its own actions go
    // with it. The actions from CreateActions' make helper are children of this object and are
    // deleted by QObject.
    delete m_arrangeMenu.data();
}

void SelectionMenuToolPrivate::CreateActions()
{
    QMenu* context = VLSelectionContextMenu::Instance()->GetMenu();
    // Remembers the entry that heads the context menu now. Inserting Deselect and then Invert
    // selection before it keeps them in that order at the top; with an empty menu the null pointer
    // makes insertAction append, which gives the same order.
    QAction* first = context->actions().isEmpty() ? nullptr : context->actions().first();
    m_menuPath = {kSelectRole, 0};

    // The order number serves twice, as the key in the map and as the last part of the entry's
    // path, so it has to be unique: a second entry under the same number would replace the first
    // in the map, and the destructor would no longer find it.
    auto place = [this](int order, QAction* action) {
        m_entries.insert(order, new MainMenuActionEntry(action, {kSelectRole, order}));
    };
    auto make = [this](const QString& text, const QKeySequence& key, const char* slot) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        // The slots arrive as strings from SLOT(), so they must stay declared as slots in the
        // header. A wrong name still compiles and only shows as a warning from Qt at run time.
        connect(action, SIGNAL(triggered()), this, slot);
        // Actions start disabled since there is no view yet; SetDocumentView is the first to work
        // out their real state.
        action->setEnabled(false);
        return action;
    };
    auto separator = [this, &place](int order) {
        auto* action = new QAction(this);
        action->setSeparator(true);
        place(order, action);
    };

    QAction* all = make(SelectText("Select all"), QKeySequence::SelectAll, SLOT(SelectAll()));
    // Select all has to be the first in this list. The refresh methods reach it with first() and
    // treat everything from index 1 on as needing a selection.
    m_selectionActions.append(all);
    place(0, all);
    QAction* deselect = make(SelectText("Deselect"), QKeySequence(QStringLiteral("Ctrl+D")), SLOT(Deselect()));
    m_selectionActions.append(deselect);
    place(1, deselect);
    // The same action object sits in the main menu entry and in the context menu, so one
    // setEnabled call changes both places.
    context->insertAction(first, deselect);
    QAction* invert =
        make(SelectText("Invert selection"), QKeySequence(QStringLiteral("Ctrl+Shift+I")), SLOT(InvertSelection()));
    m_selectionActions.append(invert);
    place(2, invert);
    context->insertAction(first, invert);
    separator(3);

    m_arrangeMenu = new QMenu(SelectText("Arrange Selection"));
    // A row of null pointers stands for a separator. The texts are only marked for translation
    // here and are translated by SelectText in the loop, when the translators are at hand.
    const std::pair<const char*, const char*> arrange[] = {
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Center"), SLOT(AlignCenter())},
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Horizontal center"), SLOT(AlignHorizontalCenter())},
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Vertical center"), SLOT(AlignVerticalCenter())},
        {nullptr, nullptr},
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Align left"), SLOT(AlignLeft())},
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Align right"), SLOT(AlignRight())},
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Align top"), SLOT(AlignTop())},
        {QT_TRANSLATE_NOOP("SelectionMenuTool", "Align bottom"), SLOT(AlignBottom())},
    };
    for (const auto& entry : arrange) {
        if (!entry.first) {
            m_arrangeMenu->addSeparator();
            continue;
        }
        QAction* action = m_arrangeMenu->addAction(SelectText(entry.first));
        connect(action, SIGNAL(triggered()), this, entry.second);
        action->setEnabled(false);
        // The submenu's separator is not added to this list, so SetSelectionEntriesEnabled handles
        // only real actions.
        m_arrangeActions.append(action);
    }
    m_arrangeMenu->setEnabled(false);
    m_submenus.append(m_arrangeMenu);
    m_entries.insert(4, new MainMenuActionEntry(m_arrangeMenu, {kSelectRole, 4}));
    separator(6);

    m_allLayers = make(SelectText("All layers"), QKeySequence(QStringLiteral("Ctrl+Alt+A")), SLOT(OnAllLayers()));
    place(7, m_allLayers);
    m_deselectLayers = make(SelectText("Deselect layers"), QKeySequence(), SLOT(OnDeselectLayers()));
    place(8, m_deselectLayers);
    separator(9);
}

KTDocumentInterface* SelectionMenuToolPrivate::Document() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

VLDocumentView* SelectionMenuToolPrivate::View() const
{
    return m_view ? m_view->GetView() : nullptr;
}

QItemSelectionModel* SelectionMenuToolPrivate::LayerSelection() const
{
    VLDocumentView* view = View();
    // Null comes back at whichever step is absent: the view, its document view or the selection
    // model. Callers therefore test this one result instead of the whole chain.
    return view ? view->GetLayerSelection() : nullptr;
}

void SelectionMenuToolPrivate::Connect(bool on)
{
    // Disconnecting goes through the remembered objects, not through the view. QPointer turns null
    // when an object is destroyed, and then there is nothing left to disconnect.
    if (!on) {
        if (m_document)
            disconnect(m_document, nullptr, this, nullptr);
        if (m_documentView)
            disconnect(m_documentView, nullptr, this, nullptr);
        if (m_layerSelection)
            disconnect(m_layerSelection, nullptr, this, nullptr);
        m_document = nullptr;
        m_documentView = nullptr;
        m_layerSelection = nullptr;
        return;
    }
    // Connecting does not drop earlier connections, so a call with true has to follow one with
    // false. Otherwise a signal from an object that stayed the same would call its slot twice.
    m_document = Document();
    m_documentView = View();
    m_layerSelection = LayerSelection();
    if (m_document) {
        connect(m_document, &KTDocumentInterface::SelectionChanged, this,
                &SelectionMenuToolPrivate::DocumentSelectionChanged);
        connect(m_document, &KTDocumentInterface::Locked, this, &SelectionMenuToolPrivate::DocumentLocked);
        connect(m_document, &KTDocumentInterface::Unlocked, this, &SelectionMenuToolPrivate::DocumentUnlocked);
    }
    if (m_documentView)
        connect(m_documentView, &VLDocumentView::BlockLayerOrder, this, &SelectionMenuToolPrivate::OnBlockLayerOrder);
    if (m_layerSelection)
        connect(m_layerSelection, &QItemSelectionModel::selectionChanged, this,
                &SelectionMenuToolPrivate::OnLayersSelectionChanged);
}

bool SelectionMenuToolPrivate::SetDocumentView(IDocumentView* view)
{
    // The same view is skipped only while it still shows the document that was connected. If its
    // document has been exchanged, the connections are made anew although the view pointer is
    // equal.
    if (view == m_view && (!view || view->GetDocument() == m_document))
        return true;
    // The old connections must go before m_view changes and the new ones come after it, because
    // Connect(true) finds its objects through m_view. The two refreshes at the end also read the
    // new view.
    Connect(false);
    m_view = view;
    Connect(true);
    UpdateLayerActions();
    DocumentSelectionChanged();
    return true;
}

// ---- enabled states -----------------------------------------------------------

void SelectionMenuToolPrivate::SetSelectionEntriesEnabled(bool enabled)
{
    // Starts at 1 to leave out Select all, which needs an open document but no selection.
    for (int i = 1; i < m_selectionActions.size(); ++i)
        m_selectionActions.at(i)->setEnabled(enabled);
    for (QAction* action : m_arrangeActions)
        action->setEnabled(enabled);
    if (m_arrangeMenu)
        m_arrangeMenu->setEnabled(enabled);
}

void SelectionMenuToolPrivate::DocumentSelectionChanged()
{
    KTDocumentInterface* document = Document();
    // Select all needs an open, unlocked document with a view; the other selection and arrange
    // entries need a selection on top of that. Without these conditions everything is switched
    // off.
    if (m_view && document && View() && !document->GetLockState()) {
        m_selectionActions.first()->setEnabled(true);
        SetSelectionEntriesEnabled(document->HasSelection());
        return;
    }
    m_selectionActions.first()->setEnabled(false);
    SetSelectionEntriesEnabled(false);
}

void SelectionMenuToolPrivate::DocumentLocked()
{
    m_selectionActions.first()->setEnabled(false);
    SetSelectionEntriesEnabled(false);
    m_allLayers->setEnabled(false);
    m_deselectLayers->setEnabled(false);
}

void SelectionMenuToolPrivate::DocumentUnlocked()
{
    // The state is worked out afresh, not restored from before the lock, since selection and
    // layers may have changed in between.
    DocumentSelectionChanged();
    UpdateLayerActions();
}

void SelectionMenuToolPrivate::SetLayerActions(int selected, int rows)
{
    // With 3 rows and 3 selected, All layers is off and Deselect layers on; with 1 of 3 both are
    // on. An empty model gives 0 and 0, which turns both off.
    m_allLayers->setEnabled(selected != rows);
    m_deselectLayers->setEnabled(selected > 0);
}

void SelectionMenuToolPrivate::UpdateLayerActions()
{
    QItemSelectionModel* selection = LayerSelection();
    if (!m_view || !selection || !selection->model()) {
        m_allLayers->setEnabled(false);
        m_deselectLayers->setEnabled(false);
        return;
    }
    SetLayerActions(selection->selectedRows(0).size(), selection->model()->rowCount());
}

void SelectionMenuToolPrivate::OnLayersSelectionChanged(const QItemSelection& /*selected*/,
                                                        const QItemSelection& /*deselected*/)
{
    UpdateLayerActions();
}

void SelectionMenuToolPrivate::OnBlockLayerOrder(bool blocked)
{
    if (blocked) {
        // Both layer actions stay off until the signal comes with false; then their state is taken
        // from the present counts. Without a selection model they are left as they were.
        m_allLayers->setEnabled(false);
        m_deselectLayers->setEnabled(false);
        return;
    }
    QItemSelectionModel* selection = LayerSelection();
    if (selection && selection->model())
        SetLayerActions(selection->selectedRows(0).size(), selection->model()->rowCount());
}

void SelectionMenuToolPrivate::DocumentViewLocked()
{
    if (!m_view || !View()) {
        VL_LOG(QStringLiteral("Error input lock"));
        return;
    }
    // Unlike DocumentLocked, this leaves the two layer actions as they are.
    m_selectionActions.first()->setEnabled(false);
    SetSelectionEntriesEnabled(false);
}

void SelectionMenuToolPrivate::DocumentViewUnlocked()
{
    if (!m_view) {
        VL_LOG(QStringLiteral("Error input lock"));
        return;
    }
    KTDocumentInterface* document = Document();
    const bool enabled = !document || !document->GetLockState();
    m_selectionActions.first()->setEnabled(enabled);
    SetSelectionEntriesEnabled(enabled);
}

// ---- selection commands -------------------------------------------------------

void SelectionMenuToolPrivate::SelectAll()
{
    // Counted before any check, so a call that is refused for a missing or locked document is
    // counted too.
    VLApplication::SendStatisticsEvent(QStringLiteral("select_all"));
    KTDocumentInterface* document = Document();
    if (!m_view || !document) {
        VL_LOG(QStringLiteral("Error in state machine."));
        return;
    }
    if (document->GetLockState())
        return;
    // Both pointers live outside the lambdas because the work and the cleanup share them by
    // reference. Null means not created yet or already handed over.
    SelectionCommand* command = nullptr;
    SelectionCommandData* data = nullptr;
    GuardedSelection(
        SelectText("Cannot select all pixels. Unexpected error occurred."),
        [&] {
            data = new SelectionCommandData;
            data->SetSelectionOp(SelectionCommandData::Replace);
            QPainterPath path;
            // The path covers the canvas in document pixels from the origin, so a canvas of 640 by
            // 480 gives a rectangle from (0, 0) to (640, 480). With Replace it takes the place of
            // any earlier selection.
            path.addRect(QRectF(QPointF(0, 0), QSizeF(document->GetDocumentSize())));
            data->SetSelectionGeometry(path);
            // The present mask and its offset are put aside before the command runs, as they are
            // what an undo has to bring back.
            data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
            command = new SelectionCommand(document);
            command->setText(SelectText("Select all"));
            command->SetCommandData(data);
            SelectionCommand* pushed = command;
            KestCommandData* pushedData = data;
            // Emptied before the push: from here on PushOrRun is in charge, and an exception out
            // of it must not make the cleanup delete the same objects.
            command = nullptr;
            data = nullptr;
            PushOrRun(m_view->GetHistory(), pushed, pushedData);
        },
        [&] {
            if (command) {
                delete command;
                return;
            }
            delete data;
        });
}

void SelectionMenuToolPrivate::Deselect()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select_deselect"));
    KTDocumentInterface* document = Document();
    if (!m_view || !document) {
        VL_LOG(QStringLiteral("Error in state machine."));
        return;
    }
    if (!document->HasSelection() || document->GetLockState())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SelectionCommand* command = nullptr;
    SelectionCommandData* data = nullptr;
    GuardedSelection(
        SelectText("Cannot deselect all pixels. Unexpected error occurred."),
        [&] {
            data = new SelectionCommandData;
            data->SetSelectionOp(SelectionCommandData::Replace);
            // Replacing with an empty path leaves nothing selected, so Deselect can use the same
            // command class as SelectAll.
            data->SetSelectionGeometry(QPainterPath());
            data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
            command = new SelectionCommand(document);
            command->setText(SelectText("Deselect"));
            command->SetCommandData(data);
            SelectionCommand* pushed = command;
            KestCommandData* pushedData = data;
            command = nullptr;
            data = nullptr;
            PushOrRun(m_view->GetHistory(), pushed, pushedData);
        },
        [&] {
            QApplication::restoreOverrideCursor();
            if (command) {
                delete command;
                return;
            }
            delete data;
        });
    QApplication::restoreOverrideCursor();
}

void SelectionMenuToolPrivate::InvertSelection()
{
    KTDocumentInterface* document = Document();
    if (!m_view || !document) {
        VL_LOG(QStringLiteral("Error in state machine."));
        return;
    }
    if (!document->HasSelection() || document->GetLockState())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MWSelectionCommand* command = nullptr;
    MWSelectionCommandData* data = nullptr;
    GuardedSelection(
        SelectText("Cannot invert selection. Unexpected error occurred."),
        [&] {
            // A path can't describe a partly selected pixel, so inverting works on the mask image.
            // It begins with the whole canvas filled and takes the old mask out of it.
            const QSize canvas = document->GetDocumentSize();
            VLImageRGBA32 inverted(canvas.width(), canvas.height());
            inverted.Fill(KTRGBA32i(0xff000000u));
            const VLImageRGBA32& old = document->GetSelectionMask();
            const QPoint offset = document->GetSelectionMaskOffset();
            // The old mask taken away from the full canvas: every pixel it
            // does not select stays, also those beyond its extent.
            Compose(old, old.GetImageRect(), VLCompositionMode_SelectionSubtract, inverted,
                    QRect(offset, old.Size()), 1.0);
            // Only the part that still holds selected pixels is kept. On a canvas of 100 by 100
            // with its left half selected, the rest starts at (50, 0) and is 50 by 100. If the
            // bound is invalid, an empty mask at (0, 0) is stored.
            const QRect bound = KTSelectionMaskHelper::GetSelectionBoundRect(inverted);
            const VLImageRGBA32 cut = bound.isValid() ? inverted.Crop(bound) : VLImageRGBA32();
            data = new MWSelectionCommandData;
            data->SetNoUndoSelection(false);
            data->SetUndoSel(offset, old);
            data->SetRedoSel(bound.isValid() ? bound.topLeft() : QPoint(0, 0), cut, SelectionCommandData::Replace);
            command = new MWSelectionCommand(document, true);
            command->setText(SelectText("Invert selection"));
            command->SetCommandData(data);
            MWSelectionCommand* pushed = command;
            KestCommandData* pushedData = data;
            command = nullptr;
            data = nullptr;
            PushOrRun(m_view->GetHistory(), pushed, pushedData);
        },
        [&] {
            QApplication::restoreOverrideCursor();
            if (command) {
                delete command;
                return;
            }
            delete data;
        });
    QApplication::restoreOverrideCursor();
    // Sent last, unlike in the other two commands, so calls turned away by the checks above are
    // not counted.
    VLApplication::SendStatisticsEvent(QStringLiteral("select_invert_selection"));
}

// ---- arranging ----------------------------------------------------------------

bool SelectionMenuToolPrivate::Geometry(QRect& selection, QRect& canvas) const
{
    KTDocumentInterface* document = Document();
    // Also refuses when nothing is selected or the document is locked, which is what lets the
    // align slots go without checks of their own.
    if (!m_view || !document || !document->HasSelection() || document->GetLockState())
        return false;
    selection = document->GetSelectionGeometry();
    canvas = QRect(QPoint(0, 0), document->GetDocumentSize());
    // Both rectangles are filled in even when the selection's turns out invalid, so callers may
    // use them only after true.
    return selection.isValid();
}

void SelectionMenuToolPrivate::MoveSelectionBy(const QPoint& delta, const QString& name, const QString& eventType)
{
    KTDocumentInterface* document = Document();
    // A selection that is already in place gives a zero delta and leaves no empty step on the undo
    // stack. Lock and selection are not looked at here; the align slots have had them checked by
    // Geometry.
    if (!m_view || !document || delta.isNull())
        return;
    auto* data = new MoveCommandData;
    data->SetDelta(delta);
    auto* command = new MoveCommand(document, true);
    command->setText(name);
    command->SetCommandData(data);
    PushOrRun(m_view->GetHistory(), command, data);
    // An empty event type moves the selection without counting it.
    if (!eventType.isEmpty())
        VLApplication::SendStatisticsEvent(QStringLiteral("select_arrange"), 0, {{QStringLiteral("type"), eventType}});
}

// Each use defines one slot. The dx and dy arguments are expressions over s and c, the selection
// and the canvas rectangle, so these two names must match the locals in the macro body.
#define VL_ARRANGE(slot, dx, dy, text, type)                                                                    \
    void SelectionMenuToolPrivate::slot()                                                                       \
    {                                                                                                           \
        QRect s, c;                                                                                             \
        if (!Geometry(s, c))                                                                                    \
            return;                                                                                             \
        MoveSelectionBy(QPoint(dx, dy), SelectText(text), QStringLiteral(type));                                \
    }

// A shift is the canvas edge minus the selection edge. With a canvas from 0 to 99 and a selection
// from 10 to 29, Align right moves by 99 - 29 = 70, to 80 to 99, and Align left by -10.
VL_ARRANGE(AlignLeft, c.left() - s.left(), 0, "Align left", "Align left")
VL_ARRANGE(AlignRight, c.right() - s.right(), 0, "Align right", "Align right")
VL_ARRANGE(AlignTop, 0, c.top() - s.top(), "Align top", "Align top")
VL_ARRANGE(AlignBottom, 0, c.bottom() - s.bottom(), "Align bottom", "Align bottom")
VL_ARRANGE(AlignHorizontalCenter, Centre(c).x() - Centre(s).x(), 0, "Align horizontal center", "Horizontal center")
VL_ARRANGE(AlignVerticalCenter, 0, Centre(c).y() - Centre(s).y(), "Align vertical center", "Vertical center")
VL_ARRANGE(AlignCenter, Centre(c).x() - Centre(s).x(), Centre(c).y() - Centre(s).y(), "Align center", "Center")

#undef VL_ARRANGE

// ---- the layer selection ------------------------------------------------------

void SelectionMenuToolPrivate::OnAllLayers()
{
    QItemSelectionModel* selection = LayerSelection();
    if (!selection || !selection->model())
        return;
    const int rows = selection->model()->rowCount();
    // Without rows there is no last index to build the range from, so the selection is left alone.
    if (rows > 0) {
        const QItemSelection all(selection->model()->index(0, 0), selection->model()->index(rows - 1, 0));
        // ClearAndSelect swaps the old selection for the new one in a single call. The model's
        // selectionChanged signal then refreshes the two layer actions, so nothing is done about
        // them here.
        selection->select(all, QItemSelectionModel::ClearAndSelect);
    }
    VLApplication::SendStatisticsEvent(QStringLiteral("select_all_layers"));
}

void SelectionMenuToolPrivate::OnDeselectLayers()
{
    QItemSelectionModel* selection = LayerSelection();
    if (!selection || !selection->model())
        return;
    // Drops the selected layers but keeps the model's current index, which clear() would reset as
    // well.
    selection->clearSelection();
    VLApplication::SendStatisticsEvent(QStringLiteral("select_deselect_layers"));
}
