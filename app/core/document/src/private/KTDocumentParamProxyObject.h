#pragma once

// The worker of a document's opacity proxy: it lives on the proxy thread,
// collects the latest opacity asked for each layer and applies the collected
// values in one batch, announcing each real change and then asking for one
// composition per batch.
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
    // Applies the values collected so far, if any; on the worker's thread.
    void ApplyCollected();

signals:
    void OpacityChanged(uint index, double value);

protected:
    void customEvent(QEvent* event) override;

private:
    void ApplyPending();
    void PostIfNeeded();

    QMutex m_postMutex;
    QReadWriteLock m_pendingLock;
    QReadWriteLock m_documentLock;
    QSemaphore m_postPermit{1};
    // Layer identifier -> latest requested opacity.
    QMap<QString, double> m_pending;
    KTDocumentRGBA32i* m_document = nullptr;
};
