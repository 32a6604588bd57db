/*
 * Lists presets with preview pictures, each row holding its values by role and a proxy that
 * renders it. A new source image is copied in the background into m_shared, the one picture that
 * the proxies have attached; the rows are then marked stale, and a view asking for a picture makes
 * the row's proxy render. Rendered pictures wait in m_pendingConversions, are colour converted on
 * pool threads and land in the row's roles. m_rows and m_stale run in parallel, so whatever
 * inserts or removes in one must do so in the other.
 */
#include "KTStyleItemModel.h"

#include <algorithm>

#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrentMap>
#include <QtConcurrentRun>

namespace {

// The numbers lie just above Qt::UserRole, which is 256, and so stay clear of Qt's own roles.
enum Role
{
    NameRole = 257,
    UIDRole = 258,
    PictureRole = 259,
    ProxyRole = 260,
    FilterRole = 261,
};

// Unlike the name shown, the UID is not translated, so the row can be found in any language.
const char kNormalUID[] = "Normal";

// Taken once, when the library is loaded.
QString NormalName()
{
    static const QString name = QCoreApplication::translate("QObject", "Normal");
    return name;
}

} // namespace

// Runs on pool threads. It converts a deep copy, because the incoming image is shared with others,
// and merely passes the proxy pointer along without using it. A task without an image yields a
// result without one.
KTStyleItemModel::ColorTask KTStyleItemModel::ColorTransformation::operator()(const ColorTask& task) const
{
    ColorTask out;
    out.proxy = task.proxy;
    if (task.image) {
        out.image = QSharedPointer<QImage>(new QImage(task.image->copy()));
        transform(*out.image);
    }
    return out;
}

KTStyleItemModel::KTStyleItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_sharedWatcher(new QFutureWatcher<QRect>(this))
    , m_convertWatcher(new QFutureWatcher<ColorTask>(this))
{
    // Registration lets this pointer type travel as an argument through queued connections.
    qRegisterMetaType<QSharedPointer<QImage>>("QSharedPointer<QImage>");
    connect(m_sharedWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTStyleItemModel::OnSharedPreviewReady);
    connect(m_sharedWatcher, &QFutureWatcherBase::finished, this, &KTStyleItemModel::OnSharedPreviewComplete);
    connect(m_convertWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTStyleItemModel::OnConvertReady);
    connect(m_convertWatcher, &QFutureWatcherBase::finished, this, &KTStyleItemModel::OnConvertComplete);
}

KTStyleItemModel::~KTStyleItemModel()
{
    // With the flag set, UpdateSharedImage notes a request instead of starting another copy. The
    // running copy writes to m_shared through a plain pointer, so it has to end before the members
    // are destroyed.
    m_busy = true;
    m_sharedWatcher->waitForFinished();
    delete m_sharedWatcher;
    m_pendingConversions.clear();
    m_convertWatcher->waitForFinished();
    delete m_convertWatcher;
    // The proxies go with the model's other children; they detach first, so
    // that none keeps the shared picture that goes with the model.
    for (int row = 0; row < m_rows.size(); ++row)
        if (KTStyleProxy* proxy = ProxyAt(row))
            proxy->DetachImage();
    qDeleteAll(findChildren<KTStyleProxy*>(QString(), Qt::FindDirectChildrenOnly));
}

QModelIndex KTStyleItemModel::index(int row, int column, const QModelIndex&) const
{
    if (column != 0 || row < 0 || row >= m_rows.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex KTStyleItemModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int KTStyleItemModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int KTStyleItemModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant KTStyleItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // Rendering waits until a view wants the picture, so rows that nobody looks at cost nothing.
    // The call still returns the present picture; the new one is announced by dataChanged from
    // OnConvertReady.
    if (role == Qt::DecorationRole || role == PictureRole)
        RefreshPreviewIfStale(index);
    return m_rows[index.row()].value(role);
}

bool KTStyleItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The proxy pointer cannot be replaced from outside, since removeRows deletes whatever is
    // stored there. insertRows writes it directly.
    if (!index.isValid() || role == ProxyRole || index.row() >= m_rows.size())
        return false;
    QVariant& stored = m_rows[index.row()][role];
    // An unchanged value counts as success but sends no signal, which spares the views a repaint.
    if (stored == value)
        return true;
    stored = value;
    // Views repaint a renamed preset at once.
    emit dataChanged(index, index, {role});
    return true;
}

