/*
 * Formats byte counts for display and converts lengths to and from pixels at a given dpi; both
 * directions share one pixel unit, so they use the same converter with source and target swapped.
 */
#include "VLSizeDialogs_p.h"

#include "VLMeasureUnitConverter.h"

#include <QCoreApplication>

namespace VLSizeDialogs {

namespace {
VLMeasureUnit PixelUnit()
{
    VLMeasureUnit pixels;
    pixels.SetFactor(-1);
    return pixels;
}
} // namespace

// Limits are exclusive: with one decimal, 1023 gives 1023 b and 1536 gives 1.5 Kb. Plain bytes
// ignore decimals.
QString MemoryText(qint64 bytes, int decimals, const char* context)
{
    if (bytes < 1024)
        return QCoreApplication::translate(context, "%1 b").arg(bytes);
    if (bytes < 1048576)
        return QCoreApplication::translate(context, "%1 Kb").arg(double(bytes) / 1024, 0, 'f', decimals);
    if (bytes < 1073741824)
        return QCoreApplication::translate(context, "%1 Mb").arg(double(bytes) / 1048576, 0, 'f', decimals);
    return QCoreApplication::translate(context, "%1 Gb").arg(double(bytes) / 1073741824, 0, 'f', decimals);
}

double ToPixels(double value, const VLMeasureUnit& unit, double dpi)
{
    return VLMeasureUnitConverter(unit, PixelUnit(), dpi)(value);
}

double FromPixels(double pixels, const VLMeasureUnit& unit, double dpi)
{
    return VLMeasureUnitConverter(PixelUnit(), unit, dpi)(pixels);
}

} // namespace VLSizeDialogs
