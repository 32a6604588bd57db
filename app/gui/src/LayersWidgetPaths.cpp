// The layers panel's paths tab: binding, new, duplicate, delete, selection
// from a path and the enabling of its buttons and menu.

#include "LayersWidget.h"

#include "KTLayersListView.h"
#include "MakeSelectionOptDialog.h"
#include "PathListView.h"
#include "VLDocumentView.h"

#include <KTDialog.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTMessageBox.h>
#include <KTPathsListModel.h>
#include <KestUndoStack.h>
#include <PathCommand.h>
#include <PathCommandData.h>
#include <SelectionCommand.h>
#include <SelectionCommandData.h>

#include <QAction>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QToolButton>

namespace {

// Pushes the command on the view's history, which runs it; without one it
// runs at once.
void PushPathCommand(KestUndoStack* history, KestCommand* command)
{
    // The command is used up either way. Run without a history it takes effect but can't be
    // undone, because it is deleted straight after redo.
    if (history) {
        history->push(command);
        return;
    }
    command->redo();
    delete command;
}

} // namespace

// The order of the entries is a contract: PathSelectionChanged reaches the actions by position, 0
// to 4. It must not run before this method has filled the list, and a new or moved entry means
// changing the positions there too.
void LayersWidget::MakePathListElementMenu()
{
    m_pPathElementMenu = new QMenu(this);
    const struct
    {
        const char* text;
        void (LayersWidget::*slot)();
    } entries[] = {
        {QT_TR_NOOP("Duplicate path"), &LayersWidget::DuplicatePath},
        {QT_TR_NOOP("Delete path"), &LayersWidget::DeleteCurrentPath},
        {QT_TR_NOOP("Make selection"), &LayersWidget::MakeSelectionFromPath},
        {QT_TR_NOOP("Fill path"), &LayersWidget::FillPath},
        {QT_TR_NOOP("Stroke path"), &LayersWidget::StrokePath},
    };
    int position = 0;
    for (const auto& entry : entries) {
        // QT_TR_NOOP only marks the texts for translation; the lookup happens here, when the menu
        // is built.
        QAction* action = m_pPathElementMenu->addAction(tr(entry.text));
        connect(action, &QAction::triggered, this, entry.slot);
        m_pathElementActions << action;
        // The separators follow the second and third entries, giving the groups 0 and 1, then 2,
        // then 3 and 4.
        if (position == 1 || position == 2)
            m_pPathElementMenu->addSeparator();
        ++position;
    }
}

// Binds the list to another view's paths. A selection passed in must belong to the same model,
// since Qt refuses a selection model built on a different one. It stays its owner's property and
// is only remembered in m_pathSelection, which tells it apart from the list's own on the next
// call.
void LayersWidget::setPathsModel(QAbstractItemModel* model, QItemSelectionModel* selection)
{
    if (QItemSelectionModel* old = m_pPathList->selectionModel()) {
        disconnect(old, &QItemSelectionModel::selectionChanged, this, &LayersWidget::PathSelectionChanged);
        // The list's own selection model goes; a view's one stays with it.
        if (!m_pPathList->model() || old != m_pathSelection)
            old->deleteLater();
    }
    // Setting a model makes Qt create a fresh selection model for the list and leave the previous
    // one alive. That is why the old one is dealt with above, and why the fresh one is deleted
    // below when a selection from outside replaces it.
    m_pPathList->setModel(model);
    m_pathSelection = nullptr;
    if (selection) {
        if (QItemSelectionModel* own = m_pPathList->selectionModel(); own && own != selection)
            own->deleteLater();
        m_pPathList->setSelectionModel(selection);
        m_pathSelection = selection;
        connect(selection, &QItemSelectionModel::selectionChanged, this, &LayersWidget::PathSelectionChanged);
        // The slot ignores its arguments and reads the current state, so empty ones are enough to
        // bring the buttons in line with the new selection.
        PathSelectionChanged(QItemSelection(), QItemSelection());
    }
    m_pMakeNewPath->setEnabled(model != nullptr);
}

