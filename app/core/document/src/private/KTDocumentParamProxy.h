#pragma once

// The thread that merges rapid opacity changes of one document (an opacity
// slider sends dozens a second): SetLayerOpacity hands each value over and
// the worker applies the latest value per layer in batches.

#include <QString>
#include <QThread>

class KTDocumentParamProxyObject;
class KTDocumentRGBA32i;

class KTDocumentParamProxy : public QThread
{
    Q_OBJECT

public:
    // Starts the thread and moves a new worker into it.
    explicit KTDocumentParamProxy(QObject* parent = nullptr);
    // Lets go of the document, quits the thread and waits for it; values
    // still pending are dropped.
    ~KTDocumentParamProxy() override;

    void SetDocument(KTDocumentRGBA32i* document);
    void SetOpacity(uint index, double value);
    // The value handed over for the layer with this identifier and not on
    // the layer yet; false when there is none. Never waits for the worker.
    bool PendingOpacity(const QString& uid, double& value) const;
    // Applies every value handed over so far before it returns, on the
    // calling thread and in order with the worker's batches; it never waits
    // for the worker's thread, which may be busy or held.
    void ApplyPendingNow();

    KTDocumentParamProxyObject* GetWorker() const { return m_worker; }

private:
    KTDocumentParamProxyObject* m_worker = nullptr;
};
