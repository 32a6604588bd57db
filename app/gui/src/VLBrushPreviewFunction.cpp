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

namespace {

// The dab takes the texture's grey where it covers, its alpha times the
// texture's; the texture stays fixed to the canvas while the dab moves.
void TextureDab(QImage& dab, QImage pattern, const QPointF& position)
{
    if (pattern.isNull())
        return;
    pattern = pattern.convertToFormat(QImage::Format_ARGB32);
    ColorizeTexture(pattern, QColor(Qt::black));
    const int w = dab.width() - (dab.width() % 2);
    const int h = dab.height() - (dab.height() % 2);
    QBrush texture(pattern);
    texture.setTransform(QTransform::fromTranslate(w / 2.0 - position.x(), h / 2.0 - position.y()));
    QPainter painter(&dab);
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(dab.rect(), texture);
}

QPoint DabTopLeft(const QImage& dab, const QPointF& position)
{
    return QPoint(qRound(position.x() - dab.width() / 2.0), qRound(position.y() - dab.height() / 2.0));
}

} // namespace

VLBrushPreviewFunction::VLBrushPreviewFunction() = default;

VLBrushPreviewFunction::~VLBrushPreviewFunction() = default;

void VLBrushPreviewFunction::SetTarget(QImage* target)
{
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
        m_target->fill(Qt::transparent);
        m_strokeLayer = QImage(m_target->size(), m_target->format());
        m_strokeLayer.fill(Qt::transparent);
        m_background = m_target->copy();
        m_dualCanvas = QImage(m_target->size(), m_target->format());
        m_dualCanvas.fill(Qt::transparent);
    } else {
        m_strokeLayer = QImage();
        m_background = QImage();
        m_dualCanvas = QImage();
    }
}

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

QImage VLBrushPreviewFunction::PrepareDab(DabSource& source, const QPointF& position)
{
    QImage dab = source.dab;
    if (!dab.isNull()) {
        if (dab.format() != QImage::Format_ARGB32)
            dab = dab.convertToFormat(QImage::Format_ARGB32);
        if (source.textureOn)
            TextureDab(dab, source.pattern, position);
        if (source.airbrushOn)
            ApplyAirbrushNoise(dab, source.intensity / 100.0);
    }
    if (source.transferRead) {
        m_opacityNow = source.transferOpacity / 100.0;
        m_opacityCeiling = VLTransferCeiling(m_opacityNow, m_opacityCeiling);
        m_flow = source.transferFlow / 100.0;
    }
    return dab;
}

QRect VLBrushPreviewFunction::PaintWith(DabSource& source, const QPointF& position)
{
    const QImage dab = PrepareDab(source, position);
    const QPoint p = DabTopLeft(dab, position);
    const QRect area = m_strokeLayer.rect() & QRect(p, dab.size());
    if (dab.isNull() || area.isEmpty())
        return QRect();
    if (source.transferBlend) {
        BlendTransferDab(m_strokeLayer, dab, p, area, m_opacityNow, m_opacityCeiling, m_flow);
    } else {
        QPainter layer(&m_strokeLayer);
        layer.translate(p);
        layer.setOpacity(source.dabOpacity);
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        layer.drawImage(0, 0, dab);
    }
    QImage piece(dab.size(), dab.format());
    piece.fill(Qt::transparent);
    {
        QPainter painter(&piece);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), m_background, QRect(p, dab.size()));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(source.strokeOpacity);
        painter.drawImage(QPoint(0, 0), m_strokeLayer, QRect(p, dab.size()));
    }
    QPainter target(m_target);
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.translate(p);
    target.drawImage(0, 0, piece);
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

QRect VLBrushPreviewFunction::DrawDualBrush(IBrush* brush, const QPointF& position)
{
    auto* dual = dynamic_cast<IBrushDualBrush*>(brush);
    if (m_dualCanvas.isNull() || !dual)
        return QRect();
    DabSource source;
    source.dab = dual->GetPreviewDab();
    ReadLiveSettings(brush, source);
    const QImage dab = PrepareDab(source, position);
    const QPoint p = DabTopLeft(dab, position);
    const QRect area = m_dualCanvas.rect() & QRect(p, dab.size());
    if (dab.isNull() || area.isEmpty())
        return QRect();
    if (source.transferBlend) {
        BlendTransferDab(m_dualCanvas, dab, p, area, m_opacityNow, m_opacityCeiling, m_flow);
    } else {
        QPainter painter(&m_dualCanvas);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(p, dab);
    }
    return area;
}

QRect VLBrushPreviewFunction::CombineDualBrushAndMainBrush(int mode)
{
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
        source.transferRead = transfer->IsDefaultEnabled();
        source.transferBlend = transfer->IsDefaultActive();
        if (source.transferRead) {
            source.transferOpacity = transfer->GetDefaultPreviewOpacity();
            source.transferFlow = transfer->GetDefaultPreviewFlow();
        }
    }
    source.dabOpacity = 1.0;
    source.strokeOpacity = brush->GetDefaultOpacity() / 100.0;
    return PaintWith(source, position);
}
