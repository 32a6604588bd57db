#include "VLBrushPresetFile.h"

#include "BRUSH_NEW_SET.h"
#include "VLBrushImpl.h"
#include "VLBrushTexture.h"
#include "VLCborSafeReader.h"
#include "VLDiagnostics.h"
#include "VLParallel.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSettingsFileAccess.h"
#include "VLSoftRoundTip.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QSaveFile>
#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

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

// Our keys for what travels beside the settings: the second tip of the dual
// brush (a map of its own settings), the texture pattern's image (a place in
// the document's pattern list) and the document's pattern list itself.
const QString kDualTip = QStringLiteral("dual_tip");
const QString kDualTipDefault = QStringLiteral("dual_tip_def");
const QString kTextureImage = QStringLiteral("texture_image");
const QString kTextureImageDefault = QStringLiteral("texture_image_def");
const QString kPatterns = QStringLiteral("patterns");

using Entry = QHash<QString, QCborValue>;

bool IsKnownKey(const QString& key)
{
    static const QSet<QString> known = [] {
        QSet<QString> keys = {BRUSH_NEW_SET::NAME,         BRUSH_NEW_SET::FOLDER_NAME, BRUSH_NEW_SET::TIP_IMAGE,
                              BRUSH_NEW_SET::TEXTURE_UUID, BRUSH_NEW_SET::TEXTURE_UUID_DEF,
                              kTipKind,                    kDefaultIndex,              kDefaultsFlag,
                              kDualTip,                    kDualTipDefault,            kTextureImage,
                              kTextureImageDefault};
        for (const Field& field : Fields())
            keys << field.key << field.defaultKey;
        return keys;
    }();
    return known.contains(key);
}

// The known keys of an entry, looked up by hash (a map searches key by key);
// the others go to extra when one is given.
Entry Split(const QCborMap& map, QCborMap* extra)
{
    Entry entry;
    entry.reserve(int(map.size()));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().isString() && IsKnownKey(it.key().toString()))
            entry.insert(it.key().toString(), it.value());
        else if (extra)
            extra->insert(it.key(), it.value());
    }
    return entry;
}

QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray TipPng(const VLSampledTip& tip)
{
    return Png(tip.Coverage());
}

// A stored PNG; null, with a reason, for one that is damaged or whose
// header claims a side beyond maximumSide (checked before decoding).
QImage ReadPng(const QByteArray& png, int maximumSide, QString* why)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > maximumSide ||
        size.height() > maximumSide) {
        *why = QStringLiteral("the image is missing or larger than %1 px").arg(maximumSide);
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull() || image.size() != size) {
        *why = QStringLiteral("the image does not decode");
        return QImage();
    }
    return image;
}

// The coverage image of a stored tip (Format_Grayscale8).
QImage TipFromPng(const QByteArray& png, QString* why)
{
    const QImage grey = ReadPng(png, kMaximumTipSide, why);
    return grey.isNull() ? QImage() : grey.convertToFormat(QImage::Format_Grayscale8);
}

// The pixels a stored tip holds once decoded, by its image's header; 0 for
// a round kind, no image, or an image its decoding refuses.
qint64 StoredTipPixels(const QCborMap& map)
{
    const QString kind = map.value(kTipKind).toString();
    if (kind == VLRoundTip::Shared()->TypeID() || kind == VLSoftRoundTip::Shared()->TypeID())
        return 0;
    const QCborValue png = map.value(BRUSH_NEW_SET::TIP_IMAGE);
    if (!png.isByteArray())
        return 0;
    QBuffer buffer;
    buffer.setData(png.toByteArray());
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer, "PNG").size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kMaximumTipSide ||
        size.height() > kMaximumTipSide)
        return 0;
    return qint64(size.width()) * size.height();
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

