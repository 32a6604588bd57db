#include "VLBrushPresetFile.h"

#include "BRUSH_NEW_SET.h"
#include "VLBrushImpl.h"
#include "VLCborSafeReader.h"
#include "VLDiagnostics.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QHash>
#include <QSet>

#include <cmath>

const char* const VLBrushPresetFile::kMagic = "VLBRUSHPRESETS";

namespace {

constexpr int kMaximumTipSide = VLBrushLimits::MaximumSize;
const QString kTipKind = QStringLiteral("tip_kind");
const QString kDefaultIndex = QStringLiteral("default_index");
const QString kDefaultsFlag = QStringLiteral("defaults_flag");

// One stored number of a settings set: its keys, its range and where it
// lives. Booleans are 0 and 1.
struct Field
{
    QString key;
    QString defaultKey;
    double lo;
    double hi;
    double (*get)(const VLBrushParams&);
    void (*set)(VLBrushParams&, double);
};

#define VL_FIELD(KEY, DEFKEY, LO, HI, MEMBER)                                                                \
    Field{KEY, DEFKEY, LO, HI, [](const VLBrushParams& p) { return double(p.MEMBER); },                     \
          [](VLBrushParams& p, double v) { p.MEMBER = decltype(p.MEMBER)(v); }}
#define VL_SET_FIELD(NAME, LO, HI, MEMBER) VL_FIELD(BRUSH_NEW_SET::NAME, BRUSH_NEW_SET::NAME##_DEF, LO, HI, MEMBER)
#define VL_OUR_FIELD(NAME, LO, HI, MEMBER)                                                                   \
    VL_FIELD(QStringLiteral(NAME), QStringLiteral(NAME "_def"), LO, HI, MEMBER)

constexpr double kControlMax = 5;

const std::vector<Field>& Fields()
{
    static const std::vector<Field> fields = {
        VL_SET_FIELD(SIZE, 1, VLBrushLimits::MaximumSize, size),
        VL_SET_FIELD(HARDNESS, 0, 100, hardness),
        VL_SET_FIELD(SPACING, 1, VLBrushLimits::MaximumSpacing, spacing),
        VL_SET_FIELD(OPACITY, 0, 100, opacity),
        VL_SET_FIELD(ANGLE, -180, 180, angle),
        VL_SET_FIELD(ROUNDNESS, 1, 100, roundness),
        VL_SET_FIELD(FLIP_X, 0, 1, flipX),
        VL_SET_FIELD(FLIP_Y, 0, 1, flipY),
        VL_OUR_FIELD("antialiasing", 0, 1, antialiasing),
        VL_SET_FIELD(USE_SHAPE_DYNAMICS, 0, 1, shape.enabled),
        VL_SET_FIELD(SIZE_JITTER, 0, 100, shape.sizeJitter),
        VL_SET_FIELD(SIZE_CONTROL, 0, kControlMax, shape.sizeControl),
        VL_OUR_FIELD("minimum_size_on", 0, 1, shape.minimumSizeEnabled),
        VL_SET_FIELD(MINIMUM_SIZE, 0, 100, shape.minimumSize),
        VL_SET_FIELD(ANGLE_JITTER, 0, 100, shape.angleJitter),
        VL_SET_FIELD(ANGLE_CONTROL, 0, kControlMax, shape.angleControl),
        VL_SET_FIELD(ROUNDNESS_JITTER, 0, 100, shape.roundnessJitter),
        VL_SET_FIELD(ROUNDNESS_CONTROL, 0, kControlMax, shape.roundnessControl),
        VL_OUR_FIELD("minimum_roundness_on", 0, 1, shape.minimumRoundnessEnabled),
        VL_SET_FIELD(MINIMUM_ROUNDNESS, 0, 100, shape.minimumRoundness),
        VL_OUR_FIELD("stroke_taper", 0, 1, shape.strokeTaper),
        VL_SET_FIELD(USE_SCATTERING, 0, 1, scatter.enabled),
        VL_SET_FIELD(SCATTER, 0, VLBrushLimits::MaximumScatter, scatter.scatter),
        VL_SET_FIELD(SCATTER_CONTROL, 0, kControlMax, scatter.control),
        VL_SET_FIELD(USE_TEXTURE, 0, 1, texture.enabled),
        VL_OUR_FIELD("texture_use_color", 0, 1, texture.useColor),
        VL_SET_FIELD(TEXTURE_SCALE, 1, VLBrushLimits::MaximumTextureScale, texture.scale),
        VL_SET_FIELD(TEXTURE_BRIGHTNESS, -127, 127, texture.brightness),
        VL_SET_FIELD(TEXTURE_CONTRAST, -127, 127, texture.contrast),
        VL_OUR_FIELD("texture_index", -1, 1000000, texture.patternIndex),
        VL_SET_FIELD(USE_DUAL_BRUSH, 0, 1, dual.enabled),
        VL_SET_FIELD(DUAL_BRUSH_MODE, 0, 6, dual.blendMode),
        VL_FIELD(BRUSH_NEW_SET::SIZE_DB, QStringLiteral("size_db_def"), 1, VLBrushLimits::MaximumSize, dual.size),
        VL_FIELD(BRUSH_NEW_SET::SPACING_DB, QStringLiteral("spacing_db_def"), 1, VLBrushLimits::MaximumSpacing,
                 dual.spacing),
        VL_OUR_FIELD("scatter_db", 0, VLBrushLimits::MaximumScatter, dual.scatter),
        VL_OUR_FIELD("flip_x_db", 0, 1, dual.flipX),
        VL_OUR_FIELD("flip_y_db", 0, 1, dual.flipY),
        VL_SET_FIELD(USE_COLOR_DYNAMICS, 0, 1, color.enabled),
        VL_SET_FIELD(USE_GRADIENT, 0, 1, color.useGradient),
        VL_OUR_FIELD("color_steps", 1, 100, color.steps),
        VL_SET_FIELD(FB_CONTROL, 0, kControlMax, color.control),
        VL_OUR_FIELD("color_per_tip", 0, 1, color.applyPerTip),
        VL_SET_FIELD(FB_JITTER, 0, 100, color.fbJitter),
        VL_SET_FIELD(HUE_JITTER, 0, 359, color.hueJitter),
        VL_SET_FIELD(SATURATION_JITTER, -100, 100, color.saturationJitter),
        VL_SET_FIELD(BRIGHTNESS_JITTER, -100, 100, color.brightnessJitter),
        VL_SET_FIELD(USE_TRANSFER, 0, 1, transfer.enabled),
        VL_SET_FIELD(OPACITY_JITTER, 0, 100, transfer.opacityJitter),
        VL_OUR_FIELD("minimum_opacity_on", 0, 1, transfer.minimumOpacityEnabled),
        VL_OUR_FIELD("minimum_opacity", 0, 100, transfer.minimumOpacity),
        VL_SET_FIELD(OPACITY_CONTROL, 0, kControlMax, transfer.opacityControl),
        VL_SET_FIELD(FLOW_JITTER, 0, 100, transfer.flowJitter),
        VL_OUR_FIELD("minimum_flow_on", 0, 1, transfer.minimumFlowEnabled),
        VL_OUR_FIELD("minimum_flow", 0, 100, transfer.minimumFlow),
        VL_SET_FIELD(FLOW_CONTROL, 0, kControlMax, transfer.flowControl),
        VL_SET_FIELD(AIRBRUSH, 0, 1, airbrush.enabled),
        VL_OUR_FIELD("airbrush_intensity", 0, 100, airbrush.intensity),
        VL_OUR_FIELD("airbrush_control", 0, kControlMax, airbrush.control),
    };
    return fields;
}

#undef VL_OUR_FIELD
#undef VL_SET_FIELD
#undef VL_FIELD

bool IsKnownKey(const QString& key)
{
    static const QSet<QString> known = [] {
        QSet<QString> keys = {BRUSH_NEW_SET::NAME, BRUSH_NEW_SET::FOLDER_NAME, BRUSH_NEW_SET::TIP_IMAGE, kTipKind,
                              kDefaultIndex, kDefaultsFlag};
        for (const Field& field : Fields())
            keys << field.key << field.defaultKey;
        return keys;
    }();
    return known.contains(key);
}

QByteArray TipPng(const VLSampledTip& tip)
{
    const QImage source = tip.SourceImage().convertToFormat(QImage::Format_ARGB32);
    QImage grey(source.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = uchar(qAlpha(in[x]));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "PNG");
    return png;
}

// The coverage image of a stored tip; null, with a reason, for a PNG that
// is damaged or claims a side beyond the largest brush.
QImage TipFromPng(const QByteArray& png, QString* why)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kMaximumTipSide ||
        size.height() > kMaximumTipSide) {
        *why = QStringLiteral("the tip image is missing or larger than %1 px").arg(kMaximumTipSide);
        return QImage();
    }
    QImage grey = reader.read();
    if (grey.isNull() || grey.size() != size) {
        *why = QStringLiteral("the tip image does not decode");
        return QImage();
    }
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    QImage coverage(grey.size(), QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(coverage.scanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            out[x] = qRgba(0, 0, 0, in[x]);
    }
    return coverage;
}

