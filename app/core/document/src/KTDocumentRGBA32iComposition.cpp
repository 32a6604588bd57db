// The RGBA document's composition: what its blending thread calls back,
// the synchronous rebuild, flattening, merging, and the stylization of the
// composite.

#include "KTDocumentRGBA32i.h"

#include "KTBlendingThread.h"
#include "KTDocumentParamProxy.h"
#include "KTDocumentGuard.h"
#include "KTStyleProxy.h"

#include <KTStyle.h>

#include <QReadLocker>
#include <QWriteLocker>

// ---- blending-thread services ---------------------------------------------

QSize KTDocumentRGBA32i::BlendingCanvasSize() const
{
    return GetDocumentSize();
}

QRect KTDocumentRGBA32i::ComposeLayersInRect(const QRect& rect)
{
    return m_container.ComposeLayersInRect(rect);
}

// Copies the composite under its lock, runs the effects on the copy with no image lock held, then
// stores the result as styledComposite. Composition can therefore go on while effects run. Returns
// the area to refresh: rect itself, the proxy's processing rectangle if the effects ran, or an
// empty one after a std::exception.
QRect KTDocumentRGBA32i::StylizeComposite(const QRect& rect)
{
    try {
        KTStyledImage& record = m_container.composite;
        KTStyleProxy* proxy = nullptr;
        {
            QReadLocker styled(record.GetStyledLock());
            proxy = record.styleProxy;
        }
        VLImageRGBA32 copy;
        {
            QReadLocker compositeLock(&record.compositeLock);
            copy = record.composite;
        }
        QRect result = rect;
        if (proxy && proxy->GetEffectiveEffectCount() > 0) {
            const QRect processing = proxy->GetProcessingRectangle(rect);
            // The copy shares the composite's tiles until the effects write.
            if (proxy->ProcessImage(copy, GetDocumentSize(), processing))
                result = processing;
        }
        // With no effects in force the copy is stored unchanged, so styledComposite still follows
        // the composite.
        QWriteLocker styled(record.GetStyledLock());
        record.styledComposite = copy;
        return result;
    } catch (const std::exception& error) {
        VL_LOG(QString::fromLocal8Bit(error.what()));
        return QRect();
    }
}