// The tip an entry names: a round kind by its kind, a sampled one from its
// image; null, with a reason, otherwise.
VLBrushTipPointer ReadTip(const Entry& entry, QString* why)
{
    const QString kind = entry.value(kTipKind).toString();
    if (kind == VLRoundTip::Shared()->TypeID())
        return VLRoundTip::Shared();
    if (kind == VLSoftRoundTip::Shared()->TypeID())
        return VLSoftRoundTip::Shared();
    if (!entry.value(BRUSH_NEW_SET::TIP_IMAGE).isByteArray()) {
        *why = QStringLiteral("unknown tip kind \"%1\"").arg(kind);
        return nullptr;
    }
    QString reason;
    const QImage coverage = TipFromPng(entry.value(BRUSH_NEW_SET::TIP_IMAGE).toByteArray(), &reason);
    if (coverage.isNull()) {
        *why = QStringLiteral("the tip image: %1").arg(reason);
        return nullptr;
    }
    VLBrushTipPointer tip;
    try {
        tip = VLSampledTip::FromCoverage(coverage);
    } catch (const std::bad_alloc&) {
        *why = QStringLiteral("there is not enough memory for its tip");
        return nullptr;
    }
    if (!tip)
        *why = QStringLiteral("the tip image is empty");
    return tip;
}

// The settings of an entry: a value under a field's key goes to present, one
// under its default key to defaults (when given; else the present value).
// False, with a reason, for a value that is not a number.
bool ReadFields(const Entry& entry, VLBrushParams& present, VLBrushParams* defaults, QString* why)
{
    for (const Field& field : Fields()) {
        double value = 0;
        const auto it = entry.constFind(field.key);
        if (it != entry.constEnd()) {
            if (!ReadNumber(*it, &value)) {
                *why = QStringLiteral("\"%1\" is not a number").arg(field.key);
                return false;
            }
            field.set(present, std::min(field.hi, std::max(field.lo, value)));
        }
        if (!defaults)
            continue;
        const auto def = entry.constFind(field.defaultKey);
        if (def != entry.constEnd()) {
            if (!ReadNumber(*def, &value)) {
                *why = QStringLiteral("\"%1\" is not a number").arg(field.defaultKey);
                return false;
            }
            field.set(*defaults, std::min(field.hi, std::max(field.lo, value)));
        } else {
            field.set(*defaults, field.get(present));
        }
    }
    return true;
}

// A second tip as stored; null, with a reason, when it is unusable.
std::shared_ptr<const VLBrushParams> ReadDualTip(const QCborValue& value, QString* why)
{
    if (!value.isMap()) {
        *why = QStringLiteral("it is not a map");
        return nullptr;
    }
    const Entry entry = Split(value.toMap(), nullptr);
    auto params = std::make_shared<VLBrushParams>();
    params->tip = ReadTip(entry, why);
    if (!params->tip || !ReadFields(entry, *params, nullptr, why))
        return nullptr;
    return params;
}

// A second tip's settings as a map: its tip and its present values (its own
// second tip is never kept).
void WriteDualTip(const VLBrushParams& params, QCborStreamWriter& writer)
{
    const auto* sampled = dynamic_cast<const VLSampledTip*>(params.tip.get());
    writer.startMap(quint64(Fields().size()) + 1 + (sampled ? 1 : 0));
    writer.append(kTipKind);
    writer.append(params.tip->TypeID());
    if (sampled) {
        writer.append(BRUSH_NEW_SET::TIP_IMAGE);
        writer.append(TipPng(*sampled));
    }
    for (const Field& field : Fields()) {
        writer.append(field.key);
        WriteNumber(field.get(params)).toCbor(writer);
    }
    writer.endMap();
}

// The file name a pattern index stands for among the pattern files; empty
// when the index names none.
QString PatternName(const QStringList& patternFiles, int index)
{
    return index >= 0 && index < patternFiles.size() ? QFileInfo(patternFiles.at(index)).fileName() : QString();
}

// The pattern images a document holds, each once: brushes share a pattern,
// and the settings panel hands each brush its own copy of the same image.
class PatternTable
{
public:
    // The image's place in the list; -1 for a null image.
    int Add(const QImage& image)
    {
        if (image.isNull())
            return -1;
        const auto known = m_byKey.constFind(image.cacheKey());
        if (known != m_byKey.constEnd())
            return *known;
        int index = m_images.indexOf(image);
        if (index < 0) {
            index = m_images.size();
            m_images.append(image);
        }
        m_byKey.insert(image.cacheKey(), index);
        return index;
    }
    const QList<QImage>& Images() const { return m_images; }

private:
    QList<QImage> m_images;
    QHash<qint64, int> m_byKey;
};

