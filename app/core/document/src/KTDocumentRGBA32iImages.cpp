// Layer images, masks, previews and thumbnails of the RGBA document. Derived
// images are drawn from copies that share the layer's tiles, taken under the
// layer's read lock, so painting a layer is never held up by a thumbnail.

#include "KTDocumentRGBA32i.h"

#include "KTDocumentGuard.h"
#include "SolidColorFillLayerData.h"

#include <KTTCGrayscaleFromRGBA32iAlpha.h>
#include <VLConvertImage.h>
#include <VLScaleImage.h>
#include <VLStringHelper.h>
#include <VLTransformImage.h>

#include <QPainter>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>

namespace {

// What a derived image is drawn from: a copy of the layer's pixels (shared
// tiles) with their canvas position, and of its mask.
struct LayerPixels
{
    // Stays -1, with valid false, when the index was past the table or the entry was not valid.
    // The getters test valid before they use anything else.
    int kind = -1;
    bool valid = false;
    VLImageRGBA32 image;
    QPoint position;
    VLImageRGBA32 mask;
    QPoint maskPosition;
    // Decides what the area outside the mask image counts as: the mask getters start from an
    // opaque picture when it is true and from a transparent one when it is false.
    bool maskType = false;
    // Left at 0 for the composite, so GetMaskThumbnail finds no FlagHasMask there and returns a
    // null picture.
    uint flags = 0;
    VLImageRGBA32 additionalContent;
    // Kept apart from the image, because an empty content could not tell whether a technical layer
    // exists.
    bool hasAdditional = false;
    // What the user sees of a layer a tool works on (its technical layer's
    // backdrop) and where it lies.
    VLImageRGBA32 additionalBackdrop;
    QPoint additionalBackdropPosition;
    VLImageRGBA32 maskTechContent;
    bool hasMaskTech = false;
    VLImageRGBA32 maskTechBackdrop;
    // The value -1 stands for no fill; in the fill code 0 is a solid colour and 1 a gradient.
    int fillType = -1;
    QColor fillColor;
    QColor label;
};

QImage Transparent(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels, so it must be cleared before anything is
    // drawn that may not cover all of it.
    image.fill(0);
    return image;
}

// The thumbnail size that keeps the canvas's proportions inside size.
QSize FittedSize(const QSize& size, const QSize& canvas)
{
    // Divides by the canvas height, so the callers turn away a canvas with a zero side before they
    // come here.
    const double g = double(canvas.width()) / double(canvas.height());
    double width, height;
    if (g >= 1.0) {
        width = size.width();
        height = width / g;
        // For a wide canvas the box width is tried first and the box height takes over if the
        // result is too tall: a 200x200 canvas in a 100x50 box gives 100x100 and then 50x50.
        // Comparing the truncated height lets a fraction pass, so 1600x900 in 100x56 needs 56.25
        // and stays at the full width.
        if (size.height() < int(height)) {
            height = size.height();
            width = height * g;
        }
    } else {
        height = size.height();
        width = height * g;
        // The same with the sides exchanged: a 100x200 canvas in a 40x100 box first gives 50x100,
        // which is too wide, and ends as 40x80.
        if (size.width() < int(width)) {
            width = size.width();
            height = width / g;
        }
    }
    // A panorama far wider than the box still gets a line of pixels, not a
    // null picture.
    return QSize(std::max(1, int(width)), std::max(1, int(height)));
}

} // namespace

// ---- references ------------------------------------------------------------

VLImageRGBA32* KTDocumentRGBA32i::GetLayerImage(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return nullptr;
    if (index == 0)
        return &m_container.composite.composite;
    const KTLayerEntry& entry = m_container.layers[int(index)];
    // A group answers with the composite of the whole document, not with its own composed buffer,
    // so a caller must not take this image for the group's members alone.
    if (entry.AsGroup())
        return &m_container.composite.composite;
    return entry.Content();
    KT_DOC_CATCH(nullptr)
}

VLImageRGBA32* KTDocumentRGBA32i::GetAdjustmentLayerImage(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return nullptr;
    KTAdjustmentLayer* adjustment = m_container.layers[int(index)].AsAdjustment();
    return adjustment ? &adjustment->image : nullptr;
    KT_DOC_CATCH(nullptr)
}

