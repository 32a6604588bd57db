/*
 * Draws the mask of one document layer as a picture between two colours, following the zoom and
 * scroll position of a view. The interface-thread methods turn document signals into queued tasks,
 * and Render later takes a batch of them and brings m_mask, a pixmap kept between passes, up to
 * date. Scrolling moves the kept pixels and paints the exposed strips, while a new size or zoom
 * repaints the whole canvas. The document pointer and m_renderUid are shared by both sides, so
 * SetDocument waits for a running pass before it changes them.
 */
#include "KTMaskScreen.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTScreenResample.h"

#include <QPainter>

#include <cstdlib>

KTMaskScreen::KTMaskScreen() : KTRenderScreen("KTMaskScreen") {}

KTMaskScreen::~KTMaskScreen()
{
    // A pass works on members of this class, so it has to end before they are destroyed; the base
    // destructor would run too late for that.
    WaitForPass();
    DropPending();
}

// ---- interface thread ------------------------------------------------------------------

void KTMaskScreen::SetDocument(KTDocumentInterface* document, uint layerIndex)
{
    // Render and ReadMask use m_document and m_renderUid directly, so neither may change while a
    // pass is running.
    WaitForPass();
    if (document != m_document) {
        for (const QMetaObject::Connection& connection : qAsConst(m_connections))
            disconnect(connection);
        m_connections.clear();
        m_uid.clear();
        m_document = document;
        if (document) {
            m_uid = document->GetLayerUID(layerIndex);
            m_connections << connect(document, &KTDocumentInterface::AboutToClose, this, &KTMaskScreen::OnAboutToClose);
            m_connections << connect(document, &KTDocumentInterface::CompositionChanged, this,
                                     &KTMaskScreen::OnCompositionChanged);
            m_connections << connect(document, &KTDocumentInterface::SizeChanged, this,
                                     &KTMaskScreen::OnDocumentSizeChanged);
            // The pass maps the mask through m_canvas, so the new size has to be queued along with
            // the update that follows.
            Queue(new KTResizeCanvas(document->GetDocumentSize()));
        } else {
            Queue(new KTResizeCanvas(QSize()));
        }
        // The identifier the passes read travels with the tasks' hand-over:
        // it is set here, before the pass that needs it starts.
        m_renderUid = m_uid;
        Queue(new KTUpdateTask(QRect()));
        return;
    }
    if (!document)
        return;
    const QString uid = document->GetLayerUID(layerIndex);
    if (uid != m_uid) {
        // Same document, other layer: connections and canvas size still hold, so new identifiers
        // and an update are enough. An unchanged identifier queues nothing.
        m_uid = uid;
        m_renderUid = uid;
        Queue(new KTUpdateTask(QRect()));
    }
}

void KTMaskScreen::OnCompositionChanged(QRect rect)
{
    Queue(new KTUpdateTask(rect));
}

void KTMaskScreen::OnDocumentSizeChanged(QSize size)
{
    Queue(new KTResizeCanvas(size));
    Queue(new KTUpdateTask(QRect()));
}

void KTMaskScreen::OnAboutToClose(KTDocumentInterface*)
{
    // With a null document the layer index is not read, so its value has no effect.
    SetDocument(nullptr, uint(-1));
}

// ---- the pass ------------------------------------------------------------------------------

KTMaskScreen::MaskSource KTMaskScreen::ReadMask() const
{
    MaskSource source;
    // The index is looked up on each read, so the layer is still found after its position in the
    // document has changed. A layer that is gone gives a default MaskSource.
    const int index = m_document->FindLayerByUID(m_renderUid);
    if (index < 0)
        return source;
    bool type = false;
    if (m_document->GetMaskType(uint(index), type))
        source.outsideWhite = type;
    bool technical = false;
    {
        // The mask is reached through a pointer into the document, so it is tested and assigned to
        // the source while the read lock is held.
        KTDocumentLayerLockerForRead lock(m_document, uint(index));
        technical = m_document->GetAdditionalMaskImage(uint(index)) != nullptr;
        if (!technical) {
            if (const VLImageRGBA32* mask = m_document->GetLayerMaskForRead(uint(index)))
                source.image = *mask;
        }
    }
    if (technical) {
        source.image = m_document->CopyAdditionalMaskBackdrop(uint(index));
        source.rect = m_document->GetAdditionalMaskBackdropRect(uint(index));
    } else {
        source.rect = m_document->GetMaskRect(uint(index));
    }
    // A layer that has a mask but reports an empty rectangle is treated as masked over the whole
    // canvas, for example 0,0 800x600 on an 800x600 document.
    if (source.rect.isEmpty() && m_document->HasLayerMask(uint(index)))
        source.rect = QRect(QPoint(0, 0), m_canvas);
    return source;
}

