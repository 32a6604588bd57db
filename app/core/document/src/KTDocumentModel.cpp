// The layers model: binding, rows, role slots and row forwarders. Groups and
// visibility live in KTDocumentModelGroups.cpp, thumbnails in
// KTDocumentModelThumbnails.cpp, drags in KTDocumentModelDrops.cpp.

#include "KTDocumentModel.h"

#include "KTChannelModel.h"
#include "KTDocumentInterface.h"
#include "KTItemRole.h"

#include <VLCMSManager.h>

#include <QListView>
#include <QMatrix4x4>
#include <QSet>

KTDocumentModel::KTDocumentModel(QObject* parent) : QStandardItemModel(parent)
{
    // The watchers are children of the model, so QObject deletes them. They are connected once for
    // the model's whole life and are not among the connections that DisconnectDocument drops.
    m_documentWatcher = new QFutureWatcher<ThumbnailResult>(this);
    m_styledWatcher = new QFutureWatcher<QSharedPointer<QImage>>(this);
    m_layerWatcher = new QFutureWatcher<ThumbnailResult>(this);
    m_maskWatcher = new QFutureWatcher<ThumbnailResult>(this);
    connect(m_documentWatcher, &QFutureWatcherBase::resultReadyAt, this,
            &KTDocumentModel::OnMakeDocumentThumbnailRadyAt);
    connect(m_documentWatcher, &QFutureWatcherBase::finished, this, &KTDocumentModel::OnMakeDocumentThumbnailFinished);
    connect(m_styledWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTDocumentModel::OnStyledThumbnailReadyAt);
    connect(m_styledWatcher, &QFutureWatcherBase::finished, this, &KTDocumentModel::OnStyledThumbnailFinished);
    connect(m_layerWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTDocumentModel::OnMakeLayerThumbnailRadyAt);
    connect(m_layerWatcher, &QFutureWatcherBase::finished, this, &KTDocumentModel::OnMakeLayerThumbnailFinished);
    connect(m_maskWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTDocumentModel::OnMakeMaskThumbnailRadyAt);
    connect(m_maskWatcher, &QFutureWatcherBase::finished, this, &KTDocumentModel::OnMakeMaskThumbnailFinished);
    // Without a colour manager m_colorTransform is not created here, and working-space changes are
    // not followed.
    if (VLCMSManager* manager = VLCMSManager::GetInstance()) {
        connect(manager, &VLCMSManager::WorkingRGBIndexChanged, this, &KTDocumentModel::OnWorkingRGBIndexChanged);
        m_colorTransform = new KTRGBA32ColorProfileTransform;
    }
}

KTDocumentModel::~KTDocumentModel()
{
    // Thumbnail jobs are stopped before the rows and the colour transform go away, since their
    // results are meant for this model.
    StopThumbnailJobs(true);
    // The base version is named explicitly because this class's own removeRows refuses and would
    // leave the rows in place.
    QStandardItemModel::removeRows(0, rowCount());
    delete m_colorTransform;
    m_colorTransform = nullptr;
    if (m_document) {
        DisconnectDocument();
        // The document's pointer is cleared only if it still names this model; another model may
        // have been bound to the document since.
        if (m_document->GetModel() == this)
            m_document->SetModel(nullptr);
    }
}

// ---- binding ----------------------------------------------------------------