// Gives the same image as GetAdjustmentLayerImage, but for reading only and callable on a const
// document.
const VLImageRGBA32* KTDocumentRGBA32i::GetAdjustmentLayerCacheImage(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return nullptr;
    KTAdjustmentLayer* adjustment = m_container.layers[int(index)].AsAdjustment();
    return adjustment ? &adjustment->image : nullptr;
    KT_DOC_CATCH(nullptr)
}

VLImageRGBA32* KTDocumentRGBA32i::GetLayerMask(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return nullptr;
    VLImageRGBA32* mask = nullptr;
    // The mask belongs to the concrete layer types and not to the shared base, so its address is
    // fetched through the visitor. The pointer leads into the layer itself; CopyLayerMask gives a
    // copy instead.
    VisitLayer(m_container.layers[int(index)], [&mask](auto& layer) { mask = &layer.maskImage; });
    return mask;
    KT_DOC_CATCH(nullptr)
}

bool KTDocumentRGBA32i::CopyLayerMask(uint index, VLImageRGBA32& out) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return false;
    const KTLayerEntry& entry = m_container.layers[int(index)];
    if (!entry.layer)
        return false;
    QReadLocker layer(entry.layer->GetLock());
    if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        // Taken while the layer's lock is held, never before it. Both are needed because
        // CreateLayerMask writes an adjustment's mask image under this second lock.
        QReadLocker own(adjustment->GetAdjustmentLock());
        out = adjustment->maskImage;
        return true;
    }
    VisitLayer(entry, [&out](auto& l) { out = l.maskImage; });
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetLayerImage(uint index, const VLImageRGBA32& image)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        if (index >= uint(m_container.layers.size()))
            return false;
        const KTLayerEntry& entry = m_container.layers[int(index)];
        if (index == 0 && entry.AsRaster()) {
            // The image at index 0 is the document's composite, which is guarded by its own lock
            // and not by the lock of the layer entry.
            QWriteLocker composite(&m_container.composite.compositeLock);
            m_container.composite.composite = image;
        } else if (KTRasterLayer* raster = entry.AsRaster()) {
            QWriteLocker layer(raster->GetLock());
            raster->image = image;
        } else if (KTTextLayer* text = entry.AsText()) {
            QWriteLocker layer(text->GetLock());
            text->image = image;
        } else {
            // The other kinds do not take pixels this way. Nothing has been changed at this point,
            // so no change is announced either.
            return false;
        }
    }
    // Called once the locks above have been released, so the work it starts can lock the table and
    // the layer again.
    LayerDataChangedExternal(index);
    return true;
    KT_DOC_CATCH(false)
}

// The index may name a base or one of the layers clipped to it, and the answer is the same. With a
// base at 5 and masks at 4, 3 and 2, asking for 3 or for 5 gives 4, 3, 2. The base itself is not
// in the list.
QList<uint> KTDocumentRGBA32i::GetClippingMasks(uint index) const
{
    KT_DOC_TRY
    QList<uint> result;
    QReadLocker table(&m_container.tableLock);
    const KTLayerTable& layers = m_container.layers;
    if (index == 0 || index >= uint(layers.size()))
        return result;
    uint base = index;
    {
        const KTLayer* layer = layers[int(index)].layer;
        QReadLocker locker(layer->GetLock());
        if ((layer->flags & FlagClippingMask) && layer->clipBase) {
            // IndexOf gives 0 when the base is not in the table; the search then starts from the
            // layer that was asked for.
            const uint found = KTLayerContainer::IndexOf(layers, layer->clipBase);
            if (found)
                base = found;
        }
    }
    for (int i = int(base) - 1; i >= 1; --i) {
        QReadLocker locker(layers[i].layer->GetLock());
        // Clipped layers sit in one unbroken run above their base, so the first layer without the
        // flag ends the list.
        if (!(layers[i].layer->flags & FlagClippingMask))
            break;
        result.append(uint(i));
    }
    return result;
    KT_DOC_CATCH(QList<uint>())
}

QRect KTDocumentRGBA32i::GetLayerRectByUID(const QString& uid) const
{
    KT_DOC_TRY
    const int index = FindLayerByUID(uid);
    return index < 0 ? QRect() : GetLayerRect(uint(index));
    KT_DOC_CATCH(QRect())
}

