// The dab sheet of the brush engine: the tip kinds, hardness, sizes from 1
// to 500 px, angles and roundness, a sampled tip with its mirrors, a
// textured stroke and a dual-brush stroke, painted by the engine's kernels
// on white paper.

#include "VLBrushImpl.h"
#include "VLBrushPixels.h"
#include "VLBrushTexture.h"
#include "VLDabCompose.h"
#include "VLGallery.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kSheetWidth = 1180;
constexpr int kSheetHeight = 1420;

QImage ToQImage(const VLImageRGBA32& image)
{
    QImage out(image.Width(), image.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < image.Height(); ++y)
        image.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(out.scanLine(y)), image.Width() * 4);
    return out;
}

void Dab(VLBrushImpl& brush, VLImageRGBA32& sheet, QPointF at, quint32 colour = 0xFF101010u,
         const VLBrushTexture* texture = nullptr)
{
    VLDabMask mask;
    brush.RenderDabMask(at, mask);
    VLDabPaint paint;
    paint.colour = colour;
    paint.texture = texture;
    ComposeDabIntoImage(sheet, mask, paint);
}

QImage SampledShape()
{
    // An arrow pointing right with a notch on top, so the mirrors show.
    QImage image(64, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    const QPointF arrow[] = {{2, 14}, {40, 14}, {40, 2}, {62, 20}, {40, 38}, {40, 26}, {2, 26}};
    painter.drawPolygon(arrow, 7);
    painter.drawEllipse(QPointF(12, 6), 5, 5);
    return image;
}

QImage DabSheet()
{
    VLImageRGBA32 sheet(kSheetWidth, kSheetHeight);
    sheet.Fill(0xFFFFFFFFu);
    // Row 1: round and soft tips at hardness 0, 50 and 100.
    double x = 40;
    for (const VLBrushTipPointer& tip : {VLRoundTip::Shared(), VLSoftRoundTip::Shared()})
        for (double hardness : {0.0, 50.0, 100.0}) {
            VLBrushImpl brush(tip);
            brush.VLBrushBasePart::SetSize(70);
            brush.SetHardness(hardness);
            Dab(brush, sheet, QPointF(x, 50));
            x += 90;
        }
    // Row 2: sizes 1 to 500.
    x = 20;
    for (int size : {1, 2, 3, 5, 8, 13, 20, 35, 60, 100, 160, 250, 500}) {
        VLBrushImpl brush(VLRoundTip::Shared());
        brush.VLBrushBasePart::SetSize(size);
        brush.SetHardness(80);
        if (size == 500) {
            Dab(brush, sheet, QPointF(590, 1160));
            continue;
        }
        x += size / 2.0 + 6;
        Dab(brush, sheet, QPointF(x, 220));
        x += size / 2.0 + 6;
    }
    // Row 3: roundness 30 % at angles 0 to 165.
    x = 50;
    for (int angle = 0; angle < 180; angle += 15) {
        VLBrushImpl brush(VLRoundTip::Shared());
        brush.VLBrushBasePart::SetSize(60);
        brush.VLBrushBasePart::SetRoundness(30);
        brush.SetAngle(angle);
        Dab(brush, sheet, QPointF(x, 400));
        x += 66;
    }
    // Row 4: the sampled tip plain, mirrored and turned.
    const VLBrushTipPointer sampled = VLSampledTip::FromImage(SampledShape());
    x = 60;
    for (int variant = 0; variant < 6; ++variant) {
        VLBrushImpl brush(sampled);
        brush.VLBrushBasePart::SetSize(variant == 5 ? 24 : 90);
        brush.VLBrushBasePart::SetFlipX(variant == 1 || variant == 3);
        brush.VLBrushBasePart::SetFlipY(variant == 2 || variant == 3);
        brush.SetAngle(variant == 4 ? 45 : 0);
        Dab(brush, sheet, QPointF(x, 520));
        x += 110;
    }
    // Row 5: a textured stroke; the pattern stays on the canvas.
    QImage pattern(24, 24, QImage::Format_ARGB32);
    for (int py = 0; py < 24; ++py)
        for (int px = 0; px < 24; ++px)
            pattern.setPixel(px, py, ((px / 6 + py / 6) % 2) ? qRgba(20, 60, 160, 255) : qRgba(200, 220, 255, 255));
    const auto texture = VLBrushTexture::Make(pattern, 150, 0, 40);
    {
        VLBrushImpl brush(VLRoundTip::Shared());
        brush.VLBrushBasePart::SetSize(60);
        brush.SetHardness(60);
        for (double t = 0; t <= 1.0; t += 0.02)
            Dab(brush, sheet, QPointF(60 + 1000 * t, 660 + 30 * std::sin(t * 6.28)), 0, texture.get());
    }
    // Row 6: a dual-brush stroke for every mode: main dabs combined with a
    // small scattered second tip.
    for (int mode = 0; mode < 7; ++mode) {
        VLBrushImpl tip(VLRoundTip::Shared());
        tip.SetHardness(0);
        tip.VLBrushDualPart::SetSize(30);
        VLBrushImpl brush(VLRoundTip::Shared());
        brush.VLBrushBasePart::SetSize(70);
        brush.VLBrushDualPart::SetEnabled(true);
        brush.SetDualBrush(&tip);
        const double cx = 80 + mode * 150, cy = 790;
        VLDabMask main, dual;
        brush.RenderDabMask(QPointF(cx, cy), main);
        for (int k = 0; k < 5; ++k) {
            brush.SetDabPosition(QPointF(cx - 30 + 15 * k, cy + (k % 2 ? -16 : 14)));
            brush.RenderDualMask(dual);
            VLDabMask combined = main;
            CombineDualMask(combined, dual, VLDualBrushModeCode(mode));
            VLDabPaint paint;
            paint.colour = 0xFF802020u;
            ComposeDabIntoImage(sheet, combined, paint);
        }
    }
    // Row 7: a stroke with size and angle jitter, and one with transfer.
    {
        VLBrushImpl brush(VLRoundTip::Shared());
        brush.SeedRandom(5);
        brush.VLBrushBasePart::SetSize(40);
        brush.VLBrushBasePart::SetRoundness(50);
        brush.VLBrushShapePart::SetEnabled(true);
        brush.SetSizeJitter(70);
        brush.SetAngleJitter(100);
        for (int i = 0; i < 40; ++i)
            Dab(brush, sheet, QPointF(60 + i * 13, 880), 0xFF206020u);
        VLBrushImpl flat(VLRoundTip::Shared());
        flat.VLBrushBasePart::SetSize(40);
        flat.SetHardness(0);
        VLTransferDabState transfer;
        transfer.ceiling = 0.0;
        for (int i = 0; i < 40; ++i) {
            transfer.opacity = 0.3 + 0.6 * i / 39.0;
            transfer.ceiling = VLTransferCeiling(transfer.opacity, transfer.ceiling);
            transfer.flow = 0.5;
            VLDabMask mask;
            flat.RenderDabMask(QPointF(640 + i * 12, 880), mask);
            VLDabPaint paint;
            paint.colour = 0xFF202080u;
            paint.transfer = &transfer;
            ComposeDabIntoImage(sheet, mask, paint);
        }
    }
    return ToQImage(sheet);
}

QWidget* BuildSheet()
{
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(DabSheet()));
    label->setFixedSize(kSheetWidth, kSheetHeight);
    return label;
}

} // namespace

int main(int argc, char** argv)
{
    VLGallery::Folders folders;
    if (!folders.IsValid())
        return 2;
    QApplication app(argc, argv);
    const QList<VLGallery::Entry> entries = {
        {QStringLiteral("dab-sheet"), BuildSheet, nullptr, kSheetHeight},
    };
    return VLGallery::Run(app, argc, argv, QStringLiteral("brushes"), entries);
}
