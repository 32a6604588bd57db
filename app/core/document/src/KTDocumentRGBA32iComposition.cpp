// The RGBA document's composition: what its blending thread calls back,
// the synchronous rebuild, flattening, merging, and the stylization of the
// composite.

#include "KTDocumentRGBA32i.h"

#include "KTBlendingThread.h"
#include "KTDocumentGuard.h"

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

QRect KTDocumentRGBA32i::StylizeComposite(const QRect& rect)
{
    try {
        KTStyledImage& record = m_container.composite;
        VLImageRGBA32 copy;
        {
            QReadLocker compositeLock(&record.compositeLock);
            copy = record.composite;
        }
        QWriteLocker styled(record.GetStyledLock());
        record.styledComposite = copy;
        return rect;
    } catch (const std::exception& error) {
        VL_LOG(QString::fromLocal8Bit(error.what()));
        return QRect();
    }
}

bool KTDocumentRGBA32i::CancelStyleProcessing()
{
    return true;
}

void KTDocumentRGBA32i::SnapshotComposition()
{
    KTStyledImage& record = m_container.composite;
    QWriteLocker styled(record.GetStyledLock());
    QReadLocker compositeLock(&record.compositeLock);
    record.styledComposite = record.composite;
}

void KTDocumentRGBA32i::SetStyleEnabledFlag(bool enabled)
{
    KTStyledImage& record = m_container.composite;
    {
        QReadLocker styled(record.GetStyledLock());
        if (record.styleActive == enabled)
            return;
    }
    QWriteLocker styled(record.GetStyledLock());
    record.styleActive = enabled;
}

QObject* KTDocumentRGBA32i::StyleProgressSource() const
{
    return nullptr;
}

// ---- document operations ----------------------------------------------------

void KTDocumentRGBA32i::RebuildComposition(bool& cancelled)
{
    KT_DOC_TRY
    if (!m_container.RebuildComposite(&cancelled) || cancelled)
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
    m_container.RebuildScaledCacheBuffers();
    KT_DOC_CATCH()
}
