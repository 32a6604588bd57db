#include "KTBatchOutput.h"

#include "KTBatchOutput_p.h"
#include "VLDiagnostics.h"

#include <QCoreApplication>
#include <QRectF>

#include <cmath>
#include <limits>

namespace {

// Doubles of the settings compare equal when neither is less nor greater.
bool SameReal(double a, double b)
{
    return !(a < b) && !(b < a);
}

// The largest rectangle of ratio r inside w x h.
QSizeF FitRatio(double r, double w, double h)
{
    if (w / r > h)
        return QSizeF(h * r, h);
    return QSizeF(w, w / r);
}

// Distance from the origin to the nearest crossing of the line through the
// origin in direction `dir` with the edges of the box of half-sizes
// (xmax, ymax); infinite when no crossing lies on an edge.
double NearestEdgeCrossing(const QPointF& dir, double xmax, double ymax)
{
    double nearest = std::numeric_limits<double>::max();
    bool found = false;
    const auto keep = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        found = true;
        nearest = std::min(nearest, std::hypot(x, y));
    };
    for (const double y : { ymax, -ymax }) {
        const double x = y * dir.x() / dir.y();
        if (x >= -xmax && x <= xmax)
            keep(x, y);
    }
    for (const double x : { xmax, -xmax }) {
        const double y = x * dir.y() / dir.x();
        if (y >= -ymax && y <= ymax)
            keep(x, y);
    }
    VL_ASSERT(found);
    return nearest;
}

} // namespace

bool KTBatchOutputSettings::Crop::operator==(const Crop& other) const
{
    return alignment == other.alignment && size == other.size && type == other.type;
}

bool KTBatchOutputSettings::ImageSize::operator==(const ImageSize& other) const
{
    return restriction == other.restriction && unit == other.unit && side == other.side
        && SameReal(size, other.size) && resolution == other.resolution;
}

bool KTBatchOutputSettings::Transformation::operator==(const Transformation& other) const
{
    return angle == other.angle && margins == other.margins && blending == other.blending
        && SameReal(opacity, other.opacity) && shadowEnabled == other.shadowEnabled
        && shadowColor == other.shadowColor && shadowMode == other.shadowMode
        && SameReal(shadowOpacity, other.shadowOpacity) && shadowAngle == other.shadowAngle
        && shadowDistance == other.shadowDistance && shadowSize == other.shadowSize
        && backgroundType == other.backgroundType && SameReal(backgroundOpacity, other.backgroundOpacity)
        && backgroundPattern == other.backgroundPattern && backgroundPatternOffset == other.backgroundPatternOffset
        && backgroundImage == other.backgroundImage && backgroundColor == other.backgroundColor
        && customOutput == other.customOutput && customSize == other.customSize && state == other.state;
}

std::array<KTNamingPartSettings, 3> KTBatchOutputSettingsPrivate::DefaultNaming()
{
    std::array<KTNamingPartSettings, 3> parts;
    parts[KTBatchOutputSettings::Prefix] = { KTBatchOutputSettings::Empty, QString(), 0, 1 };
    parts[KTBatchOutputSettings::Middle] = { KTBatchOutputSettings::Custom,
                                             QCoreApplication::translate("KTBatchOutputSettings", "Image"), 0, 1 };
    parts[KTBatchOutputSettings::Suffix] = { KTBatchOutputSettings::Number, QString(), 1, 3 };
    return parts;
}

KTBatchOutputSettings::KTBatchOutputSettings(QObject* parent)
    : QObject(parent)
    , d(new KTBatchOutputSettingsPrivate)
{
    d->format = GetOriginalFormat();
    d->naming = KTBatchOutputSettingsPrivate::DefaultNaming();
}

KTBatchOutputSettings::~KTBatchOutputSettings() = default;

void KTBatchOutputSettings::GetFormat(QString& format, QByteArray& options) const
{
    format = d->format;
    options = d->formatOptions;
}