// The pattern a texture shows when it is on, else none (an unused pattern is
// found again by its name or index).
QImage UsedPattern(const VLTextureParams& texture)
{
    return texture.enabled ? texture.pattern : QImage();
}

} // namespace

// The patterns a document's brushes refer to: the document's own copies,
// decoded on first use within a budget, and the pattern files by name. Used
// from several threads at once.
class VLBrushPresetFile::Patterns
{
public:
    Patterns(const QCborArray& table, const QStringList& files) : m_table(table), m_files(files) {}

    // The place of the pattern file of that name; where several folders
    // hold one of that name, the stored index's when it is one of them.
    int Find(const QString& name, int stored) const
    {
        if (stored >= 0 && stored < m_files.size() && QFileInfo(m_files.at(stored)).fileName() == name)
            return stored;
        for (int i = 0; i < m_files.size(); ++i)
            if (QFileInfo(m_files.at(i)).fileName() == name)
                return i;
        return -1;
    }

    QImage File(int index)
    {
        if (index < 0 || index >= m_files.size())
            return QImage();
        QMutexLocker lock(&m_mutex);
        const auto known = m_loaded.constFind(index);
        if (known != m_loaded.constEnd())
            return *known;
        return m_loaded[index] = VLBrushTexture::LoadPattern(m_files.at(index));
    }

    // The document's copy at index; null, with a log line, when it is
    // missing, damaged, too large or past the budget.
    QImage Stored(qint64 index)
    {
        if (index < 0 || index >= m_table.size())
            return QImage();
        QMutexLocker lock(&m_mutex);
        const auto known = m_decoded.constFind(int(index));
        if (known != m_decoded.constEnd())
            return *known;
        QString why = QStringLiteral("it is not an image");
        QImage image;
        const QCborValue png = m_table.at(index);
        if (png.isByteArray())
            image = ReadPng(png.toByteArray(), VLBrushLimits::MaximumPatternSide, &why);
        if (!image.isNull() && m_pixels + qint64(image.width()) * image.height() > kMaximumPatternPixels) {
            why = QStringLiteral("the patterns of the file are larger than %1 pixels").arg(kMaximumPatternPixels);
            image = QImage();
        }
        if (image.isNull())
            VL_LOG(QStringLiteral("Stored pattern %1 was not read: %2.").arg(index).arg(why));
        else
            image = image.convertToFormat(QImage::Format_ARGB32);
        m_pixels += qint64(image.width()) * image.height();
        return m_decoded[int(index)] = image;
    }

    // The texture's pattern: by the file name under uuidKey when that file is
    // among the patterns, else the document's copy under imageKey; a file
    // name that is no pattern file leaves the index at -1 (the index it was
    // stored with may name another pattern by now) and is kept in extra.
    // Entries without a name (older files) keep their index.
    void Resolve(const Entry& entry, const QString& uuidKey, const QString& imageKey, const QString& brushName,
                 VLTextureParams& texture, QCborMap& extra)
    {
        const QString name = entry.value(uuidKey).toString();
        const bool enabled = texture.enabled;
        texture.pattern = QImage();
        if (!name.isEmpty()) {
            const int found = Find(name, texture.patternIndex);
            if (found >= 0) {
                texture.patternIndex = found;
                if (!enabled)
                    return;
                texture.pattern = File(found);
                if (!texture.pattern.isNull())
                    return;
            } else {
                texture.patternIndex = -1;
                extra.insert(uuidKey, name);
            }
        }
        if (!enabled)
            return;
        const auto stored = entry.constFind(imageKey);
        if (stored != entry.constEnd())
            texture.pattern = Stored(stored->toInteger(-1));
        else if (name.isEmpty())
            texture.pattern = File(texture.patternIndex);
        if (!name.isEmpty() && texture.patternIndex < 0)
            VL_LOG(QStringLiteral("The pattern \"%1\" of the brush \"%2\" is not among the patterns; %3.")
                       .arg(name, brushName,
                            texture.pattern.isNull() ? QStringLiteral("the brush has no pattern")
                                                     : QStringLiteral("the copy kept in the presets file is used")));
    }

private:
    QCborArray m_table;
    QStringList m_files;
    QHash<int, QImage> m_loaded;
    QHash<int, QImage> m_decoded;
    qint64 m_pixels = 0;
    // Brushes are decoded side by side; each pattern is decoded once.
    QMutex m_mutex;
};

