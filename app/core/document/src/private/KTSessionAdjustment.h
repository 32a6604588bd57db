#pragma once

// An adjustment layer's adjustment as a composition pass sees it: its
// adjustment object and session. The attached image that the adjustment
// reads is the live layer's; the pass shares its target into it under the
// layer's locks.

#include "KTCompositionAdjustment.h"
#include "KTLayerEntry.h"

#include <QString>

class VLAdjustment;
class VLAdjustmentJob;

class KTSessionAdjustment : public KTCompositionAdjustment
{
public:
    // layer: the live layer of the table (the pass holds the table lock, so
    // it stays).
    KTSessionAdjustment(KTAdjustmentLayer* layer, VLAdjustment* adjustment, const QString& session);

    void AttachTarget(const VLImageRGBA32& target) override;
    BaseTransformation* BeginTransformation(VLImageRGBA32& target, const QRect& rect, const QSize& jobSize) override;
    bool TransformsPixelsAlone() const override;
    void EndTransformation() override;
    void Process(VLImageRGBA32& image, const QRect& rect, const QSize& jobSize) override;
    void AttachedImageChanged(const QRect& rect) override;

private:
    KTAdjustmentLayer* m_layer;
    VLAdjustment* m_adjustment;
    QString m_session;
    VLAdjustmentJob* m_job = nullptr;
};
