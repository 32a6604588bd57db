/*
 * Creates, copies and destroys the RGBA32i document and passes its blending requests to a
 * background thread. Requests reach that thread under m_blendingMutex, because BlendException
 * swaps the thread for a new one after a failed pass. The thread's busy signals come back through
 * OnInBlendingChanged and OnStylizingChanged, which store the state that the getters report. The
 * lock methods find a layer or channel under a briefly held list lock and leave its own lock
 * taken, so a successful lock call needs a matching unlock with the same index.
 */
#include "KTDocumentRGBA32i.h"

#include "KTAdjustmentBridge.h"
#include "KTBlendingThread.h"
#include "KTDocumentGuard.h"
#include "KTDocumentModelsBridge.h"
#include "KTDocumentParamProxy.h"

#include <VLDiagnostics.h>

#include <QReadLocker>
#include <QWriteLocker>

// ---- factory entries ------------------------------------------------------

KTDocumentInterface* KTDocumentRGBA32i::CreateInstance()
{
    try {
        auto* document = new KTDocumentRGBA32i;
        document->m_channelModel = KTDocumentModelsBridge::CreateChannelModel(document);
        KTDocumentModelsBridge::BindColorSamples(document);
        return document;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        return nullptr;
    }
}

// Null or a document of another native format gives nullptr. The format test must stay ahead of
// the copy constructor, which casts the source to this class without checking.
KTDocumentInterface* KTDocumentRGBA32i::CreateCopy(const KTDocumentInterface* source)
{
    try {
        if (!source || source->GetNativeFormat() != RGBA32i)
            return nullptr;
        auto* document = new KTDocumentRGBA32i(source);
        document->m_channelModel = KTDocumentModelsBridge::CreateChannelModel(document);
        KTDocumentModelsBridge::BindColorSamples(document);
        return document;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        return nullptr;
    }
}

// Null counts as already released and returns true. A document of another native format is left
// undeleted and returns false.
bool KTDocumentRGBA32i::ReleaseDocument(KTDocumentInterface* document)
{
    if (!document)
        return true;
    if (document->GetNativeFormat() != RGBA32i)
        return false;
    delete document;
    return true;
}

// ---- construction, copy, destruction --------------------------------------

KTDocumentRGBA32i::KTDocumentRGBA32i()
{
    CreateBlendingThread(true);
    ConnectStyleProxy(Qt::AutoConnection);
    CreateParamProxy();
}

// Expects a non-null source of this class, which CreateCopy checks. CreateBlendingThread comes
// before CopyStyleFrom because it creates the style proxy that the style is loaded into. The blend
// is asked for last, once the channels are in.
KTDocumentRGBA32i::KTDocumentRGBA32i(const KTDocumentInterface* source)
    : KTDocumentInterface(*source)
    , m_container(static_cast<const KTDocumentRGBA32i*>(source)->m_container)
{
    CreateBlendingThread(false);
    ConnectStyleProxy(Qt::QueuedConnection);
    CopyStyleFrom(*static_cast<const KTDocumentRGBA32i*>(source));
    CreateParamProxy();
    const uint channels = source->GetChannelCount();
    for (uint i = 0; i < channels; ++i) {
        source->LockChannelForRead(i);
        const VLImageRGBA32* image = source->GetChannelImageForRead(i);
        const QString name = source->GetChannelName(i);
        // A channel without an image gets an empty one, so that channel i of the source stays
        // channel i here.
        const VLImageRGBA32 copy = image ? *image : VLImageRGBA32();
        source->UnlockChannel(i);
        InsertChannelWithImage(name, copy, i);
    }
    RequestBlend();
}

KTDocumentRGBA32i::~KTDocumentRGBA32i()
{
    EmitAboutToClose(this);
    // The proxy thread writes into the layers: it stops before they go.
    delete m_paramProxy;
    m_paramProxy = nullptr;
    // A request waiting on this mutex finds a null thread pointer once it gets in, and is dropped.
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    delete m_blendingThread;
    m_blendingThread = nullptr;
    // A replaced thread still waiting for its deferred deletion is stopped
    // here too, while the layers and composite its passes read still exist.
    qDeleteAll(findChildren<KTBlendingThread*>(QString(), Qt::FindDirectChildrenOnly));
    // The style proxy goes after the threads, since a running StylizeComposite pass works through
    // it.
    ReleaseStyleProxy();
}

