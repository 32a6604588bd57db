// Layer drags: the "application/layers" payload (the dragged rows as
// big-endian 32-bit integers) and the drops the model accepts. A drop is only
// handed on when this model started the drag in this process: rows of
// another document's panel, or of another program, mean nothing here.

#include "KTDocumentModel.h"

#include <QDataStream>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace {

const QString& LayersFormat()
{
    static const QString format = QStringLiteral("application/layers");
    return format;
}

// The payload with the model that made it; only drags inside this process
// carry this class.
class KTLayersMimeData : public QMimeData
{
public:
    explicit KTLayersMimeData(const KTDocumentModel* source) : m_source(source) {}
    const KTDocumentModel* Source() const { return m_source.data(); }

private:
    QPointer<const KTDocumentModel> m_source;
};

} // namespace

QStringList KTDocumentModel::mimeTypes() const
{
    return QStringList{LayersFormat()};
}

QMimeData* KTDocumentModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    if (m_document)
        for (const QModelIndex& index : indexes)
            if (index.isValid())
                stream << qint32(index.row());
    auto* data = new KTLayersMimeData(this);
    data->setData(LayersFormat(), payload);
    return data;
}

Qt::DropActions KTDocumentModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool KTDocumentModel::GetDraggedRows(const QMimeData* data, QList<int>& rows) const
{
    rows.clear();
    const auto* layers = dynamic_cast<const KTLayersMimeData*>(data);
    if (!layers || layers->Source() != this || !data->hasFormat(LayersFormat()))
        return false;
    QDataStream stream(data->data(LayersFormat()));
    QList<int> read;
    while (!stream.atEnd()) {
        qint32 row = 0;
        stream >> row;
        if (stream.status() != QDataStream::Ok || row < 0 || row >= rowCount() || read.contains(row))
            return false;
        read.append(row);
    }
    if (read.isEmpty())
        return false;
    rows = read;
    return true;
}

bool KTDocumentModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                      const QModelIndex&) const
{
    QList<int> rows;
    return action == Qt::MoveAction && GetDraggedRows(data, rows);
}

bool KTDocumentModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    QList<int> rows;
    if (!GetDraggedRows(data, rows))
        return false;
    emit dropMimeDataSignal(data, action, row, column, parent);
    return true;
}

void KTDocumentModel::SetDropIndicator(int position)
{
    m_dropIndicator = position;
}

int KTDocumentModel::GetDropIndicator() const
{
    return m_dropIndicator;
}