// Without a style proxy there is nothing to cancel, which counts as success. False can also mean
// that the cancelling threw.
bool KTDocumentRGBA32i::CancelStyleProcessing()
{
    try {
        KTStyleProxy* proxy = m_container.composite.styleProxy;
        return proxy ? proxy->CancelProcessing() : true;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
}

void KTDocumentRGBA32i::SnapshotComposition()
{
    KTStyledImage& record = m_container.composite;
    // Both locks are held together here, the styled one first. Code that needs both must keep that
    // order, or two threads could wait on each other.
    QWriteLocker styled(record.GetStyledLock());
    QReadLocker compositeLock(&record.compositeLock);
    record.styledComposite = record.composite;
}

void KTDocumentRGBA32i::SetStyleEnabledFlag(bool enabled)
{
    KTStyledImage& record = m_container.composite;
    {
        // Looking under the read lock first means that setting an unchanged flag does not hold up
        // other readers of the styled image.
        QReadLocker styled(record.GetStyledLock());
        if (record.styleActive == enabled)
            return;
    }
    QWriteLocker styled(record.GetStyledLock());
    record.styleActive = enabled;
}

QObject* KTDocumentRGBA32i::StyleProgressSource() const
{
    return m_container.composite.styleProxy;
}

// ---- document operations ----------------------------------------------------

void KTDocumentRGBA32i::ApplyPendingOpacities() const
{
    if (m_paramProxy)
        m_paramProxy->ApplyPendingNow();
}

void KTDocumentRGBA32i::RebuildComposition(std::atomic<bool>& cancelled)
{
    KT_DOC_TRY
    // A full rebuild shows the opacity asked for last, like the canvas will
    // once the opacity thread has applied it; a save that rebuilds (or
    // flattens) right after a change must not meet the values on their way.
    ApplyPendingOpacities();
    // A rebuild that fails or is cancelled stops here, leaving the styled image as it was and the
    // busy flags without a reset. The flag is read again because a cancel may arrive as the
    // rebuild finishes.
    if (!m_container.RebuildComposite(&cancelled) || cancelled.load())
        return;
    StylizeComposite(GetLayerRect(0));
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    if (m_blendingThread)
        m_blendingThread->ResetBusyFlags();
    KT_DOC_CATCH()
}

VLImageRGBA32 KTDocumentRGBA32i::GetFlattenedImage() const
{
    KT_DOC_TRY
    // The opacity asked for last counts, also while the worker has not
    // applied it yet: a file read as one image sets it just before this.
    ApplyPendingOpacities();
    VLImageRGBA32 image;
    m_container.FlattenLayers(image);
    return image;
    KT_DOC_CATCH(VLImageRGBA32())
}

QRect KTDocumentRGBA32i::MergeLayersToImage(VLImageRGBA32& out, const QList<uint>& layers, bool flattenGroups)
{
    KT_DOC_TRY
    return m_container.MergeLayers(out, layers, flattenGroups);
    KT_DOC_CATCH(QRect())
}

VLImageRGBA32 KTDocumentRGBA32i::GetStyledComposition() const
{
    KT_DOC_TRY
    QReadLocker styled(m_container.composite.GetStyledLock());
    return m_container.composite.styledComposite;
    KT_DOC_CATCH(VLImageRGBA32())
}

void KTDocumentRGBA32i::SetDynamicResolutionScalingValue(int percent)
{
    KT_DOC_TRY
    m_container.scalingValue = KTLayerContainer::ClampScalingValue(percent);
    // The value was clamped before it was stored, so the buffers may follow another percentage
    // than the one asked for.
    m_container.RebuildScaledCacheBuffers();
    KT_DOC_CATCH()
}

// ---- the style model ----------------------------------------------------------

void KTDocumentRGBA32i::EnsureStyleProxy()
{
    // Does nothing if the proxy exists, so the thread that BlendException creates works with the
    // style already set. ReleaseStyleProxy deletes the proxy.
    KTStyledImage& record = m_container.composite;
    QWriteLocker styled(record.GetStyledLock());
    if (!record.styleProxy) {
        record.styleProxy = new KTStyleProxy(nullptr);
        record.styleProxy->AttachImage(&m_compositeHandle);
    }
}

// Called from the constructors only. BlendException replaces the thread but keeps the proxy, so
// connecting again there would run OnStyleChanged twice for one change. A copied document asks for
// a queued connection for the layer count.
void KTDocumentRGBA32i::ConnectStyleProxy(Qt::ConnectionType countConnection)
{
    KTStyleProxy* proxy = m_container.composite.styleProxy;
    if (!proxy)
        return;
    connect(proxy, &KTStyleProxy::ModelChanged, this, &KTDocumentRGBA32i::OnStyleChanged);
    connect(proxy, &KTStyleProxy::NotifyAboutBlendingLayersCount, this, &KTDocumentInterface::BlendingLayersCountChanged,
            countConnection);
}

void KTDocumentRGBA32i::ReleaseStyleProxy()
{
    // The pointer is swapped for null under the lock and deleted after its release, so the proxy's
    // destructor does not run with the styled lock held.
    KTStyleProxy* proxy = nullptr;
    {
        QWriteLocker styled(m_container.composite.GetStyledLock());
        std::swap(proxy, m_container.composite.styleProxy);
    }
    delete proxy;
}

// The style travels through a temporary KTStyle. Name and UID are set again after the load, so the
// copy carries the source's identity whatever LoadFromStyle does with them. If either proxy is
// missing, nothing is copied.
void KTDocumentRGBA32i::CopyStyleFrom(const KTDocumentRGBA32i& document)
{
    const KTStyleProxy* source = document.m_container.composite.styleProxy;
    KTStyleProxy* target = m_container.composite.styleProxy;
    if (!source || !target)
        return;
    KTStyle style(source->GetStyleName(), source->GetStyleUID());
    source->SaveToStyle(style);
    target->LoadFromStyle(&style);
    target->SetStyleName(source->GetStyleName());
    target->SetStyleUID(source->GetStyleUID());
}

void KTDocumentRGBA32i::StyleAttachmentChanged(const QRect& rect)
{
    KT_DOC_TRY
    if (KTStyleProxy* proxy = m_container.composite.styleProxy)
        proxy->AttachedImageChanged(rect);
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::RebuildScaledCaches()
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    m_container.RebuildLayerScaledCaches(true, m_container.scalingFactor);
    KT_DOC_CATCH()
}

VLImageRGBA32* KTDocumentRGBA32i::GetLayerScaledCache(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    QReadLocker list(&m_container.scaledListLock);
    // The bound is the length of scaledLayers, not of the layer table, and an index past it gives
    // nullptr. Index 0 and group entries answer with the composite itself, other entries with
    // their own content.
    if (index >= uint(m_container.scaledLayers.size()))
        return nullptr;
    const KTLayerEntry& entry = m_container.scaledLayers[int(index)];
    if (index == 0 || entry.AsGroup())
        return &m_container.composite.composite;
    return entry.Content();
    KT_DOC_CATCH(nullptr)
}
