/*
 * Paints a preview stroke dab by dab into a caller's image. SetTarget comes first, then Begin,
 * which clears the target and the working layers, then the dabs. Each PaintDab gathers the brush's
 * values in a DabSource; PaintWith adds the prepared dab to m_strokeLayer and rebuilds that
 * rectangle of the target from the layer over m_background. DrawDualBrush collects its dabs apart
 * in m_dualCanvas until CombineDualBrushAndMainBrush composes them with the target. The default
 * variant takes the same path with the brush's default values.
 */
#include "VLBrushPreviewFunction.h"

#include "IBrush.h"
#include "IBrushAirbrush.h"
#include "IBrushDualBrush.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"
#include "VLBrushPixels.h"
#include "VLCompose.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

// The dab takes the texture's grey where it covers, its alpha times the
// texture's; the texture stays fixed to the canvas while the dab moves.
void PreviewTextureDab(QImage& dab, const QImage& pattern, const QPointF& position)
{
    if (pattern.isNull())
        return;
    // The size is rounded down to even so that the texture lines up with where PreviewDabTopLeft
    // puts the dab. A dab 21 wide at x = 50 gives w = 20 and a shift of -40, so its column 0 shows
    // texture column 40; its left edge, 39.5, rounds to 40 as well.
    const int w = dab.width() - (dab.width() % 2);
    const int h = dab.height() - (dab.height() % 2);
    QBrush texture(pattern);
    texture.setTransform(QTransform::fromTranslate(w / 2.0 - position.x(), h / 2.0 - position.y()));
    QPainter painter(&dab);
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(dab.rect(), texture);
}

// out[i] = src[i] at the opacity over under[i], straight alpha (what a
// painter's SourceOver at that opacity gives on Format_ARGB32).
void PreviewOverRow(quint32* out, const quint32* src, const quint32* under, int n, float opacity)
{
    for (int i = 0; i < n; ++i) {
        const quint32 s = src[i];
        const float sa = float(s >> 24) * (opacity / 255.0f);
        // Leaving here also keeps oa above zero for the division further down.
        if (sa <= 0.0f) {
            out[i] = under[i];
            continue;
        }
        const quint32 d = under[i];
        if ((d >> 24) == 0 || ((s >> 24) == 255 && opacity >= 1.0f)) {
            // Nothing beneath, or an opaque source: the source's colour.
            out[i] = (quint32(std::min(sa * 255.0f + 0.5f, 255.0f)) << 24) | (s & 0x00FFFFFFu);
            continue;
        }
        // The lower pixel counts only as far as the source lets it through. Opaque white at
        // opacity 0.5 over opaque black gives sa = 0.5, wd = 0.5 and oa = 1, so each channel
        // becomes 255 * 0.5 + 0.5 = 128 and the alpha stays 255.
        const float wd = float(d >> 24) / 255.0f * (1.0f - sa);
        const float oa = sa + wd;
        const float inverse = 1.0f / oa;
        const float ks = sa * inverse;
        const float kd = wd * inverse;
        quint32 colour = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const float c = float((s >> shift) & 0xFFu) * ks + float((d >> shift) & 0xFFu) * kd + 0.5f;
            colour |= quint32(std::min(c, 255.0f)) << shift;
        }
        out[i] = (quint32(std::min(oa * 255.0f + 0.5f, 255.0f)) << 24) | colour;
    }
}

// Every pixel of area (target coordinates) of `out` becomes the pixel of
// `src` at the same place less `offset`, at the opacity, over the pixel of
// `under` at the same place. All three Format_ARGB32; area lies in all.
void PreviewOverArea(QImage& out, const QImage& src, const QPoint& offset, const QImage& under, const QRect& area,
              float opacity)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y)) + area.left();
        // With the offset at (40, 10), target pixel (45, 12) reads source pixel (5, 2). `under`
        // may be `out` itself, since each pixel is read before it is written.
        const auto* from = reinterpret_cast<const quint32*>(src.constScanLine(y - offset.y())) + (area.left() - offset.x());
        const auto* below = reinterpret_cast<const quint32*>(under.constScanLine(y)) + area.left();
        PreviewOverRow(row, from, below, area.width(), opacity);
    }
}

QPoint PreviewDabTopLeft(const QImage& dab, const QPointF& position)
{
    return QPoint(qRound(position.x() - dab.width() / 2.0), qRound(position.y() - dab.height() / 2.0));
}

} // namespace

VLBrushPreviewFunction::VLBrushPreviewFunction() = default;