void KTDocumentModel::SetDocument(KTDocumentInterface* document)
{
    if (document == m_document)
        return;
    StopThumbnailJobs(false);
    // A hold belongs to a gesture on the document left.
    m_thumbnailsHeld = false;
    m_holdEnd = HoldEnd::Explicit;
    // One reset for the whole rebinding: the row changes inside it are not
    // announced one by one.
    beginResetModel();
    // Blocked after beginResetModel and restored before endResetModel, so that views receive both
    // reset signals but none of the row signals between them. The former state is put back rather
    // than forced to false, in case the caller had blocked signals already.
    const bool blocked = blockSignals(true);
    if (m_document) {
        DisconnectDocument();
        if (m_document->GetModel() == this)
            m_document->SetModel(nullptr);
    }
    m_document = document;
    {
        // The closing flag is shared with other threads and therefore changed under the jobs
        // mutex. It is cleared before ConnectDocument, whose FillModel pushes thumbnail tasks for
        // the new document.
        QMutexLocker locker(&m_jobsMutex);
        m_documentClosing = false;
    }
    if (m_document) {
        m_document->SetModel(this);
        ConnectDocument();
        // Size and working space are passed in by hand: the new document sends no signal for
        // values it had before it was connected.
        OnDocumentSizeChanged(m_document->GetDocumentSize());
        if (VLCMSManager* manager = VLCMSManager::GetInstance())
            OnWorkingRGBIndexChanged(manager->GetWorkingRGBIndex());
    }
    UpdateClippingMaskRole();
    blockSignals(blocked);
    endResetModel();
    // The reset showed every row again: members of collapsed groups go back
    // out of sight.
    CheckHiddenRows();
}

KTDocumentInterface* KTDocumentModel::GetDocument() const
{
    return m_document;
}

void KTDocumentModel::SetListView(QListView* view)
{
    m_listView = view;
    // The view starts with the groups collapsed as the document keeps them.
    CheckHiddenRows();
}

void KTDocumentModel::ConnectDocument()
{
    // Every connection made here goes into m_connections, so that DisconnectDocument can undo
    // exactly this binding.
    KTDocumentInterface* d = m_document;
    auto& c = m_connections;
    c << connect(d, &KTDocumentInterface::CompositionChanged, this, &KTDocumentModel::OnCompositionChanged);
    c << connect(d, &KTDocumentInterface::StyledCompositionChanged, this, &KTDocumentModel::OnStyledCompositionChanged);
    c << connect(d, &KTDocumentInterface::InBlending, this, [this](bool) { EndHoldWhenIdle(); });
    c << connect(d, &KTDocumentInterface::Stylizing, this, [this](bool) { EndHoldWhenIdle(); });
    c << connect(d, &QObject::destroyed, this, &KTDocumentModel::DocumentDestroyed);
    // A document released on the disposer's thread waits here for the jobs
    // that still read it.
    c << connect(d, &KTDocumentInterface::AboutToClose, this, &KTDocumentModel::OnDocumentAboutToClose,
                 Qt::DirectConnection);
    // The rows are filled before the layer signals are connected, because those slots address rows
    // by layer index and expect the table to match the document.
    FillModel();
    c << connect(d, &KTDocumentInterface::BlendModeChanged, this, &KTDocumentModel::BlendingModeChanged);
    c << connect(d, &KTDocumentInterface::LayerNameChanged, this, &KTDocumentModel::NameChanged);
    c << connect(d, &KTDocumentInterface::LocksChanged, this, &KTDocumentModel::LocksChanged);
    c << connect(d, &KTDocumentInterface::OpacityChanged, this, &KTDocumentModel::OpacityChanged);
    c << connect(d, &KTDocumentInterface::VisibilityChanged, this, &KTDocumentModel::VisibilityChanged);
    c << connect(d, &KTDocumentInterface::MaskEnabled, this, &KTDocumentModel::MaskEnabledChanged);
    c << connect(d, &KTDocumentInterface::MaskLinkedChanged, this, &KTDocumentModel::MaskLinkedChanged);
    c << connect(d, &KTDocumentInterface::LayerCreated, this, &KTDocumentModel::LayerCreated);
    c << connect(d, &KTDocumentInterface::LayerDeleted, this, &KTDocumentModel::LayerDeleted);
    c << connect(d, &KTDocumentInterface::LayerDuplicated, this, &KTDocumentModel::LayerDuplicated);
    c << connect(d, &KTDocumentInterface::LayerMaskCreated, this, &KTDocumentModel::LayerMaskCreated);
    c << connect(d, &KTDocumentInterface::LayerMaskDeleted, this, &KTDocumentModel::LayerMaskDeleted);
    c << connect(d, &KTDocumentInterface::ClippingMaskCreated, this, &KTDocumentModel::ClippingMaskCreated);
    c << connect(d, &KTDocumentInterface::ClippingMaskReleased, this, &KTDocumentModel::ClippingMaskReleased);
    c << connect(d, &KTDocumentInterface::CheckedGroup, this, &KTDocumentModel::CheckGroup);
    c << connect(d, &KTDocumentInterface::GroupCollapsed, this, &KTDocumentModel::CollapseGroup);
    c << connect(d, &KTDocumentInterface::GroupFromLayersCreated, this, &KTDocumentModel::GroupFromLayersCreated);
    c << connect(d, &KTDocumentInterface::GroupChanged, this, &KTDocumentModel::GroupChanged);
    c << connect(d, &KTDocumentInterface::Ungrouped, this, &KTDocumentModel::Ungrouped);
    c << connect(d, &KTDocumentInterface::ColorChanged, this, &KTDocumentModel::ColorChanged);
    c << connect(d, &KTDocumentInterface::LayerPositionChanged, this, &KTDocumentModel::LayerPositionChanged);
    c << connect(d, &KTDocumentInterface::MaskPositionChanged, this, &KTDocumentModel::LayerMaskPositionChanged);
    c << connect(d, &KTDocumentInterface::SizeChanged, this, &KTDocumentModel::OnDocumentSizeChanged);
    c << connect(d, &KTDocumentInterface::LayerDataChanged, this, &KTDocumentModel::OnLayerDataChanged);
    c << connect(d, &KTDocumentInterface::LayerMaskChanged, this, &KTDocumentModel::OnMaskDataChanged);
    c << connect(d, &KTDocumentInterface::LayersSequenceChanged, this, &KTDocumentModel::OnLayersSequenceChanged);
    // The channel model listens to this model's thumbnails, not to the document. These connections
    // are stored with the others, so the channels of a document that was left no longer hear from
    // this model.
    if (KTChannelModel* channels = d->GetChannelModel()) {
        c << connect(this, &KTDocumentModel::DocumentThumbnailChanged, channels,
                     &KTChannelModel::OnDocumentThumbnailChanged);
        c << connect(this, &KTDocumentModel::StyledThumbnailChanged, channels,
                     &KTChannelModel::OnStyledThumbnailChanged);
        // Called once directly, since a thumbnail signal sent before the connection would have
        // been missed.
        channels->OnDocumentThumbnailChanged();
    }
}

