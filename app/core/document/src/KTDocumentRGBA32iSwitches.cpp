// The document's ties to what works on it from outside: the adjustment
// objects of adjustment layers, the style switch, the mask change hook and
// stopping the blending thread.

#include "KTDocumentRGBA32i.h"

#include "KTAdjustmentBridge.h"
#include "KTBlendingThread.h"
#include "KTDocumentGuard.h"

#include <QMetaObject>
#include <QReadLocker>
#include <QThread>

namespace {

// The adjustment layer at index under the table's read lock; null for
// index 0, a bad index or another kind.
const KTAdjustmentLayer* FindAdjustment(const KTLayerContainer& container, uint index)
{
    if (index == 0 || index >= uint(container.layers.size()))
        return nullptr;
    return container.layers[int(index)].AsAdjustment();
}

} // namespace

bool KTDocumentRGBA32i::GetAdjustmentForRead(uint index, VLAdjustment*& out) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTAdjustmentLayer* layer = FindAdjustment(m_container, index);
    if (!layer)
        return false;
    QReadLocker locker(layer->GetLock());
    out = layer->adjustment;
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::GetAdjustment(uint index, VLAdjustment*& out)
{
    // The table is a list of pointers, so handing out the object needs no
    // detach of its own.
    return GetAdjustmentForRead(index, out);
}

bool KTDocumentRGBA32i::GetAdjustmentID(uint index, QString& out) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTAdjustmentLayer* layer = FindAdjustment(m_container, index);
    if (!layer)
        return false;
    QReadLocker locker(layer->GetLock());
    out = layer->session;
    return true;
    KT_DOC_CATCH(false)
}

void KTDocumentRGBA32i::LayerMaskChangedExternal(uint index)
{
    try {
        {
            QReadLocker table(&m_container.tableLock);
            const QRect canvas(0, 0, m_container.width, m_container.height);
            for (int i = std::min(int(index), m_container.layers.size()) - 1; i >= 1; --i) {
                if (KTAdjustmentLayer* adjustment = m_container.layers[i].AsAdjustment()) {
                    QReadLocker locker(adjustment->GetLock());
                    KTAdjustmentBridge::AttachedImageChanged(adjustment->adjustment, adjustment->session, canvas);
                }
            }
        }
        emit LayerMaskChanged(index);
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void KTDocumentRGBA32i::SetStyleEnabled(bool enabled)
{
    KT_DOC_TRY
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    // The style state changes only when the blending thread reports it.
    if (m_blendingThread)
        QMetaObject::invokeMethod(m_blendingThread, "ChangeStyleState", Qt::DirectConnection, Q_ARG(bool, enabled));
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::StopUpdateThread()
{
    KT_DOC_TRY
    // Held while waiting: nothing can post to the thread until it stopped.
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    if (!m_blendingThread)
        return;
    if (auto* thread = qobject_cast<QThread*>(static_cast<QObject*>(m_blendingThread))) {
        thread->quit();
        thread->wait();
    }
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::StopBlending()
{
    StopUpdateThread();
}
