#include "KTDocumentParamProxyObject.h"

#include "KTDocumentRGBA32i.h"

#include <QCoreApplication>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>

KTDocumentParamProxyObject::KTDocumentParamProxyObject() = default;

KTDocumentParamProxyObject::~KTDocumentParamProxyObject()
{
    // The worker's thread has ended before this runs (the proxy waits for
    // it); the lock makes its last batch's writes ordered before the maps go
    // for checkers that cannot see a thread's end.
    QWriteLocker locker(&m_pendingLock);
    m_pending.clear();
    m_applying.clear();
    m_moved.clear();
}

void KTDocumentParamProxyObject::SetDocument(KTDocumentRGBA32i* document)
{
    QWriteLocker locker(&m_documentLock);
    if (m_document)
        disconnect(this, &KTDocumentParamProxyObject::OpacityChanged, m_document, nullptr);
    m_document = document;
    if (m_document)
        connect(this, &KTDocumentParamProxyObject::OpacityChanged, m_document, &KTDocumentInterface::OpacityChanged,
                Qt::QueuedConnection);
}

void KTDocumentParamProxyObject::SetOpacity(uint index, double value)
{
    QString uid;
    {
        QReadLocker locker(&m_documentLock);
        if (!m_document)
            return;
        // A layer's identifier never changes while it is in the table, so
        // the table lock alone is enough: a caller that holds the layer's
        // own lock (a layer locker) may still set its opacity.
        const KTLayerContainer& container = m_document->GetContainer();
        QReadLocker table(&container.tableLock);
        if (index == 0 || index >= uint(container.layers.size()) || !container.layers[int(index)].IsValid())
            return;
        uid = container.layers[int(index)].layer->uid;
    }
    if (uid.isEmpty())
        return;
    {
        QWriteLocker locker(&m_pendingLock);
        const auto earlier = m_pending.constFind(uid);
        if (earlier != m_pending.constEnd() && !std::isnan(earlier.value()) && earlier.value() != value)
            m_moved.insert(uid);
        m_pending.insert(uid, value);
    }
    QMutexLocker post(&m_postMutex);
    if (m_postPermit.available() > 0) {
        m_postPermit.acquire(m_postPermit.available());
        QCoreApplication::postEvent(this, new QEvent(ProcessEventType));
    }
}

void KTDocumentParamProxyObject::customEvent(QEvent* event)
{
    if (event->type() != ProcessEventType)
        return;
    ApplyCollected();
    QMutexLocker post(&m_postMutex);
    m_postPermit.release();
    QReadLocker locker(&m_pendingLock);
    if (m_postPermit.available() > 0 && !m_pending.isEmpty()) {
        m_postPermit.acquire(m_postPermit.available());
        QCoreApplication::postEvent(this, new QEvent(ProcessEventType));
    }
}

void KTDocumentParamProxyObject::ApplyCollected()
{
    // A batch the worker has already taken counts as well: until it has
    // set its values on their layers, a caller that found nothing left to
    // take would read the old ones. ApplyPending waits for that batch.
    bool pending;
    {
        QReadLocker locker(&m_pendingLock);
        pending = !m_pending.isEmpty() || !m_applying.isEmpty();
    }
    if (pending)
        ApplyPending();
}

bool KTDocumentParamProxyObject::PendingOpacity(const QString& uid, double& value) const
{
    QReadLocker locker(&m_pendingLock);
    // A value asked for while a batch runs is newer than the batch's.
    auto found = m_pending.constFind(uid);
    if (found == m_pending.constEnd()) {
        found = m_applying.constFind(uid);
        if (found == m_applying.constEnd())
            return false;
    }
    value = found.value();
    return true;
}

void KTDocumentParamProxyObject::ApplyPending()
{
    QMutexLocker batch(&m_batchMutex);
    QMap<QString, double> taken;
    QSet<QString> moved;
    {
        QWriteLocker locker(&m_pendingLock);
        taken.swap(m_pending);
        moved.swap(m_moved);
        m_applying = taken;
    }
    // Another thread may have applied what this batch was posted for.
    if (taken.isEmpty())
        return;
    ApplyTaken(taken, moved);
    // Only now, with every value that applies on its layer, do the batch's
    // values stop counting as on their way.
    QWriteLocker locker(&m_pendingLock);
    m_applying.clear();
}

void KTDocumentParamProxyObject::ApplyTaken(const QMap<QString, double>& taken, const QSet<QString>& moved)
{
    QReadLocker documentLocker(&m_documentLock);
    if (!m_document)
        return;
    KTLayerContainer& container = m_document->GetContainer();
    QList<QPair<uint, double>> changed;
    {
        QReadLocker table(&container.tableLock);
        // Where each layer is now; a layer deleted meanwhile takes nothing.
        struct Target
        {
            int index;
            double value;
            bool moved;
        };
        QList<Target> targets;
        for (int i = 1; i < container.layers.size(); ++i) {
            const KTLayerEntry& entry = container.layers[i];
            if (!entry.IsValid())
                continue;
            QString uid;
            {
                QReadLocker layerLock(entry.layer->GetLock());
                uid = entry.layer->uid;
            }
            auto found = taken.constFind(uid);
            if (found != taken.constEnd())
                targets.append({i, found.value(), moved.contains(uid)});
        }
        for (const Target& target : targets) {
            KTLayer* layer = container.layers[target.index].layer;
            QWriteLocker layerLock(layer->GetLock());
            const double current = layer->opacity;
            const double value = target.value;
            if (std::isnan(current) || std::isnan(value) || (current == value && !target.moved))
                continue;
            layer->opacity = value;
            changed.append({uint(target.index), value});
        }
    }
    for (const auto& change : changed)
        emit OpacityChanged(change.first, change.second);
    m_document->BlendAll();
}