void KTDocumentModel::DisconnectDocument()
{
    // Disconnecting by handle leaves alone what the constructor connected, and also connections
    // that other objects made to the same document.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void KTDocumentModel::DocumentDestroyed()
{
    // The destroyed document's registration is gone with it.
    m_connections.clear();
    // The destroyed signal comes from QObject's destructor, when the derived parts of the document
    // are gone. No document method may be called here, and the pointer is dropped before the rows
    // so that nothing reached by clearing them finds it.
    m_document = nullptr;
    QStandardItemModel::clear();
}

void KTDocumentModel::FillModel()
{
    QStandardItemModel::clear();
    if (!m_document)
        return;
    const uint count = m_document->GetLayerCount();
    // Layer 0 has no row, and layer i stands in row i - 1: with a count of 4, layers 1 to 3 fill
    // rows 0 to 2. Going upwards matters, because initializeItem looks for the row of a group that
    // precedes its members.
    for (uint i = 1; i < count; ++i) {
        auto* item = new QStandardItem;
        initializeItem(item, i);
        appendRow(item);
    }
}

// Writes the document's present state of one layer into an item's roles. It serves new items,
// which are not in the table yet, as well as existing rows refreshed by ReinitializeItem, and it
// requests both thumbnails again each time.
void KTDocumentModel::initializeItem(QStandardItem* item, uint index)
{
    KTDocumentInterface* d = m_document;
    if (!item || !d)
        return;
    item->setText(d->GetLayerName(index));
    PushLayerThumbnailTask(index);
    item->setData(d->GetLayerOpacity(index), OpacityRole);
    PushMaskThumbnailTask(index);
    item->setData(uint(d->GetLayerBlendMode(index)), BlendModeRole);
    item->setData(d->IsLayerVisible(index), VisibleRole);
    item->setData(d->GetLayerLocks(index), LockFlagsRole);
    item->setData(d->IsMaskLinked(index), MaskLinkedRole);
    item->setData(d->IsMaskEnabled(index), MaskEnabledRole);
    item->setData(d->GetLayerRect(index), LayerRectRole);
    item->setData(d->IsClippingMask(index), ClippingMaskRole);
    bool hidden = !d->IsGroupChainVisible(index);
    if (d->IsClippingMask(index + 1) && RoleOf<bool>(this->item(int(index)), InheritedHiddenRole))
        hidden = true;
    item->setData(hidden, InheritedHiddenRole);
    item->setData(d->GetLayerColor(index), ColorLabelRole);
    item->setData(d->IsGroup(index), GroupRole);
    // Depth starts at 0 and becomes the parent's depth plus one if the layer is in a group whose
    // row exists. For layer 5 in group 3, the parent is row 2; if that has depth 1, layer 5 gets
    // 2.
    item->setData(0, GroupDepthRole);
    item->setData(d->IsGroupCollapsed(index), GroupCollapsedRole);
    const uint group = d->GetLayerGroup(index);
    if (group > 0) {
        if (QStandardItem* parent = this->item(int(group) - 1)) {
            item->setData(RoleOf<int>(parent, GroupDepthRole) + 1, GroupDepthRole);
            // A plain pointer without ownership, which does not become null when the parent row is
            // deleted. ParentOf compares it with the present rows before it is used.
            item->setData(QVariant::fromValue<void*>(parent), ParentGroupRole);
            item->setData(d->IsInCollapsedGroup(index), CollapsedHiddenRole);
        }
    }
}

// Compares addresses and never dereferences the argument, so it can be asked about a pointer whose
// item has been deleted. The search goes through all rows, which makes ParentOf linear in their
// number.
bool KTDocumentModel::Holds(const QStandardItem* item) const
{
    if (!item)
        return false;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        if (this->item(row) == item)
            return true;
    return false;
}

QStandardItem* KTDocumentModel::ParentOf(const QStandardItem* item) const
{
    // Only a parent still among the rows is followed: a stale pointer left
    // by an unusual signal order is never read.
    auto* parent = static_cast<QStandardItem*>(RoleOf<void*>(item, ParentGroupRole));
    return Holds(parent) ? parent : nullptr;
}

// ---- model overrides ------------------------------------------------------------

bool KTDocumentModel::removeRows(int, int, const QModelIndex&)
{
    // Views cannot delete rows: the rows follow the document's signals.
    return false;
}

Qt::ItemFlags KTDocumentModel::flags(const QModelIndex& index) const
{
    if (index.isValid() && m_document)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
               Qt::ItemIsEnabled;
    // An invalid index stands for the area outside the rows, so a drop is accepted between rows or
    // in an empty list as well.
    return Qt::ItemIsDropEnabled;
}

// ---- forwarders -------------------------------------------------------------

#define KT_MODEL_GET(Name, Type, call, fallback)                                                           \
    Type KTDocumentModel::Name(int row) const                                                              \
    {                                                                                                      \
        return m_document ? Type(m_document->call(uint(row + 1))) : Type(fallback);                       \
    }
// Row r is layer r + 1, so SetVisible(0, false) reaches layer 1. The setters leave the item's
// roles untouched: the row follows when the document emits its signal and a slot such as
// VisibilityChanged stores the value. Without a document the setters do nothing and the getters
// return their fallback.
#define KT_MODEL_SET(Name, Type, call)                                                                     \
    void KTDocumentModel::Name(int row, Type value)                                                        \
    {                                                                                                      \
        if (m_document)                                                                                    \
            m_document->call(uint(row + 1), value);                                                        \
    }

KT_MODEL_GET(GetName, QString, GetLayerName, QString())
KT_MODEL_GET(GetVisible, bool, IsLayerVisible, false)
KT_MODEL_GET(GetMaskEnabled, bool, IsMaskEnabled, false)
KT_MODEL_GET(GetMaskLinked, bool, IsMaskLinked, false)
KT_MODEL_GET(GetLockFlags, unsigned, GetLayerLocks, 0)
KT_MODEL_GET(GetBlendingMode, unsigned, GetLayerBlendMode, 0)
KT_MODEL_SET(SetVisible, bool, SetLayerVisible)
KT_MODEL_SET(SetOpacity, double, SetLayerOpacity)
KT_MODEL_SET(SetLockFlags, unsigned, SetLayerLocks)
KT_MODEL_SET(SetMaskEnabled, bool, SetMaskEnabled)
KT_MODEL_SET(SetMaskLinked, bool, SetMaskLinked)
KT_MODEL_SET(SetName, const QString&, SetLayerName)
KT_MODEL_SET(SetLayerOffset, const QPoint&, SetLayerPosition)
KT_MODEL_SET(SetMaskOffset, const QPoint&, SetMaskPosition)
KT_MODEL_SET(SetTextLayerOffset, const QPoint&, SetTextPosition)

#undef KT_MODEL_GET
#undef KT_MODEL_SET

void KTDocumentModel::SetBlendingMode(int row, unsigned mode)
{
    // Written out because the model takes the mode as unsigned and the document as int, which the
    // setter macro with its single type does not convert explicitly.
    if (m_document)
        m_document->SetLayerBlendMode(uint(row + 1), int(mode));
}

QPoint KTDocumentModel::GetLayerOffset(int row) const
{
    return m_document ? m_document->GetLayerRect(uint(row + 1)).topLeft() : QPoint(0, 0);
}

QPoint KTDocumentModel::GetMaskOffset(int row) const
{
    return m_document ? m_document->GetMaskRect(uint(row + 1)).topLeft() : QPoint(0, 0);
}

QTransform KTDocumentModel::GetTextLayerTransformation(int row) const
{
    return m_document ? m_document->GetTextTransformation(uint(row + 1)).toTransform() : QTransform();
}

void KTDocumentModel::CreateLayer(const QString& name, int row)
{
    // The new layer is requested at the index that the given row has now, so it takes that row's
    // place. The row itself appears later, through LayerCreated.
    if (m_document)
        m_document->InsertLayer(name, uint(row + 1));
}

void KTDocumentModel::DeleteLayer(int row)
{
    if (m_document)
        m_document->DeleteLayer(uint(row + 1));
}

void KTDocumentModel::DuplicateLayer(int row)
{
    if (m_document)
        m_document->DuplicateLayer(uint(row + 1), QString());
}

void KTDocumentModel::RemoveMask(int row)
{
    if (m_document)
        m_document->DeleteLayerMask(uint(row + 1));
}

void KTDocumentModel::CreateMask(int row, bool type)
{
    if (!m_document)
        return;
    // The mask is handed over with a resolution but no size or pixels; what it starts with is left
    // to the document, which also receives the type unchanged.
    VLImageRGBA32 mask;
    mask.SetDPI(96);
    m_document->CreateLayerMask(uint(row + 1), mask, type);
}

// ---- own roles --------------------------------------------------------------

double KTDocumentModel::GetOpacity(int row) const
{
    // Read from the row, not from the document, so it is the value last stored by OpacityChanged
    // or initializeItem. A row outside the table gives 0.
    return data(index(row, 0), OpacityRole).toDouble();
}

bool KTDocumentModel::GetLayerSelected(int row) const
{
    return RoleOf<bool>(item(row), LayerSelectedRole);
}

bool KTDocumentModel::GetMaskSelected(int row) const
{
    return RoleOf<bool>(item(row), MaskSelectedRole);
}

bool KTDocumentModel::IsLayerCollapsed(int row) const
{
    // Tells whether the row itself is out of sight inside a collapsed group.
    // IsGroupCollapseChecked asks the other question, whether this row is a group that is
    // collapsed.
    return RoleOf<bool>(item(row), CollapsedHiddenRole);
}

bool KTDocumentModel::IsGroupCollapseChecked(int row) const
{
    const QStandardItem* it = item(row);
    return RoleOf<bool>(it, GroupRole) && RoleOf<bool>(it, GroupCollapsedRole);
}

bool KTDocumentModel::GetClippingMaskGroupEnable(int row) const
{
    if (!m_document || !m_document->IsClippingMask(uint(row + 1)))
        return false;
    return RoleOf<bool>(item(row), InheritedHiddenRole);
}

bool KTDocumentModel::GetGroupIndex(int row, int& groupRow) const
{
    // Going through ParentOf means that a stale parent counts as no group. In that case groupRow
    // keeps the value the caller gave it.
    const QStandardItem* parent = ParentOf(item(row));
    if (!parent)
        return false;
    groupRow = parent->row();
    return true;
}

QStandardItem* KTDocumentModel::GetGroupItem(QStandardItem* item) const
{
    // Returns the pointer as stored, without the check against the present rows that ParentOf
    // makes.
    return static_cast<QStandardItem*>(RoleOf<void*>(item, ParentGroupRole));
}

void KTDocumentModel::SetLayerSelected(int row, bool selected)
{
    QStandardItem* it = item(row);
    // A missing row or an unchanged state ends here, so the signal is sent for real changes only.
    // It carries the new state but not the row.
    if (!it || RoleOf<bool>(it, LayerSelectedRole) == selected)
        return;
    it->setData(selected, LayerSelectedRole);
    emit LayerSelectedChanged(selected);
}

void KTDocumentModel::SetMaskSelected(int row, bool selected)
{
    QStandardItem* it = item(row);
    if (!it || RoleOf<bool>(it, MaskSelectedRole) == selected)
        return;
    it->setData(selected, MaskSelectedRole);
    emit MaskSelectedChanged(selected);
}

// ---- role slots ---------------------------------------------------------------

#define KT_ROLE_SLOT(Name, Type, role, value)                                                              \
    void KTDocumentModel::Name(uint index, Type v)                                                         \
    {                                                                                                      \
        if (QStandardItem* it = item(int(index) - 1))                                                      \
            it->setData(value, role);                                                                      \
    }

// These slots take a layer index and write to row index - 1. Index 0 gives row -1, for which item
// returns null, so a signal about layer 0 changes nothing.
KT_ROLE_SLOT(BlendingModeChanged, uint, BlendModeRole, v)
KT_ROLE_SLOT(LocksChanged, uint, LockFlagsRole, v)
KT_ROLE_SLOT(VisibilityChanged, bool, VisibleRole, v)
KT_ROLE_SLOT(MaskEnabledChanged, bool, MaskEnabledRole, v)
KT_ROLE_SLOT(MaskLinkedChanged, bool, MaskLinkedRole, v)

#undef KT_ROLE_SLOT

void KTDocumentModel::OpacityChanged(uint, double)
{
    // The value comes queued from the document's opacity thread: layers may
    // have come or gone since it named its index, so every row takes the
    // opacity its layer has now.
    if (!m_document)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* it = item(row);
        // The row is matched with its layer at this moment, and the index and value that came with
        // the signal are ignored.
        const double opacity = m_document->GetLayerOpacity(uint(row + 1));
        if (it && it->data(OpacityRole) != QVariant(opacity))
            it->setData(opacity, OpacityRole);
    }
}

