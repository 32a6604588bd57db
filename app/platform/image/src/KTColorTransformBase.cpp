/*
 * Applies the colour change that a subclass defines in Process to a single pixel, a QImage or a
 * VLImage, passing the pixels on as runs of 32-bit words. The image forms clip the rectangle and
 * do nothing when IsIdentity holds. Rows of a QImage are processed on several threads, so Process
 * must not change shared state.
 */
#include "KTColorTransformBase.h"

#include "VLImageRuns.h"
#include "VLParallelRows.h"

KTColorTransformBase::~KTColorTransformBase() = default;

QRgb KTColorTransformBase::operator()(QRgb pixel) const
{
    quint32 value = pixel;
    Process(&value, 1);
    return value;
}

void KTColorTransformBase::operator()(KTRGBA32i& pixel) const
{
    Process(&pixel.value, 1);
}

void KTColorTransformBase::operator()(QImage& image) const
{
    (*this)(image, image.rect());
}

void KTColorTransformBase::operator()(QImage& image, const QRect& rect) const
{
    const QRect area = rect.intersected(image.rect());
    // Leaving before any conversion keeps an untouched image in its format and still shared.
    if (image.isNull() || area.isEmpty() || IsIdentity())
        return;
    const QImage::Format original = image.format();
    const bool direct = original == QImage::Format_ARGB32 || original == QImage::Format_RGB32;
    // The whole image is converted and later converted back, so pixels outside the rectangle go
    // through both conversions too.
    if (!direct)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return;

    // Detach once here: scanLine() on a shared image would detach from
    // several threads at once.
    image.bits();
    QImage& target = image;
    VLParallelRows::Run(area.height(), area.width(), [&](int first, int last) {
        for (int row = first; row < last; ++row) {
            auto* line = reinterpret_cast<quint32*>(target.scanLine(area.top() + row)) + area.left();
            Process(line, area.width());
        }
    });
    if (!direct)
        image = image.convertToFormat(original);
}

void KTColorTransformBase::operator()(VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect) const
{
    Apply(image, rect, {});
}

void KTColorTransformBase::Apply(VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect,
                    const std::function<void(int, int)>& progress) const
{
    // A null rectangle stands for the whole image. Progress still gets one call, such as (40, 40)
    // for 40 rows, so its count completes.
    if (IsIdentity()) {
        // Nothing to convert: the rows are done at once.
        const int rows = (rect.isNull() ? image.GetImageRect() : rect).intersected(image.GetImageRect()).height();
        if (progress && rows > 0)
            progress(rows, rows);
        return;
    }
    VLImageRuns::ForEachWritableRun(
        image, rect,
        [this](KTRGBA32i* pixels, int count) { Process(reinterpret_cast<quint32*>(pixels), count); }, progress);
}
