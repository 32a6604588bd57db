/*
 * Builds the brushes a preset list starts with when asked for one by its file name. Create picks
 * the sizes for that name, Round and Sampled allocate the brushes, and a last pass numbers them
 * and puts them in one folder. The round brushes share one tip object for each hardness, while
 * each sampled brush gets a tip of its own, drawn at run time. The brushes are handed back as raw
 * pointers that nothing here deletes, so they pass to the caller.
 */
#include "VLDefaultBrushSets.h"

#include "VLBrushImpl.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <random>

namespace {

// The tip is shared, so round brushes of one hardness differ only in what is set on the brush:
// size and name. Spacing is left as the constructor made it.
VLBrushImpl* Round(bool soft, int size)
{
    auto* made = new VLBrushImpl(soft ? VLSoftRoundTip::Shared() : VLRoundTip::Shared());
    IBrush* brush = made;
    brush->SetSize(size);
    brush->SetName(soft ? QStringLiteral("Soft Round %1").arg(size) : QStringLiteral("Hard Round %1").arg(size));
    return made;
}

// A coverage image drawn by a painter function (black on transparent).
template <class Draw>
QImage Drawn(int side, Draw draw)
{
    // The transparent ground matters: VLSampledTip::FromImage reads the shape from alpha as soon
    // as one pixel is less than opaque, so the empty margin selects alpha and the antialiased
    // edges become partial coverage.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline would widen the shape past its given coordinates; with the fill alone the 40 x 40
    // square covers exactly pixels 4 to 43.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter);
    return image;
}

// Sets no size, unlike Round. Drawn never gives a null image, so FromImage does not return a null
// tip here.
VLBrushImpl* Sampled(const QImage& image, const QString& name, int spacing)
{
    auto* made = new VLBrushImpl(VLSampledTip::FromImage(image));
    IBrush* brush = made;
    brush->SetName(name);
    brush->SetSpacing(spacing);
    return made;
}

QList<VLBrushImpl*> SampledTips()
{
    QList<VLBrushImpl*> tips;
    tips << Sampled(Drawn(48, [](QPainter& p) { p.drawRect(4, 4, 40, 40); }), QStringLiteral("Square 48"), 25);
    tips << Sampled(Drawn(60,
                          [](QPainter& p) {
                              QPainterPath star;
                              for (int i = 0; i < 10; ++i) {
                                  // Ten corners 36 degrees apart, even ones on the outer radius
                                  // and odd ones on the inner. Corner 0 lies at -90 degrees, (30,
                                  // 2), which is the top since y grows downwards; corner 1 is near
                                  // (37, 20).
                                  const double r = i % 2 ? 12.0 : 28.0;
                                  const double a = M_PI * i / 5.0 - M_PI / 2.0;
                                  const QPointF point(30 + r * std::cos(a), 30 + r * std::sin(a));
                                  // The first corner must be a moveTo, or the path would begin
                                  // with a line from (0, 0).
                                  i ? star.lineTo(point) : star.moveTo(point);
                              }
                              star.closeSubpath();
                              p.drawPath(star);
                          }),
                    QStringLiteral("Star 60"), 50);
    tips << Sampled(Drawn(64,
                          [](QPainter& p) {
                              // A fixed seed makes a build draw the same blots in every run; the
                              // chalk tip below does the same.
                              std::mt19937 random(7);
                              // Centres from 6 to 58 with radii up to 4.5 reach at most from 1.5
                              // to 62.5, so no blot is cut off by the 64 pixel image.
                              std::uniform_real_distribution<double> place(6.0, 58.0), radius(1.0, 4.5);
                              for (int i = 0; i < 40; ++i)
                                  p.drawEllipse(QPointF(place(random), place(random)), radius(random), radius(random));
                          }),
                    QStringLiteral("Spatter 64"), 40);
    tips << Sampled(Drawn(40,
                          [](QPainter& p) {
                              std::mt19937 random(11);
                              std::uniform_int_distribution<int> level(40, 255);
                              for (int y = 2; y < 38; ++y)
                                  for (int x = 2; x < 38; ++x)
                                      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 18 * 18) {
                                          // Each grain is one whole pixel, so antialiasing spreads
                                          // nothing to its neighbours and the alpha drawn is the
                                          // level itself. The lower bound of 40 leaves no holes
                                          // inside the disc.
                                          p.setBrush(QColor(0, 0, 0, level(random)));
                                          p.drawRect(x, y, 1, 1);
                                      }
                          }),
                    QStringLiteral("Chalk 40"), 20);
    return tips;
}

} // namespace

QStringList VLDefaultBrushSets::PresetFiles()
{
    return {QStringLiteral("brushtool_brushes.pre"),     QStringLiteral("erasertool_brushes.pre"),
            QStringLiteral("blurtool_brushes.pre"),      QStringLiteral("dodgetool_brushes.pre"),
            QStringLiteral("burntool_brushes.pre"),      QStringLiteral("liquify_brushes.pre"),
            QStringLiteral("healingbrush_brushes.pre"),  QStringLiteral("spothealingtool.pre"),
            QStringLiteral("stamptool_brushes.pre"),     QStringLiteral("quickselection_brushes.pre")};
}

// Any name is accepted: one that is neither the brush nor the eraser list gets the short set of 11
// round brushes. The eraser gets 26 round ones, and the brush tool gets those and the four sampled
// tips, 30 in all.
QList<VLBrushImpl*> VLDefaultBrushSets::Create(const QString& presetFileName)
{
    QList<VLBrushImpl*> set;
    const bool painting = presetFileName == QLatin1String("brushtool_brushes.pre") ||
                          presetFileName == QLatin1String("erasertool_brushes.pre");
    if (painting) {
        for (int size : {1, 3, 5, 9, 13, 19, 27, 35, 45, 65, 100, 200, 300})
            set << Round(false, size);
        for (int size : {1, 3, 5, 9, 13, 19, 27, 35, 45, 65, 100, 200, 300})
            set << Round(true, size);
        if (presetFileName == QLatin1String("brushtool_brushes.pre"))
            set << SampledTips();
    } else {
        for (int size : {5, 13, 19, 35, 65, 100})
            set << Round(false, size);
        for (int size : {13, 35, 65, 100, 200})
            set << Round(true, size);
    }
    // Numbered only once the set is complete, so the index equals the position in the list. A
    // brush inserted in the middle shifts the index of all that follow.
    for (int i = 0; i < set.size(); ++i) {
        IBrush* brush = set[i];
        brush->SetDefaultBrushIndex(i);
        brush->SetFolder(QStringLiteral("Default Brushes"));
    }
    return set;
}