void KTDocumentModel::NameChanged(uint index, QString, QString newName)
{
    if (QStandardItem* it = item(int(index) - 1))
        it->setText(newName);
}

void KTDocumentModel::ColorChanged(uint index, QColor color)
{
    if (!m_document || int(index) - 1 < 0 || int(index) - 1 >= rowCount())
        return;
    item(int(index) - 1)->setData(color, ColorLabelRole);
}

void KTDocumentModel::LayerCreated(uint index)
{
    if (!m_document || index == 0)
        return;
    auto* it = new QStandardItem;
    // Filled before insertion, so views see a complete row at once. Its group, if any, stands at a
    // lower index and is found in a row that the insertion does not shift.
    initializeItem(it, index);
    // A layer that landed past the rows (the document appends) becomes the
    // last row.
    insertRow(std::min(int(index) - 1, rowCount()), it);
}

void KTDocumentModel::LayerDuplicated(uint index)
{
    if (!m_document || index == 0)
        return;
    // A copy of a group comes with copies of everything inside it, one row
    // each, the group's first so that its members find their parent.
    const uint members = m_document->IsGroup(index) ? m_document->GetGroupLayerCount(index) : 0;
    // The loop includes the group itself: for a group at index 4 with two layers inside, rows are
    // created for 4, 5 and 6. For a plain layer members is 0 and it runs once.
    for (uint k = 0; k <= members; ++k)
        LayerCreated(index + k);
}