void KTBatchOutputSettings::SetFormat(const QString& format, const QByteArray& options)
{
    if (format == d->format && options == d->formatOptions)
        return;
    d->format = format;
    d->formatOptions = options;
    emit FormatChanged();
}

QString KTBatchOutputSettings::GetPath() const
{
    return d->path;
}

void KTBatchOutputSettings::SetPath(const QString& path)
{
    if (path == d->path)
        return;
    d->path = path;
    d->bookmark = VLFileBookmark(path);
    emit PathChanged();
}

void KTBatchOutputSettings::RefreshPath()
{
    d->bookmark = VLFileBookmark();
    d->bookmark = VLFileBookmark(d->path);
}

KTBatchOutputSettings::FolderStructure KTBatchOutputSettings::GetFolderStructure() const
{
    return d->folderStructure;
}

void KTBatchOutputSettings::SetFolderStructure(FolderStructure structure)
{
    if (structure == d->folderStructure)
        return;
    d->folderStructure = structure;
    emit FolderStructureChanged();
}

KTBatchOutputSettings::NamingTemplate KTBatchOutputSettings::GetNamingTemplate(NamingPart part) const
{
    return d->naming.at(part).namingTemplate;
}

void KTBatchOutputSettings::SetNamingTemplate(NamingPart part, NamingTemplate value)
{
    KTNamingPartSettings& settings = d->naming.at(part);
    if (settings.namingTemplate == value)
        return;
    settings.namingTemplate = value;
    emit NamingChanged();
}

QString KTBatchOutputSettings::GetCustomTemplate(NamingPart part) const
{
    return d->naming.at(part).customTemplate;
}

void KTBatchOutputSettings::SetCustomTemplate(NamingPart part, const QString& text)
{
    KTNamingPartSettings& settings = d->naming.at(part);
    if (settings.customTemplate == text)
        return;
    settings.customTemplate = text;
    if (settings.namingTemplate == Custom)
        emit NamingChanged();
}

int KTBatchOutputSettings::GetDigitsCount(NamingPart part) const
{
    return d->naming.at(part).digitsCount;
}

void KTBatchOutputSettings::SetDigitsCount(NamingPart part, int count)
{
    KTNamingPartSettings& settings = d->naming.at(part);
    if (count <= 0 || settings.digitsCount == count)
        return;
    settings.digitsCount = count;
    if (settings.namingTemplate == Number)
        emit NamingChanged();
}

int KTBatchOutputSettings::GetStartNumber(NamingPart part) const
{
    return d->naming.at(part).startNumber;
}

void KTBatchOutputSettings::SetStartNumber(NamingPart part, int number)
{
    KTNamingPartSettings& settings = d->naming.at(part);
    if (number < 0 || settings.startNumber == number)
        return;
    settings.startNumber = number;
    if (settings.namingTemplate == Number)
        emit NamingChanged();
}

QString KTBatchOutputSettings::GetPrefixSeparator() const
{
    return d->prefixSeparator;
}

void KTBatchOutputSettings::SetPrefixSeparator(const QString& separator)
{
    if (separator == d->prefixSeparator)
        return;
    d->prefixSeparator = separator;
    emit PrefixSeparatorChanged();
}

QString KTBatchOutputSettings::GetSuffixSeparator() const
{
    return d->suffixSeparator;
}

void KTBatchOutputSettings::SetSuffixSeparator(const QString& separator)
{
    if (separator == d->suffixSeparator)
        return;
    d->suffixSeparator = separator;
    emit SuffixSeparatorChanged();
}

KTBatchOutputSettings::ImageSize KTBatchOutputSettings::GetImageSizeSettings() const
{
    return d->imageSize;
}

void KTBatchOutputSettings::SetImageSizeSettings(const ImageSize& settings)
{
    if (settings == d->imageSize)
        return;
    d->imageSize = settings;
    emit RestrictionChanged();
}

KTBatchOutputSettings::Transformation KTBatchOutputSettings::GetTransformationSettings() const
{
    return d->transformation;
}

void KTBatchOutputSettings::SetTransformationSettings(const Transformation& settings)
{
    if (settings == d->transformation)
        return;
    d->transformation = settings;
    emit TransformationChanged();
}

