/*
 * Runs one adjustment session on behalf of a layer, with whole-image work going straight to
 * Process. For stepwise work BeginTransformation starts a job and keeps it in m_job until
 * EndTransformation releases it, so the two calls must be paired. A missing layer or adjustment
 * leaves the calls that need it without effect.
 */
#include "KTSessionAdjustment.h"

#include <VLAdjustment.h>

#include <QReadLocker>
#include <QWriteLocker>

KTSessionAdjustment::KTSessionAdjustment(KTAdjustmentLayer* layer, VLAdjustment* adjustment, const QString& session)
    : m_layer(layer)
    , m_adjustment(adjustment)
    , m_session(session)
{
}

void KTSessionAdjustment::AttachTarget(const VLImageRGBA32& target)
{
    if (!m_layer)
        return;
    // The layer lock is taken before the adjustment lock; code that takes both must keep this
    // order, or two threads can deadlock.
    QWriteLocker layerLock(m_layer->GetLock());
    QWriteLocker imageLock(m_layer->GetAdjustmentLock());
    m_layer->image = target;
}

BaseTransformation* KTSessionAdjustment::BeginTransformation(VLImageRGBA32& target, const QRect& rect,
                                                             const QSize& jobSize)
{
    if (!m_adjustment)
        return nullptr;
    m_job = m_adjustment->StartJob(m_session, &target, rect, jobSize);
    return m_job ? m_adjustment->GetCurrentTransformation(m_job) : nullptr;
}

bool KTSessionAdjustment::TransformsPixelsAlone() const
{
    return m_adjustment && m_adjustment->TransformsPixelsAlone();
}

void KTSessionAdjustment::EndTransformation()
{
    if (m_adjustment && m_job)
        m_adjustment->ReleaseJob(m_job);
    m_job = nullptr;
}

void KTSessionAdjustment::Process(VLImageRGBA32& image, const QRect& rect, const QSize& jobSize)
{
    if (m_adjustment)
        m_adjustment->Process(m_session, &image, rect, jobSize);
}

void KTSessionAdjustment::AttachedImageChanged(const QRect& rect)
{
    if (!m_adjustment || !m_layer)
        return;
    QReadLocker layerLock(m_layer->GetLock());
    m_adjustment->AttachedImageChanged(m_session, rect);
}