QMap<int, QVariant> KTStyleItemModel::itemData(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows[index.row()];
}

bool KTStyleItemModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count <= 0)
        return false;
    // A position out of range is pulled to the nearest end: with 5 rows, 9 becomes 5 and -2
    // becomes 0.
    const int p = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows(parent, p, p + count - 1);
    for (int i = 0; i < count; ++i) {
        auto* proxy = new KTStyleProxy(nullptr, this);
        // The rows share a single picture, so a new source is copied once and not once per row.
        proxy->AttachImage(&m_shared);
        connect(proxy, &KTStyleProxy::ImageReady, this, &KTStyleItemModel::OnImageReady);
        QMap<int, QVariant> roles;
        roles[ProxyRole] = QVariant::fromValue(static_cast<void*>(proxy));
        roles[Qt::DecorationRole] = QImage();
        m_rows.insert(p + i, roles);
        // A new row starts out stale, so the first request for its picture renders it.
        m_stale.insert(p + i, 1);
    }
    endInsertRows();
    return true;
}

bool KTStyleItemModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid())
        return false;
    if (row >= m_rows.size())
        return true;
    // The part of the range before row 0 is cut off: row -2 with count 5 becomes row 0 with count
    // 3. The end is trimmed likewise, so with 5 rows, row 3 and count 9 remove 2 rows.
    if (row < 0) {
        count += row;
        row = 0;
    }
    count = std::min(count, int(m_rows.size()) - row);
    if (count <= 0)
        return true;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // The position stays the same throughout the loop, because the following rows move up
        // after each removal.
        if (KTStyleProxy* proxy = ProxyAt(row)) {
            proxy->DetachImage();
            delete proxy;
        }
        m_stale.remove(row);
        m_rows.remove(row);
    }
    endRemoveRows();
    return true;
}

bool KTStyleItemModel::insertColumns(int, int, const QModelIndex&)
{
    return false;
}

bool KTStyleItemModel::removeColumns(int, int, const QModelIndex&)
{
    return false;
}

QString KTStyleItemModel::GetNormalStyleName()
{
    return NormalName();
}

QString KTStyleItemModel::GetNormalStyleUID()
{
    return QString::fromLatin1(kNormalUID);
}

void KTStyleItemModel::AddExcludedEffect(const QString& effectUID)
{
    // Exclusions are applied in LoadPreset, so rows loaded earlier keep the effect until they are
    // loaded again.
    m_excluded.insert(effectUID);
}

KTStyleProxy* KTStyleItemModel::ProxyAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    // The pointer was stored as void* made from a KTStyleProxy*, so it has to be cast back to
    // precisely that type.
    return static_cast<KTStyleProxy*>(m_rows[row].value(ProxyRole).value<void*>());
}

void KTStyleItemModel::LoadPreset(KTStyleProxy* proxy, const KTStyle* style) const
{
    // Works on a copy, so that leaving out excluded or refused effects does not change the preset
    // itself.
    KTStyle copy(style->GetName(), style->GetUID());
    style->CopyEffects(copy);
    for (const QString& uid : m_excluded)
        copy.RemoveEffects(uid);
    // Presets read from damaged or foreign files may hold data their
    // adjustment refuses: such an effect is left out of the preview.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance()) {
        // Goes backwards because a removal shifts the later effects: if effect 1 of 3 is dropped,
        // effect 2 moves to 1, and it has been checked already.
        for (int i = copy.GetEffectCount() - 1; i >= 0; --i) {
            VLAdjustment* adjustment = manager->GetAdjustment(copy.EffectAt(i));
            if (!adjustment)
                continue;
            // A throwaway session tries out the data and is released whether or not the data is
            // taken. Effects without a known adjustment are not tested and stay in the copy.
            const QString session = adjustment->CreateSession();
            const bool taken = adjustment->SetSessionBlob(session, copy.DataAt(i));
            adjustment->ReleaseSession(session);
            if (!taken) {
                qDebug("[%s:%d] %s", __FILE__, __LINE__, "Effect data refused.");
                copy.RemoveEffect(i);
            }
        }
    }
    proxy->LoadFromStyle(copy);
}

void KTStyleItemModel::SetRowRoles(int row, const QString& name, const QString& uid)
{
    const QModelIndex at = index(row, 0);
    // Writing through setData tells the views about each role that really changes.
    setData(at, name, NameRole);
    setData(at, name, Qt::DisplayRole);
    setData(at, name, Qt::ToolTipRole);
    setData(at, uid, UIDRole);
}