VLBrushImpl* VLBrushPresetFile::DecodeBrush(const QCborMap& map, Patterns& patterns, QString* why)
{
    QCborMap extra;
    const Entry entry = Split(map, &extra);
    VLBrushTipPointer tip = ReadTip(entry, why);
    if (!tip)
        return nullptr;
    auto brush = std::make_unique<VLBrushImpl>(std::move(tip));
    VLBrushParams present = brush->m_present;
    VLBrushParams defaults = brush->m_present;
    if (!ReadFields(entry, present, &defaults, why))
        return nullptr;
    brush->m_name = entry.value(BRUSH_NEW_SET::NAME).toString();
    // The second tip: an unusable one is dropped, the brush kept.
    const auto readDual = [&](const QCborValue& value) {
        QString reason;
        auto dual = ReadDualTip(value, &reason);
        if (!dual && !value.isNull())
            VL_LOG(QStringLiteral("The second tip of the brush \"%1\" was dropped: %2.").arg(brush->m_name, reason));
        return dual;
    };
    const auto dual = entry.constFind(kDualTip);
    if (dual != entry.constEnd())
        present.dual.tip = readDual(*dual);
    const auto dualDefault = entry.constFind(kDualTipDefault);
    defaults.dual.tip = dualDefault != entry.constEnd() ? readDual(*dualDefault) : present.dual.tip;
    patterns.Resolve(entry, BRUSH_NEW_SET::TEXTURE_UUID, kTextureImage, brush->m_name, present.texture, extra);
    if (entry.contains(BRUSH_NEW_SET::TEXTURE_UUID_DEF) || entry.contains(kTextureImageDefault) ||
        defaults.texture.patternIndex != present.texture.patternIndex ||
        defaults.texture.enabled != present.texture.enabled)
        patterns.Resolve(entry, BRUSH_NEW_SET::TEXTURE_UUID_DEF, kTextureImageDefault, brush->m_name,
                         defaults.texture, extra);
    else
        defaults.texture.pattern = present.texture.pattern;
    brush->m_present = present;
    brush->m_defaults = defaults;
    brush->m_defaultsFlag = entry.value(kDefaultsFlag).toBool(false);
    const double index = entry.value(kDefaultIndex, QCborValue(-1)).toDouble(-1);
    brush->m_defaultIndex = std::isfinite(index) ? int(std::min(1e6, std::max(-1.0, index))) : -1;
    brush->m_folder = entry.value(BRUSH_NEW_SET::FOLDER_NAME).toString();
    brush->m_presetExtra = extra;
    brush->Changed();
    return brush.release();
}