bool ReadNumber(const QCborValue& value, double* number)
{
    if (value.isInteger())
        *number = double(value.toInteger());
    else if (value.isDouble())
        *number = value.toDouble();
    else if (value.isBool())
        *number = value.toBool() ? 1.0 : 0.0;
    else
        return false;
    return std::isfinite(*number);
}

QCborValue WriteNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QCborValue(qint64(value));
    return QCborValue(value);
}

} // namespace

VLBrushImpl* VLBrushPresetFile::DecodeBrush(const QCborMap& map, QString* why)
{
    // One pass over the entry (a map looks keys up one by one): the known
    // keys into a hash, the rest kept aside as they stand.
    QHash<QString, QCborValue> entry;
    QCborMap extra;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().isString() && IsKnownKey(it.key().toString()))
            entry.insert(it.key().toString(), it.value());
        else
            extra.insert(it.key(), it.value());
    }
    const QString kind = entry.value(kTipKind).toString();
    VLBrushTipPointer tip;
    if (kind == VLRoundTip::Shared()->TypeID()) {
        tip = VLRoundTip::Shared();
    } else if (kind == VLSoftRoundTip::Shared()->TypeID()) {
        tip = VLSoftRoundTip::Shared();
    } else if (entry.value(BRUSH_NEW_SET::TIP_IMAGE).isByteArray()) {
        const QImage coverage = TipFromPng(entry.value(BRUSH_NEW_SET::TIP_IMAGE).toByteArray(), why);
        if (coverage.isNull())
            return nullptr;
        tip = VLSampledTip::FromImage(coverage);
        if (!tip) {
            *why = QStringLiteral("the tip image is empty");
            return nullptr;
        }
    } else {
        *why = QStringLiteral("unknown tip kind \"%1\"").arg(kind);
        return nullptr;
    }
    auto* brush = new VLBrushImpl(std::move(tip));
    VLBrushParams present = brush->m_present;
    VLBrushParams defaults = brush->m_present;
    for (const Field& field : Fields()) {
        double value = 0;
        if (entry.contains(field.key)) {
            if (!ReadNumber(entry.value(field.key), &value)) {
                *why = QStringLiteral("\"%1\" is not a number").arg(field.key);
                delete brush;
                return nullptr;
            }
            field.set(present, std::min(field.hi, std::max(field.lo, value)));
        }
        if (entry.contains(field.defaultKey)) {
            if (!ReadNumber(entry.value(field.defaultKey), &value)) {
                *why = QStringLiteral("\"%1\" is not a number").arg(field.defaultKey);
                delete brush;
                return nullptr;
            }
            field.set(defaults, std::min(field.hi, std::max(field.lo, value)));
        } else {
            field.set(defaults, field.get(present));
        }
    }
    brush->m_present = present;
    brush->m_defaults = defaults;
    brush->m_defaultsFlag = entry.value(kDefaultsFlag).toBool(false);
    const double index = entry.value(kDefaultIndex, QCborValue(-1)).toDouble(-1);
    brush->m_defaultIndex = std::isfinite(index) ? int(std::min(1e6, std::max(-1.0, index))) : -1;
    brush->m_name = entry.value(BRUSH_NEW_SET::NAME).toString();
    brush->m_folder = entry.value(BRUSH_NEW_SET::FOLDER_NAME).toString();
    brush->m_presetExtra = extra;
    brush->Changed();
    return brush;
}

