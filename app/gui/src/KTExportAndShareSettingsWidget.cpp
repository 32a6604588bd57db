/*
 * Lets the user edit two lists of export presets, image dimensions and file sizes, and saves them
 * when the page is accepted. The constructor builds the form, copies the presets into two item
 * models and wires the buttons; adding, editing, deleting and dragging then change those models,
 * not the presets. A row holds its current value under Qt::UserRole and, if it was read from a
 * preset, that preset's value under kOriginRole. Accept calls Apply, where WriteRows uses both
 * values to turn the difference from the stored list into removals, insertions and edits.
 */
#include "KTExportAndShareSettingsWidget.h"

#include "KTExportAndShareSettingsWidget_p.h"

#include "KTExportResolutionInputDialog.h"
#include "KTExportResolutions.h"
#include "KTExportSizeInputDialog.h"
#include "KTExportSizes.h"
#include "KTMessageBox.h"
#include "VLExportSettingsDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVector>

#include <algorithm>
#include <optional>

namespace {

const char kShareContext[] = "ExportAndShare";

QString TrShare(const char* text)
{
    return QCoreApplication::translate(kShareContext, text);
}

QString ResolutionText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The preset a row was read from; rows added on the page have none. An edit
// keeps it, a move takes it along.
constexpr int kOriginRole = Qt::UserRole + 1;

// Comparing, placing and saving rows go by the QSize under Qt::UserRole; the text is for display
// and for the removal prompt. Whoever changes one must change the other too, as OnEditResolution
// does.
QStandardItem* ResolutionItem(const QSize& size)
{
    auto* item = new QStandardItem(ResolutionText(size));
    item->setData(size, Qt::UserRole);
    return item;
}

QStandardItem* SizeItem(qint64 bytes)
{
    auto* item = new QStandardItem(VLExportSettingsDialog::FormatSizeOnDisk(bytes));
    item->setData(qlonglong(bytes), Qt::UserRole);
    return item;
}

// Copies the current value into kOriginRole while the two are still equal, so it must run after
// the item got its value and before any edit. Items made by OnAddResolution and OnAddSize skip
// this step, which is how WriteRows tells a new row from one that was read.
QStandardItem* ReadFromPresets(QStandardItem* item)
{
    item->setData(item->data(Qt::UserRole), kOriginRole);
    return item;
}

// The rows whose presets already stand in the rows' order, as many as
// there can be (the longest increasing run of their indexes in from; -1 is
// a row of no preset).
QVector<bool> RowsInOrder(const QVector<int>& from)
{
    // For from = {2, 0, 1}: row 0 starts a run, so ends = {0}; row 1 has the lower index 0 and
    // replaces it, so ends = {1}; row 2 has index 1, which is above 0, so it extends that run:
    // previous[2] = 1 and ends = {1, 2}. Walking back from row 2 marks rows 2 and 1, and row 0 is
    // the one that moved.
    QVector<int> ends; // for each run length, the row that ends the lowest run
    QVector<int> previous(from.size(), -1);
    for (int row = 0; row < from.size(); ++row) {
        if (from.at(row) < 0)
            continue;
        // WriteRows gives no index to two rows, so this finds the first run that ends above the
        // current index. The row extends the next shorter run and takes over this end, since a
        // lower end leaves more room for the rows to come.
        const auto at = std::lower_bound(ends.begin(), ends.end(), from.at(row),
                                         [&from](int end, int index) { return from.at(end) < index; });
        const int length = int(at - ends.begin());
        previous[row] = length > 0 ? ends.at(length - 1) : -1;
        if (at == ends.end())
            ends.append(row);
        else
            *at = row;
    }
    QVector<bool> inOrder(from.size(), false);
    // Follows previous back from the end of the longest run. If no row has a preset, ends is empty
    // and the loop does not start.
    for (int row = ends.isEmpty() ? -1 : ends.last(); row >= 0; row = previous.at(row))
        inOrder[row] = true;
    return inOrder;
}

// Writes the rows (valid ones, in order) into the presets as removals,
// insertions and edits of the presets they were read from. The quick-export
// lists follow the presets by index: written row by row over the old
// indexes, a removal or addition above a chosen preset would have moved the
// choice onto its neighbour. The presets that still stand in the rows' order
// stay where they are (an edit changes them in place); only the others, the
// entries the user moved, go out and back in, so dragging one entry moves
// that entry alone.
template <class Presets, class T>
void WriteRows(const QStandardItemModel* model, bool (*valid)(const T&))
{
    // values and origins run in parallel, one entry for each valid row. A row skipped here claims
    // no preset, so the preset it was read from is removed below unless another row takes it.
    QList<T> values;
    QList<std::optional<T>> origins;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const T value = index.data(Qt::UserRole).value<T>();
        if (!valid(value))
            continue;
        values << value;
        const QVariant origin = index.data(kOriginRole);
        // An unset role gives an invalid QVariant and becomes nullopt; converting it to T anyway
        // would yield a default value that looks like a real origin.
        origins << (origin.isValid() ? std::optional<T>(origin.value<T>()) : std::nullopt);
    }
    // Each row takes the first preset of its origin's value that no row
    // before it took (a stored list may hold one value twice).
    const QList<T> before = Presets::GetList();
    QVector<bool> taken(before.size(), false);
    QVector<int> from(values.size(), -1);
    for (int row = 0; row < values.size(); ++row) {
        // A row without an origin keeps -1 in from, as does one whose origin is no longer in the
        // stored list. Both are inserted as new presets.
        if (!origins.at(row))
            continue;
        for (int i = 0; i < before.size(); ++i) {
            if (!taken.at(i) && before.at(i) == *origins.at(row)) {
                taken[i] = true;
                from[row] = i;
                break;
            }
        }
    }
    // Presets {10, 20, 30} with 30 dragged to the top give the rows 30, 10, 20 and from = {2, 0,
    // 1}, so rows 1 and 2 stay. Index 2 is removed, leaving {10, 20}; then Add(0, 30) pushes them
    // down, and Set(1, 10) and Set(2, 20) find them at their new places.
    const QVector<bool> stays = RowsInOrder(from);
    QVector<bool> kept(before.size(), false);
    for (int row = 0; row < values.size(); ++row) {
        if (stays.at(row))
            kept[from.at(row)] = true;
    }
    // Runs from the back so that a removal does not shift the indexes still to be checked.
    for (int i = before.size() - 1; i >= 0; --i) {
        if (!kept.at(i))
            Presets::Remove(i);
    }
    // The presets left are the staying rows', in the rows' order: each
    // stands at its row once the rows before it are in.
    for (int place = 0; place < values.size(); ++place) {
        // Set also runs for a staying row whose value was not edited.
        if (stays.at(place))
            Presets::Set(place, values.at(place));
        else
            Presets::Add(place, values.at(place));
    }
}