QSize KTMaskScreen::ScaledCanvas() const
{
    return KTScreenResample::ScaledCanvas(m_canvas, m_zoom);
}

quint32 KTMaskScreen::OutsideColor(const MaskSource& source) const
{
    return (source.outsideWhite ? m_white : m_black).rgba();
}

// v is in pixels of the scaled canvas, not of the pixmap or the document. An empty mask, region or
// canvas gives a null image, which QPainter draws as nothing.
QImage KTMaskScreen::RenderMaskRegion(const MaskSource& source, const QRect& v) const
{
    const QSize S = ScaledCanvas();
    if (source.image.IsEmpty() || v.width() <= 0 || v.height() <= 0 || S.isEmpty())
        return QImage();
    QImage out(v.size(), QImage::Format_ARGB32);
    const quint32 outside = OutsideColor(source);
    const quint32 white = m_white.rgba(), black = m_black.rgba();
    // Each byte from black to white in proportion to the level.
    auto grey = [white, black](quint32 pixel) {
        // The level is the top byte of the mask pixel; its other three bytes are ignored.
        const int level = int(pixel >> 24);
        quint32 value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int b = int((black >> shift) & 0xFF), w = int((white >> shift) & 0xFF);
            // Signed arithmetic lets a channel fall as well as rise: from 200 to 100 at level 51
            // it gives 200 + (-100 * 51 / 255) = 180.
            value |= quint32(b + (w - b) * level / 255) << shift;
        }
        return value;
    };
    KTScreenResample::Resample(source.image, source.rect.topLeft(), m_canvas, S, v, outside, outside, grey, out);
    return out;
}

// Repaints a region given in document pixels, in two layers: first the outside colour over the
// canvas part, then the mask over it where its rectangle reaches.
void KTMaskScreen::UpdateRegion(const QRect& region)
{
    if (!m_mask || m_mask->isNull())
        return;
    const QRect canvas(QPoint(0, 0), m_canvas);
    QRect r = region;
    // While scaling is active and enabled, the requested region is replaced by the whole canvas.
    if (m_scalingActive.load() && m_scalingEnabled.load())
        r = canvas.adjusted(-1, -1, 1, 1);
    // Below full size one screen pixel covers several document pixels, so the region grows by that
    // many: 4 at zoom 0.25, 1 at zoom 1, none at zoom 2.
    const int m = m_zoom > 1.0 ? 0 : int(1.0 / m_zoom);
    r = r.adjusted(-m, -m, m, m);
    const QSize S = ScaledCanvas();
    // The clip is the part of the scaled canvas seen through the pixmap. Subtracting m_offset
    // turns its coordinates into pixmap coordinates.
    const QRect clip = QRect(QPoint(0, 0), S).intersected(QRect(m_offset, m_mask->size()));
    const MaskSource source = ReadMask();
    QPainter painter(m_mask.data());
    // Source mode replaces the old pixels, alpha included; blending would let the previous picture
    // show through a translucent colour.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect base = KTScreenResample::MapToView(m_canvas, S, canvas.intersected(r)).adjusted(-1, -1, 1, 1).intersected(clip);
    if (!base.isEmpty())
        painter.fillRect(base.translated(-m_offset), QColor::fromRgba(OutsideColor(source)));
    const QRect b = KTScreenResample::MapToView(m_canvas, S, source.rect.intersected(r).intersected(canvas))
                        .adjusted(-1, -1, 1, 1)
                        .intersected(clip);
    // The unmapped intersection is tested too, because growing by one pixel on each side turns
    // even an empty QRect() into a 2x2 one.
    if (!b.isEmpty() && !source.rect.intersected(r).intersected(canvas).isEmpty())
        painter.drawImage(b.topLeft() - m_offset, RenderMaskRegion(source, b));
}