// BlendException calls this with m_blendingMutex held, so locking that mutex in here would
// deadlock. With relayProgress false, as for a copied document, the two progress signals stay
// unconnected.
void KTDocumentRGBA32i::CreateBlendingThread(bool relayProgress)
{
    // The thread relays the style model's progress: the model comes first.
    EnsureStyleProxy();
    m_blendingThread = new KTBlendingThread(this, this);
    // Queued, so that BlendException runs from the event loop of the document's thread and not
    // inside the failing pass whose thread it replaces.
    connect(m_blendingThread, &KTBlendingThread::Exception, this, &KTDocumentRGBA32i::BlendException,
            Qt::QueuedConnection);
    if (relayProgress) {
        connect(m_blendingThread, &KTBlendingThread::StylizingProgressRangeChanged, this,
                &KTDocumentInterface::StylizingProgressRangeChanged);
        connect(m_blendingThread, &KTBlendingThread::StylizingProgressChanged, this,
                &KTDocumentInterface::StylizingProgressChanged);
    }
    connect(m_blendingThread, &KTBlendingThread::InBlending, this, &KTDocumentRGBA32i::OnInBlendingChanged);
    connect(m_blendingThread, &KTBlendingThread::Stylizing, this, &KTDocumentRGBA32i::OnStylizingChanged);
}

void KTDocumentRGBA32i::CreateParamProxy()
{
    m_paramProxy = new KTDocumentParamProxy(this);
    m_paramProxy->SetDocument(this);
}

// ---- blending requests ----------------------------------------------------

void KTDocumentRGBA32i::RequestBlend(const QRect& rect)
{
    // The mutex covers both the null test and the call, so the thread cannot be replaced or
    // deleted between them. Without a thread the request is dropped.
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    if (m_blendingThread)
        m_blendingThread->PostBlendRect(rect);
}

void KTDocumentRGBA32i::BlendAll()
{
    KT_DOC_TRY
    RequestBlend(QRect());
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::BlendRect(const QRect& rect)
{
    KT_DOC_TRY
    RequestBlend(rect);
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::SuspendBlending(bool suspend, bool force)
{
    KT_DOC_TRY
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    if (m_blendingThread)
        m_blendingThread->SetSuspended(suspend, force);
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::BlockStylization(bool block)
{
    KT_DOC_TRY
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    if (m_blendingThread)
        m_blendingThread->BlockStylization(block);
    KT_DOC_CATCH()
}

// Puts a fresh thread in place of the failed one, then clears the busy state and passes the
// message on. The signals go out after the mutex is released, because a listener may ask for a
// blend and RequestBlend locks the same mutex.
void KTDocumentRGBA32i::BlendException(QString message)
{
    try {
        {
            std::lock_guard<std::mutex> guard(m_blendingMutex);
            if (m_blendingThread) {
                // Everything the failed thread still relays is stale: its
                // busy reports must not outlive it.
                disconnect(m_blendingThread, nullptr, this, nullptr);
                m_blendingThread->deleteLater();
                m_blendingThread = nullptr;
            }
            CreateBlendingThread(true);
        }
        // The failed pass never reports its end, and the new thread starts
        // idle: the document is neither blending nor stylizing.
        OnInBlendingChanged(false);
        OnStylizingChanged(false);
        EmitException(message);
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        throw;
    }
}

void KTDocumentRGBA32i::BlendByLayerRect(int layerID)
{
    KT_DOC_TRY
    const QRect rect = GetLayerRect(uint(layerID));
    RequestBlend(rect);
    KT_DOC_CATCH()
}

// ---- slots ----------------------------------------------------------------

// A changed style restyles the composite; the layers themselves are unchanged,
// so no composition is asked for.
void KTDocumentRGBA32i::OnStyleChanged()
{
    KT_DOC_TRY
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    if (!m_blendingThread)
        return;
    // Work on the old style is dropped first.
    CancelStyleProcessing();
    m_blendingThread->PostStyleUpdate(QRect());
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::OnAdjustmentchanged(QString layerUID)
{
    KT_DOC_TRY
    const int index = FindLayerByUID(layerUID);
    // A hidden layer adds nothing to the composite, so its change needs no blend. An index of 0 or
    // less still leads to one.
    if (index > 0 && !IsLayerVisible(uint(index)))
        return;
    BlendRect(QRect());
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::OnInBlendingChanged(bool busy)
{
    // Repeated reports are dropped: busy, busy, idle emits true once and then false.
    // BlendException relies on this when it reports idle for a document that may already be idle.
    if (busy == m_inBlending)
        return;
    m_inBlending = busy;
    emit InBlending(busy);
}

void KTDocumentRGBA32i::OnStylizingChanged(bool busy)
{
    if (busy == m_stylizing)
        return;
    m_stylizing = busy;
    emit Stylizing(busy);
}

bool KTDocumentRGBA32i::IsInBlending() const
{
    return m_inBlending;
}

bool KTDocumentRGBA32i::IsStylizing() const
{
    return m_stylizing;
}

// ---- locks ----------------------------------------------------------------

void KTDocumentRGBA32i::LockLayerForRead(uint index) const
{
    // The table lock covers only the lookup, while the layer's lock stays taken until UnlockLayer
    // is called. The index must still name the same entry by then. An index past the end takes no
    // lock, and UnlockLayer ignores it too.
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return;
    const KTLayerEntry& entry = m_container.layers[int(index)];
    // The raster entry at index 0 stands for the composite, so compositeLock is taken in place of
    // the entry's own lock.
    if (index == 0 && entry.kind == KTLayerKindRaster) {
        m_container.composite.compositeLock.lockForRead();
    } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        // Reading and writing take the two locks of an adjustment layer in the same order.
        // Reversing it in one place could deadlock two callers.
        adjustment->GetLock()->lockForRead();
        adjustment->GetAdjustmentLock()->lockForRead();
    } else if (entry.IsValid()) {
        entry.layer->GetLock()->lockForRead();
    }
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::LockLayerForWrite(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return;
    const KTLayerEntry& entry = m_container.layers[int(index)];
    if (index == 0 && entry.kind == KTLayerKindRaster) {
        m_container.composite.compositeLock.lockForWrite();
    } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        adjustment->GetLock()->lockForWrite();
        adjustment->GetAdjustmentLock()->lockForWrite();
    } else if (entry.IsValid()) {
        entry.layer->GetLock()->lockForWrite();
    }
    KT_DOC_CATCH()
}

// QReadWriteLock gives up a read or a write hold through the same unlock call, so this serves both
// lock methods. The branches must match theirs, or a lock would stay held.
void KTDocumentRGBA32i::UnlockLayer(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return;
    const KTLayerEntry& entry = m_container.layers[int(index)];
    if (index == 0 && entry.kind == KTLayerKindRaster) {
        m_container.composite.compositeLock.unlock();
    } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        adjustment->GetLock()->unlock();
        adjustment->GetAdjustmentLock()->unlock();
    } else if (entry.IsValid()) {
        entry.layer->GetLock()->unlock();
    }
    KT_DOC_CATCH()
}

// A missing or null channel takes no lock and reports nothing. UnlockChannel makes the same test,
// so the pair stays balanced while the list is unchanged.
void KTDocumentRGBA32i::LockChannelForRead(uint channel) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel < uint(m_container.channels.size()) && m_container.channels[int(channel)])
        m_container.channels[int(channel)]->GetLock()->lockForRead();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::LockChannelForWrite(uint channel)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel < uint(m_container.channels.size()) && m_container.channels[int(channel)])
        m_container.channels[int(channel)]->GetLock()->lockForWrite();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::UnlockChannel(uint channel) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel < uint(m_container.channels.size()) && m_container.channels[int(channel)])
        m_container.channels[int(channel)]->GetLock()->unlock();
    KT_DOC_CATCH()
}

