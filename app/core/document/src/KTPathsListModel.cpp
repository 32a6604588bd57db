/*
 * Keeps a list of named paths as an item model, with the name and thumbnail in the row item and
 * the geometry in m_paths under the same index. Geometry edits typically change the data under the
 * write lock, release it, and then take the read lock to redraw the thumbnail and emit signals.
 * Thumbnails come from combining a path's sub-paths into one shape and drawing it at a scale that
 * fits the thumbnail box. Rows and m_paths have to stay in step, since row numbers index both.
 */
#include "KTPathsListModel.h"

#include "KTDocumentInterface.h"
#include "VLDiagnostics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>

KTPathsListModel::KTPathsListModel(QObject* parent) : QStandardItemModel(parent)
{
    // The slot is tied to rowsRemoved, so m_paths is trimmed after the rows have gone.
    connect(this, &QStandardItemModel::rowsRemoved, this, &KTPathsListModel::rowsAboutToBeRemoved);
}

KTPathsListModel::~KTPathsListModel() = default;

// Text edits of a top-level row in column 0 are handled as a rename; other roles and indexes go to
// the base class.
bool KTPathsListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0 ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return QStandardItemModel::setData(index, value, role);
    const QString name = value.toString();
    // The old name has to be compared before it is overwritten, so that setting the same name
    // again does not mark the document as changed.
    const bool renamed = GetPathName(index.row()) != name;
    if (!SetPathName(index.row(), name))
        return false;
    if (renamed) {
        if (auto* document = qobject_cast<KTDocumentInterface*>(QObject::parent()))
            document->MarkDirectChange();
    }
    return true;
}

// ---- queries ---------------------------------------------------------------

KTPath KTPathsListModel::GetPath(int index) const
{
    QReadLocker lock(&m_lock);
    // A bad index is logged and gives an empty path, which looks the same as a stored path without
    // sub-paths.
    if (!ValidPath(index)) {
        VL_LOG(QString("Wrong input index = %1").arg(index));
        return KTPath();
    }
    return m_paths.at(index);
}

QString KTPathsListModel::GetPathName(int index) const
{
    QReadLocker lock(&m_lock);
    if (index < 0 || index >= rowCount()) {
        VL_LOG(QString("Wrong input index = %1").arg(index));
        return QString();
    }
    const QStandardItem* row = item(index, 0);
    return row ? row->text() : QString();
}

QList<KTPath> KTPathsListModel::GetPaths() const
{
    QReadLocker lock(&m_lock);
    return m_paths;
}

QStringList KTPathsListModel::GetPathsNames() const
{
    QReadLocker lock(&m_lock);
    QStringList names;
    for (int row = 0; row < rowCount(); ++row)
        if (const QStandardItem* rowItem = item(row, 0))
            names.append(rowItem->text());
    return names;
}

// On false, elements and op are left untouched.
bool KTPathsListModel::GetSubPath(int path, int sub, QList<KTPathElement>& elements, LogicalOp& op) const
{
    QReadLocker lock(&m_lock);
    if (!ValidSub(path, sub))
        return false;
    const KTSubPath& subPath = m_paths.at(path).at(sub);
    elements = subPath.first;
    op = LogicalOp(subPath.second);
    return true;
}

int KTPathsListModel::GetSubPathsCount(int path) const
{
    QReadLocker lock(&m_lock);
    // -1 means there is no such path, while 0 means a path without sub-paths.
    return ValidPath(path) ? m_paths.at(path).size() : -1;
}

// Combines the sub-paths from first to last, so their order matters. The first one's operation is
// ignored, as there is nothing yet to combine it with. The read lock is taken here, so a caller
// must not hold the write lock.
QPainterPath KTPathsListModel::CalcShape(const KTPath& path) const
{
    QReadLocker lock(&m_lock);
    QPainterPath shape;
    if (path.isEmpty())
        return shape;
    shape = ConvertFrom(path.first().first);
    for (int i = 1; i < path.size(); ++i) {
        const QPainterPath s = ConvertFrom(path.at(i).first);
        switch (path.at(i).second) {
        case Replace:
            shape = s;
            break;
        case Unite:
            shape += s;
            break;
        case Subtract:
            shape -= s;
            break;
        case Intersect:
            shape &= s;
            break;
        case Exclude:
            // Union minus overlap: two 10x10 squares that share a 5x10 strip cover 150, and
            // removing the shared 50 leaves 100.
            shape = (shape + s) - (shape & s);
            break;
        default:
            break;
        }
    }
    return shape;
}

double KTPathsListModel::GetDecorationScale() const
{
    QReadLocker lock(&m_lock);
    return m_scale;
}

QSize KTPathsListModel::GetSpaceSize() const
{
    QReadLocker lock(&m_lock);
    return m_spaceSize;
}

// ---- changes ---------------------------------------------------------------

