/*
 * Builds the style preset page and keeps its two lists in step with the style manager. Choosing a
 * group refills the preset list. The buttons ask the manager to create or remove, and the rows
 * follow from signals of the manager and the styles, not from the button handlers. Those signals
 * reach the page's slots, which pass them to the private object. Rows hold identifiers instead of
 * pointers, so styles and groups are looked up through the manager when needed. The first group
 * row is the fixed "All" entry, and the code relies on its place and its null identifier.
 */
#include "KTStyleWidget_p.h"

#include "KTInputTextDialog.h"
#include "KTNewStyleDialog.h"
#include "KTStyleEditDialog.h"
#include "KTStyleWidget.h"

#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <VLApplication.h>

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardItemModel>

namespace {

const char kStylePageContext[] = "StyleWidget";
constexpr int kIdentifierRole = Qt::UserRole + 1;

QString PageText(const char* text)
{
    return QCoreApplication::translate(kStylePageContext, text);
}

void NoManager(int line)
{
    qDebug("[%s:%d] %s", __FILE__, line, "Style manager is not created.");
}

QPushButton* PageButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(PageText(text), parent);
    button->setObjectName(QLatin1String(name));
    // At least 100 wide, and never narrower than its text.
    button->setMinimumWidth(qMax(100, button->sizeHint().width()));
    return button;
}