// Both sides must be at least 1. isValid alone accepts 0 x 100, which isEmpty then rules out.
bool IsResolution(const QSize& size)
{
    return size.isValid() && !size.isEmpty();
}

// Takes a reference, not a value, to match the function pointer type WriteRows expects for T =
// qint64.
bool IsSize(const qint64& bytes)
{
    return bytes > 0;
}

QPushButton* FormButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(TrShare(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// InternalMove with MoveAction makes a drag reorder the rows of one list instead of copying them,
// and a row's roles, its origin included, travel with it. In-place editing is off because text
// typed into a row would not reach the value under Qt::UserRole.
QListView* FormList(QWidget* parent, const char* name)
{
    auto* view = new QListView(parent);
    view->setObjectName(QLatin1String(name));
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::InternalMove);
    view->setDefaultDropAction(Qt::MoveAction);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return view;
}

} // namespace

// Drops are accepted on the invalid root index alone, so a dragged row lands between rows or at
// the end. With ItemIsDropEnabled on the rows themselves, a drop could overwrite the row under it.
// Leaving out ItemIsEditable keeps the text from being edited directly.
Qt::ItemFlags KTExportAndShareSettingsWidget::Private::StandardItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

KTExportAndShareSettingsWidget::Private::Private(KTExportAndShareSettingsWidget* owner) : q(owner) {}