// Takes out the row of a deleted layer and, for a group, the rows that went with it, then repairs
// rows whose group has vanished. The document has already removed its layers when this runs, so
// before removeRows only the items' own roles describe the old structure, and after it the
// document can be asked again.
void KTDocumentModel::LayerDeleted(uint index)
{
    const int row = int(index) - 1;
    QStandardItem* it = item(row);
    if (!m_document || !it)
        return;
    // Parents are followed only while they are among the rows, and never
    // further than there are rows.
    QSet<const QStandardItem*> rows;
    for (int r = 0; r < rowCount(); ++r)
        rows.insert(item(r));
    auto parentOf = [&rows](const QStandardItem* child) {
        auto* parent = static_cast<const QStandardItem*>(RoleOf<void*>(child, ParentGroupRole));
        return rows.contains(parent) ? parent : nullptr;
    };
    // Walks up the chain of parents and tells whether one of them satisfies isGroup. The guard
    // ends the walk after as many steps as there are rows, so parent pointers that form a circle
    // cannot hang it.
    auto inside = [&](const QStandardItem* child, auto&& isGroup) {
        int guard = rowCount();
        for (const QStandardItem* group = parentOf(child); group && guard-- > 0; group = parentOf(group))
            if (isGroup(group))
                return true;
        return false;
    };
    // The document takes a group away with the run of rows that follows it
    // inside it; members further off stay and move to the top level.
    int count = 0;
    // With a group in row 0, its members in rows 1, 2 and 4 and an outside layer in row 3, count
    // becomes 2: rows 0 to 2 leave, and the member in row 4 stays.
    if (RoleOf<bool>(it, GroupRole))
        while (row + 1 + count < rowCount() &&
               inside(item(row + 1 + count), [it](const QStandardItem* group) { return group == it; }))
            ++count;
    QSet<const QStandardItem*> leaving;
    for (int r = row; r <= row + count; ++r)
        leaving.insert(item(r));
    auto leaves = [&leaving](const QStandardItem* group) { return leaving.contains(group); };
    // The rows a group that goes leaves behind, and every row inside them.
    QList<QStandardItem*> moved;
    // Collected before the removal, because afterwards the parent pointers of these rows would
    // refer to deleted items and could no longer be matched. Rows nested deeper are included,
    // since their depth changes too.
    for (int r = 0; r < rowCount(); ++r) {
        QStandardItem* other = item(r);
        if (!leaving.contains(other) && inside(other, leaves))
            moved.append(other);
    }
    // The base version again, as this class's override refuses. It deletes the items, so it and
    // the pointers in leaving must not be read below this point.
    QStandardItemModel::removeRows(row, count + 1);
    if (moved.isEmpty())
        return;
    // Their groups are the document's now, the rows lining up with its
    // layers again.
    for (QStandardItem* other : qAsConst(moved)) {
        const uint group = m_document->GetLayerGroup(uint(other->row() + 1));
        other->setData(QVariant::fromValue<void*>(group > 0 ? item(int(group) - 1) : nullptr), ParentGroupRole);
    }
    // A second pass, because depth is counted along the parents and a parent may itself be a moved
    // row. Every parent pointer has to be corrected before the first chain is followed.
    for (QStandardItem* other : qAsConst(moved)) {
        const int at = other->row();
        int depth = 0;
        // Counts the enclosing groups: none gives depth 0, a group inside another group gives its
        // members depth 2. The row count limits the walk if the chain should be circular.
        for (const QStandardItem* group = ParentOf(other); group && depth < rowCount(); group = ParentOf(group))
            ++depth;
        other->setData(depth, GroupDepthRole);
        other->setData(m_document->IsInCollapsedGroup(uint(at + 1)), CollapsedHiddenRole);
        // Shown as hidden when an enclosing group is invisible, or when IsHiddenByBase reports it
        // for the row.
        other->setData(!m_document->IsGroupChainVisible(uint(at + 1)) || IsHiddenByBase(at), InheritedHiddenRole);
    }
    CheckHiddenRows();
}