KTBatchOutputSettings::Crop KTBatchOutputSettings::GetCropSettings() const
{
    return d->crop;
}

void KTBatchOutputSettings::SetCropSettings(const Crop& settings)
{
    if (settings == d->crop)
        return;
    d->crop = settings;
    emit CropChanged();
}

QByteArray KTBatchOutputSettings::GetICCProfile() const
{
    return d->iccProfile;
}

void KTBatchOutputSettings::SetICCProfile(const QByteArray& profile)
{
    d->iccProfile = profile;
    emit AdvancedSettingsChanged();
}

void KTBatchOutputSettings::RestoreDefault()
{
    SetFormat(GetOriginalFormat(), QByteArray());
    SetFolderStructure(UseFromInput);
    const std::array<KTNamingPartSettings, 3> defaults = KTBatchOutputSettingsPrivate::DefaultNaming();
    for (const NamingPart part : { Prefix, Middle, Suffix }) {
        const KTNamingPartSettings& value = defaults[part];
        SetNamingTemplate(part, value.namingTemplate);
        SetCustomTemplate(part, value.customTemplate);
        SetStartNumber(part, value.startNumber);
        SetDigitsCount(part, value.digitsCount);
    }
    SetPath(QString());
}

QString KTBatchOutputSettings::GetOriginalFormat()
{
    return QStringLiteral("Original");
}

QString KTBatchOutputSettings::GetOriginalFormatName()
{
    return tr("Original");
}

QTransform KTBatchOutputSettings::CalculateOutputTransformation(const QSize& size, int angle, const QMargins& margins,
                                                                QSize* outputSize)
{
    if (size.isEmpty()) {
        if (outputSize)
            *outputSize = size;
        return QTransform();
    }
    if (margins.left() + margins.right() >= size.width() || margins.top() + margins.bottom() >= size.height()) {
        if (outputSize)
            *outputSize = QSize(-1, -1);
        return QTransform();
    }

    const double w = size.width();
    const double h = size.height();
    const double r = w / h;
    const QPointF c(w / 2, h / 2);
    const double aw = w - margins.left() - margins.right();
    const double ah = h - margins.top() - margins.bottom();

    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(angle);
    turn.translate(-c.x(), -c.y());

    QSizeF scaled;
    const int turns = std::abs(angle);
    if (turns % 180 == 0) {
        scaled = FitRatio(r, aw, ah);
    } else if (turns % 90 == 0) {
        scaled = r >= 1 ? QSizeF(ah, ah / r) : QSizeF(aw * r, aw);
    } else {
        const QSizeF box = FitRatio(r, aw, ah);
        const double xmax = std::max(0.0, box.width() / 2);
        const double ymax = std::max(0.0, box.height() / 2);
        QTransform rotation;
        rotation.rotate(angle);
        double nearest = std::numeric_limits<double>::max();
        for (const QPointF& halfDiagonal : { QPointF(xmax, ymax), QPointF(xmax, -ymax) }) {
            const QPointF dir = rotation.map(halfDiagonal);
            VL_ASSERT(std::abs(dir.x()) > 1e-12 || std::abs(dir.y()) > 1e-12);
            nearest = std::min(nearest, NearestEdgeCrossing(dir, xmax, ymax));
        }
        const double nh = 2 * nearest / std::sqrt(r * r + 1);
        scaled = QSizeF(nh * r, nh);
    }

    const QSize rounded(int(scaled.width() + 0.5), int(scaled.height() + 0.5));
    if (outputSize)
        *outputSize = rounded;
    if (rounded == size)
        return turn;

    const double s = scaled.width() / w;
    const QPointF a = QRectF(0, 0, w, h).marginsRemoved(QMarginsF(margins)).center();
    QTransform result;
    result.translate(c.x(), c.y());
    result.translate(a.x() - c.x(), a.y() - c.y());
    result.scale(s, s);
    result.rotate(angle);
    result.translate(-c.x(), -c.y());
    return result;
}