QRect KTDocumentRGBA32i::GetMaskRectByUID(const QString& uid) const
{
    KT_DOC_TRY
    const int index = FindLayerByUID(uid);
    return index < 0 ? QRect() : GetMaskRect(uint(index));
    KT_DOC_CATCH(QRect())
}

// ---- copies for rendering ----------------------------------------------------

// The layer's pixels, mask and technical contents, copied (shared tiles)
// under its read lock; index 0 gives the composite.
static LayerPixels CopyLayerPixels(const KTLayerContainer& container, uint index)
{
    // Locks are taken from the outside in: table, then layer, then technical layer or adjustment.
    // All of them end on return, so the callers scale and convert without holding up anyone who
    // paints.
    LayerPixels pixels;
    QReadLocker table(&container.tableLock);
    if (index >= uint(container.layers.size()))
        return pixels;
    const KTLayerEntry& entry = container.layers[int(index)];
    if (!entry.IsValid())
        return pixels;
    pixels.valid = true;
    pixels.kind = entry.kind;
    if (index == 0) {
        // The composite has its own lock. Only the image is filled in here; position, mask, flags
        // and label keep their defaults.
        QReadLocker composite(&container.composite.compositeLock);
        pixels.image = container.composite.composite;
        return pixels;
    }
    QReadLocker layer(entry.layer->GetLock());
    pixels.flags = entry.layer->flags;
    pixels.label = entry.layer->colorLabel;
    // The mask fields are the part that the kinds share, so they are copied in one place; the
    // branches after it add what is special to a kind.
    VisitLayer(entry, [&pixels](auto& l) {
        pixels.mask = l.maskImage;
        pixels.maskPosition = l.maskPosition;
        pixels.maskType = l.maskType;
        if (l.maskTechLayer) {
            // A technical layer changes under its own lock while a tool works, so the layer's lock
            // alone would not keep content and backdrop from two different states.
            QReadLocker tech(l.maskTechLayer->GetLock());
            pixels.hasMaskTech = true;
            pixels.maskTechContent = l.maskTechLayer->content;
            pixels.maskTechBackdrop = l.maskTechLayer->backdrop;
        }
    });
    if (KTRasterLayer* raster = entry.AsRaster()) {
        pixels.image = raster->image;
        pixels.position = raster->position;
        if (raster->additionalLayer) {
            QReadLocker tech(raster->additionalLayer->GetLock());
            pixels.hasAdditional = true;
            pixels.additionalContent = raster->additionalLayer->content;
            pixels.additionalBackdrop = raster->additionalLayer->backdrop;
            pixels.additionalBackdropPosition = raster->additionalLayer->backdropPosition;
        }
    } else if (KTTextLayer* text = entry.AsText()) {
        pixels.image = text->image;
        pixels.position = text->position;
    } else if (KTColorFillLayer* fill = entry.AsColorFill()) {
        pixels.image = fill->image;
        pixels.position = fill->position;
        pixels.fillType = fill->fillType;
        if (auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill->fillData.get()))
            pixels.fillColor = solid->color;
    } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        QReadLocker own(adjustment->GetAdjustmentLock());
        pixels.image = adjustment->image;
        // Replaces the mask copied by the visitor above, because an adjustment's mask is guarded
        // by the lock taken just before.
        pixels.mask = adjustment->maskImage;
    } else if (KTGroupLayer* group = entry.AsGroup()) {
        // What the last composition made of the group; none yet leaves the
        // image empty, which draws as transparent.
        if (group->bufferValid && group->buffer) {
            pixels.image = *group->buffer;
            pixels.position = group->bufferOrigin;
        }
    }
    return pixels;
}