// Reads a row again from the document after a change that touches more than one role. It also
// requests the layer and mask thumbnails anew, through initializeItem.
void KTDocumentModel::ReinitializeItem(uint index)
{
    QStandardItem* it = item(int(index) - 1);
    if (!m_document || !it)
        return;
    initializeItem(it, index);
    // The rule of a new row sees enclosing groups only: a clipping mask is
    // also shown hidden while its base is.
    if (m_document->IsClippingMask(index)) {
        const uint count = m_document->GetLayerCount();
        uint base = index;
        // Clipping masks are stacked in front of their base, so the search goes to higher indexes.
        // If layers 2 and 3 are clipping masks and 4 is not, layer 2 finds base 4 and is shown
        // hidden when layer 4 is invisible.
        while (base < count && m_document->IsClippingMask(base))
            ++base;
        // When the clipping masks run to the end of the document there is no base, and the value
        // set by initializeItem stays.
        if (base < count)
            it->setData(!(m_document->IsGroupChainVisible(index) && m_document->IsLayerVisible(base)),
                        InheritedHiddenRole);
    }
}

void KTDocumentModel::LayerMaskCreated(uint index, bool)
{
    ReinitializeItem(index);
}

void KTDocumentModel::LayerMaskDeleted(uint index)
{
    QStandardItem* it = item(int(index) - 1);
    if (!m_document || !it)
        return;
    ReinitializeItem(index);
    // The roles are written directly, so a deleted mask loses its selection without
    // LayerSelectedChanged or MaskSelectedChanged being emitted.
    it->setData(false, MaskSelectedRole);
    it->setData(false, LayerSelectedRole);
}

