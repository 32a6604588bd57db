// Operations whose behaviour comes with the composition, the layer
// properties, the technical layers and the layer images: until each is built
// it changes nothing and answers its failure value, as an operation does for
// an index it refuses.

#include "KTDocumentRGBA32i.h"


QList<uint> KTDocumentRGBA32i::GetClippingMasks(uint) const
{
    return QList<uint>();
}

QImage KTDocumentRGBA32i::GetLayerQImage(uint, const QRect&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetLayerTransformedImage(uint, const QTransform&, const QSize&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetAdditionalLayerPreview(uint, const QPointF&, double, const QSize&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetLayerPreviewColorManaged(uint, const QPointF&, double, const QSize&, const KTColorTransformBase&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetLayerPreview(uint, const QPointF&, double, const QSize&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetLayerThumbnailByUID(const QString&, const QSize&, bool) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetLayerThumbnail(uint, const QSize&, bool) const
{
    return QImage();
}

VLImageRGBA32 KTDocumentRGBA32i::GetLayerScaledImage(uint, const QSize&) const
{
    return VLImageRGBA32();
}

QImage KTDocumentRGBA32i::GetMaskThumbnailByUID(const QString&, const QSize&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetMaskThumbnail(uint, const QSize&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetTransformedMaskImage(const QTransform&, const QSize&, uint) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetScaledMaskPreviewByUID(const QString&, double, QRect*) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetMaskPreview(uint, const QPointF&, double, const QSize&) const
{
    return QImage();
}

QRect KTDocumentRGBA32i::GetLayerRectByUID(const QString&) const
{
    return QRect();
}

QRect KTDocumentRGBA32i::GetMaskRectByUID(const QString&) const
{
    return QRect();
}

VLImageRGBA32* KTDocumentRGBA32i::GetLayerImage(uint)
{
    return nullptr;
}

VLImageRGBA32* KTDocumentRGBA32i::GetAdjustmentLayerImage(uint)
{
    return nullptr;
}

const VLImageRGBA32* KTDocumentRGBA32i::GetAdjustmentLayerCacheImage(uint) const
{
    return nullptr;
}

bool KTDocumentRGBA32i::SetLayerImage(uint, const VLImageRGBA32&)
{
    return false;
}

VLImageRGBA32* KTDocumentRGBA32i::GetLayerMask(uint)
{
    return nullptr;
}

bool KTDocumentRGBA32i::CopyLayerMask(uint, VLImageRGBA32&) const
{
    return false;
}

QImage KTDocumentRGBA32i::GetScaledLayerPreviewByUID(const QString&, double, QRect*) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetStyledCompositionPreviewColorManaged(const QPointF&, double, const QSize&, const KTColorTransformBase&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetStyledCompositionPreview(const QPointF&, double, const QSize&) const
{
    return QImage();
}

QImage KTDocumentRGBA32i::GetStyledCompositionThumbnail(const QSize&, bool) const
{
    return QImage();
}

void KTDocumentRGBA32i::StyleAttachmentChanged(const QRect&)
{
}

void KTDocumentRGBA32i::SetDynamicResolutionScalingValue(int)
{
}

void KTDocumentRGBA32i::RebuildScaledCaches()
{
}

VLImageRGBA32* KTDocumentRGBA32i::GetLayerScaledCache(uint)
{
    return nullptr;
}