// Expects m_mask to exist and m_offset to hold the new position on the scrolled axis already,
// since the exposed strip is located through it.
void KTMaskScreen::ScrollAxis(int dx, int dy)
{
    QPixmap& pixmap = *m_mask;
    const QRect strip = KTScreenResample::ScrollAxis(pixmap, dx, dy);
    const QRect onCanvas = strip.translated(m_offset).intersected(QRect(QPoint(0, 0), ScaledCanvas()));
    const MaskSource source = ReadMask();
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The whole strip is cleared first, because part of it may lie beyond the canvas and must not
    // keep stale pixels.
    painter.fillRect(strip, Qt::transparent);
    if (onCanvas.isEmpty())
        return;
    painter.fillRect(onCanvas.translated(-m_offset), QColor::fromRgba(OutsideColor(source)));
    const QRect b = KTScreenResample::MapToView(m_canvas, ScaledCanvas(), source.rect.intersected(QRect(QPoint(0, 0), m_canvas)))
                        .intersected(onCanvas);
    if (!b.isEmpty())
        painter.drawImage(b.topLeft() - m_offset, RenderMaskRegion(source, b));
}

QSharedPointer<QPixmap> KTMaskScreen::Render(const QList<KTRenderTask*>& batch)
{
    if (!m_document)
        return QSharedPointer<QPixmap>();
    const KTRenderBatch b = KTRenderBatch::Reduce(batch);
    if (b.canvas)
        m_canvas = b.canvas->GetSize();
    if (!m_document->GetDocumentSize().isEmpty() && !m_canvas.isEmpty()) {
        const int factor = GetDeviceFactor();
        bool hasOffset = false;
        // Task offsets are multiplied into device pixels: 10,20 at factor 2 becomes 20,40.
        const QPoint offset = b.Offset(&hasOffset) * factor;
        const QRect whole(QPoint(0, 0), m_canvas);
        const bool hasMask = m_mask && !m_mask->isNull();
        if (b.resize) {
            const QSize size = DeviceSize(b.resize->GetSize());
            if (!m_mask || m_mask->size() != size)
                m_mask = QSharedPointer<QPixmap>::create(size);
            m_mask->fill(Qt::transparent);
            if (b.scale)
                m_zoom = b.scale->GetZoom();
            if (hasOffset)
                m_offset = offset;
            UpdateRegion(whole);
        } else if (b.scale && hasMask) {
            m_zoom = b.scale->GetZoom();
            m_offset = offset;
            m_mask->fill(Qt::transparent);
            UpdateRegion(whole);
        } else if (hasMask && !b.scale) {
            if (b.scroll) {
                // Old minus new: going from offset 100 to 130 gives -30, so the picture moves 30
                // pixels left.
                const int dx = m_offset.x() - offset.x();
                const int dy = m_offset.y() - offset.y();
                if (std::abs(dx) < m_mask->width() && std::abs(dy) < m_mask->height()) {
                    // One axis at a time, with m_offset changed just before its own strip is
                    // painted. For a move by 30,10 the first strip is drawn at the old y and then
                    // shifts along with the rest in the second call.
                    if (dx != 0) {
                        m_offset.setX(offset.x());
                        ScrollAxis(dx, 0);
                    }
                    if (dy != 0) {
                        m_offset.setY(offset.y());
                        ScrollAxis(0, dy);
                    }
                } else {
                    // A move by a full pixmap width or height leaves no old pixels to reuse.
                    m_offset = offset;
                    m_mask->fill(Qt::transparent);
                    UpdateRegion(whole);
                }
            }
            // Updates come after the scroll, so they are painted at the final offset.
            if (b.update.any)
                UpdateRegion(b.update.whole ? whole : b.update.rect.adjusted(-1, -1, 1, 1));
        }
    }
    if (!m_mask || m_mask->isNull())
        return QSharedPointer<QPixmap>();
    // The caller gets a deep copy, because later passes go on painting into m_mask. The device
    // ratio is set on the copy alone, which keeps m_mask addressed in plain device pixels.
    auto result = QSharedPointer<QPixmap>::create(m_mask->copy());
    result->setDevicePixelRatio(GetDeviceFactor());
    return result;
}