VLBrushPreviewFunction::~VLBrushPreviewFunction() = default;

void VLBrushPreviewFunction::SetTarget(QImage* target)
{
    // Later dabs write through this pointer, so the image has to outlive the stroke.
    m_target = target;
    if (target) {
        m_dualCanvas = QImage(target->size(), target->format());
        m_dualCanvas.fill(Qt::transparent);
    } else {
        m_dualCanvas = QImage();
    }
}

void VLBrushPreviewFunction::Begin()
{
    if (m_target && !m_target->isNull()) {
        // The dab loops work on straight 32-bit pixels.
        if (m_target->format() != QImage::Format_ARGB32)
            *m_target = m_target->convertToFormat(QImage::Format_ARGB32);
        m_target->fill(Qt::transparent);
        m_strokeLayer = QImage(m_target->size(), m_target->format());
        m_strokeLayer.fill(Qt::transparent);
        // A deep copy that the dabs never change. Because the target is rebuilt from it each time,
        // the stroke opacity does not pile up: two opaque dabs overlapping in the layer at stroke
        // opacity 0.5 give alpha 128, not about 191.
        m_background = m_target->copy();
        m_dualCanvas = QImage(m_target->size(), m_target->format());
        m_dualCanvas.fill(Qt::transparent);
    } else {
        m_strokeLayer = QImage();
        m_background = QImage();
        m_dualCanvas = QImage();
    }
}

// Fills the source from whichever interfaces the brush implements; for a missing one the DabSource
// keeps its initial values. The brush must not be null, which the callers have checked by then.
void VLBrushPreviewFunction::ReadLiveSettings(IBrush* brush, DabSource& source)
{
    if (auto* texture = dynamic_cast<IBrushTexture*>(brush)) {
        source.textureOn = texture->IsEnabled();
        if (source.textureOn)
            source.pattern = texture->GetPatternImage();
    }
    if (auto* airbrush = dynamic_cast<IBrushAirbrush*>(brush)) {
        source.airbrushOn = airbrush->IsEnabled();
        if (source.airbrushOn)
            source.intensity = airbrush->GetIntensity(true);
    }
    if (auto* transfer = dynamic_cast<IBrushTransfer*>(brush)) {
        source.transferRead = source.transferBlend = transfer->IsActive();
        if (source.transferRead) {
            source.transferOpacity = transfer->GetPreviewOpacity();
            source.transferFlow = transfer->GetPreviewFlow();
        }
    }
    source.dabOpacity = source.strokeOpacity = brush->GetOpacity() / 100.0;
}

const QImage& VLBrushPreviewFunction::GreyPattern(const QImage& pattern)
{
    // The brush hands out the same image (the same cache key) until its
    // pattern changes: it is turned grey once, not for every dab.
    if (pattern.isNull()) {
        m_greyPattern = QImage();
        m_greyPatternKey = 0;
    } else if (pattern.cacheKey() != m_greyPatternKey || m_greyPattern.isNull()) {
        m_greyPattern = pattern.convertToFormat(QImage::Format_ARGB32);
        ColorizeTexture(m_greyPattern, QColor(Qt::black));
        // The key kept is that of the brush's image, as the grey copy has its own. There is a
        // single entry, so main and dual brushes with different patterns replace each other's.
        m_greyPatternKey = pattern.cacheKey();
    }
    return m_greyPattern;
}

QImage VLBrushPreviewFunction::PrepareDab(DabSource& source, const QPointF& position)
{
    // The copy shares its pixels until the first write, so painting the texture on it leaves the
    // brush's image as it was.
    QImage dab = source.dab;
    if (!dab.isNull()) {
        if (dab.format() != QImage::Format_ARGB32)
            dab = dab.convertToFormat(QImage::Format_ARGB32);
        if (source.textureOn)
            PreviewTextureDab(dab, GreyPattern(source.pattern), position);
        if (source.airbrushOn)
            ApplyAirbrushNoise(dab, source.intensity / 100.0);
    }
    if (source.transferRead) {
        m_opacityNow = source.transferOpacity / 100.0;
        // The ceiling is worked out from the previous one, so this state runs from dab to dab and
        // the order of the dabs counts. It advances even when the dab is null.
        m_opacityCeiling = VLTransferCeiling(m_opacityNow, m_opacityCeiling);
        m_flow = source.transferFlow / 100.0;
    }
    return dab;
}