// Call it after the push, when the new row exists. With three rows it selects row 2; an empty list
// gives -1 and stays without a current path.
void LayersWidget::SelectLastPath()
{
    QItemSelectionModel* selection = m_pPathList->selectionModel();
    m_pPathList->setCurrentIndex(QModelIndex());
    if (!selection || !m_pPathList->model())
        return;
    // reset clears without emitting signals, so the buttons are updated by the selection made
    // below.
    selection->reset();
    const int last = m_pPathList->model()->rowCount() - 1;
    if (last >= 0)
        selection->setCurrentIndex(m_pPathList->model()->index(last, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}

void LayersWidget::NewPath()
{
    auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
    KTDocumentInterface* document = Document();
    if (!paths)
        return;
    QString name;
    const QStringList names = paths->GetPathsNames();
    // Takes the lowest free number: with "Path 1" and "Path 3" present the new path is "Path 2".
    // The loop ends because the list of names is finite.
    for (int n = 1;; ++n) {
        name = tr("Path ") + QString::number(n);
        if (!names.contains(name))
            break;
    }
    if (!m_pDocumentView || !document)
        return;
    auto* data = new InsertPathCommandData;
    data->SetPathName(name);
    // An index equal to the row count appends the path, which is what lets SelectLastPath find it.
    data->SetPathIndex(paths->rowCount());
    auto* command = new PathCommand(document);
    command->SetCommandData(data);
    command->setText(tr("Add new path"));
    PushPathCommand(History(), command);
    SelectLastPath();
}

void LayersWidget::DuplicatePath()
{
    auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
    const QModelIndex current = m_pPathList->currentIndex();
    if (!paths || !m_pPathList->selectionModel() || !current.isValid())
        return;
    KTDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DuplicatePathDialog"));
    dialog.setWindowTitle(tr("Duplicate path"));
    auto* layout = new QGridLayout(dialog.Content());
    // The Qt::Widget flag makes the input dialog an ordinary child inside the outer dialog rather
    // than a window. Its own OK and Cancel would then close only itself, so both are forwarded to
    // the outer dialog below.
    auto* input = new QInputDialog(dialog.Content(), Qt::Widget);
    input->setObjectName(QStringLiteral("DuplicatePathName"));
    input->setLabelText(tr("Name: "));
    input->setTextEchoMode(QLineEdit::Normal);
    input->setTextValue(paths->GetPathName(current.row()) + tr(" copy"));
    layout->addWidget(input, 0, 0);
    connect(input, &QDialog::accepted, &dialog, &KTDialog::Accept);
    connect(input, &QDialog::rejected, &dialog, &KTDialog::Reject);
    // The content takes its size first, then the dialog is fixed at its own size hint, so the user
    // can't resize it.
    dialog.Content()->resize(dialog.Content()->sizeHint());
    dialog.resize(dialog.sizeHint());
    dialog.setFixedSize(dialog.sizeHint());
    // The view and the document are checked only now, because events go on being handled while the
    // dialog is open.
    if (dialog.Exec(true) != 1 || !m_pDocumentView || !Document())
        return;
    auto* data = new DuplicatePathCommandData;
    data->SetPathName(input->textValue());
    data->SetPathIndex(current.row());
    auto* command = new PathCommand(Document());
    command->SetCommandData(data);
    command->setText(tr("Duplicate path"));
    PushPathCommand(History(), command);
    SelectLastPath();
}

void LayersWidget::DeleteCurrentPath()
{
    auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
    const QModelIndex current = m_pPathList->currentIndex();
    // The button's state stands in for the rules in PathSelectionChanged, a single selected path
    // and an unlocked document, so the menu entry obeys them as well.
    if (!m_pDeletePath->isEnabled() || !paths || !m_pPathList->selectionModel() || !current.isValid())
        return;
    const int row = current.row();
    const QString name = paths->GetPathName(row);
    const int answer = KTMessageBox::Question(this, tr("Warning"), tr("Do you want to delete the path \"%1\"?").arg(name),
                                              KTMessageBox::Yes | KTMessageBox::No, KTMessageBox::Yes);
    if (answer == KTMessageBox::No || !m_pDocumentView || !Document())
        return;
    // The command gets name, row and the path itself while the row still exists; once pushed, the
    // list no longer has them to give for an undo.
    auto* data = new RemovePathCommandData;
    data->SetPathName(name);
    data->SetPathIndex(row);
    data->SetPath(paths->GetPath(row));
    auto* command = new PathCommand(Document());
    command->SetCommandData(data);
    command->setText(tr("Remove path"));
    PushPathCommand(History(), command);
}

void LayersWidget::MakeSelectionFromPath()
{
    auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
    const QModelIndex current = m_pPathList->currentIndex();
    KTDocumentInterface* document = Document();
    if (!m_pDocumentView || !paths || !m_pPathList->selectionModel() || !current.isValid() || !document)
        return;
    MakeSelectionOptDialog dialog(m_pPathList);
    // With no selection there is nothing to add to, subtract from or intersect with, so only a new
    // one can be chosen.
    if (!document->HasSelection())
        dialog.DisableAllExceptNew();
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (dialog.Exec(true) != 1)
        return;
    const QPainterPath shape = paths->CalcShape(paths->GetPath(current.row()));
    // Replace is the starting value, and any option not named in the switch keeps it.
    SelectionCommandData::LogicalOp op = SelectionCommandData::Replace;
    switch (dialog.GetSelectionOption()) {
    case MakeSelectionOptDialog::Add:
        op = SelectionCommandData::Unite;
        break;
    case MakeSelectionOptDialog::Subtract:
        op = SelectionCommandData::Subtract;
        break;
    case MakeSelectionOptDialog::Intersect:
        op = SelectionCommandData::Intersect;
        break;
    default:
        break;
    }
    auto* data = new SelectionCommandData;
    data->SetSelectionOp(op);
    data->SetSelectionGeometry(shape);
    // The present mask and its offset are stored before the push, since running the command
    // replaces the selection they describe.
    data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
    auto* command = new SelectionCommand(document);
    command->SetCommandData(data);
    command->setText(tr("Make selection from path"));
    PushPathCommand(History(), command);
    // The path is let go once it has become a selection, so the list ends up with neither a
    // current nor a selected row.
    m_pPathList->setCurrentIndex(QModelIndex());
    if (QItemSelectionModel* selection = m_pPathList->selectionModel())
        selection->reset();
}

// Switches everything doubtful off first and then on again as the state allows, so an early way
// out can't leave an outdated button enabled.
void LayersWidget::PathSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    m_pDeletePath->setEnabled(false);
    m_pLoadAsSelection->setEnabled(false);
    for (int position : {0, 1, 2})
        m_pathElementActions.at(position)->setEnabled(false);
    QItemSelectionModel* selection = m_pPathList->selectionModel();
    KTDocumentInterface* document = Document();
    if (selection && m_pDocumentView && document) {
        const QModelIndexList rows = selection->selectedRows();
        bool hasShape = false;
        bool hasSubpaths = false;
        auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
        // No row or several rows leave both flags false, which keeps selection, fill and stroke
        // off.
        if (rows.size() == 1 && paths) {
            const KTPath path = paths->GetPath(rows.first().row());
            // Two separate tests: making a selection needs a shape that isn't empty, while fill
            // and stroke depend on there being at least one sub-path.
            hasShape = !paths->CalcShape(path).isEmpty();
            hasSubpaths = paths->GetSubPathsCount(rows.first().row()) > 0;
        }
        // A locked document turns off New, Delete and Duplicate along with everything that depends
        // on the path.
        const bool locked = document->GetLockState();
        m_pMakeNewPath->setEnabled(!locked);
        const bool one = rows.size() == 1 && !locked;
        m_pDeletePath->setEnabled(one);
        m_pathElementActions.at(0)->setEnabled(one);
        m_pathElementActions.at(1)->setEnabled(one);
        m_pLoadAsSelection->setEnabled(hasShape && !locked);
        m_pathElementActions.at(2)->setEnabled(hasShape && !locked);
        // Fill and stroke also depend on the layers, so their state is left to
        // RerunSelectionState. The return matters: falling through would switch them off again.
        if (hasSubpaths && !locked && m_pLayersListView->selectionModel()) {
            RerunSelectionState();
            return;
        }
    }
    // Reached without a view, document or layer selection model, with a locked document, or when
    // there is no single path with sub-paths.
    m_pStrokeWithBrush->setEnabled(false);
    m_pFillWithForeground->setEnabled(false);
    m_pathElementActions.at(3)->setEnabled(false);
    m_pathElementActions.at(4)->setEnabled(false);
}