// Creates the widgets the constructor connects to, so it has to run first. The grid has six
// columns: each list and its heading span three, and the Add, Edit and Delete buttons of that list
// fill the same three columns below.
void KTExportAndShareSettingsWidget::Private::BuildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("ExportAndShare"));
    q->setWindowTitle(TrShare("Form"));
    q->resize(717, 226);
    auto* grid = new QGridLayout(q);
    grid->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(TrShare("Dimensions"), q);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label_2 = new QLabel(TrShare("Size on disk"), q);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(label_2, 0, 3, 1, 3);
    m_pResolution = FormList(q, "m_pResolution");
    m_pResolution->setViewMode(QListView::ListMode);
    m_pSize = FormList(q, "m_pSize");
    grid->addWidget(m_pResolution, 1, 0, 1, 3);
    grid->addWidget(m_pSize, 1, 3, 1, 3);
    m_pAddResolution = FormButton(q, "m_pAddResolution", "Add");
    m_pEditResolution = FormButton(q, "m_pEditResolution", "Edit");
    m_pDelResolution = FormButton(q, "m_pDelResolution", "Delete");
    m_pAddSize = FormButton(q, "m_pAddSize", "Add");
    m_pEditSize = FormButton(q, "m_pEditSize", "Edit");
    m_pDelSize = FormButton(q, "m_pDelSize", "Delete");
    int column = 0;
    for (QPushButton* button :
         {m_pAddResolution, m_pEditResolution, m_pDelResolution, m_pAddSize, m_pEditSize, m_pDelSize})
        grid->addWidget(button, 2, column++);
    // Nothing is selected at first, and UpdateButtons runs only on a selection change, so the
    // starting state has to be set by hand.
    for (QPushButton* button : {m_pEditResolution, m_pDelResolution, m_pEditSize, m_pDelSize})
        button->setEnabled(false);
}

// The model is created even when there is no preset instance; the list is then empty but can still
// be used. Rows keep the order of the stored list, without sorting.
void KTExportAndShareSettingsWidget::Private::InitResolutionModel()
{
    m_pResolutionModel = new StandardItemModel(0, 1, q);
    m_pResolutionModel->setHorizontalHeaderLabels({TrShare("Dimensions")});
    if (KTExportResolutions::GetInstance()) {
        for (const QSize& size : KTExportResolutions::GetList())
            m_pResolutionModel->appendRow(ReadFromPresets(ResolutionItem(size)));
    }
}

void KTExportAndShareSettingsWidget::Private::InitSizeModel()
{
    m_pSizeModel = new StandardItemModel(0, 1, q);
    m_pSizeModel->setHorizontalHeaderLabels({TrShare("Size")});
    if (KTExportSizes::GetInstance()) {
        for (qint64 bytes : KTExportSizes::GetList())
            m_pSizeModel->appendRow(ReadFromPresets(SizeItem(bytes)));
    }
}

// Returns the first row with exactly this width and height, or -1. The comparison goes by the
// stored value, so 800 x 600 and 600 x 800 count as different.
int KTExportAndShareSettingsWidget::Private::FindResolutionRow(const QSize& size) const
{
    const QAbstractItemModel* model = m_pResolution->model();
    if (!model)
        return -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::UserRole).toSize() == size)
            return row;
    }
    return -1;
}

// Compares byte counts, not the formatted text, and returns -1 if no row matches.
int KTExportAndShareSettingsWidget::Private::FindSizeRow(qint64 bytes) const
{
    const QAbstractItemModel* model = m_pSize->model();
    if (!model)
        return -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::UserRole).toLongLong() == bytes)
            return row;
    }
    return -1;
}