// ---- interactive edit -----------------------------------------------------

void KTDocumentRGBA32i::BeginInteractiveEdit()
{
    // The flag is a plain switch and not a counter: after two Begin calls a single End clears it.
    QWriteLocker locker(&m_container.interactiveEditLock);
    m_container.interactiveEdit = true;
}

bool KTDocumentRGBA32i::IsInteractiveEdit() const
{
    QReadLocker locker(&m_container.interactiveEditLock);
    return m_container.interactiveEdit;
}

void KTDocumentRGBA32i::EndInteractiveEdit()
{
    QWriteLocker locker(&m_container.interactiveEditLock);
    m_container.interactiveEdit = false;
}

// ---- external change hook -------------------------------------------------

void KTDocumentRGBA32i::LayerDataChangedExternal(uint index)
{
    try {
        {
            QReadLocker table(&m_container.tableLock);
            const QRect canvas(0, 0, m_container.width, m_container.height);
            // Walks from the entry just above the changed one up to index 1, telling the
            // adjustments that lie over it. With 6 layers, index 4 visits 3, 2 and 1, and an index
            // of 6 or more starts at 5. The entry at 0 is left out.
            for (int i = std::min(int(index), m_container.layers.size()) - 1; i >= 1; --i) {
                if (KTAdjustmentLayer* adjustment = m_container.layers[i].AsAdjustment()) {
                    QReadLocker locker(adjustment->GetLock());
                    KTAdjustmentBridge::AttachedImageChanged(adjustment->adjustment, adjustment->session, canvas);
                }
            }
        }
        // Emitted after the table lock is released, so a directly connected slot may lock the
        // table for writing.
        emit LayerDataChanged(index);
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
    }
}