void KTStyleItemModel::AppendNormalStyle()
{
    const int r = m_rows.size();
    insertRow(r);
    // No preset is loaded for this row, so the proxy gets its name and UID by hand below.
    KTStyleProxy* proxy = ProxyAt(r);
    proxy->ProcessImage(m_source, m_referenceSize);
    SetRowRoles(r, NormalName(), GetNormalStyleUID());
    setData(index(r, 0), false, FilterRole);
    proxy->SetStyleName(NormalName());
    proxy->SetStyleUID(GetNormalStyleUID());
}

void KTStyleItemModel::AppendStyle(const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager)
        return;
    if (KTStyle* style = manager->GetStyle(uid))
        AppendStyle(style);
}

void KTStyleItemModel::AppendStyle(KTStyle* style)
{
    if (!style)
        return;
    const int r = m_rows.size();
    insertRow(r);
    KTStyleProxy* proxy = ProxyAt(r);
    // The effects have to be in the proxy before ProcessImage asks for a picture and before
    // IsFilter is read.
    LoadPreset(proxy, style);
    proxy->ProcessImage(m_source, m_referenceSize);
    SetRowRoles(r, style->GetName(), style->GetUID());
    setData(index(r, 0), proxy->IsFilter(), FilterRole);
}

void KTStyleItemModel::UpdateStyle(const QString& uid)
{
    const QModelIndex at = FindStyle(uid);
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!at.isValid() || !manager)
        return;
    KTStyle* style = manager->GetStyle(uid);
    if (!style)
        return;
    if (KTStyleProxy* proxy = ProxyAt(at.row())) {
        LoadPreset(proxy, style);
        proxy->ProcessImage(m_source, m_referenceSize);
        setData(at, proxy->IsFilter(), FilterRole);
    }
    SetRowRoles(at.row(), style->GetName(), style->GetUID());
}

void KTStyleItemModel::AssignStyle(KTStyle* style, const QString& uid)
{
    const QModelIndex at = FindStyle(uid);
    if (!at.isValid() || !style)
        return;
    // Puts the effects of the given preset into the row found by uid. Unlike UpdateStyle, it
    // neither calls ProcessImage nor changes the row's name, UID or filter role.
    if (KTStyleProxy* proxy = ProxyAt(at.row()))
        LoadPreset(proxy, style);
}

void KTStyleItemModel::RemoveStyle(const QString& uid)
{
    const QModelIndex at = FindStyle(uid);
    if (at.isValid())
        removeRow(at.row());
}

QModelIndex KTStyleItemModel::FindStyle(const QString& uid) const
{
    // The first match wins. The test for the role's presence keeps a row that has no UID yet from
    // matching an empty one.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].value(UIDRole).toString() == uid && m_rows[row].contains(UIDRole))
            return index(row, 0);
    return QModelIndex();
}

QModelIndex KTStyleItemModel::FindProxyIndex(KTStyleProxy* proxy) const
{
    if (!proxy)
        return QModelIndex();
    for (int row = 0; row < m_rows.size(); ++row)
        if (ProxyAt(row) == proxy)
            return index(row, 0);
    return QModelIndex();
}

QImage KTStyleItemModel::GetPreviewImage(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QImage();
    // Returns the last converted picture and, unlike data(), does not set off a rendering.
    return m_rows[index.row()].value(Qt::DecorationRole).value<QImage>();
}

void KTStyleItemModel::SetSourceImage(QSharedPointer<QImage> source, const KTRGBA32ColorProfileTransform& transform,
                                      const QSize& referenceSize)
{
    m_source = source;
    m_transform = transform;
    m_referenceSize = referenceSize;
    UpdateSharedImage();
}

void KTStyleItemModel::SetColorTransform(const KTRGBA32ColorProfileTransform& transform)
{
    m_transform = transform;
    // The conversion happens at the end of the chain, so the whole chain is run again, starting
    // with the copy.
    UpdateSharedImage();
}

void KTStyleItemModel::UpdatePreviews()
{
    for (int row = 0; row < rowCount(); ++row)
        if (auto* proxy = static_cast<KTStyleProxy*>(data(index(row, 0), ProxyRole).value<void*>()))
            proxy->ProcessImage(m_source, m_referenceSize);
}

void KTStyleItemModel::SetCopyStartHook(std::function<void(QSharedPointer<QImage>)> hook)
{
    m_copyStartHook = std::move(hook);
}