// Gives the place before the first wider row, or the end if there is none. Height plays no part:
// with widths 640, 1024 and 1920, a new 1024 x 500 goes to row 2, after the existing 1024. The
// rows may have been dragged out of order, in which case the first wider row still decides.
int KTExportAndShareSettingsWidget::Private::ResolutionInsertRow(const QSize& size) const
{
    const int rows = m_pResolutionModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_pResolutionModel->index(row, 0).data(Qt::UserRole).toSize().width() > size.width())
            return row;
    }
    return rows;
}

// The same rule by byte count: adding 2048 to 1024 and 4096 gives row 1, and a size above all
// others goes to the end.
int KTExportAndShareSettingsWidget::Private::SizeInsertRow(qint64 bytes) const
{
    const int rows = m_pSizeModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_pSizeModel->index(row, 0).data(Qt::UserRole).toLongLong() > bytes)
            return row;
    }
    return rows;
}

// Returns -1 when the view has no model yet or when the selection is not exactly one row, so
// callers need a single check for a negative row.
int KTExportAndShareSettingsWidget::Private::SingleSelectedRow(QListView* view)
{
    if (!view->selectionModel() || !view->model())
        return -1;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// No is the default button, and any result other than Yes counts as a refusal, so the row stays
// unless the user clearly agrees.
bool KTExportAndShareSettingsWidget::Private::ConfirmRemoval(const QString& title, const QString& text)
{
    KTMessageBox box(q);
    box.setWindowTitle(title);
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(text);
    box.AddButton(TrShare("Yes, remove"), KTMessageBox::Yes);
    box.AddButton(TrShare("No, don't remove"), KTMessageBox::No);
    box.SetDefaultButton(KTMessageBox::No);
    return box.Exec(true) == KTMessageBox::Yes;
}

void KTExportAndShareSettingsWidget::Private::Warn(const QString& text)
{
    KTMessageBox::Warning(q, TrShare("Velmora"), text, KTMessageBox::Ok, KTMessageBox::Ok);
}

// The Delete key's action is switched together with the Delete button, so the key cannot ask for a
// removal the button does not offer. Editing needs exactly one row, since the input dialog is
// filled from it.
void KTExportAndShareSettingsWidget::Private::UpdateButtons(QListView* view, QPushButton* edit, QPushButton* remove,
                                                            QAction* deleteKey)
{
    const int selected = view->selectionModel() ? view->selectionModel()->selectedRows().size() : 0;
    edit->setEnabled(selected == 1);
    remove->setEnabled(selected >= 1);
    deleteKey->setEnabled(selected >= 1);
}

// The two lists are saved independently: if one has no preset instance, it is skipped and the
// other is still written.
void KTExportAndShareSettingsWidget::Private::Apply()
{
    if (m_pResolution->model() && KTExportResolutions::GetInstance())
        WriteRows<KTExportResolutions, QSize>(m_pResolutionModel, &IsResolution);
    if (m_pSize->model() && KTExportSizes::GetInstance())
        WriteRows<KTExportSizes, qint64>(m_pSizeModel, &IsSize);
}

KTExportAndShareSettingsWidget::KTExportAndShareSettingsWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    d->BuildForm();
    connect(d->m_pAddResolution, &QPushButton::clicked, this, &KTExportAndShareSettingsWidget::OnAddResolution);
    connect(d->m_pAddSize, &QPushButton::clicked, this, &KTExportAndShareSettingsWidget::OnAddSize);
    connect(d->m_pEditResolution, &QPushButton::clicked, this, &KTExportAndShareSettingsWidget::OnEditResolution);
    connect(d->m_pEditSize, &QPushButton::clicked, this, &KTExportAndShareSettingsWidget::OnEditSize);
    connect(d->m_pDelResolution, &QPushButton::clicked, this, &KTExportAndShareSettingsWidget::OnRemoveResolution);
    connect(d->m_pDelSize, &QPushButton::clicked, this, &KTExportAndShareSettingsWidget::OnRemoveSize);

    // The key triggers the button's click, so key and mouse share one removal path with its
    // confirmation. The widget context ties each action to its own list; two actions with the same
    // window-wide shortcut would be ambiguous to Qt.
    const auto deleteKey = [](QListView* view, QPushButton* button) {
        auto* action = new QAction(view);
        action->setShortcut(QKeySequence::Delete);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(false);
        view->addAction(action);
        connect(action, &QAction::triggered, button, &QPushButton::click);
        return action;
    };
    d->m_pDeleteResolution = deleteKey(d->m_pResolution, d->m_pDelResolution);
    d->m_pDeleteSize = deleteKey(d->m_pSize, d->m_pDelSize);

    d->InitResolutionModel();
    d->InitSizeModel();
    // setModel gives a view its selection model, so the selectionChanged connections below have to
    // follow it. Replacing a model later would mean connecting again.
    d->m_pResolution->setModel(d->m_pResolutionModel);
    d->m_pSize->setModel(d->m_pSizeModel);
    connect(d->m_pResolution, &QListView::doubleClicked, this, &KTExportAndShareSettingsWidget::OnResolutionDblClicked);
    connect(d->m_pSize, &QListView::doubleClicked, this, &KTExportAndShareSettingsWidget::OnSizeDblClicked);
    connect(d->m_pResolution->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KTExportAndShareSettingsWidget::OnResolutionSelectionChanged);
    connect(d->m_pSize->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KTExportAndShareSettingsWidget::OnSizeSelectionChanged);
}