void VLBrushPresetFile::EncodeBrush(const VLBrushImpl& brush, QCborStreamWriter& writer)
{
    // Written straight to the stream: a map inserts each key after a search
    // for it.
    const auto* sampled = dynamic_cast<const VLSampledTip*>(&brush.Tip());
    writer.startMap(quint64(brush.m_presetExtra.size()) + 5 + (sampled ? 1 : 0) + 2 * Fields().size());
    for (auto it = brush.m_presetExtra.constBegin(); it != brush.m_presetExtra.constEnd(); ++it) {
        QCborValue(it.key()).toCbor(writer);
        QCborValue(it.value()).toCbor(writer);
    }
    auto pair = [&writer](const QString& key, QCborValue value) {
        writer.append(key);
        value.toCbor(writer);
    };
    pair(BRUSH_NEW_SET::NAME, brush.m_name);
    pair(BRUSH_NEW_SET::FOLDER_NAME, brush.m_folder);
    pair(kTipKind, brush.Tip().TypeID());
    pair(kDefaultIndex, brush.m_defaultIndex);
    pair(kDefaultsFlag, brush.m_defaultsFlag);
    if (sampled)
        pair(BRUSH_NEW_SET::TIP_IMAGE, TipPng(*sampled));
    const VLBrushParams& defaults = brush.Defaults();
    for (const Field& field : Fields()) {
        pair(field.key, WriteNumber(field.get(brush.m_present)));
        pair(field.defaultKey, WriteNumber(field.get(defaults)));
    }
    writer.endMap();
}

