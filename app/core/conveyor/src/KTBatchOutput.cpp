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
    return ::CalculateOutputTransformation(size, angle, margins, outputSize);
}

KTOutputImageSize KTBatchOutputSettings::ToOutput(const ImageSize& settings)
{
    KTOutputImageSize out;
    out.restriction = settings.restriction;
    out.unit = settings.unit;
    out.side = settings.side;
    out.value = settings.size;
    out.resolution = settings.resolution;
    return out;
}

KTOutputCrop KTBatchOutputSettings::ToOutput(const Crop& settings)
{
    KTOutputCrop out;
    out.alignment = settings.alignment;
    out.size = settings.size;
    out.type = settings.type;
    return out;
}

KTOutputTransformation KTBatchOutputSettings::ToOutput(const Transformation& settings)
{
    KTOutputTransformation out;
    out.enabled = settings.state;
    out.angle = settings.angle;
    out.margins = settings.margins;
    out.compositionMode = int(settings.blending);
    out.opacity = settings.opacity;
    out.shadowEnabled = settings.shadowEnabled;
    out.shadowColor = settings.shadowColor;
    out.shadowMode = int(settings.shadowMode);
    out.shadowOpacity = settings.shadowOpacity;
    out.shadowAngle = settings.shadowAngle;
    out.shadowDistance = settings.shadowDistance;
    out.shadowSize = settings.shadowSize;
    out.backgroundType = settings.backgroundType;
    out.backgroundOpacity = settings.backgroundOpacity;
    out.backgroundPattern = settings.backgroundPattern;
    out.backgroundPatternOffset = settings.backgroundPatternOffset;
    out.backgroundImage = settings.backgroundImage;
    out.backgroundColor = settings.backgroundColor;
    out.fixedCanvas = settings.customOutput;
    out.canvasSize = settings.customSize;
    return out;
}