QImage KTDocumentRGBA32i::GetLayerQImage(uint index, const QRect& region) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    if (!pixels.valid || pixels.kind == KTLayerKindGroup || pixels.kind == KTLayerKindColorFill)
        return QImage();
    // The region is given in canvas coordinates and moved into those of the image: for a layer at
    // (10, 20), a region starting at (15, 25) reads from (5, 5). No position is copied for an
    // adjustment, so its region is used as it stands.
    const QRect inImage = pixels.kind == KTLayerKindAdjustment ? region : region.translated(-pixels.position);
    return ConvertImage(pixels.image.Copy(inImage));
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetLayerTransformedImage(uint index, const QTransform& transform, const QSize& size) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    if (!pixels.valid || pixels.kind == KTLayerKindGroup || pixels.kind == KTLayerKindColorFill)
        return QImage();
    QImage out = Transparent(size);
    // The layer's position is not added here. The transform maps the image's own pixels, with (0,
    // 0) at its corner, so a caller that wants canvas placement must include it.
    TransformImage(pixels.image, transform, out, QRect());
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetTransformedMaskImage(const QTransform& transform, const QSize& size, uint index) const
{
    KT_DOC_TRY
    VLImageRGBA32 mask;
    CopyLayerMask(index, mask);
    // The second copy is needed for the mask type, which CopyLayerMask does not give. For index 0
    // it is skipped, and the invalid default leads to a transparent background.
    const LayerPixels pixels = index == 0 ? LayerPixels() : CopyLayerPixels(m_container, index);
    QImage out(size, QImage::Format_ARGB32);
    // Filled before the mask is drawn, so that what the mask does not reach has the value its type
    // asks for.
    out.fill(pixels.valid && pixels.maskType ? 0xFF000000u : 0u);
    TransformImage(mask, transform, out, QRect());
    return out;
    KT_DOC_CATCH(QImage())
}

VLImageRGBA32 KTDocumentRGBA32i::GetLayerScaledImage(uint index, const QSize& size) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    if (!pixels.valid)
        return VLImageRGBA32();
    // An adjustment layer gets an image of the requested size with nothing drawn into it, while
    // text, fill and group layers get an empty image, so callers can meet both forms.
    if (pixels.kind == KTLayerKindAdjustment)
        return VLImageRGBA32(size.width(), size.height(), false);
    if (pixels.kind != KTLayerKindRaster)
        return VLImageRGBA32();
    VLImageRGBA32 out(size.width(), size.height(), false);
    if (!pixels.image.IsEmpty()) {
        // The smaller of the two factors lets the whole image fit. A 400x200 image in 100x100 gets
        // 0.25, not 0.5, and covers 100x50. An empty image is kept away from here because its
        // sides are the divisors.
        const double s = std::min(double(size.height()) / pixels.image.Height(),
                                  double(size.width()) / pixels.image.Width());
        QTransform transform;
        transform.translate(size.width() * 0.5 - pixels.image.Width() * s * 0.5,
                            size.height() * 0.5 - pixels.image.Height() * s * 0.5);
        // Scaling is added after the translation, which in Qt means that points are scaled first
        // and then moved. The offset above is thus in target pixels; in the example it is (0, 25)
        // and centres the picture.
        transform.scale(s, s);
        TransformImage(pixels.image, transform, out, QRect());
    }
    return out;
    KT_DOC_CATCH(VLImageRGBA32())
}

// ---- previews ------------------------------------------------------------------