QListView* PageList(QWidget* parent, const char* name)
{
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    list->setFocusPolicy(Qt::NoFocus);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAlternatingRowColors(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

// The item has no owner until appendRow hands it to a model. The identifier, not the text, is the
// key for lookups, so names may change or repeat.
QStandardItem* Row(const QString& text, const QString& identifier)
{
    auto* item = new QStandardItem(text);
    item->setData(identifier, kIdentifierRole);
    return item;
}

} // namespace

KTStyleWidgetPrivate::KTStyleWidgetPrivate(KTStyleWidget* page) : q(page) {}

void KTStyleWidgetPrivate::Init()
{
    q->setObjectName(QString::fromLatin1(kStylePageContext));
    q->resize(601, 438);
    q->setWindowTitle(PageText("Form"));
    auto* outer = new QGridLayout(q);
    auto* grid = new QGridLayout;
    outer->addLayout(grid, 0, 0);
    outer->addItem(new QSpacerItem(20, 274, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    // The group side takes columns 0 to 2 and the preset side 3 to 6. In the button row each side
    // ends in an expanding spacer that takes the spare width.
    grid->addWidget(new QLabel(PageText("Groups:"), q), 0, 0, 1, 3);
    grid->addWidget(new QLabel(PageText("Presets:"), q), 0, 3, 1, 4);
    m_pGroupList = PageList(q, "m_pGroupList");
    m_pStyleList = PageList(q, "m_pStyleList");
    grid->addWidget(m_pGroupList, 1, 0, 1, 3);
    grid->addWidget(m_pStyleList, 1, 3, 1, 4);
    m_pNewGroup = PageButton(q, "m_pNewGroup", "New group");
    m_pDeleteGroup = PageButton(q, "m_pDeleteGroup", "Delete group");
    m_pNewStyle = PageButton(q, "m_pNewStyle", "New preset");
    m_pEditStyle = PageButton(q, "m_pEditStyle", "Edit preset");
    m_pDeleteStyle = PageButton(q, "m_pDeleteStyle", "Delete preset");
    m_pDeleteGroup->setEnabled(false);
    m_pEditStyle->setEnabled(false);
    m_pDeleteStyle->setEnabled(false);
    grid->addWidget(m_pNewGroup, 2, 0);
    grid->addWidget(m_pDeleteGroup, 2, 1);
    grid->addItem(new QSpacerItem(88, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    grid->addWidget(m_pNewStyle, 2, 3);
    grid->addWidget(m_pEditStyle, 2, 4);
    grid->addWidget(m_pDeleteStyle, 2, 5);
    grid->addItem(new QSpacerItem(13, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 6);

    // The Delete key acts on the list that has the keyboard focus.
    auto* deleteStyle = new QAction(m_pStyleList);
    deleteStyle->setShortcut(Qt::Key_Delete);
    // Both lists have an action on the same key; the widget context keeps each shortcut to its own
    // list, so the two do not clash as ambiguous.
    deleteStyle->setShortcutContext(Qt::WidgetShortcut);
    m_pStyleList->addAction(deleteStyle);
    QObject::connect(deleteStyle, &QAction::triggered, m_pDeleteStyle, &QPushButton::clicked);
    auto* deleteGroup = new QAction(m_pGroupList);
    deleteGroup->setShortcut(Qt::Key_Delete);
    deleteGroup->setShortcutContext(Qt::WidgetShortcut);
    m_pGroupList->addAction(deleteGroup);
    QObject::connect(deleteGroup, &QAction::triggered, m_pDeleteGroup, &QPushButton::clicked);

    QObject::connect(m_pDeleteGroup, &QPushButton::clicked, q, &KTStyleWidget::OnDeleteGroup);
    QObject::connect(m_pNewGroup, &QPushButton::clicked, q, &KTStyleWidget::OnNewGroup);
    QObject::connect(m_pNewStyle, &QPushButton::clicked, q, &KTStyleWidget::OnNewStyle);
    QObject::connect(m_pEditStyle, &QPushButton::clicked, q, &KTStyleWidget::OnEditStyle);
    QObject::connect(m_pDeleteStyle, &QPushButton::clicked, q, &KTStyleWidget::OnDeleteStyle);
    QObject::connect(m_pStyleList, &QListView::doubleClicked, q, &KTStyleWidget::OnStyleDoubleClicked);
    if (KTStyleManager* manager = KTStyleManager::Instance()) {
        QObject::connect(manager, &KTStyleManager::StyleGroupRegistered, q, &KTStyleWidget::OnNewGroupRegistered);
        QObject::connect(manager, &KTStyleManager::StyleRegistered, q, &KTStyleWidget::OnNewStyleRegistered);
        QObject::connect(manager, &KTStyleManager::StyleUnregistered, q, &KTStyleWidget::OnStyleUnregistered);
        QObject::connect(manager, &KTStyleManager::StyleGroupUnregistered, q, &KTStyleWidget::OnGroupUnregistered);
    }

    // setModel gives a view a new selection model, so the models must be set before the
    // selectionChanged connections are made.
    m_groups = new QStandardItemModel(0, 1, q);
    m_styles = new QStandardItemModel(0, 1, q);
    m_pGroupList->setModel(m_groups);
    m_pStyleList->setModel(m_styles);
    QObject::connect(m_pGroupList->selectionModel(), &QItemSelectionModel::selectionChanged, q,
                     &KTStyleWidget::OnGroupSelectionChanged);
    QObject::connect(m_pStyleList->selectionModel(), &QItemSelectionModel::selectionChanged, q,
                     &KTStyleWidget::OnStyleSelectionChanged);
    // Must come before ReloadGroups, which keeps row 0 and selects it when nothing else is
    // selected. That selection fires the connection made above and so fills the preset list for
    // the first time.
    m_groups->appendRow(Row(PageText("All"), QString()));
    ReloadGroups();
}

// Replaces the rows after "All" with the manager's groups, in its order: of four rows, 1 to 3 go.
// If no row is selected afterwards, "All" is, which refills the presets through
// OnGroupSelectionChanged.
void KTStyleWidgetPrivate::ReloadGroups()
{
    if (m_groups->rowCount() > 1)
        m_groups->removeRows(1, m_groups->rowCount() - 1);
    if (KTStyleManager* manager = KTStyleManager::Instance()) {
        for (KTStyleGroup* group : manager->GetGroups()) {
            if (group)
                m_groups->appendRow(Row(group->GetName(), group->GetUID()));
        }
    }
    if (!m_pGroupList->selectionModel()->hasSelection())
        m_pGroupList->selectionModel()->select(m_groups->index(0, 0), QItemSelectionModel::SelectCurrent);
}

// Null both for "All" and when no single row is selected; callers that must tell the two apart
// look at selectedRows themselves.
QString KTStyleWidgetPrivate::SelectedGroupUID() const
{
    const QModelIndexList rows = m_pGroupList->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().data(kIdentifierRole).toString() : QString();
}

KTStyle* KTStyleWidgetPrivate::SelectedStyle() const
{
    KTStyleManager* manager = KTStyleManager::Instance();
    const QModelIndexList rows = m_pStyleList->selectionModel()->selectedRows();
    if (!manager || rows.size() != 1)
        return nullptr;
    return manager->GetStyle(rows.first().data(kIdentifierRole).toString());
}

QModelIndex KTStyleWidgetPrivate::FindStyleRow(const QString& identifier) const
{
    for (int row = 0; row < m_styles->rowCount(); ++row) {
        const QModelIndex index = m_styles->index(row, 0);
        if (index.data(kIdentifierRole).toString() == identifier)
            return index;
    }
    return QModelIndex();
}

// Each call adds new connections, and a style connected twice would run the page's slots twice per
// change. So OnNewStyleRegistered first checks for an existing row, and selecting another group
// first disconnects the old rows.
void KTStyleWidgetPrivate::AddStyleRow(KTStyle* style)
{
    m_styles->appendRow(Row(style->GetName(), style->GetUID()));
    QObject::connect(style, &KTStyle::NameChanged, q, &KTStyleWidget::OnStyleNameChanged);
    QObject::connect(style, &KTStyle::GroupChanged, q, &KTStyleWidget::OnStyleGroupChanged);
}

// Must run before ClearPresets, because the styles are found through the identifiers in the rows.
// A style that the manager does not return is skipped.
void KTStyleWidgetPrivate::DisconnectPresetRows()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager)
        return;
    for (int row = 0; row < m_styles->rowCount(); ++row) {
        if (KTStyle* style = manager->GetStyle(m_styles->index(row, 0).data(kIdentifierRole).toString()))
            QObject::disconnect(style, nullptr, q, nullptr);
    }
}

// clear() also drops the columns, so the single column is set again.
void KTStyleWidgetPrivate::ClearPresets()
{
    m_styles->clear();
    m_styles->setColumnCount(1);
}

// selected holds only the newly selected rows, not the whole selection. Going from "All" to the
// group in row 2 gives one index, so "Delete group" is enabled and that group's styles are listed.
// A plain deselection gives none, and the presets are emptied.
void KTStyleWidgetPrivate::OnGroupSelectionChanged(const QItemSelection& selected)
{
    const QModelIndexList rows = selected.indexes();
    if (rows.size() != 1) {
        m_pDeleteGroup->setEnabled(false);
        ClearPresets();
        return;
    }
    const QModelIndex row = rows.first();
    m_pDeleteGroup->setEnabled(row.row() != 0);
    KTStyleManager* manager = KTStyleManager::Instance();
    QList<KTStyle*> styles;
    if (manager) {
        if (row.row() == 0)
            styles = manager->GetStyles();
        else if (KTStyleGroup* group = manager->GetGroup(row.data(kIdentifierRole).toString()))
            styles = group->GetStyles();
    }
    DisconnectPresetRows();
    ClearPresets();
    // styles stays empty without a manager, so the null pointer is not used here. Styles that the
    // manager does not know are left out, since their rows could not be resolved later.
    for (KTStyle* style : qAsConst(styles)) {
        if (style && manager->IsStyleRegistered(style->GetUID()))
            AddStyleRow(style);
    }
}

void KTStyleWidgetPrivate::OnStyleSelectionChanged(const QItemSelection& selected)
{
    const bool one = selected.indexes().size() == 1;
    m_pEditStyle->setEnabled(one);
    m_pDeleteStyle->setEnabled(one);
}

// Any dialog result but 1 ends here, with no group made and no event sent. The row is added by
// OnNewGroupRegistered, not here.
void KTStyleWidgetPrivate::OnNewGroup()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        NoManager(__LINE__);
        return;
    }
    QString name;
    if (KTInputTextDialog::GetInputText(PageText("New group"), PageText("Group name:"), name, q) != 1)
        return;
    manager->CreateGroup(name);
    VLApplication::SendStatisticsEvent(QStringLiteral("image_style_new_group"), 100);
}

void KTStyleWidgetPrivate::OnDeleteGroup()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        NoManager(__LINE__);
        return;
    }
    if (m_pGroupList->selectionModel()->selectedRows().size() != 1)
        return;
    manager->RemoveGroup(SelectedGroupUID());
    VLApplication::SendStatisticsEvent(QStringLiteral("image_style_delete_group"), 101);
}