void KTPathsListModel::InsertPath(int row, const KTPath& path, const QString& name)
{
    // The row is created before the write lock is taken, since insertRow notifies views, which may
    // read the model. It also refuses a row out of range before m_paths is touched.
    if (!insertRow(row)) {
        VL_LOG("Insert error.");
        return;
    }
    {
        QWriteLocker lock(&m_lock);
        m_paths.insert(row, path);
        QStandardItem* rowItem = new QStandardItem(name);
        rowItem->setToolTip(name);
        setItem(row, 0, rowItem);
    }
    // The thumbnail needs CalcShape, which takes the read lock, so the write lock has to be
    // released first.
    QReadLocker lock(&m_lock);
    UpdateItemDecoration(row);
}

void KTPathsListModel::PushBackPath(const KTPath& path, const QString& name)
{
    int count = 0;
    {
        QReadLocker lock(&m_lock);
        count = m_paths.size();
    }
    // The read lock is gone by now; InsertPath could not get the write lock while this thread
    // still held it.
    InsertPath(count, path, name);
}

void KTPathsListModel::RemovePath(int row)
{
    // Only the row is removed here; the matching entry of m_paths goes in the slot connected to
    // rowsRemoved.
    if (!removeRow(row))
        VL_LOG("Remove error.");
}

void KTPathsListModel::RemoveAll()
{
    if (rowCount() > 0)
        removeRows(0, rowCount());
    QWriteLocker lock(&m_lock);
    m_paths.clear();
}

bool KTPathsListModel::SetPath(int path, const KTPath& subPaths)
{
    {
        QWriteLocker lock(&m_lock);
        if (!ValidPath(path))
            return false;
        m_paths[path] = subPaths;
    }
    QReadLocker lock(&m_lock);
    UpdateItemDecoration(path);
    // Listeners get one pair of signals for each new sub-path, so an empty path emits none. The
    // read lock is held meanwhile, so a directly connected slot can't change the paths.
    for (int i = 0; i < subPaths.size(); ++i) {
        emit SubpathChanged(path, i);
        emit ChangesCommitted(path, i);
    }
    return true;
}

bool KTPathsListModel::SetPathName(int path, const QString& name)
{
    QWriteLocker lock(&m_lock);
    if (path < 0 || path >= rowCount())
        return false;
    QStandardItem* rowItem = item(path, 0);
    if (!rowItem)
        return false;
    rowItem->setText(name);
    rowItem->setToolTip(name);
    return true;
}

// Without commit the thumbnail stays as it is and ChangesCommitted is not emitted, until
// CommitSubpathChanges is called for the sub-path.
bool KTPathsListModel::AddSubPath(int path, const QList<KTPathElement>& elements, LogicalOp op, bool commit)
{
    int index = 0;
    {
        QWriteLocker lock(&m_lock);
        if (!ValidPath(path))
            return false;
        m_paths[path].append(KTSubPath(elements, int(op)));
        index = m_paths.at(path).size() - 1;
    }
    QReadLocker lock(&m_lock);
    emit SubpathInserted(path, index);
    if (commit)
        CommitSubpathChanges(path, index);
    return true;
}

bool KTPathsListModel::InsertSubPath(int path, int sub, const QList<KTPathElement>& elements, LogicalOp op)
{
    int landed = 0;
    {
        QWriteLocker lock(&m_lock);
        if (!ValidPath(path))
            return false;
        KTPath& target = m_paths[path];
        // An index out of range is moved to the nearest end: with 3 sub-paths, 9 lands at 3 and -1
        // at 0.
        landed = qBound(0, sub, target.size());
        target.insert(landed, KTSubPath(elements, int(op)));
    }
    QReadLocker lock(&m_lock);
    UpdateItemDecoration(path);
    // The index where the sub-path landed: listeners read it back by index.
    emit SubpathInserted(path, landed);
    return true;
}

bool KTPathsListModel::RemoveSubPath(int path, int sub)
{
    {
        QWriteLocker lock(&m_lock);
        if (!ValidSub(path, sub))
            return false;
        m_paths[path].removeAt(sub);
    }
    QReadLocker lock(&m_lock);
    UpdateItemDecoration(path);
    // The index names the position the sub-path had; a later sub-path may already occupy it.
    emit SubpathRemoved(path, sub);
    return true;
}

// Shared by the SetSubPath overloads. A null elements or op pointer means that this part keeps its
// value.
bool KTPathsListModel::ChangeSubPath(int path, int sub, const QList<KTPathElement>* elements, const LogicalOp* op,
                                     bool commit)
{
    {
        QWriteLocker lock(&m_lock);
        if (!ValidSub(path, sub))
            return false;
        KTSubPath& target = m_paths[path][sub];
        if (elements)
            target.first = *elements;
        if (op)
            target.second = int(*op);
    }
    QReadLocker lock(&m_lock);
    emit SubpathChanged(path, sub);
    if (commit)
        CommitSubpathChanges(path, sub);
    return true;
}

bool KTPathsListModel::SetSubPath(int path, int sub, const QList<KTPathElement>& elements, LogicalOp op, bool commit)
{
    return ChangeSubPath(path, sub, &elements, &op, commit);
}

