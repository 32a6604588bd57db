// Operations whose behaviour comes with the composition, the layer
// properties, the technical layers and the layer images: until each is built
// it changes nothing and answers its failure value, as an operation does for
// an index it refuses.

#include "KTDocumentRGBA32i.h"


bool KTDocumentRGBA32i::DeleteLayer(uint)
{
    return false;
}

bool KTDocumentRGBA32i::DuplicateLayer(uint, const QString&)
{
    return false;
}

void KTDocumentRGBA32i::UpdateClippingMasks(const QList<uint>&)
{
}

QRect KTDocumentRGBA32i::MergeLayersToImage(VLImageRGBA32&, const QList<uint>&, bool)
{
    return QRect();
}

bool KTDocumentRGBA32i::RequestAdditionalLayer(uint, bool)
{
    return false;
}

bool KTDocumentRGBA32i::RequestAdditionalMask(uint, bool)
{
    return false;
}

bool KTDocumentRGBA32i::RemoveAdditionalLayer(uint)
{
    return false;
}

bool KTDocumentRGBA32i::RemoveAdditionalMask(uint)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalLayerComposeMode(uint, int)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalMaskComposeMode(uint, int)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalLayerOpacity(uint, double)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalMaskOpacity(uint, double)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalLayerClipOffset(uint, const QPoint&)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalLayerClipMode(uint, int)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalLayerClipEnabled(uint, int)
{
    return false;
}

bool KTDocumentRGBA32i::SetAdditionalMaskClipEnabled(uint, int)
{
    return false;
}

void KTDocumentRGBA32i::SetAdditionalLayerPosition(uint, const QPoint&)
{
}

void KTDocumentRGBA32i::SetAdditionalMaskPosition(uint, const QPoint&)
{
}

bool KTDocumentRGBA32i::SetAdditionalLayerLocks(uint, int)
{
    return false;
}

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

int KTDocumentRGBA32i::GetAdditionalLayerComposeMode(uint) const
{
    return 0;
}

QRect KTDocumentRGBA32i::GetAdditionalLayerRect(uint) const
{
    return QRect();
}

QRect KTDocumentRGBA32i::GetAdditionalMaskRect(uint) const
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

VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalLayerImage(uint)
{
    return nullptr;
}

VLImageRGBA32 KTDocumentRGBA32i::CopyAdditionalLayerBackdrop(uint) const
{
    return VLImageRGBA32();
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalLayerBackdrop(uint) const
{
    return VLImageRGBA32();
}

QRect KTDocumentRGBA32i::GetAdditionalLayerBackdropRect(uint) const
{
    return QRect();
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalLayerComposite(uint, const QRect&) const
{
    return VLImageRGBA32();
}

VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalMaskImage(uint)
{
    return nullptr;
}

VLImageRGBA32 KTDocumentRGBA32i::CopyAdditionalMaskBackdrop(uint) const
{
    return VLImageRGBA32();
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalMaskBackdrop(uint) const
{
    return VLImageRGBA32();
}

QRect KTDocumentRGBA32i::GetAdditionalMaskBackdropRect(uint) const
{
    return QRect();
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalMaskComposite(uint, const QRect&) const
{
    return VLImageRGBA32();
}

VLImageRGBA32 KTDocumentRGBA32i::GetMaskedLayerComposite(uint, const QRect&) const
{
    return VLImageRGBA32();
}

VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalLayerClipImage(uint)
{
    return nullptr;
}

VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalMaskClipImage(uint)
{
    return nullptr;
}

VLImageRGBA32* KTDocumentRGBA32i::GetLayerMask(uint)
{
    return nullptr;
}

bool KTDocumentRGBA32i::CopyLayerMask(uint, VLImageRGBA32&) const
{
    return false;
}

void KTDocumentRGBA32i::LockAdditionalLayerForRead(uint) const
{
}

void KTDocumentRGBA32i::LockAdditionalMaskForRead(uint) const
{
}

void KTDocumentRGBA32i::LockAdditionalLayerForWrite(uint)
{
}

void KTDocumentRGBA32i::LockAdditionalMaskForWrite(uint)
{
}

void KTDocumentRGBA32i::UnlockAdditionalLayer(uint) const
{
}

void KTDocumentRGBA32i::UnlockAdditionalMask(uint) const
{
}

void KTDocumentRGBA32i::CommitAdditionalLayer(uint, const QRect&)
{
}

void KTDocumentRGBA32i::FinishAdditionalLayerCommit()
{
}

void KTDocumentRGBA32i::CommitAdditionalMask(uint, const QRect&)
{
}

void KTDocumentRGBA32i::FinishAdditionalMaskCommit()
{
}

void KTDocumentRGBA32i::CommitAdditionalLayerToSelection(uint, const QRect&)
{
}

void KTDocumentRGBA32i::CommitImageToSelection(uint, const QRect&, const VLImageRGBA32&)
{
}

void KTDocumentRGBA32i::CommitAdditionalMaskToSelection(uint, const QRect&)
{
}

void KTDocumentRGBA32i::RebuildComposition(bool&)
{
}

bool KTDocumentRGBA32i::ConvertTextLayerToRaster(uint)
{
    return false;
}

QImage KTDocumentRGBA32i::GetScaledLayerPreviewByUID(const QString&, double, QRect*) const
{
    return QImage();
}

VLImageRGBA32 KTDocumentRGBA32i::GetStyledComposition() const
{
    return VLImageRGBA32();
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

VLImageRGBA32 KTDocumentRGBA32i::GetFlattenedImage() const
{
    return VLImageRGBA32();
}

void KTDocumentRGBA32i::StyleAttachmentChanged(const QRect&)
{
}

bool KTDocumentRGBA32i::SetAdditionalLayerProcessor(uint, const KTBlend::GenericRGBABlendFunction*)
{
    return false;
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