void VLBrushPresetFile::EncodeBrush(const VLBrushImpl& brush, QCborStreamWriter& writer,
                                    const QStringList& patternFiles, int pattern, int defaultPattern)
{
    // Written straight to the stream: a map inserts each key after a search
    // for it. The keys that come and go are gathered first for the count.
    const VLBrushParams& present = brush.m_present;
    const VLBrushParams& defaults = brush.Defaults();
    std::vector<std::pair<QString, QCborValue>> optional;
    const QString uuid = PatternName(patternFiles, present.texture.patternIndex);
    const QString defaultUuid = PatternName(patternFiles, defaults.texture.patternIndex);
    if (!uuid.isEmpty())
        optional.emplace_back(BRUSH_NEW_SET::TEXTURE_UUID, uuid);
    if (!defaultUuid.isEmpty())
        optional.emplace_back(BRUSH_NEW_SET::TEXTURE_UUID_DEF, defaultUuid);
    if (pattern >= 0)
        optional.emplace_back(kTextureImage, pattern);
    if (defaultPattern != pattern)
        optional.emplace_back(kTextureImageDefault, defaultPattern);
    // A name kept from the file stands until a pattern file is chosen.
    std::vector<std::pair<QCborValue, QCborValue>> extra;
    for (auto it = brush.m_presetExtra.constBegin(); it != brush.m_presetExtra.constEnd(); ++it) {
        if ((it.key() == BRUSH_NEW_SET::TEXTURE_UUID && !uuid.isEmpty()) ||
            (it.key() == BRUSH_NEW_SET::TEXTURE_UUID_DEF && !defaultUuid.isEmpty()))
            continue;
        extra.emplace_back(it.key(), it.value());
    }
    const bool dual = present.dual.tip != nullptr;
    const bool dualDefault = defaults.dual.tip != present.dual.tip;
    const auto* sampled = dynamic_cast<const VLSampledTip*>(&brush.Tip());
    writer.startMap(quint64(extra.size() + optional.size()) + 5 + (sampled ? 1 : 0) + 2 * Fields().size() +
                    (dual ? 1 : 0) + (dualDefault ? 1 : 0));
    for (auto& [key, value] : extra) {
        key.toCbor(writer);
        value.toCbor(writer);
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
    for (const Field& field : Fields()) {
        pair(field.key, WriteNumber(field.get(present)));
        pair(field.defaultKey, WriteNumber(field.get(defaults)));
    }
    for (const auto& [key, value] : optional)
        pair(key, value);
    if (dual) {
        writer.append(kDualTip);
        WriteDualTip(*present.dual.tip, writer);
    }
    if (dualDefault) {
        writer.append(kDualTipDefault);
        if (defaults.dual.tip)
            WriteDualTip(*defaults.dual.tip, writer);
        else
            writer.append(nullptr);
    }
    writer.endMap();
}

qint64 VLBrushPresetFile::TipPixels(const VLBrushImpl& brush)
{
    const auto pixels = [](const VLBrushTip* tip) -> qint64 {
        const auto* sampled = dynamic_cast<const VLSampledTip*>(tip);
        const QSize size = sampled ? sampled->CoverageSize() : QSize();
        return sampled ? qint64(size.width()) * size.height() : 0;
    };
    // What EncodeBrush writes: the present tip, the present second tip and
    // the default second tip where it differs.
    const VLBrushParams& present = brush.m_present;
    const VLBrushParams& defaults = brush.Defaults();
    qint64 total = pixels(&brush.Tip());
    if (present.dual.tip)
        total += pixels(present.dual.tip->tip.get());
    if (defaults.dual.tip != present.dual.tip && defaults.dual.tip)
        total += pixels(defaults.dual.tip->tip.get());
    return total;
}

QByteArray VLBrushPresetFile::Encode(const QString& tool, const QList<const VLBrushImpl*>& brushes,
                                     const QStringList& patternFiles)
{
    // The patterns first, each once, so the brushes name them by place.
    PatternTable table;
    std::vector<std::pair<int, int>> patterns;
    int count = 0;
    for (const VLBrushImpl* brush : brushes) {
        if (!brush)
            continue;
        ++count;
        const int present = table.Add(UsedPattern(brush->m_present.texture));
        patterns.emplace_back(present, table.Add(UsedPattern(brush->Defaults().texture)));
    }
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.append(QCborKnownTags::Signature);
    writer.startMap(table.Images().isEmpty() ? 4 : 5);
    writer.append(QLatin1String("magic"));
    writer.append(QLatin1String(kMagic));
    writer.append(QLatin1String("version"));
    writer.append(kVersion);
    writer.append(QLatin1String("tool"));
    writer.append(tool);
    if (!table.Images().isEmpty()) {
        writer.append(kPatterns);
        writer.startArray(quint64(table.Images().size()));
        for (const QImage& image : table.Images())
            writer.append(Png(image));
        writer.endArray();
    }
    writer.append(QLatin1String("brushes"));
    writer.startArray(quint64(count));
    int i = 0;
    for (const VLBrushImpl* brush : brushes) {
        if (!brush)
            continue;
        EncodeBrush(*brush, writer, patternFiles, patterns[std::size_t(i)].first, patterns[std::size_t(i)].second);
        ++i;
    }
    writer.endArray();
    writer.endMap();
    return bytes;
}

bool VLBrushPresetFile::Decode(const QByteArray& bytes, Result* result, QString* error,
                               const QStringList& patternFiles)
{
    *result = Result();
    // One checked walk: the top level by the stream, each of its values
    // checked before Qt's decoder reads it, the brush entries checked and
    // kept as byte ranges, decoded later side by side.
    QCborStreamReader reader(bytes);
    const qint64 total = bytes.size();
    const auto malformed = [&] {
        *error = QStringLiteral("The data is not well-formed CBOR (at byte %1).").arg(reader.currentOffset());
        return false;
    };
    // The item from start to the reader (checked); what Qt's decoder
    // refuses beyond the walk's checks (a text that is not UTF-8) is
    // invalid.
    const auto valueAt = [&](qint64 start) {
        QCborStreamReader item(bytes.constData() + start, reader.currentOffset() - start);
        const QCborValue value = QCborValue::fromCbor(item);
        return item.lastError() == QCborError::NoError ? value : QCborValue(QCborValue::Invalid);
    };
    int depth = 0;
    bool tagged = true;
    if (reader.isTag()) {
        tagged = reader.toTag() == QCborTag(QCborKnownTags::Signature);
        if (!reader.next())
            return malformed();
        depth = 1;
    }
    if (!tagged || !reader.isMap()) {
        if (!VLCborSafeReader::Check(bytes, error))
            return false;
        *error = QStringLiteral("This is not a brush presets file.");
        return false;
    }
    QCborMap head;
    bool haveList = false;
    bool tooMany = false;
    std::vector<std::pair<qint64, qint64>> ranges;
    if (!reader.enterContainer())
        return malformed();
    while (!tooMany && reader.lastError() == QCborError::NoError && reader.hasNext()) {
        const qint64 keyStart = reader.currentOffset();
        if (!VLCborSafeReader::SkipItem(reader, total, depth + 1) || !reader.hasNext())
            return malformed();
        const QCborValue key = valueAt(keyStart);
        if (key.isInvalid())
            return malformed();
        if (!haveList && key == QLatin1String("brushes") && reader.isArray()) {
            haveList = true;
            if (!reader.enterContainer())
                return malformed();
            while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
                if (ranges.size() >= std::size_t(kMaximumBrushes)) {
                    tooMany = true;
                    break;
                }
                const qint64 start = reader.currentOffset();
                if (!VLCborSafeReader::SkipItem(reader, total, depth + 2))
                    return malformed();
                ranges.emplace_back(start, reader.currentOffset());
            }
            if (!tooMany && (reader.lastError() != QCborError::NoError || !reader.leaveContainer()))
                return malformed();
        } else {
            const qint64 valueStart = reader.currentOffset();
            if (!VLCborSafeReader::SkipItem(reader, total, depth + 1))
                return malformed();
            const QCborValue value = valueAt(valueStart);
            if (value.isInvalid())
                return malformed();
            head.insert(key, value);
        }
    }
    if (!tooMany) {
        if (reader.lastError() != QCborError::NoError || !reader.leaveContainer())
            return malformed();
        if (reader.currentOffset() != total) {
            *error = QStringLiteral("Unexpected bytes after the CBOR document.");
            return false;
        }
    }
    if (head.value(QStringLiteral("magic")).toString() != QLatin1String(kMagic)) {
        *error = QStringLiteral("This is not a brush presets file.");
        return false;
    }
    const qint64 version = head.value(QStringLiteral("version")).toInteger(0);
    if (version < 1) {
        *error = QStringLiteral("The brush presets file has no valid version.");
        return false;
    }
    if (!haveList) {
        *error = QStringLiteral("The brush presets file holds no brush list.");
        return false;
    }
    if (tooMany) {
        *error = QStringLiteral("The brush presets file holds more than %1 brushes.").arg(kMaximumBrushes);
        return false;
    }
    result->version = int(std::min<qint64>(version, 1000000));
    Patterns patterns(head.value(kPatterns).toArray(), patternFiles);
    // The entries are independent of one another (values decoded, tip
    // images decoded, tip pyramids built): they are made side by side on the
    // global pool and taken in their order. First the pixels of each entry's
    // tips, by their images' headers, share the file's budget in file order,
    // so the brushes past it are the same on every read.
    const auto parse = [&](std::size_t i, QCborMap* map, QString* why) {
        const auto& [start, end] = ranges[i];
        QCborStreamReader item(bytes.constData() + start, end - start);
        const QCborValue entry = QCborValue::fromCbor(item);
        if (item.lastError() != QCborError::NoError)
            *why = QStringLiteral("the entry does not decode (%1)").arg(item.lastError().toString());
        else if (!entry.isMap())
            *why = QStringLiteral("the entry is not a map");
        else
            *map = entry.toMap();
        return why->isEmpty();
    };
    std::vector<QString> reasons(ranges.size());
    std::vector<qint64> tipPixels(ranges.size(), 0);
    std::vector<QString> names(ranges.size());
    VLParallelFor(int(ranges.size()), [&](int i) {
        QCborMap map;
        if (!parse(std::size_t(i), &map, &reasons[std::size_t(i)]))
            return;
        tipPixels[std::size_t(i)] = StoredTipPixels(map) + StoredTipPixels(map.value(kDualTip).toMap()) +
                                    StoredTipPixels(map.value(kDualTipDefault).toMap());
        names[std::size_t(i)] = map.value(BRUSH_NEW_SET::NAME).toString();
    });
    qint64 budget = kMaximumTipPixels;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!reasons[i].isEmpty())
            continue;
        if (tipPixels[i] > budget)
            reasons[i] = QStringLiteral("its tips (%1 pixels) pass what is left of the %2 pixels the tips of one "
                                        "file may hold")
                             .arg(tipPixels[i])
                             .arg(kMaximumTipPixels);
        else
            budget -= tipPixels[i];
    }
    std::vector<std::unique_ptr<VLBrushImpl>> made(ranges.size());
    VLParallelFor(int(ranges.size()), [&](int i) {
        QString& why = reasons[std::size_t(i)];
        QCborMap map;
        if (why.isEmpty() && parse(std::size_t(i), &map, &why))
            made[std::size_t(i)].reset(DecodeBrush(map, patterns, &why));
    });
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (!made[i]) {
            ++result->skipped;
            const QString reason =
                names[i].isEmpty() ? reasons[i] : QStringLiteral("\"%1\": %2").arg(names[i], reasons[i]);
            result->reasons.append(reason);
            VL_LOG(QStringLiteral("A brush preset was skipped: %1.").arg(reason));
            continue;
        }
        result->brushes.append(made[i].release());
    }
    return true;
}

bool VLBrushPresetFile::Read(const QString& path, Result* result, QString* error, const QStringList& patternFiles)
{
    *result = Result();
    QFile file;
    QString why;
    if (!VLSettingsFileAccess::OpenForReading(file, path, &why)) {
        *error = QStringLiteral("The file cannot be opened: %1").arg(why.isEmpty() ? QStringLiteral("it does not exist") : why);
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
    if (!Decode(bytes, result, error, patternFiles))
        return false;
    if (result->version > kVersion) {
        const QString kept = QStringLiteral("%1.v%2").arg(path).arg(result->version);
        if (!QFileInfo::exists(kept) && !QFile::copy(path, kept))
            VL_LOG(QStringLiteral("A copy of the newer presets file %1 could not be kept as %2.").arg(path, kept));
    }
    return true;
}

bool VLBrushPresetFile::Write(const QString& path, const QString& tool, const QList<const VLBrushImpl*>& brushes,
                              QString* error, const QStringList& patternFiles)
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
    const QByteArray bytes = Encode(tool, brushes, patternFiles);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
