/*
 * Drives the layers list: a QListView over a document's layer model, with its context menus, its
 * part of the Layer menu, its shortcuts and the rules for which entries are usable.
 * SetDocumentView binds the list to a view's model and document, and undoes the previous binding
 * first. Selection and lock changes are not handled directly; they are emitted as signals that
 * move a QStateMachine between locked and unlocked, and within unlocked between no, one and
 * several selected rows. Entering a state applies a table of enabled values, and a check slot then
 * settles what depends on the layers themselves. Emitting the current state's own signal again is
 * how the checks are re-run. Menu entries are found through maps keyed by the label they were
 * created with, so labels and lookups must change together.
 */
#include "KTLayersListView.h"

#include "KTItemProxyStyle.h"
#include "KTLayerDelegate.h"
#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "VLDocumentView.h"
#include "KTDuplicateLayerDialog.h"
#include "VLGroupDialog.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <VLApplication.h>
#include <VLMenuManager.h>
#include <VLStringHelper.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QUrl>

#include <cmath>

namespace {

// The Alt-hover cursors: the theme picture at 30 x 30 logical pixels.
QCursor LayersListCursor(const QString& name)
{
    // A picture that cannot be loaded yields the default cursor, so the list still works without
    // the theme file.
    QPixmap pixmap(VLStringHelper::DPIAdjustImageName(name));
    if (pixmap.isNull())
        return QCursor();
    const qreal dpr = pixmap.devicePixelRatio();
    // Scaling is done in device pixels and the ratio is set again afterwards. At a ratio of 2 the
    // picture becomes 60 x 60 pixels and still covers 30 x 30 logical ones. Leaving out the ratio
    // would show it twice as large.
    QPixmap scaled = pixmap.scaled(qRound(30 * dpr), qRound(30 * dpr), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(dpr);
    return QCursor(scaled);
}

// These numbers are compared with what GetLayerType returns, so they must stay equal to the
// document's own values.
constexpr int kKindRaster = 0;
constexpr int kKindText = 1;
constexpr int kKindAdjustment = 2;
constexpr int kKindGroup = 3;
constexpr int kKindFill = 4;
// A bit within the value of GetLayerLocks, so it is tested with & and not with ==.
constexpr uint kLockAll = 8;

// The source and target may be the same state. Such a transition leaves the state and enters it
// again, so its entered signal fires once more and the check slot connected to it runs with fresh
// data.
void AddSelfTransition(QState* from, QObject* sender, const char* signal, QState* to)
{
    from->addTransition(sender, signal, to);
}

} // namespace

KTLayersListView::KTLayersListView(QWidget* parent) : QListView(parent)
{
    // The order matters: CreateStateMachine looks up the shortcuts and the entries of the row and
    // Layer menus, and CreateLayerMenu connects its merge entry to one in the row menu.
    CreateShortcuts();
    CreateRowMenu();
    CreateEmptyAreaMenu();
    CreateLayerMenu();
    CreateStateMachine();
    // The adjustments plug-in connects its mask inversion; the state checks
    // enable it for a layer with a mask.
    m_invertMask->setEnabled(false);
    // The machine starts from the event loop, so no state has been entered yet when the
    // constructor returns.
    m_machine->start();

    m_keyHook = KestAppKeyHook::instance();
    if (m_keyHook) {
        connect(m_keyHook, &KestAppKeyHook::KeyPressed, this, &KTLayersListView::OnKeyPressed);
        connect(m_keyHook, &KestAppKeyHook::KeyReleased, this, &KTLayersListView::OnKeyReleased);
    }
    // The medium size has to match the entry that CreateEmptyAreaMenu checks, because that initial
    // check happens before its slot is connected and so does not reach the delegate.
    m_delegate = new KTLayerDelegate(1.0, KTLayerDelegate::MediumThumbnails, m_transform, this);
    setItemDelegate(m_delegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KTLayersListView::OnCustomContextMenuRequested);
    connect(this, &KTLayersListView::MakeSelectionFromLayerMask, this,
            &KTLayersListView::OnMakeSelectionFromLayerMask);
    connect(this, &KTLayersListView::MakeSelectionFromLayerTransparency, this,
            &KTLayersListView::OnMakeSelectionFromLayerTransparency);
    // With this mode the base class selects nothing on clicks or keys. Rows become selected
    // through the selection model.
    setSelectionMode(QAbstractItemView::NoSelection);
    viewport()->setAcceptDrops(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clipCursor = LayersListCursor(QStringLiteral("theme:clippingmask_clip.png"));
    m_releaseCursor = LayersListCursor(QStringLiteral("theme:clippingmask_release.png"));
    // The proxy (over the application's style) draws the drop indicator.
    m_proxyStyle = new KTItemProxyStyle;
    // QWidget::setStyle does not take ownership, which is why the proxy is kept in a member and
    // deleted in the destructor.
    setStyle(m_proxyStyle);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setContentsMargins(0, 0, 0, 0);
    viewport()->setContentsMargins(0, 0, 0, 0);
}

KTLayersListView::~KTLayersListView()
{
    m_machine->stop();
    // The proxy has to come off the widget before it is deleted, or the list would keep a pointer
    // to a destroyed style while the base classes are torn down.
    setStyle(nullptr);
    delete m_proxyStyle;
    // The model was given this list in SetDocumentView and may live longer than it, so the link is
    // cleared here.
    if (m_boundModel)
        m_boundModel->SetListView(nullptr);
    // A registered menu stays with the menu bar's owner.
    if (m_ownLayerMenu)
        delete m_layerMenu;
}

// ---------------------------------------------------------------------------
// Construction

void KTLayersListView::CreateShortcuts()
{
    // Builds a shortcut owned by the list and ties it to a slot without arguments.
    auto make = [this](const char* key, void (KTLayersListView::*slot)()) {
        auto* shortcut = new KTShortcut(this, QKeySequence(QLatin1String(key)));
        connect(shortcut, &KTShortcut::Activated, this, slot);
        return shortcut;
    };
    m_addSilent = make("Ctrl+Alt+Shift+N", &KTLayersListView::OnAddLayerSilent);
    m_duplicateSilent = make("Ctrl+Alt+Shift+/", &KTLayersListView::OnDuplicateLayerSilent);
    m_lowest = make("Alt+,", &KTLayersListView::OnLowestLayerSelect);
    m_topmost = make("Alt+.", &KTLayersListView::OnTopmostLayerSelect);
    m_previous = make("Alt+[", &KTLayersListView::OnPreviousLayerSelect);
    m_next = make("Alt+]", &KTLayersListView::OnNextLayerSelect);
    // The four navigation shortcuts stay off until the state machine enters a state that enables
    // them.
    for (KTShortcut* shortcut : {m_lowest, m_topmost, m_previous, m_next})
        shortcut->SetEnabled(false);
}

void KTLayersListView::CreateRowMenu()
{
    m_rowMenu = new QMenu(this);
    // Entries are stored under the label they are created with. Later setText calls do not change
    // the key, so "Create mask" still finds the entry while it reads "Remove mask". An unknown
    // label gives a null pointer, which most callers use without a test. A null slot marks an
    // entry whose action is connected elsewhere.
    auto add = [this](const QString& text, const char* slot) {
        QAction* action = m_rowMenu->addAction(text);
        if (slot)
            connect(action, SIGNAL(triggered()), this, slot);
        m_rowActions.insert(text, action);
        return action;
    };
    add(tr("New layer"), SLOT(OnAddLayer()));
    add(tr("Load image to layer"), SLOT(OnLoadImageToLayer()));
    add(tr("Duplicate layer"), SLOT(OnDuplicateLayer()));
    add(tr("Delete layer"), SLOT(OnDeleteLayer()));
    add(tr("Convert Text layer to image"), SLOT(OnConvertTextToImage()));
    m_rowMenu->addSeparator();
    add(tr("Create mask"), SLOT(OnCreateMask()));
    add(tr("Create clipping mask"), SLOT(OnCreateClippingMask()));
    add(tr("Group from Layers"), SLOT(OnCreateGroupFromLayers()));
    add(tr("Ungroup"), SLOT(OnUngroup()));
    add(tr("Load image to mask"), SLOT(OnLoadImageToMask()));
    add(tr("Enable mask"), nullptr);
    add(tr("Show layer mask"), SLOT(OnShowLayerMask()));
    // Its selection is made by the mask operations.
    add(tr("Create selection from mask"), SLOT(OnCreateSelectionFromMask()));
    m_rowMenu->addSeparator();
    m_colorMenu = m_rowMenu->addMenu(tr("Color"));
    // The loop steps through the enum as integers, so the colours from NoColor to Magenta must
    // stay consecutive.
    for (int value = VLGroupDialog::NoColor; value <= VLGroupDialog::Magenta; ++value) {
        const QPair<QString, QColor> label = VLGroupDialog::GetGroupColor(VLGroupDialog::Color(value));
        QAction* entry = m_colorMenu->addAction(label.first);
        entry->setData(label.second);
    }
    // Connecting the menu instead of its entries lets one slot serve the whole palette; it
    // receives the chosen action, whose data carries the colour.
    connect(m_colorMenu, &QMenu::triggered, this, &KTLayersListView::OnSetLayerColor);
    m_rowMenu->addSeparator();
    // It starts without a slot because its meaning depends on the selection: OnCheckSubstateOne
    // connects merging down, and OnCheckSubstate2Above connects merging the selected layers.
    add(tr("Merge Previous"), nullptr);
    // The layers panel opens the adjustment's settings and enables the entry.
    QAction* edit = add(tr("Edit adjustment"), nullptr);
    edit->setEnabled(false);
    connect(edit, &QAction::triggered, this, &KTLayersListView::EditAdjustment);
    m_filterMenu = m_rowMenu->addMenu(tr("Filter"));
}

void KTLayersListView::CreateEmptyAreaMenu()
{
    m_emptyMenu = new QMenu(this);
    m_thumbnailGroup = new QActionGroup(this);
    m_thumbnailGroup->setExclusive(true);
    const struct
    {
        const char* text;
        void (KTLayersListView::*slot)(bool);
    } entries[] = {
        {QT_TR_NOOP("No thumbnails"), &KTLayersListView::OnNoThumbnail},
        {QT_TR_NOOP("Small thumbnails"), &KTLayersListView::OnSmallThumbnail},
        {QT_TR_NOOP("Medium thumbnails"), &KTLayersListView::OnMediumThumbnail},
        {QT_TR_NOOP("Large thumbnails"), &KTLayersListView::OnLargeThumbnail},
    };
    for (const auto& entry : entries) {
        QAction* action = m_emptyMenu->addAction(tr(entry.text));
        action->setCheckable(true);
        // The comparison uses the untranslated text, so the default is found in any interface
        // language.
        action->setChecked(QLatin1String(entry.text) == QLatin1String("Medium thumbnails"));
        m_thumbnailGroup->addAction(action);
        // Because toggled is used, a change calls two slots. Going from medium to large gives
        // OnLargeThumbnail(true) and OnMediumThumbnail(false), so the slots must look at their
        // argument. Connecting after setChecked keeps the initial check silent.
        connect(action, &QAction::toggled, this, entry.slot);
    }
}

QAction* KTLayersListView::AddLayerMenuAction(int order, const QString& text, const QKeySequence& key, const char* slot)
{
    using M = VLMenuManager;
    // The order number is the entry's place in the registered menu, and it shares one numbering
    // with the submenus and separators that CreateLayerMenu requests.
    QAction* action = M::CreateAction(M::MenuRole(LayerMenuRole), order);
    if (!action)
        action = new QAction(this);
    action->setText(text);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The application-wide context lets the key work while the focus is outside the list, for
        // example in another window of the program.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (slot)
        connect(action, SIGNAL(triggered()), this, slot);
    m_layerActions.insert(text, action);
    return action;
}

void KTLayersListView::CreateLayerMenu()
{
    using M = VLMenuManager;
    const M::MenuRole role = M::MenuRole(LayerMenuRole);
    m_layerMenu = M::CreateMenu(role, tr("&Layer"));
    if (!m_layerMenu) {
        // Without the application's registry (or with a second list) the
        // menu is the list's own.
        m_layerMenu = new QMenu(tr("&Layer"));
        // This menu has no parent, so the flag tells the destructor to delete it. It also turns
        // off the registry for the entries, submenus and separators below.
        m_ownLayerMenu = true;
    }
    const bool registered = !m_ownLayerMenu;
    auto action = [&](int order, const QString& text, const char* key, const char* slot) {
        QAction* entry = registered ? AddLayerMenuAction(order, text, QKeySequence(QLatin1String(key)), slot) : nullptr;
        if (!entry) {
            entry = m_layerMenu->addAction(text);
            // The key is read at its first character, so an entry without a shortcut must pass an
            // empty string, never a null pointer.
            if (key[0]) {
                entry->setShortcut(QKeySequence(QLatin1String(key)));
                entry->setShortcutContext(Qt::ApplicationShortcut);
            }
            if (slot)
                connect(entry, SIGNAL(triggered()), this, slot);
            m_layerActions.insert(text, entry);
        }
        return entry;
    };
    auto submenu = [&](int order, const QString& title) {
        QMenu* menu = registered ? M::CreateMenu(role, order) : nullptr;
        if (!menu)
            menu = m_layerMenu->addMenu(title);
        menu->setTitle(title);
        return menu;
    };
    auto separator = [&](int order) {
        QAction* entry = registered ? M::CreateAction(role, order) : nullptr;
        if (!entry)
            entry = m_layerMenu->addSeparator();
        entry->setSeparator(true);
    };
    auto subAction = [&](QMenu* menu, const QString& prefix, const QString& text, const char* key, const char* slot) {
        QAction* entry = menu->addAction(text);
        if (key[0]) {
            entry->setShortcut(QKeySequence(QLatin1String(key)));
            entry->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (slot)
            connect(entry, SIGNAL(triggered()), this, slot);
        // Submenu entries are stored under "prefix/label" to keep short labels such as "Enable"
        // apart from other entries. The prefix is a fixed untranslated string while the label is
        // translated, and lookups must build the key the same way: "Layer mask/" + tr("Enable").
        m_layerActions.insert(prefix + QLatin1Char('/') + text, entry);
        return entry;
    };

    action(0, tr("New layer"), "Ctrl+Shift+N", SLOT(OnAddLayer()));
    action(1, tr("Delete layer"), "", SLOT(OnDeleteLayer()));
    action(2, tr("Duplicate layer"), "Ctrl+Shift+/", SLOT(OnDuplicateLayer()));
    action(3, tr("Convert Text layer to image"), "", SLOT(OnConvertTextToImage()));
    action(4, tr("Flatten image"), "Ctrl+Alt+Shift+F", SLOT(OnFlattenImage()));
    action(5, tr("Merge visible"), "Ctrl+Shift+E", SLOT(OnMergeVisible()));
    QAction* merge = action(6, tr("Merge down"), "", nullptr);
    // The Layer menu entry passes its click on to the row menu's entry. The checks therefore
    // connect and disconnect the merge slots on the row entry alone, while they set the enabled
    // state and text on both.
    connect(merge, &QAction::triggered, m_rowActions.value(tr("Merge Previous")), &QAction::trigger);
    action(7, tr("Group from layers"), "Ctrl+G", SLOT(OnCreateGroupFromLayersSilent()));
    action(8, tr("Ungroup"), "Ctrl+Shift+G", SLOT(OnUngroup()));
    separator(9);
    m_createMaskMenu = submenu(10, tr("Create layer mask"));
    const QString create = QStringLiteral("Create layer mask");
    subAction(m_createMaskMenu, create, tr("Reveal all"), "", SLOT(OnCreateRevealMask()));
    subAction(m_createMaskMenu, create, tr("Hide all"), "", SLOT(OnCreateHideMask()));
    subAction(m_createMaskMenu, create, tr("From transparency"), "", SLOT(OnMakeMaskFromTransparency()));
    subAction(m_createMaskMenu, create, tr("From source"), "", SLOT(OnMakeMaskFromSource()));
    subAction(m_createMaskMenu, create, tr("Reveal selection"), "", SLOT(OnCreateRevealSelectionMask()));
    subAction(m_createMaskMenu, create, tr("Hide selection"), "", SLOT(OnCreateHideSelectionMask()));
    action(11, tr("Remove layer mask"), "", SLOT(OnRemoveMask()));
    m_layerMaskMenu = submenu(12, tr("Layer mask"));
    const QString mask = QStringLiteral("Layer mask");
    // No slot here: OnCheckSubstateOne connects enabling or disabling, depending on the mask's
    // present state.
    subAction(m_layerMaskMenu, mask, tr("Enable"), "", nullptr);
    // Reached by the adjustments' mask inversion once it connects itself.
    m_invertMask = subAction(m_layerMaskMenu, mask, tr("Invert"), "", nullptr);
    subAction(m_layerMaskMenu, mask, tr("Create selection"), "", SLOT(OnCreateSelectionFromMask()));
    separator(13);
    m_arrangeMenu = submenu(14, tr("Arrange"));
    const QString arrange = QStringLiteral("Arrange");
    // CreateStateMachine tells these five apart by position: the first four work for one row or
    // several, the fifth, Reverse, needs several. A new or moved entry needs the i < 4 test there
    // adjusted as well.
    subAction(m_arrangeMenu, arrange, tr("Bring to front"), "Ctrl+Shift+]", SLOT(OnBringToFront()));
    subAction(m_arrangeMenu, arrange, tr("Bring forward"), "Ctrl+]", SLOT(OnBringForward()));
    subAction(m_arrangeMenu, arrange, tr("Send to back"), "Ctrl+Shift+[", SLOT(OnSendToBack()));
    subAction(m_arrangeMenu, arrange, tr("Send backward"), "Ctrl+[", SLOT(OnSendBackward()));
    subAction(m_arrangeMenu, arrange, tr("Reverse"), "", SLOT(OnReverse()));
}

void KTLayersListView::CreateStateMachine()
{
    m_machine = new QStateMachine(this);
    m_unlockedState = new QState(m_machine);
    m_zeroState = new QState(m_unlockedState);
    m_oneState = new QState(m_unlockedState);
    m_severalState = new QState(m_unlockedState);
    m_lockedState = new QState(m_machine);
    m_machine->setInitialState(m_unlockedState);
    // Every entry into the unlocked state passes through the zero state first, whatever is
    // selected. OnCheckSubstateZero therefore also runs after a lock is given back.
    m_unlockedState->setInitialState(m_zeroState);

    // Both lock signals are accepted in both outer states, so a repeated signal enters the same
    // state again and refreshes the entries.
    for (QState* top : {m_unlockedState, m_lockedState}) {
        AddSelfTransition(top, this, SIGNAL(DocumentLocked()), m_lockedState);
        AddSelfTransition(top, this, SIGNAL(DocumentUnlocked()), m_unlockedState);
    }
    // The selection signals are bound to the children of the unlocked state. While the document is
    // locked they have no transition to follow, so a selection change cannot enable anything.
    for (QState* child : {m_zeroState, m_oneState, m_severalState}) {
        AddSelfTransition(child, this, SIGNAL(SelectedZero()), m_zeroState);
        AddSelfTransition(child, this, SIGNAL(SelectedOne()), m_oneState);
        AddSelfTransition(child, this, SIGNAL(Selected2Above()), m_severalState);
    }

    // Row-menu entries: no row, one row, several, locked, unlocked; 0 off,
    // 1 on, -1 not assigned.
    struct Assignment
    {
        QObject* target;
        int zero, one, several, locked, unlocked;
    };
    // Both lookups yield null for a label that is not in the map, and the loop that fills the
    // states skips such rows.
    auto row = [this](const char* text) -> QObject* { return m_rowActions.value(tr(text)); };
    auto menu = [this](const QString& text) -> QObject* { return m_layerActions.value(text); };
    // The columns follow the struct: zero, one, several, locked, unlocked. "Duplicate layer" with
    // 0, 1, 0, 0, -1 is on for exactly one row and off for none, for several and while locked. A
    // -1 under one or several mostly means that the matching check slot decides, as with "Delete
    // layer", which depends on the other layers. The clipping entry stays enabled throughout,
    // since the checks show or hide it instead.
    QList<Assignment> table = {
        {row("New layer"), -1, -1, -1, 0, 1},
        {row("Load image to layer"), 0, -1, 0, 0, -1},
        {row("Duplicate layer"), 0, 1, 0, 0, -1},
        {row("Delete layer"), 0, -1, 0, 0, -1},
        {row("Convert Text layer to image"), 0, -1, 0, 0, -1},
        {row("Create mask"), 0, -1, 0, 0, -1},
        {row("Create clipping mask"), 1, -1, 1, 1, -1},
        {row("Create selection from mask"), 0, -1, 0, 0, -1},
        {row("Enable mask"), 0, -1, 0, 0, -1},
        {row("Show layer mask"), 0, -1, 0, 0, -1},
        {row("Load image to mask"), 0, -1, 0, 0, -1},
        {row("Merge Previous"), 0, -1, -1, 0, -1},
        {menu(tr("New layer")), 1, 1, 1, 0, 1},
        {m_addSilent, 1, 1, 1, 0, 1},
        {m_duplicateSilent, 1, 1, 1, 0, 1},
        {m_lowest, 1, 1, 1, 0, 1},
        {m_topmost, 1, 1, 1, 0, 1},
        {m_previous, 1, 1, 1, 0, 1},
        {m_next, 1, 1, 1, 0, 1},
        {menu(tr("Delete layer")), 0, -1, 0, 0, -1},
        {menu(tr("Duplicate layer")), 0, 1, 0, 0, -1},
        {menu(tr("Convert Text layer to image")), 0, -1, 0, 0, -1},
        {menu(tr("Flatten image")), -1, -1, -1, 0, -1},
        {menu(tr("Merge visible")), -1, -1, -1, 0, -1},
        {menu(tr("Merge down")), 0, -1, -1, 0, -1},
        {menu(tr("Group from layers")), 0, 1, 1, 0, -1},
        {menu(tr("Ungroup")), 0, 1, 0, 0, -1},
        {m_createMaskMenu->menuAction(), 0, -1, 0, 0, -1},
        {menu(tr("Remove layer mask")), 0, -1, 0, 0, -1},
        {m_layerMaskMenu->menuAction(), 0, -1, 0, 0, -1},
        {m_arrangeMenu->menuAction(), 0, 1, 1, 0, -1},
    };
    // The entries of the two mask submenus get the same values as the submenus' own menu actions,
    // so their state does not depend on the parent being disabled. They must have been created
    // before this point to be found.
    for (QAction* entry : m_createMaskMenu->actions())
        table.append({entry, 0, -1, 0, 0, -1});
    for (QAction* entry : m_layerMaskMenu->actions())
        table.append({entry, 0, -1, 0, 0, -1});
    const QList<QAction*> arrange = m_arrangeMenu->actions();
    for (int i = 0; i < arrange.size(); ++i)
        table.append(i < 4 ? Assignment{arrange.at(i), 0, 1, 1, 0, -1} : Assignment{arrange.at(i), 0, 0, 1, 0, -1});

    for (const Assignment& a : qAsConst(table)) {
        if (!a.target)
            continue;
        const QList<QPair<QState*, int>> values = {{m_zeroState, a.zero},
                                                   {m_oneState, a.one},
                                                   {m_severalState, a.several},
                                                   {m_lockedState, a.locked},
                                                   {m_unlockedState, a.unlocked}};
        // A negative value assigns nothing. The machine's default policy does not restore
        // properties on leaving a state, so such an entry keeps the value it had until a state or
        // a check slot sets it.
        for (const auto& value : values) {
            if (value.second >= 0)
                value.first->assignProperty(a.target, "enabled", value.second == 1);
        }
    }
    // The text is not put back when the state is left; OnCheckSubstateOne writes the label anew
    // when a single row is selected.
    m_severalState->assignProperty(m_rowActions.value(tr("Merge Previous")), "text", tr("Merge layers"));
    m_severalState->assignProperty(m_layerActions.value(tr("Merge down")), "text", tr("Merge layers"));

    connect(m_unlockedState, &QState::entered, this, &KTLayersListView::OnCheckDocumentUnlockSubstate);
    connect(m_zeroState, &QState::entered, this, &KTLayersListView::OnCheckSubstateZero);
    connect(m_oneState, &QState::entered, this, &KTLayersListView::OnCheckSubstateOne);
    connect(m_severalState, &QState::entered, this, &KTLayersListView::OnCheckSubstate2Above);
}

// ---------------------------------------------------------------------------
// Lookups

QAction* KTLayersListView::RowAction(const QString& name) const
{
    // The name is the translated label used at creation, not the text now shown. The result is
    // null for an unknown name.
    return m_rowActions.value(name);
}

QAction* KTLayersListView::LayerMenuAction(const QString& name) const
{
    // Entries of a submenu need the prefixed key, such as "Arrange/" followed by the translated
    // label. An unknown name gives null.
    return m_layerActions.value(name);
}

QList<KTShortcut*> KTLayersListView::ExtraShortcuts() const
{
    return {m_addSilent, m_duplicateSilent, m_lowest, m_topmost, m_previous, m_next};
}

KTDocumentModel* KTLayersListView::LayersModel() const
{
    // The result is null both without a model and with a model of another type, so callers have to
    // test it.
    return qobject_cast<KTDocumentModel*>(model());
}

KTDocumentInterface* KTLayersListView::Document() const
{
    KTDocumentModel* layers = LayersModel();
    return layers ? layers->GetDocument() : nullptr;
}

QList<int> KTLayersListView::SelectedRows() const
{
    QList<int> rows;
    // Callers may ask before a model has been set, when there is no selection model; that counts
    // as nothing selected.
    if (!selectionModel())
        return rows;
    // Rows are returned in the selection model's order, without sorting. A row is one less than
    // the layer index the document uses.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

QSize KTLayersListView::minimumSizeHint() const
{
    // Lets the surrounding layout shrink the list to nothing.
    return QSize(0, 0);
}

// ---------------------------------------------------------------------------
// Binding

void KTLayersListView::SetDocumentView(VLDocumentView* view)
{
    // The old view, document and model are let go before anything new is connected. This makes it
    // correct to call the method again with the same view, as OnDocumentChanged does, without
    // slots being connected twice.
    if (m_view)
        disconnect(m_view, &VLDocumentView::DocumentChanged, this, &KTLayersListView::OnDocumentChanged);
    if (m_boundDocument)
        disconnect(m_boundDocument, nullptr, this, nullptr);
    // A bound model is told that the list has gone. Without one, the selection model still present
    // is released here, because QAbstractItemView::setModel does not delete the one it replaces.
    if (m_boundModel) {
        disconnect(m_boundModel, nullptr, this, nullptr);
        m_boundModel->SetListView(nullptr);
    } else if (selectionModel())
        selectionModel()->deleteLater();
    m_boundDocument = nullptr;
    m_boundModel = nullptr;

    m_view = view;
    if (!view) {
        // Without a view the list is emptied, the delegate loses its history and the lock signal
        // switches the entries off. The widget itself is not disabled here.
        setModel(nullptr);
        if (m_delegate)
            m_delegate->SetHistoryStack(nullptr);
        emit DocumentLocked();
        return;
    }
    connect(view, &VLDocumentView::DocumentChanged, this, &KTLayersListView::OnDocumentChanged);
    KTDocumentModel* layers = view->GetModel();
    if (m_delegate)
        m_delegate->SetHistoryStack(view->GetHistory());
    if (!layers) {
        setModel(nullptr);
        emit DocumentLocked();
        return;
    }
    // Binding the same model again skips this block, which keeps the current selection. setModel
    // always creates an empty selection model of its own; if the view holds a layer selection,
    // that one takes its place, so the rows chosen earlier for this document come back.
    if (model() != layers) {
        setModel(layers);
        QItemSelectionModel* made = selectionModel();
        if (view->GetLayerSelection() && made != view->GetLayerSelection()) {
            setSelectionModel(view->GetLayerSelection());
            // The temporary selection model is dropped once it has been replaced; the view's own
            // one is never deleted here.
            if (made && made->model() == layers && made != view->GetLayerSelection())
                made->deleteLater();
        }
    }
    layers->SetListView(this);
    m_boundModel = layers;
    connect(layers, &QAbstractItemModel::rowsInserted, this, &KTLayersListView::OnRowsInserted);
    connect(layers, &QAbstractItemModel::rowsRemoved, this, &KTLayersListView::OnRowsRemoved);
    connect(layers, &KTDocumentModel::LayerSelectedChanged, this, &KTLayersListView::LayerFocusChanged);
    connect(layers, &KTDocumentModel::dropMimeDataSignal, this, &KTLayersListView::OnDropMimeData);

    // This refers to the selection inside the document, not to the rows. The call to
    // selectionChanged after it handles the rows: it is made by hand because rows already selected
    // when the model is bound send no change signal, yet the layer flags and the state have to
    // follow them.
    OnSelectionChanged();
    if (selectionModel())
        selectionChanged(selectionModel()->selection(), QItemSelection());
    ApplyMergeVisibleRule();
    // Hidden rows are kept by the list view and not by the model, so the members of collapsed
    // groups have to be hidden again after each binding.
    for (int row = 0; row < layers->rowCount(); ++row)
        setRowHidden(row, layers->IsLayerCollapsed(row));

    KTDocumentInterface* document = layers->GetDocument();
    if (!document) {
        emit DocumentLocked();
        return;
    }
    // Remembered separately so that the next call can disconnect from this very document even if
    // the view has moved on to another.
    m_boundDocument = document;
    connect(document, &KTDocumentInterface::VisibilityChanged, this, &KTLayersListView::OnVisibilityChanged);
    connect(document, &KTDocumentInterface::LocksChanged, this, &KTLayersListView::OnLocksChanged);
    connect(document, &KTDocumentInterface::Locked, this, &KTLayersListView::OnDocumentLocked);
    connect(document, &KTDocumentInterface::Unlocked, this, &KTLayersListView::OnDocumentUnlocked);
    connect(document, &KTDocumentInterface::SelectionChanged, this, &KTLayersListView::OnSelectionChanged);
    connect(document, &KTDocumentInterface::SizeChanged, this, &KTLayersListView::OnSetCanvasSize);
    connect(document, &KTDocumentInterface::LayerMaskCreated, this, &KTLayersListView::OnMaskCreated);
    connect(document, &KTDocumentInterface::LayerMaskDeleted, this, &KTLayersListView::OnMaskDeleted);
    connect(document, &KTDocumentInterface::MaskEnabled, this, &KTLayersListView::OnMaskEnabled);
    connect(document, &KTDocumentInterface::ClippingMaskCreated, this, &KTLayersListView::OnClippingMaskCreated);
    connect(document, &KTDocumentInterface::ClippingMaskReleased, this, &KTLayersListView::OnClippingMaskReleased);
    // As the document stands now: a lock taken while another document was
    // bound, or given back meanwhile (a stroke that ended while a window
    // closed), is not told again.
    if (document->GetLockState())
        OnDocumentLocked();
    else
        OnDocumentUnlocked();
    // SizeChanged reports later changes only, so the present size is passed on once at binding.
    OnSetCanvasSize(document->GetDocumentSize());
}

VLDocumentView* KTLayersListView::GetDocumentView() const
{
    return m_view;
}

void KTLayersListView::OnDocumentChanged()
{
    // The view stays the same but may now hold another model or document, so the whole binding is
    // made again.
    SetDocumentView(m_view);
}

void KTLayersListView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QListView::setSelectionModel(selectionModel);
    // Exchanging the selection model does not send a change signal for the rows it already holds,
    // so the count is announced here. A null model counts as nothing selected. setModel comes
    // through this override too, with its fresh empty selection.
    const int count = selectionModel ? selectionModel->selectedRows().size() : 0;
    if (count == 0)
        emit SelectedZero();
    else if (count == 1)
        emit SelectedOne();
    else
        emit Selected2Above();
}

void KTLayersListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    KTDocumentModel* layers = LayersModel();
    if (layers) {
        // The flags are cleared on every row first, so neither a former layer nor a former mask
        // stays marked. One selected row is then marked again; with several, no layer carries the
        // mark.
        for (int row = 0; row < layers->rowCount(); ++row) {
            layers->SetMaskSelected(row, false);
            layers->SetLayerSelected(row, false);
        }
    }
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        emit SelectedZero();
    } else if (rows.size() == 1) {
        if (layers)
            layers->SetLayerSelected(rows.first(), true);
        emit SelectedOne();
    } else {
        emit Selected2Above();
    }
    // A mask shown through OnShowLayerMask belongs to the earlier selection, so it is taken away
    // on any change.
    if (m_view)
        m_view->HideMask();
}

// ---------------------------------------------------------------------------
// Checks

void KTLayersListView::OnCheckDocumentUnlockSubstate()
{
    // The lock signals carry no selection count, so entering the unlocked state announces it again
    // to lead to the matching child state.
    const int count = SelectedRows().size();
    if (count == 0)
        emit SelectedZero();
    else if (count == 1)
        emit SelectedOne();
    else
        emit Selected2Above();
}

void KTLayersListView::OnCheckSubstateZero()
{
    const bool present = Document() != nullptr;
    // The table enables "New layer" on unlocking, but it needs a document to add to.
    m_rowActions.value(tr("New layer"))->setEnabled(present);
    m_layerActions.value(tr("New layer"))->setEnabled(present);
    m_addSilent->SetEnabled(present);
    // Locking turns these two off and the table has no value that turns them on again. Since
    // unlocking passes through the zero state, this is where they come back.
    m_layerActions.value(tr("Merge visible"))->setEnabled(present);
    m_layerActions.value(tr("Flatten image"))->setEnabled(present);
}

void KTLayersListView::UnbindMaskEnableEntries()
{
    // Either slot may be connected from an earlier check, so both are removed. Otherwise each new
    // entry into the state would add a connection, and one click would run the slot several times
    // or run both.
    for (QAction* entry : {m_rowActions.value(tr("Enable mask")), m_layerActions.value(QStringLiteral("Layer mask/Enable"))}) {
        disconnect(entry, SIGNAL(triggered()), this, SLOT(OnLayerMaskEnable()));
        disconnect(entry, SIGNAL(triggered()), this, SLOT(OnLayerMaskDisable()));
    }
}

void KTLayersListView::UnbindMergeEntry()
{
    // The row entry alone is cleared, because the Layer menu's entry merely triggers it.
    QAction* merge = m_rowActions.value(tr("Merge Previous"));
    disconnect(merge, SIGNAL(triggered()), this, SLOT(OnMergeDown()));
    disconnect(merge, SIGNAL(triggered()), this, SLOT(OnMergeLayers()));
}

void KTLayersListView::OnCheckSubstateOne()
{
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (!document || rows.isEmpty())
        return;
    // Layer indexes start at 1 for row 0, and the layer count is an exclusive upper bound. With
    // two rows, the layers are 1 and 2 and the count is 3.
    const uint l = uint(rows.first() + 1);
    const uint count = document->GetLayerCount();
    const int k = document->GetLayerType(l);
    const bool hasMask = document->HasLayerMask(l);
    const uint locks = document->GetLayerLocks(l);
    const bool lockAll = locks & kLockAll;
    const bool maskEmpty = document->GetMaskRect(l).isEmpty();
    const bool sel = document->HasSelection();
    // A higher index lies further down the list, so this is the layer directly below; it exists
    // only while b is less than count.
    const uint b = l + 1;
    auto rowAction = [this](const char* text) { return m_rowActions.value(tr(text)); };
    auto menuAction = [this](const QString& text) { return m_layerActions.value(text); };

    const bool text = k == kKindText;
    rowAction("Convert Text layer to image")->setEnabled(text);
    menuAction(tr("Convert Text layer to image"))->setEnabled(text);
    UnbindMaskEnableEntries();

    const bool canCreate = !hasMask && !lockAll;
    const QString create = QStringLiteral("Create layer mask/");
    menuAction(create + tr("Reveal all"))->setEnabled(canCreate);
    menuAction(create + tr("Hide all"))->setEnabled(canCreate);
    menuAction(create + tr("Reveal selection"))->setEnabled(canCreate && sel);
    menuAction(create + tr("Hide selection"))->setEnabled(canCreate && sel);
    // A mask can be derived from a layer's own content, which leaves out adjustments and groups.
    const bool fromPixels = canCreate && k != kKindAdjustment && k != kKindGroup;
    menuAction(create + tr("From transparency"))->setEnabled(fromPixels);
    menuAction(create + tr("From source"))->setEnabled(fromPixels);
    m_createMaskMenu->menuAction()->setEnabled(canCreate);
    menuAction(tr("Remove layer mask"))->setEnabled(hasMask && !lockAll);
    // The same entry creates or removes a mask, so it depends on the lock alone and not on whether
    // a mask exists.
    rowAction("Create mask")->setEnabled(!lockAll);
    rowAction("Create selection from mask")->setEnabled(hasMask && !maskEmpty);
    menuAction(QStringLiteral("Layer mask/") + tr("Create selection"))->setEnabled(hasMask && !maskEmpty);
    QAction* rowEnable = rowAction("Enable mask");
    QAction* menuEnable = menuAction(QStringLiteral("Layer mask/") + tr("Enable"));
    for (QAction* entry : {rowEnable, menuEnable, m_layerMaskMenu->menuAction()})
        entry->setEnabled(hasMask);
    m_invertMask->setEnabled(hasMask && !lockAll);

    // Delete: a layer goes only when a raster, text or fill layer stays.
    auto pixelKind = [](int kind) { return kind == kKindRaster || kind == kKindText || kind == kKindFill; };
    int pixelLayers = 0;
    for (uint i = 1; i < count; ++i)
        pixelLayers += pixelKind(document->GetLayerType(i)) ? 1 : 0;
    bool deletable = false;
    QAction* rowDelete = rowAction("Delete layer");
    rowDelete->setText(tr("Delete layer"));
    if (k == kKindAdjustment) {
        deletable = !lockAll;
    } else if (k == kKindGroup) {
        // Members of a group follow it directly: for a group at 2 with two members, they are 3 and
        // 4. If layer 1 is a raster and both members are pixel layers, pixelLayers is 3 and inside
        // is 2, so the group can go. Without any pixel layer outside, both numbers are equal and
        // it cannot.
        const uint n = document->GetGroupLayerCount(l);
        int inside = 0;
        for (uint i = l + 1; i <= l + n && i < count; ++i)
            inside += pixelKind(document->GetLayerType(i)) ? 1 : 0;
        deletable = pixelLayers != inside;
    } else {
        // The selected layer is itself among those counted, so two are needed for one to remain.
        deletable = pixelLayers >= 2 && !lockAll;
    }
    rowDelete->setEnabled(deletable);
    menuAction(tr("Delete layer"))->setEnabled(deletable);
    // The mask 0xA covers bits 2 and 8, and either of them blocks loading. A lock value of 1 or 4
    // lets it through, while 2, 8 or 10 does not.
    rowAction("Load image to layer")->setEnabled(k == kKindRaster && (locks & 0xA) == 0);
    rowAction("Load image to mask")->setEnabled(hasMask && !lockAll);
    rowAction("Show layer mask")->setEnabled(hasMask && !lockAll);

    QAction* maskEntry = rowAction("Create mask");
    // Both possible slots are removed before one is connected, since the state is entered
    // repeatedly and the entry may have changed its meaning since then.
    disconnect(maskEntry, SIGNAL(triggered()), this, SLOT(OnCreateMask()));
    disconnect(maskEntry, SIGNAL(triggered()), this, SLOT(OnRemoveMask()));
    if (hasMask) {
        maskEntry->setText(tr("Remove mask"));
        connect(maskEntry, SIGNAL(triggered()), this, SLOT(OnRemoveMask()));
        const bool enabled = document->IsMaskEnabled(l);
        for (QAction* entry : {rowEnable, menuEnable}) {
            entry->setText(enabled ? tr("Disable mask") : tr("Enable mask"));
            if (enabled)
                connect(entry, SIGNAL(triggered()), this, SLOT(OnLayerMaskDisable()));
            else
                connect(entry, SIGNAL(triggered()), this, SLOT(OnLayerMaskEnable()));
        }
    } else {
        maskEntry->setText(tr("Create mask"));
        connect(maskEntry, SIGNAL(triggered()), this, SLOT(OnCreateMask()));
    }

    QAction* clip = rowAction("Create clipping mask");
    disconnect(clip, SIGNAL(triggered()), this, SLOT(OnCreateClippingMask()));
    disconnect(clip, SIGNAL(triggered()), this, SLOT(OnReleaseClippingMask()));
    // Clipping needs a usable layer below in the same group, and the layer itself must not be a
    // group. For the last layer b equals count, so the first test fails and the document is not
    // asked about a layer that does not exist.
    const bool clippable = b < count && IsClippingCandidate(b)
                           && document->GetLayerGroup(l) == document->GetLayerGroup(b) && !document->IsGroup(l);
    clip->setVisible(clippable);
    if (document->IsClippingMask(l)) {
        clip->setText(tr("Release clipping mask"));
        connect(clip, SIGNAL(triggered()), this, SLOT(OnReleaseClippingMask()));
    } else {
        clip->setText(tr("Create clipping mask"));
        connect(clip, SIGNAL(triggered()), this, SLOT(OnCreateClippingMask()));
    }
    rowAction("Group from Layers")->setVisible(true);
    rowAction("Ungroup")->setVisible(k == kKindGroup);
    menuAction(tr("Ungroup"))->setEnabled(k == kKindGroup);

    UnbindMergeEntry();
    QAction* rowMerge = rowAction("Merge Previous");
    QAction* menuMerge = menuAction(tr("Merge down"));
    // Merging down needs both layers visible and in the same group, a lower layer that is not an
    // adjustment, and an upper one that is not a group.
    const bool mergeDown = document->IsLayerVisible(l) && b < count && document->GetLayerType(b) != kKindAdjustment
                           && document->IsLayerVisible(b) && k != kKindGroup && IsSameGroupAsBelow(l);
    for (QAction* entry : {rowMerge, menuMerge}) {
        entry->setEnabled(mergeDown);
        entry->setText(mergeDown ? tr("Merge down") : tr("Merge layers"));
    }
    menuMerge->setShortcut(mergeDown ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+E")));
    if (mergeDown)
        connect(rowMerge, SIGNAL(triggered()), this, SLOT(OnMergeDown()));
}

void KTLayersListView::OnCheckSubstate2Above()
{
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    QAction* rowMerge = m_rowActions.value(tr("Merge Previous"));
    QAction* menuMerge = m_layerActions.value(tr("Merge down"));
    // Merging starts disconnected and disabled, so the early return below leaves it off. It is
    // turned on again when the selection holds no group.
    UnbindMergeEntry();
    rowMerge->setEnabled(false);
    menuMerge->setEnabled(false);
    menuMerge->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    if (!document || rows.isEmpty())
        return;
    const uint count = document->GetLayerCount();
    // The first selected layer's group is the reference; a single layer from elsewhere, or a
    // selected group, makes sameGroup false.
    const uint g0 = document->GetLayerGroup(uint(rows.first() + 1));
    bool anyGroup = false;
    bool sameGroup = true;
    for (int row : rows) {
        const uint l = uint(row + 1);
        const bool group = document->IsGroup(l);
        anyGroup = anyGroup || group;
        sameGroup = sameGroup && !group && document->GetLayerGroup(l) == g0;
    }
    if (!anyGroup) {
        rowMerge->setEnabled(true);
        menuMerge->setEnabled(true);
        connect(rowMerge, SIGNAL(triggered()), this, SLOT(OnMergeLayers()));
    }
    QAction* clip = m_rowActions.value(tr("Create clipping mask"));
    disconnect(clip, SIGNAL(triggered()), this, SLOT(OnCreateClippingMask()));
    disconnect(clip, SIGNAL(triggered()), this, SLOT(OnReleaseClippingMask()));
    // One step turns the row into a layer index and another goes to the layer below: last row 3 is
    // layer 4, so b is 5.
    const uint b = uint(rows.last() + 2);
    if (b < count && IsClippingCandidate(b) && sameGroup) {
        clip->setVisible(true);
        clip->setText(tr("Create clipping mask"));
        connect(clip, SIGNAL(triggered()), this, SLOT(OnCreateClippingMask()));
    } else {
        clip->setVisible(false);
    }
    for (int row : rows) {
        // One clipping mask in the selection is enough to turn the entry into a release, even
        // where the test above hid it. Stopping at the first match keeps the release slot
        // connected once.
        if (document->IsClippingMask(uint(row + 1))) {
            disconnect(clip, SIGNAL(triggered()), this, SLOT(OnCreateClippingMask()));
            clip->setVisible(true);
            clip->setText(tr("Release clipping mask"));
            connect(clip, SIGNAL(triggered()), this, SLOT(OnReleaseClippingMask()));
            break;
        }
    }
    m_rowActions.value(tr("Group from Layers"))->setVisible(true);
    m_rowActions.value(tr("Ungroup"))->setVisible(false);
    QAction* rowDelete = m_rowActions.value(tr("Delete layer"));
    QAction* menuDelete = m_layerActions.value(tr("Delete layer"));
    rowDelete->setText(tr("Delete Layers"));

    // Collects what deleting the selection would remove, including the members of selected groups.
    // Selecting rows 0 and 1, where layer 2 is a group with two members, gives 1, 2, 3 and 4.
    QSet<uint> taken;
    bool locked = false;
    for (int row : rows) {
        const uint l = uint(row + 1);
        taken.insert(l);
        if (document->GetLayerLocks(l) & kLockAll)
            locked = true;
        if (document->IsGroup(l)) {
            const uint n = document->GetGroupLayerCount(l);
            for (uint i = l + 1; i <= l + n; ++i)
                taken.insert(i);
        }
        // The set may be incomplete after this, which does no harm: a locked layer rules out
        // deleting, and the set is not read then.
        if (locked)
            break;
    }
    bool deletable = false;
    if (!locked) {
        // Looks for one layer that would remain. With layers 1 and 3 taken and a group at 2
        // holding 3 and 4, layer 4 is not taken, so deleting is allowed. A group counts through
        // its remaining members, not by itself.
        for (uint i = 1; i < count && !deletable; ++i) {
            if (taken.contains(i))
                continue;
            const int kind = document->GetLayerType(i);
            if (kind == kKindRaster || kind == kKindText) {
                deletable = true;
            } else if (kind == kKindGroup) {
                const uint n = document->GetGroupLayerCount(i);
                for (uint j = i + 1; j <= i + n && !deletable; ++j)
                    deletable = !taken.contains(j);
            }
        }
    }
    rowDelete->setEnabled(deletable);
    menuDelete->setEnabled(deletable);
}

bool KTLayersListView::IsClippingCandidate(uint below) const
{
    KTDocumentInterface* document = Document();
    if (!document || below >= document->GetLayerCount())
        return false;
    // The argument is a layer index, not a row. An adjustment qualifies only when it is already a
    // clipping mask, so a chain of clipped layers can be continued through it.
    return document->GetLayerType(below) != kKindAdjustment || document->IsClippingMask(below);
}

bool KTLayersListView::IsSameGroupAsBelow(uint index) const
{
    KTDocumentInterface* document = Document();
    // The last layer has nothing below it, so the answer is false before the document is asked
    // about an index past the end.
    if (!document || index + 1 >= document->GetLayerCount())
        return false;
    return document->GetLayerGroup(index) == document->GetLayerGroup(index + 1);
}

QList<QModelIndex> KTLayersListView::GetVisibleRows() const
{
    QList<QModelIndex> rows;
    KTDocumentInterface* document = Document();
    if (!document)
        return rows;
    // Visible means the layer's own visibility in the document; rows hidden in the list because
    // their group is collapsed are still included. Layer i stands in row i - 1.
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        if (document->IsLayerVisible(i))
            rows.append(model()->index(int(i) - 1, 0));
    }
    return rows;
}

void KTLayersListView::ApplyMergeVisibleRule()
{
    // Merging needs at least two visible layers. This depends on the whole document and not on the
    // selection, so it is applied on visibility and row changes as well as at binding.
    m_layerActions.value(tr("Merge visible"))->setEnabled(GetVisibleRows().size() > 1);
}

void KTLayersListView::OnLocksChanged(uint, uint)
{
    // Emitting the signal enters the one-row state again, and OnCheckSubstateOne then reads the
    // new locks. While the document is locked the signal has no effect.
    if (SelectedRows().size() == 1)
        emit SelectedOne();
}

void KTLayersListView::OnVisibilityChanged(uint, bool)
{
    // Merging down depends on the visibility of the selected layer and of the one below it, so the
    // checks have to run again even though the selection is unchanged.
    const int count = SelectedRows().size();
    if (count == 1)
        emit SelectedOne();
    else if (count == 2)
        emit Selected2Above();
    ApplyMergeVisibleRule();
}

void KTLayersListView::OnCheckVisibleLayers(uint)
{
    ApplyMergeVisibleRule();
}

void KTLayersListView::OnRowsInserted(const QModelIndex&, int, int)
{
    ApplyMergeVisibleRule();
}

void KTLayersListView::OnRowsRemoved(const QModelIndex&, int, int)
{
    ApplyMergeVisibleRule();
}

void KTLayersListView::OnSelectionChanged()
{
    KTDocumentInterface* document = Document();
    // "Reveal all" is enabled when a single selected layer can take a new mask, so its state
    // stands for the mask and lock tests already made by OnCheckSubstateOne. The two selection
    // entries additionally need a selection in the document.
    const bool revealAll = m_layerActions.value(QStringLiteral("Create layer mask/") + tr("Reveal all"))->isEnabled();
    const bool on = revealAll && document && document->HasSelection();
    m_layerActions.value(QStringLiteral("Create layer mask/") + tr("Reveal selection"))->setEnabled(on);
    m_layerActions.value(QStringLiteral("Create layer mask/") + tr("Hide selection"))->setEnabled(on);
}

void KTLayersListView::OnDocumentLocked()
{
    // The whole widget is disabled as well as the entries, since the state machine does not stop
    // input to the list itself.
    setEnabled(false);
    emit DocumentLocked();
}

void KTLayersListView::OnDocumentUnlocked()
{
    // The entries are brought up to date before the list accepts input again, the reverse of the
    // order used for locking.
    emit DocumentUnlocked();
    setEnabled(true);
}

void KTLayersListView::OnShowLayerMask()
{
    // The mask stays shown until the row selection changes, when selectionChanged hides it.
    if (m_view)
        m_view->ShowMask();
}

void KTLayersListView::OnCustomContextMenuRequested(const QPoint& pos)
{
    // The position chooses the menu and nothing more; it does not select the row under the
    // pointer, so the entries reflect the current selection. For a scroll area the position is
    // given in viewport coordinates, hence the mapping through the viewport. Without a layer
    // model, a click on the empty area opens nothing.
    if (indexAt(pos).isValid())
        m_rowMenu->popup(viewport()->mapToGlobal(pos));
    else if (LayersModel())
        m_emptyMenu->popup(viewport()->mapToGlobal(pos));
}