QRect VLBrushPreviewFunction::PaintWith(DabSource& source, const QPointF& position)
{
    const QImage dab = PrepareDab(source, position);
    const QPoint p = PreviewDabTopLeft(dab, position);
    // Clipping keeps the row loops inside both images. A 20 by 20 dab at (5, 5) starts at (-5,
    // -5), which leaves a 15 by 15 area read from dab pixel (5, 5) on.
    const QRect area = m_strokeLayer.rect() & QRect(p, dab.size());
    if (dab.isNull() || area.isEmpty())
        return QRect();
    if (source.transferBlend) {
        BlendTransferDab(m_strokeLayer, dab, p, area, m_opacityNow, m_opacityCeiling, m_flow);
    } else {
        PreviewOverArea(m_strokeLayer, dab, p, m_strokeLayer, area, float(source.dabOpacity));
    }
    // The dab's square of the canvas: the stroke so far over the canvas as
    // the stroke found it.
    PreviewOverArea(*m_target, m_strokeLayer, QPoint(0, 0), m_background, area, float(source.strokeOpacity));
    return QRect();
}

QRect VLBrushPreviewFunction::PaintDab(IBrush* brush, const QPointF& position)
{
    if (!HasTarget() || !brush)
        return QRect();
    DabSource source;
    if (auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush))
        source.dab = shape->GetPreviewDab(position);
    ReadLiveSettings(brush, source);
    return PaintWith(source, position);
}

// Leaves the target alone and returns the part of the dual canvas it touched, or an empty
// rectangle if nothing was painted. The values from GetOpacity play no part here: without transfer
// the dab goes on at full strength.
QRect VLBrushPreviewFunction::DrawDualBrush(IBrush* brush, const QPointF& position)
{
    auto* dual = dynamic_cast<IBrushDualBrush*>(brush);
    if (m_dualCanvas.isNull() || !dual)
        return QRect();
    DabSource source;
    source.dab = dual->GetPreviewDab();
    ReadLiveSettings(brush, source);
    const QImage dab = PrepareDab(source, position);
    const QPoint p = PreviewDabTopLeft(dab, position);
    const QRect area = m_dualCanvas.rect() & QRect(p, dab.size());
    if (dab.isNull() || area.isEmpty())
        return QRect();
    if (source.transferBlend) {
        BlendTransferDab(m_dualCanvas, dab, p, area, m_opacityNow, m_opacityCeiling, m_flow);
    } else {
        PreviewOverArea(m_dualCanvas, dab, p, m_dualCanvas, area, 1.0f);
    }
    return area;
}

QRect VLBrushPreviewFunction::CombineDualBrushAndMainBrush(int mode)
{
    // Belongs after the last dab: a later PaintDab would rebuild its rectangle from the stroke
    // layer and background, without the dual brush.
    if (m_target && !m_target->isNull() && !m_dualCanvas.isNull())
        ComposeDualBrush(m_dualCanvas, m_dualCanvas.rect(), *m_target, m_target->rect(), VLDualBrushModeCode(mode));
    return m_dualCanvas.rect();
}

QRect VLBrushDefaultPreviewFunction::PaintDab(IBrush* brush, const QPointF& position)
{
    if (!HasTarget() || !brush)
        return QRect();
    DabSource source;
    if (auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush))
        source.dab = shape->GetDefaultPreviewDab(position);
    if (auto* texture = dynamic_cast<IBrushTexture*>(brush)) {
        source.textureOn = texture->IsDefaultEnabled();
        if (source.textureOn)
            source.pattern = texture->GetDefaultPatternImage();
    }
    if (auto* airbrush = dynamic_cast<IBrushAirbrush*>(brush)) {
        source.airbrushOn = airbrush->IsDefaultEnabled();
        if (source.airbrushOn)
            source.intensity = airbrush->GetDefaultIntensity();
    }
    if (auto* transfer = dynamic_cast<IBrushTransfer*>(brush)) {
        // Unlike the live settings, two separate flags decide here, so opacity and flow can be
        // read while the dab is still painted without the transfer blend.
        source.transferRead = transfer->IsDefaultEnabled();
        source.transferBlend = transfer->IsDefaultActive();
        if (source.transferRead) {
            source.transferOpacity = transfer->GetDefaultPreviewOpacity();
            source.transferFlow = transfer->GetDefaultPreviewFlow();
        }
    }
    // Dabs go into the stroke layer at full strength, and the default opacity applies once, to the
    // stroke as a whole.
    source.dabOpacity = 1.0;
    source.strokeOpacity = brush->GetDefaultOpacity() / 100.0;
    return PaintWith(source, position);
}
