/*
 * Turns a pattern image into the immutable texture that a dab can take its colours from, and reads
 * such patterns from disk. Make fixes the scale, brightness and contrast once, so painting only
 * has to look pixels up. LoadPattern yields a null image on failure, and Make answers a null image
 * with a null pointer, so a failed load can be passed straight on.
 */
#include "VLBrushTexture.h"

#include "VLBrushParams.h"
#include "VLDiagnostics.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::shared_ptr<const VLBrushTexture> VLBrushTexture::Make(const QImage& pattern, int scalePercent, int brightness,
                                                           int contrast)
{
    if (pattern.isNull())
        return nullptr;
    auto texture = std::make_shared<VLBrushTexture>();
    // The key is the source pattern's, taken before conversion and scaling, which give the working
    // image a key of its own.
    texture->m_patternKey = pattern.cacheKey();
    texture->m_scale = VLBrushLimits::Clamp(scalePercent, 1, VLBrushLimits::MaximumTextureScale);
    texture->m_brightness = VLBrushLimits::Clamp(brightness, -127, 127);
    texture->m_contrast = VLBrushLimits::Clamp(contrast, -127, 127);
    const double factor = texture->m_scale / 100.0;
    // A side never falls to 0: a 10 pixel side at 1 % rounds to 0 and is raised to 1.
    const int width = std::max(1, int(std::lround(pattern.width() * factor)));
    const int height = std::max(1, int(std::lround(pattern.height() * factor)));
    QImage image = pattern.convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(width, height))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The contrast is a slope about mid-grey 128, and the clamp to 127 keeps the divisor at 1 or
    // more. Contrast 64 gives k = 192 / 64 = 3, so with brightness 0 a level of 100 becomes 44,
    // and 200 becomes 344, cut to 255.
    const double k = (128.0 + texture->m_contrast) / (128.0 - texture->m_contrast);
    int table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = std::min(255, std::max(0, int(std::lround((c + texture->m_brightness - 128.0) * k + 128.0))));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
    texture->m_image = image;
    return texture;
}

QImage VLBrushTexture::LoadPattern(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // A side counts by its magnitude: a bitmap stored top down gives its
    // height as negative, and the decoder allocates for the magnitude. A
    // reader that cannot tell the size (-1 x -1) is checked after decoding.
    const auto tooLarge = [](int side) { return std::abs(qint64(side)) > VLBrushLimits::MaximumPatternSide; };
    // Refused before any pixel is decoded. An unknown size of -1 has magnitude 1 and passes here.
    if (tooLarge(size.width()) || tooLarge(size.height())) {
        VL_LOG(QStringLiteral("Pattern %1 is larger than %2 pixels a side").arg(path).arg(VLBrushLimits::MaximumPatternSide));
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        VL_LOG(QStringLiteral("Pattern %1 cannot be read: %2").arg(path, reader.errorString()));
        return QImage();
    }
    if (image.width() > VLBrushLimits::MaximumPatternSide || image.height() > VLBrushLimits::MaximumPatternSide) {
        VL_LOG(QStringLiteral("Pattern %1 is larger than %2 pixels a side").arg(path).arg(VLBrushLimits::MaximumPatternSide));
        return QImage();
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}