void KTStyleItemModel::RefreshPreviewIfStale(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_stale.size() || m_stale[index.row()] == 0)
        return;
    if (KTStyleProxy* proxy = ProxyAt(index.row()))
        proxy->ProcessImage(m_source, m_referenceSize);
    // However often the source changed since the last request, one rendering from the current
    // source is enough, so the count drops straight to 0.
    m_stale[index.row()] = 0;
}

void KTStyleItemModel::UpdateSharedImage()
{
    // Only one copy runs at a time. Requests made meanwhile merge into one restart: three calls
    // during a copy lead to a single further copy, taken from the source set last.
    if (m_busy) {
        m_restartPending = true;
        return;
    }
    // The job gets its own copies of the hook and the source pointer, so that setting new ones
    // here does not disturb it, and the source image lives until the job is done.
    KTSharedImage<QImage>* shared = &m_shared;
    const std::function<void(QSharedPointer<QImage>)> hook = m_copyStartHook;
    const QSharedPointer<QImage> source = m_source;
    m_sharedWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [shared, hook, source]() {
        if (hook)
            hook(source);
        // The lock is taken after the hook has run, so the hook's time does not hold up readers of
        // the shared picture.
        QWriteLocker lock(shared->GetLock());
        shared->GetImage() = source ? source->copy() : QImage();
        return shared->GetImage().rect();
    }));
    // Setting this after the start is early enough, since the watcher reports the end through the
    // event loop and not from within setFuture.
    m_busy = true;
    m_restartPending = false;
}

void KTStyleItemModel::OnSharedPreviewReady(int index)
{
    const QRect rect = m_sharedWatcher->resultAt(index);
    for (int row = 0; row < m_rows.size(); ++row) {
        if (KTStyleProxy* proxy = ProxyAt(row))
            proxy->AttachedImageChanged(rect);
        ++m_stale[row];
    }
    // Sent without a list of roles, which means that any may have changed. Views then ask for the
    // pictures again, and data() starts the renderings.
    if (!m_rows.isEmpty())
        emit dataChanged(this->index(0, 0), this->index(m_rows.size() - 1, 0));
}

void KTStyleItemModel::OnSharedPreviewComplete()
{
    // The flag has to fall first, or UpdateSharedImage would just note another restart.
    m_busy = false;
    if (m_restartPending)
        UpdateSharedImage();
}

void KTStyleItemModel::OnImageReady(QSharedPointer<QImage> image)
{
    auto* proxy = qobject_cast<KTStyleProxy*>(sender());
    // Covers both a sender that is no proxy and a proxy whose row is gone.
    if (!FindProxyIndex(proxy).isValid())
        return;
    // A conversion run reports its results as they finish, in any order:
    // an older picture of the same row waiting beside this one could land
    // after it and stay. Only the newest of a row waits.
    m_pendingConversions.erase(std::remove_if(m_pendingConversions.begin(), m_pendingConversions.end(),
                                              [proxy](const ColorTask& task) { return task.proxy == proxy; }),
                               m_pendingConversions.end());
    m_pendingConversions.append(ColorTask { image, proxy });
    // An empty running list means that no conversion is under way, so the run is started here.
    // Otherwise the finished signal picks up the waiting tasks.
    if (m_runningConversions.isEmpty())
        OnConvertComplete();
}

void KTStyleItemModel::OnConvertComplete()
{
    if (m_pendingConversions.isEmpty()) {
        m_runningConversions.clear();
        return;
    }
    m_runningConversions = m_pendingConversions;
    m_pendingConversions.clear();
    // The run takes a copy of the transform, so a later change applies from the next run on.
    m_convertWatcher->setFuture(QtConcurrent::mapped(m_runningConversions, ColorTransformation(m_transform)));
}

void KTStyleItemModel::OnConvertReady(int index)
{
    const ColorTask task = m_convertWatcher->resultAt(index);
    // The row may have been removed during the conversion, so the proxy pointer is only compared
    // with those in the rows and never followed.
    const QModelIndex at = FindProxyIndex(task.proxy);
    if (!at.isValid())
        return;
    // Written past setData, so that one dataChanged covers both roles.
    QMap<int, QVariant>& roles = m_rows[at.row()];
    roles[PictureRole] = QVariant::fromValue(task.image);
    roles[Qt::DecorationRole] = task.image ? task.image->copy() : QImage();
    emit dataChanged(at, at);
    emit PreviewChanged(at);
}