bool KTPathsListModel::SetSubPath(int path, int sub, const QList<KTPathElement>& elements, bool commit)
{
    return ChangeSubPath(path, sub, &elements, nullptr, commit);
}

bool KTPathsListModel::SetSubPath(int path, int sub, LogicalOp op, bool commit)
{
    return ChangeSubPath(path, sub, nullptr, &op, commit);
}

// Ends a run of uncommitted changes: it redraws the thumbnail and tells listeners that the
// sub-path is final for now.
bool KTPathsListModel::CommitSubpathChanges(int path, int sub)
{
    QReadLocker lock(&m_lock);
    if (!ValidSub(path, sub))
        return false;
    UpdateItemDecoration(path);
    emit ChangesCommitted(path, sub);
    return true;
}

bool KTPathsListModel::SetActivePoints(int path, int sub, bool active)
{
    if (!ValidSub(path, sub))
        return false;
    for (KTPathElement& element : m_paths[path][sub].first)
        element.SetActive(active);
    return true;
}

bool KTPathsListModel::SetOneActivePoint(int path, int sub, int element, bool active)
{
    if (!ValidSub(path, sub))
        return false;
    QList<KTPathElement>& elements = m_paths[path][sub].first;
    if (element < 0 || element >= elements.size())
        return false;
    elements[element].SetActive(active);
    return true;
}

void KTPathsListModel::SetSpaceSize(const QSize& size)
{
    // Refusing empty sizes here also keeps the divisions below from dividing by zero.
    if (size.isEmpty() || size.isNull() || !size.isValid()) {
        VL_LOG("Incorrect input size.");
        return;
    }
    {
        QWriteLocker lock(&m_lock);
        // The smaller ratio makes the whole space fit the box: a 1000x1000 space in a box 100 wide
        // and 50 high gives min(0.05, 0.1) = 0.05.
        m_scale = std::min(double(m_thumbnailBox.height()) / size.height(),
                           double(m_thumbnailBox.width()) / size.width());
        m_spaceSize = size;
    }
    QReadLocker lock(&m_lock);
    UpdateItemsDecorations();
}

// ---- slots -----------------------------------------------------------------

void KTPathsListModel::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (parent.isValid())
        return;
    QWriteLocker lock(&m_lock);
    // The range is cut to the entries that exist: with 3 paths, removing rows 2 to 5 erases just
    // entry 2. The end is inclusive here but exclusive for erase, hence the + 1.
    start = std::max(start, 0);
    end = std::min(end, m_paths.size() - 1);
    if (end >= start)
        m_paths.erase(m_paths.begin() + start, m_paths.begin() + end + 1);
}

void KTPathsListModel::ComposeShapeComplete(int index, QPainterPath shape)
{
    QReadLocker lock(&m_lock);
    // The path may have been removed before its shape arrives, so an index that no longer fits is
    // dropped.
    if (!ValidPath(index))
        return;
    DrawDecoration(index, shape, m_paths.at(index), 1);
}

// ---- thumbnails ------------------------------------------------------------

void KTPathsListModel::UpdateItemDecoration(int row)
{
    if (!ValidPath(row))
        return;
    // Thumbnails are drawn at single or double density only, so a ratio of 1.5 uses 1. Without an
    // application object it is 1 too.
    const int ratio = qApp && qApp->devicePixelRatio() >= 2.0 ? 2 : 1;
    DrawDecoration(row, CalcShape(m_paths.at(row)), m_paths.at(row), ratio);
}

void KTPathsListModel::UpdateItemsDecorations()
{
    for (int row = 0; row < m_paths.size(); ++row)
        UpdateItemDecoration(row);
}

void KTPathsListModel::DrawDecoration(int row, const QPainterPath& shape, const KTPath& path, int ratio)
{
    QStandardItem* rowItem = item(row, 0);
    if (!rowItem)
        return;
    // Until a space size has been set there is no scale to draw with, so the row gets a null
    // image.
    if (!m_spaceSize.isValid() || m_spaceSize.isEmpty()) {
        rowItem->setData(QImage(), Qt::DecorationRole);
        return;
    }
    // Size in real pixels: scale 0.05, a 1000x800 space and ratio 2 give 100x80, shown as 50x40.
    const QSize size(int(std::lround(m_scale * m_spaceSize.width() * ratio)),
                     int(std::lround(m_scale * m_spaceSize.height() * ratio)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(0xff808080);
    {
        // The inner block ends the painter before the image is handed to the item.
        QPainter painter(&image);
        painter.scale(m_scale, m_scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(shape);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1));
        // Each sub-path is outlined on its own, so those that the operations cut away from the
        // white shape can still be seen.
        for (const KTSubPath& subPath : path)
            painter.drawPath(ConvertFrom(subPath.first));
        painter.resetTransform();
        painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    }
    rowItem->setData(image, Qt::DecorationRole);
}