void KTStyleWidgetPrivate::OnNewGroupRegistered(const QString& identifier)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (KTStyleGroup* group = manager ? manager->GetGroup(identifier) : nullptr)
        m_groups->appendRow(Row(group->GetName(), identifier));
}

// The search starts at row 1, so "All" is never removed. An unknown identifier changes nothing.
void KTStyleWidgetPrivate::OnGroupUnregistered(const QString& identifier)
{
    for (int row = 1; row < m_groups->rowCount(); ++row) {
        if (m_groups->index(row, 0).data(kIdentifierRole).toString() == identifier) {
            // Read before removeRow, after which this number belongs to the next row. The view may
            // move the selection to a neighbour when the row goes, so it is cleared afterwards,
            // which leaves no group chosen and no presets shown.
            const bool selected = m_pGroupList->selectionModel()->isRowSelected(row, QModelIndex());
            m_groups->removeRow(row);
            if (selected) {
                m_pGroupList->selectionModel()->clearSelection();
                m_pDeleteGroup->setEnabled(false);
                ClearPresets();
            }
            return;
        }
    }
}

void KTStyleWidgetPrivate::OnNewStyle()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        NoManager(__LINE__);
        return;
    }
    KTNewStyleDialog dialog(q);
    dialog.SetCurrentGroup(SelectedGroupUID());
    if (dialog.Exec(true) != 1)
        return;
    manager->CreateStyle(dialog.GetName(), manager->GetGroup(dialog.GetSelectedGroup()));
    VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_new"), 97);
}