void KTDocumentModel::LayerPositionChanged(uint index, QPoint)
{
    // The position in the signal is not used: the row takes the layer's present rectangle from the
    // document, and its other roles with it.
    ReinitializeItem(index);
}

void KTDocumentModel::LayerMaskPositionChanged(uint index, QPoint)
{
    ReinitializeItem(index);
}

// Entry j of the order is the old index of the layer that now stands at j, with layer 0 fixed in
// front. For three rows, {0, 3, 1, 2} puts the old row 2 first, followed by the old rows 0 and 1.
void KTDocumentModel::OnLayersSequenceChanged(QList<uint> order)
{
    const int rows = rowCount();
    // Only a permutation of the rows is applied: an order with repeats or
    // indexes outside the table keeps every row where it is.
    bool permutation = order.size() == rows + 1 && order.value(0) == 0;
    if (permutation) {
        QVector<bool> seen(rows + 1, false);
        for (int j = 1; j <= rows && permutation; ++j) {
            const uint from = order[j];
            // The range is tested before seen is read, which keeps the index inside the vector.
            // {0, 1, 1, 3} fails at the second 1, and the loop stops there.
            permutation = from >= 1 && from <= uint(rows) && !seen[int(from)];
            if (permutation)
                seen[int(from)] = true;
        }
    }
    // All items are taken out before any is put back, because setItem deletes the item it
    // replaces. takeItem hands over ownership, so the items keep their addresses and roles, and
    // the parent pointers stored in other rows remain valid.
    QList<QStandardItem*> items;
    items.reserve(rows);
    for (int r = 0; r < rows; ++r)
        items.append(takeItem(r));
    // The items must go back even when the order was rejected, since the table is empty at this
    // point; they then return to their old rows.
    for (int r = 0; r < rows; ++r)
        setItem(r, permutation ? items[int(order[r + 1]) - 1] : items[r]);
    // The view hides rows, not items: the members of collapsed groups are out
    // of sight where they are now.
    CheckHiddenRows();
}