// The child widgets and both models have this widget as parent and are deleted by Qt; d is a plain
// object and has to be deleted here.
KTExportAndShareSettingsWidget::~KTExportAndShareSettingsWidget()
{
    delete d;
}

void KTExportAndShareSettingsWidget::Accept()
{
    d->Apply();
}

// Nothing to undo: the changes live in the item models, which are simply dropped with the page.
void KTExportAndShareSettingsWidget::Reject()
{
}

// A result other than 1 from the dialog leaves the list as it is. A value that is already listed
// is refused with a warning, so adding cannot create a duplicate.
void KTExportAndShareSettingsWidget::OnAddResolution()
{
    if (!d->m_pResolution->model())
        return;
    KTExportResolutionInputDialog input(this);
    input.setWindowTitle(TrShare("Add dimensions"));
    if (input.Exec(true) != 1)
        return;
    const QSize size = input.GetResolution();
    if (d->FindResolutionRow(size) != -1) {
        d->Warn(TrShare("Dimensions '%1' already exist.").arg(ResolutionText(size)));
        return;
    }
    // The new item has no origin, so WriteRows inserts it as a new preset. The model takes
    // ownership of the item.
    d->m_pResolutionModel->insertRow(d->ResolutionInsertRow(size), ResolutionItem(size));
}

void KTExportAndShareSettingsWidget::OnAddSize()
{
    if (!d->m_pSize->model())
        return;
    KTExportSizeInputDialog input(this);
    input.setWindowTitle(TrShare("Add size on disk"));
    if (input.Exec(true) != 1)
        return;
    const qint64 bytes = input.GetSize();
    if (d->FindSizeRow(bytes) != -1) {
        d->Warn(TrShare("Size '%1' already exists.").arg(VLExportSettingsDialog::FormatSizeOnDisk(bytes)));
        return;
    }
    // Placed by byte count and, like new dimensions, without an origin; the preset is created when
    // the page is accepted.
    d->m_pSizeModel->insertRow(d->SizeInsertRow(bytes), SizeItem(bytes));
}