QImage KTDocumentRGBA32i::GetLayerPreview(uint index, const QPointF& offset, double scale, const QSize& size) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    // Groups are let through here, unlike in GetLayerQImage: what is drawn is the buffer of their
    // last composition. Fill layers are drawn only by GetLayerPreviewColorManaged.
    if (!pixels.valid || pixels.kind == KTLayerKindColorFill)
        return QImage();
    QImage out = Transparent(size);
    if (!pixels.image.IsEmpty())
        ScaleImage(pixels.image, offset, scale, out);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetLayerPreviewColorManaged(uint index, const QPointF& offset, double scale,
                                                      const QSize& size, const KTColorTransformBase& transform) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    if (!pixels.valid)
        return QImage();
    QImage out = Transparent(size);
    // A fill layer shows its fill (not its colour label), through the
    // transform like any other layer.
    if (!pixels.image.IsEmpty())
        ScaleImage(pixels.image, offset, scale, out, transform);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetMaskPreview(uint index, const QPointF& offset, double scale, const QSize& size) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    if (!pixels.valid)
        return QImage();
    QImage out(size, QImage::Format_ARGB32);
    out.fill(pixels.maskType ? 0xFF000000u : 0u);
    ScaleImage(pixels.mask, offset, scale, out);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetAdditionalLayerPreview(uint index, const QPointF& offset, double scale,
                                                    const QSize& size) const
{
    KT_DOC_TRY
    if (index == 0)
        return QImage();
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    // A technical layer on the pixels goes before one on the mask when both are there. The pointer
    // leads into the local copy, so it holds until the method returns.
    const VLImageRGBA32* content = pixels.hasAdditional ? &pixels.additionalContent
                                   : pixels.hasMaskTech ? &pixels.maskTechContent
                                                        : nullptr;
    if (!pixels.valid || !content)
        return QImage();
    QImage out = Transparent(size);
    ScaleImage(*content, offset, scale, out);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetScaledLayerPreviewByUID(const QString& uid, double scale, QRect* rect) const
{
    KT_DOC_TRY
    const int index = FindLayerByUID(uid);
    if (index < 0)
        return QImage();
    const QRect r = GetLayerRect(uint(index));
    // Both corners are scaled, and right() and bottom() are the last pixel inside the rectangle. A
    // layer 100 wide at x = 10 spans 10 to 109 and at scale 0.5 becomes 5 to 54, which is 50 wide.
    const QRect scaled(QPoint(int(r.left() * scale), int(r.top() * scale)),
                       QPoint(int(r.right() * scale), int(r.bottom() * scale)));
    // The preview begins at the layer's own corner, so this optional rectangle is what tells the
    // caller where to place it on the scaled canvas.
    if (rect)
        *rect = scaled;
    return GetLayerPreview(uint(index), QPointF(0, 0), scale, scaled.size());
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetScaledMaskPreviewByUID(const QString& uid, double scale, QRect* rect) const
{
    KT_DOC_TRY
    const int index = FindLayerByUID(uid);
    if (index < 0)
        return QImage();
    const QRect r = GetMaskRect(uint(index));
    // Measured like the layer preview, but from the mask's rectangle, which can lie elsewhere than
    // the layer's.
    const QRect scaled(QPoint(int(r.left() * scale), int(r.top() * scale)),
                       QPoint(int(r.right() * scale), int(r.bottom() * scale)));
    if (rect)
        *rect = scaled;
    return GetMaskPreview(uint(index), QPointF(0, 0), scale, scaled.size());
    KT_DOC_CATCH(QImage())
}

// ---- thumbnails ------------------------------------------------------------------

QImage KTDocumentRGBA32i::GetLayerThumbnail(uint index, const QSize& size, bool keepAspect) const
{
    KT_DOC_TRY
    LayerPixels pixels = CopyLayerPixels(m_container, index);
    if (!pixels.valid)
        return QImage();
    const QSize document = GetDocumentSize();
    // Text and adjustment layers are shown by an icon, so their thumbnail does not depend on their
    // pixels or on the document's size.
    if (pixels.kind == KTLayerKindText || pixels.kind == KTLayerKindAdjustment) {
        QImage icon(VLStringHelper::DPIAdjustImageName(pixels.kind == KTLayerKindText
                                                           ? QStringLiteral("theme:text.png")
                                                           : QStringLiteral("theme:adjustment-layer.png")));
        if (keepAspect) {
            // The box is given in logical units and the icon in device pixels: a 32x32 box with a
            // ratio of 2 gives up to 64x64 pixels. This path returns the bare icon, without the
            // white background of the other one.
            const qreal r = icon.devicePixelRatio();
            return icon.scaled(QSize(qRound(size.width() * r), qRound(size.height() * r)), Qt::KeepAspectRatio,
                               Qt::FastTransformation);
        }
        // Icons are made smaller but never larger; a small one keeps its size and is centred.
        if (!icon.isNull() && (icon.width() > size.width() || icon.height() > size.height()))
            icon = icon.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
        // With a ratio of 2 the painter would draw the icon at half its pixel size, and the
        // centring below, which counts pixels, would be off.
        icon.setDevicePixelRatio(1);
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage((size.width() - icon.width()) / 2, (size.height() - icon.height()) / 2, icon);
        return out;
    }
    if (pixels.kind == KTLayerKindColorFill) {
        if (pixels.fillType == -1)
            return QImage();
        // A solid fill needs no pixels: the whole box is painted from the colour, whatever
        // keepAspect says.
        if (pixels.fillType == 0) {
            QImage out(size, QImage::Format_ARGB32);
            out.fill(pixels.fillColor);
            return out;
        }
        // A fill type other than solid or gradient gives a blank picture of the requested size,
        // not a null one.
        if (pixels.fillType != 1)
            return Transparent(size);
        if (keepAspect) {
            if (document.width() == 0 || document.height() == 0)
                return QImage();
            const QSize fitted = FittedSize(size, document);
            QImage out = Transparent(fitted);
            // The gradient image is as large as the canvas and starts at its origin, so no
            // translation is needed. One factor, taken from the width, serves both directions.
            TransformImage(pixels.image, QTransform::fromScale(double(fitted.width()) / document.width(),
                                                              double(fitted.width()) / document.width()),
                           out, QRect());
            return out;
        }
        QImage out = Transparent(size);
        if (!document.isEmpty()) {
            const double s = std::min(double(size.height()) / document.height(), double(size.width()) / document.width());
            TransformImage(pixels.image, QTransform::fromScale(s, s), out, QRect());
        }
        return out;
    }
    // Groups and the other kinds have no thumbnail of their own (a group's
    // composed members are shown by its preview).
    if (pixels.kind != KTLayerKindRaster)
        return QImage();

    // A composite composed at full size while scaling is active (the
    // reduced canvas would have no pixels) is shown as it is.
    double factor = 1.0;
    // The composite may have been composed on a reduced canvas. For a 4000x3000 document with a
    // factor of 0.25 it is 1000x750 and must be measured against that size; against the full one
    // it would cover only a quarter of the thumbnail's width and height.
    if (index == 0 && m_container.scalingEnabled && m_container.scalingActive && pixels.image.Size() != document)
        factor = m_container.scalingFactor;
    if (pixels.hasAdditional) {
        // The layer as the tool shows it: the backdrop, which every commit
        // (through the selection too) keeps equal to the screen. It is read,
        // never merged anew here: a merge of the whole content would write
        // the strokes outside the selection into it, and the layer's copy
        // taken above stays valid while the tool removes its technical layer.
        pixels.image = pixels.additionalBackdrop;
        // Image and position are replaced together, because the backdrop may start at another
        // point of the canvas than the layer's own pixels.
        pixels.position = pixels.additionalBackdropPosition;
    }
    const QSize canvas(qRound(document.width() * factor), qRound(document.height() * factor));
    const QPoint at = pixels.position;
    // Without keepAspect the result has exactly the requested size. The canvas is still scaled
    // evenly; it lies at the top left and the rest stays transparent.
    if (!keepAspect) {
        QImage out = Transparent(size);
        if (!canvas.isEmpty()) {
            const double s = std::min(double(size.height()) / canvas.height(), double(size.width()) / canvas.width());
            QTransform transform;
            // The position is scaled as well, so the layer appears at its place on the canvas. For
            // a 1000x500 canvas in 100x100, s is 0.1 and a layer at (200, 100) is drawn from (20,
            // 10).
            transform.translate(at.x() * s, at.y() * s);
            transform.scale(s, s);
            TransformImage(pixels.image, transform, out, QRect());
        }
        return out;
    }
    if (canvas.width() == 0 || canvas.height() == 0)
        return QImage();
    const QSize fitted = FittedSize(size, canvas);
    QImage out = Transparent(fitted);
    // Taken from the width alone. FittedSize truncates the sides and raises them to at least 1, so
    // a factor from the height could differ slightly and distort the picture.
    const double u = double(fitted.width()) / canvas.width();
    QTransform transform;
    transform.translate(at.x() * u, at.y() * u);
    transform.scale(u, u);
    TransformImage(pixels.image, transform, out, QRect());
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetLayerThumbnailByUID(const QString& uid, const QSize& size, bool keepAspect) const
{
    KT_DOC_TRY
    const int index = FindLayerByUID(uid);
    return index < 0 ? QImage() : GetLayerThumbnail(uint(index), size, keepAspect);
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetMaskThumbnail(uint index, const QSize& size) const
{
    KT_DOC_TRY
    const LayerPixels pixels = CopyLayerPixels(m_container, index);
    // Only the presence of a mask is tested, not FlagMaskEnabled, so a mask that is switched off
    // still has a thumbnail.
    if (!pixels.valid || !(pixels.flags & FlagHasMask))
        return QImage();
    QImage out(size, QImage::Format_ARGB32);
    out.fill(pixels.maskType ? 0xFFFFFFFFu : 0u);
    QSize document;
    {
        // The canvas size is read under the styled lock, as in GetStyledCompositionThumbnail, so
        // width and height are taken as a pair.
        QReadLocker styled(m_container.composite.GetStyledLock());
        document = QSize(m_container.width, m_container.height);
    }
    if (document.isEmpty())
        return out;
    const double s = std::min(double(size.height()) / document.height(), double(size.width()) / document.width());
    // While a tool works on the mask, its backdrop is shown. It is drawn from the canvas origin,
    // whereas the stored mask below is moved by its own position. Groups use the stored mask in
    // any case.
    if (pixels.hasMaskTech && pixels.kind != KTLayerKindGroup) {
        TransformImage(pixels.maskTechBackdrop, QTransform::fromScale(s, s), out, QRect());
    } else {
        QTransform transform;
        transform.translate(pixels.maskPosition.x() * s, pixels.maskPosition.y() * s);
        transform.scale(s, s);
        TransformImage(pixels.mask, transform, out, QRect());
    }
    // Comes last, so that the background filled in above and the mask drawn over it go through the
    // same conversion.
    KTTCGrayscaleFromRGBA32iAlpha()(out);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetMaskThumbnailByUID(const QString& uid, const QSize& size) const
{
    KT_DOC_TRY
    const int index = FindLayerByUID(uid);
    return index < 0 ? QImage() : GetMaskThumbnail(uint(index), size);
    KT_DOC_CATCH(QImage())
}

// ---- the styled composition ---------------------------------------------------------

QImage KTDocumentRGBA32i::GetStyledCompositionPreview(const QPointF& offset, double scale, const QSize& size) const
{
    KT_DOC_TRY
    const VLImageRGBA32 styled = GetStyledComposition();
    QImage out = Transparent(size);
    ScaleImage(styled, offset, scale, out);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetStyledCompositionPreviewColorManaged(const QPointF& offset, double scale,
                                                                  const QSize& size,
                                                                  const KTColorTransformBase& transform) const
{
    KT_DOC_TRY
    const VLImageRGBA32 styled = GetStyledComposition();
    QImage out = Transparent(size);
    ScaleImage(styled, offset, scale, out, transform);
    return out;
    KT_DOC_CATCH(QImage())
}

QImage KTDocumentRGBA32i::GetStyledCompositionThumbnail(const QSize& size, bool keepAspect) const
{
    KT_DOC_TRY
    VLImageRGBA32 styled;
    QSize document;
    {
        // Image and canvas size are read under one lock because they are compared below; values
        // from two different moments could look like a reduced composition.
        QReadLocker lock(m_container.composite.GetStyledLock());
        styled = m_container.composite.styledComposite;
        document = QSize(m_container.width, m_container.height);
    }
    // A size that differs from the document's, with scaling enabled, means that the picture was
    // composed on the reduced canvas, which then becomes the measure for the thumbnail. A picture
    // of full size is measured against the document even while scaling is enabled.
    const double factor =
        (styled.Size() != document && m_container.scalingEnabled) ? double(m_container.scalingFactor) : 1.0;
    const QSize canvas(qRound(document.width() * factor), qRound(document.height() * factor));
    if (keepAspect) {
        // FittedSize and the factor after it divide by these sides, so an empty canvas ends here
        // with a null picture; without keepAspect it gives a blank one of the requested size.
        if (canvas.width() == 0 || canvas.height() == 0)
            return QImage();
        const QSize fitted = FittedSize(size, canvas);
        QImage out = Transparent(fitted);
        // The sides were tested above, so this division is sound; the styled picture starts at the
        // canvas origin, and one factor for both directions needs no offset.
        const double u = double(fitted.width()) / canvas.width();
        TransformImage(styled, QTransform::fromScale(u, u), out, QRect());
        return out;
    }
    QImage out = Transparent(size);
    if (!canvas.isEmpty()) {
        const double s = std::min(double(size.height()) / canvas.height(), double(size.width()) / canvas.width());
        TransformImage(styled, QTransform::fromScale(s, s), out, QRect());
    }
    return out;
    KT_DOC_CATCH(QImage())
}