QByteArray VLBrushPresetFile::Encode(const QString& tool, const QList<const VLBrushImpl*>& brushes)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.append(QCborKnownTags::Signature);
    writer.startMap(4);
    writer.append(QLatin1String("magic"));
    writer.append(QLatin1String(kMagic));
    writer.append(QLatin1String("version"));
    writer.append(kVersion);
    writer.append(QLatin1String("tool"));
    writer.append(tool);
    writer.append(QLatin1String("brushes"));
    int count = 0;
    for (const VLBrushImpl* brush : brushes)
        count += brush != nullptr;
    writer.startArray(quint64(count));
    for (const VLBrushImpl* brush : brushes)
        if (brush)
            EncodeBrush(*brush, writer);
    writer.endArray();
    writer.endMap();
    return bytes;
}

bool VLBrushPresetFile::Decode(const QByteArray& bytes, Result* result, QString* error)
{
    *result = Result();
    QCborValue value;
    QString why;
    if (!VLCborSafeReader::Read(bytes, &value, &why)) {
        *error = why;
        return false;
    }
    if (value.isTag() && value.tag() == QCborTag(QCborKnownTags::Signature))
        value = value.taggedValue();
    const QCborMap document = value.toMap();
    if (document.value(QStringLiteral("magic")).toString() != QLatin1String(kMagic)) {
        *error = QStringLiteral("This is not a brush presets file.");
        return false;
    }
    const qint64 version = document.value(QStringLiteral("version")).toInteger(0);
    if (version < 1) {
        *error = QStringLiteral("The brush presets file has no valid version.");
        return false;
    }
    const QCborValue listValue = document.value(QStringLiteral("brushes"));
    if (!listValue.isArray()) {
        *error = QStringLiteral("The brush presets file holds no brush list.");
        return false;
    }
    const QCborArray list = listValue.toArray();
    if (list.size() > kMaximumBrushes) {
        *error = QStringLiteral("The brush presets file holds more than %1 brushes.").arg(kMaximumBrushes);
        return false;
    }
    result->version = int(std::min<qint64>(version, 1000000));
    for (const QCborValue& item : list) {
        QString reason = QStringLiteral("the entry is not a map");
        VLBrushImpl* brush = item.isMap() ? DecodeBrush(item.toMap(), &reason) : nullptr;
        if (!brush) {
            ++result->skipped;
            VL_LOG(QStringLiteral("A brush preset was skipped: %1.").arg(reason));
            continue;
        }
        result->brushes.append(brush);
    }
    return true;
}

bool VLBrushPresetFile::Read(const QString& path, Result* result, QString* error)
{
    *result = Result();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file cannot be opened: %1").arg(file.errorString());
        return false;
    }
    if (file.size() > kMaximumFileSize) {
        *error = QStringLiteral("The file is larger than %1 MiB.").arg(kMaximumFileSize >> 20);
        return false;
    }
    const QByteArray bytes = file.read(kMaximumFileSize + 1);
    if (bytes.size() > kMaximumFileSize) {
        *error = QStringLiteral("The file is larger than %1 MiB.").arg(kMaximumFileSize >> 20);
        return false;
    }
    if (!Decode(bytes, result, error))
        return false;
    if (result->version > kVersion) {
        const QString kept = QStringLiteral("%1.v%2").arg(path).arg(result->version);
        if (!QFileInfo::exists(kept) && !QFile::copy(path, kept))
            VL_LOG(QStringLiteral("A copy of the newer presets file %1 could not be kept as %2.").arg(path, kept));
    }
    return true;
}

bool VLBrushPresetFile::Write(const QString& path, const QString& tool, const QList<const VLBrushImpl*>& brushes,
                              QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("The folder %1 cannot be made.").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = Encode(tool, brushes);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