// Adds a row only when exactly one group row is selected, the style is found and it is not listed
// yet. Under "All" any such style qualifies; under another group only one whose GetGroup is that
// same object.
void KTStyleWidgetPrivate::OnNewStyleRegistered(const QString& identifier)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    const QModelIndexList rows = m_pGroupList->selectionModel()->selectedRows();
    KTStyle* style = manager ? manager->GetStyle(identifier) : nullptr;
    if (rows.size() != 1 || !style || FindStyleRow(identifier).isValid())
        return;
    if (rows.first().row() != 0 && manager->GetGroup(rows.first().data(kIdentifierRole).toString()) != style->GetGroup())
        return;
    AddStyleRow(style);
}

void KTStyleWidgetPrivate::OnEditStyle()
{
    if (!KTStyleManager::Instance()) {
        NoManager(__LINE__);
        return;
    }
    if (KTStyle* style = SelectedStyle()) {
        KTStyleEditDialog dialog(style, q);
        dialog.Exec(true);
    }
}

void KTStyleWidgetPrivate::OnDeleteStyle()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_remove"), 94);
    KTMessageBox box(q);
    box.setWindowTitle(PageText("Warning"));
    box.SetIcon(KTMessageBox::WarningIcon);
    box.SetText(PageText("Do you want to remove the preset?"));
    box.AddButton(PageText("Yes, remove"), KTMessageBox::Yes);
    box.AddButton(PageText("No, don't remove"), KTMessageBox::No);
    box.SetDefaultButton(KTMessageBox::Yes);
    if (box.Exec(true) != KTMessageBox::Yes) {
        VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_remove_cancel"), 96);
        return;
    }
    VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_remove_confirm"), 95);
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        NoManager(__LINE__);
        return;
    }
    // Read after the box has closed, because the lists can change while its event loop runs;
    // unless exactly one row is selected then, nothing is removed.
    const QModelIndexList rows = m_pStyleList->selectionModel()->selectedRows();
    if (rows.size() == 1)
        manager->RemoveStyle(rows.first().data(kIdentifierRole).toString());
}

