#include "KTDocumentParamProxy.h"

#include "KTDocumentParamProxyObject.h"

KTDocumentParamProxy::KTDocumentParamProxy(QObject* parent)
    : QThread(parent)
    , m_worker(new KTDocumentParamProxyObject)
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    m_worker->moveToThread(this);
}

KTDocumentParamProxy::~KTDocumentParamProxy()
{
    // A batch in flight finishes before the document pointer is dropped, so
    // nothing touches the document's layers once this returns.
    m_worker->SetDocument(nullptr);
    quit();
    wait();
    delete m_worker;
    m_worker = nullptr;
}

void KTDocumentParamProxy::SetDocument(KTDocumentRGBA32i* document)
{
    m_worker->SetDocument(document);
}

void KTDocumentParamProxy::SetOpacity(uint index, double value)
{
    m_worker->SetOpacity(index, value);
}

bool KTDocumentParamProxy::PendingOpacity(const QString& uid, double& value) const
{
    return m_worker && m_worker->PendingOpacity(uid, value);
}

void KTDocumentParamProxy::ApplyPendingNow()
{
    if (m_worker)
        m_worker->ApplyCollected();
}
