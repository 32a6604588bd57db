#pragma once

// The thread that merges rapid opacity changes of one document (an opacity
// slider sends dozens a second): SetLayerOpacity hands each value over and
// the worker applies the latest value per layer in batches.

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
    // Applies every value handed over so far before it returns (on the
    // worker's thread, in order with its batches).
    void ApplyPendingNow();

    KTDocumentParamProxyObject* GetWorker() const { return m_worker; }

private:
    KTDocumentParamProxyObject* m_worker = nullptr;
};