void KTStyleWidgetPrivate::OnStyleUnregistered(const QString& identifier)
{
    const QModelIndex row = FindStyleRow(identifier);
    if (row.isValid())
        m_styles->removeRow(row.row());
}

// Only the shown text changes; the identifier stays, so later lookups still find the row.
void KTStyleWidgetPrivate::OnStyleNameChanged(KTStyle* style, const QString& name)
{
    const QModelIndex row = FindStyleRow(style->GetUID());
    if (row.isValid())
        m_styles->setData(row, name, Qt::DisplayRole);
}

// With group A selected, a listed style moved to B leaves the list at once; under "All" it stays.
// The test is isNull and not isEmpty, so it depends on "All" being stored with QString(): an empty
// but non-null identifier would make styles vanish from "All".
void KTStyleWidgetPrivate::OnStyleGroupChanged(KTStyle* style)
{
    if (SelectedGroupUID().isNull())
        return;
    // DisconnectPresetRows finds styles through their rows, so the connections must go together
    // with this row.
    QObject::disconnect(style, nullptr, q, nullptr);
    const QModelIndex row = FindStyleRow(style->GetUID());
    if (row.isValid())
        m_styles->removeRow(row.row());
}

// ---------------------------------------------------------------------------

KTStyleWidget::KTStyleWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), d(new KTStyleWidgetPrivate(this))
{
    // Not done in the private constructor, because Init selects a group and that signal comes back
    // through this class's slots, which need d to be set.
    d->Init();
}

KTStyleWidget::~KTStyleWidget()
{
    // The lists, buttons and models are children of the page, so Qt deletes them; d owns none of
    // them.
    delete d;
}

void KTStyleWidget::OnNewGroup() { d->OnNewGroup(); }
void KTStyleWidget::OnDeleteGroup() { d->OnDeleteGroup(); }
void KTStyleWidget::OnNewStyle() { d->OnNewStyle(); }
void KTStyleWidget::OnEditStyle() { d->OnEditStyle(); }
void KTStyleWidget::OnDeleteStyle() { d->OnDeleteStyle(); }

void KTStyleWidget::OnStyleDoubleClicked(const QModelIndex& index)
{
    if (index.isValid())
        d->OnEditStyle();
}

void KTStyleWidget::OnGroupSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    d->OnGroupSelectionChanged(selected);
}

void KTStyleWidget::OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    d->OnStyleSelectionChanged(selected);
}

void KTStyleWidget::OnNewGroupRegistered(const QString& identifier) { d->OnNewGroupRegistered(identifier); }
void KTStyleWidget::OnGroupUnregistered(const QString& identifier) { d->OnGroupUnregistered(identifier); }
void KTStyleWidget::OnNewStyleRegistered(const QString& identifier) { d->OnNewStyleRegistered(identifier); }
void KTStyleWidget::OnStyleUnregistered(const QString& identifier) { d->OnStyleUnregistered(identifier); }

// The signal carries just the name, so the style is taken from sender(). That is null when the
// slot is called directly, and then nothing happens.
void KTStyleWidget::OnStyleNameChanged(const QString& name)
{
    if (auto* style = qobject_cast<KTStyle*>(sender()))
        d->OnStyleNameChanged(style, name);
}

void KTStyleWidget::OnStyleGroupChanged(KTStyleGroup*)
{
    if (auto* style = qobject_cast<KTStyle*>(sender()))
        d->OnStyleGroupChanged(style);
}
