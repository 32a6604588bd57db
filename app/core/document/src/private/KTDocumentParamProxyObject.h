#pragma once

// The worker of a document's opacity proxy: it lives on the proxy thread,
// collects the latest opacity asked for each layer and applies the collected
// values in one batch, announcing each change a reader could see and then
// asking for one composition per batch.
//
// Values are kept by the layer's identifier, not by its index: a reorder,
// a deletion or an insertion between the request and the batch must not
// move the value onto another layer. The index is resolved when the request
// comes in and again when the batch is applied.

#include <QEvent>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QSet>
#include <QString>

class KTDocumentRGBA32i;

class KTDocumentParamProxyObject : public QObject
{
    Q_OBJECT

public:
    // The processing event (a plain QEvent of this type).
    static constexpr QEvent::Type ProcessEventType = QEvent::User;

    KTDocumentParamProxyObject();
    ~KTDocumentParamProxyObject() override;

    // The document whose layers are changed; null lets go of it (waits for a
    // batch that is being applied).
    void SetDocument(KTDocumentRGBA32i* document);
    // Records the value for the layer now at the index and makes sure a
    // processing event is on its way. Index 0 and indexes outside the table
    // are dropped.
    void SetOpacity(uint index, double value);
    // Applies the values collected so far, if any. On the worker's thread,
    // or on any other that must see them on their layers now (a rebuild, a
    // flattening): batches are taken and applied under one lock, so they
    // land in the order they were taken, and none waits for the worker.
    void ApplyCollected();
    // The latest value asked for the layer with this identifier that is not
    // on the layer yet (still collected, or in the batch being applied);
    // false when there is none. Never waits for a batch: any thread, also
    // one holding the table lock or the layer's read lock, may ask.
    bool PendingOpacity(const QString& uid, double& value) const;

signals:
    void OpacityChanged(uint index, double value);

protected:
    void customEvent(QEvent* event) override;

private:
    void ApplyPending();
    void ApplyTaken(const QMap<QString, double>& taken, const QSet<QString>& moved);
    void PostIfNeeded();

    QMutex m_postMutex;
    // Held from taking a batch until its values are on their layers; outside
    // every other lock here.
    QMutex m_batchMutex;
    // Guards m_pending and m_applying; held alone or innermost, never while
    // waiting for another lock.
    mutable QReadWriteLock m_pendingLock;
    QReadWriteLock m_documentLock;
    QSemaphore m_postPermit{1};
    // Layer identifier -> latest requested opacity.
    QMap<QString, double> m_pending;
    // The values of the batch being applied, until they are on their layers:
    // a reader then finds each value either here or on its layer.
    QMap<QString, double> m_applying;
    // Layers whose value on its way was replaced by another: a reader may
    // have seen the earlier one (GetLayerOpacity reads values on their way),
    // so the batch announces the latest even when the layer has it already
    // (a slider moved and put back, an edit undone before its batch ran).
    QSet<QString> m_moved;
    KTDocumentRGBA32i* m_document = nullptr;
};