// Works on the selected row and does nothing without one. The dialog starts with the row's current
// value, not with its origin.
void KTExportAndShareSettingsWidget::OnEditResolution()
{
    const int row = Private::SingleSelectedRow(d->m_pResolution);
    if (row < 0)
        return;
    QStandardItem* item = d->m_pResolutionModel->item(row);
    KTExportResolutionInputDialog input(this);
    input.setWindowTitle(TrShare("Edit dimensions"));
    input.SetResolution(item->data(Qt::UserRole).toSize());
    if (input.Exec(true) != 1)
        return;
    const QSize size = input.GetResolution();
    const int found = d->FindResolutionRow(size);
    // Three outcomes: -1 means the value is new and is stored; the row itself means nothing
    // changed; another row means a duplicate, which is refused. Storing leaves kOriginRole alone,
    // so a row read as 800 x 600 and edited to 1024 x 768 still finds its 800 x 600 preset in
    // WriteRows. The row also keeps its place, even if the new width would sort elsewhere.
    if (found == -1) {
        item->setData(size, Qt::UserRole);
        item->setText(ResolutionText(size));
    } else if (found != row) {
        d->Warn(TrShare("Dimensions '%1' already exist.").arg(ResolutionText(size)));
    }
}

void KTExportAndShareSettingsWidget::OnEditSize()
{
    const int row = Private::SingleSelectedRow(d->m_pSize);
    if (row < 0)
        return;
    QStandardItem* item = d->m_pSizeModel->item(row);
    KTExportSizeInputDialog input(this);
    input.setWindowTitle(TrShare("Edit size on disk"));
    input.SetSize(item->data(Qt::UserRole).toLongLong());
    if (input.Exec(true) != 1)
        return;
    const qint64 bytes = input.GetSize();
    const int found = d->FindSizeRow(bytes);
    // Value and text change together while the origin stays, so that saving edits the preset in
    // place instead of replacing it.
    if (found == -1) {
        item->setData(qlonglong(bytes), Qt::UserRole);
        item->setText(VLExportSettingsDialog::FormatSizeOnDisk(bytes));
    } else if (found != row) {
        d->Warn(TrShare("Size '%1' already exists.").arg(VLExportSettingsDialog::FormatSizeOnDisk(bytes)));
    }
}

// Takes the row out of the model after confirmation. Its preset goes on Apply, when no remaining
// row claims it.
void KTExportAndShareSettingsWidget::OnRemoveResolution()
{
    const int row = Private::SingleSelectedRow(d->m_pResolution);
    if (row < 0)
        return;
    const QString text = TrShare("Dimensions \"%1\" will be removed. How do you want to proceed?")
                             .arg(d->m_pResolutionModel->item(row)->text());
    if (d->ConfirmRemoval(TrShare("Remove dimensions"), text))
        d->m_pResolutionModel->removeRow(row);
}

void KTExportAndShareSettingsWidget::OnRemoveSize()
{
    const int row = Private::SingleSelectedRow(d->m_pSize);
    if (row < 0)
        return;
    const QString text =
        TrShare("Size \"%1\" will be removed. How do you want to proceed?").arg(d->m_pSizeModel->item(row)->text());
    if (d->ConfirmRemoval(TrShare("Remove size"), text))
        d->m_pSizeModel->removeRow(row);
}

// The index serves just as a validity check; the row that gets edited is the selected one.
void KTExportAndShareSettingsWidget::OnResolutionDblClicked(const QModelIndex& index)
{
    if (index.isValid())
        OnEditResolution();
}

void KTExportAndShareSettingsWidget::OnSizeDblClicked(const QModelIndex& index)
{
    if (index.isValid())
        OnEditSize();
}

void KTExportAndShareSettingsWidget::OnResolutionSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    d->UpdateButtons(d->m_pResolution, d->m_pEditResolution, d->m_pDelResolution, d->m_pDeleteResolution);
}

void KTExportAndShareSettingsWidget::OnSizeSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    d->UpdateButtons(d->m_pSize, d->m_pEditSize, d->m_pDelSize, d->m_pDeleteSize);
}
