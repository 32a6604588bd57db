/*
 * Turns the XML text of a batch document into input items and output settings in one forward pass.
 * Read keeps a stack of open input elements and a flag per section, and handles each start tag by
 * that state. The attribute helpers supply a value where an attribute is absent. Once the whole
 * text has passed, ClampToRanges pulls the crop and transformation into range, so a caller should
 * use the result only after Read returns true.
 */
#include "VLBatchJobDocument.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QFileInfo>
#include <QVector>
#include <QXmlStreamReader>

namespace {

// Deepest element nesting accepted: level 2048 is read, level 2049 ends the read. It also bounds
// the stack of open folders, whose names are copied for each file.
constexpr int kMaxDepth = 2048;

// `missing` stands in only for an absent attribute. One that is present but not a number reads as
// 0: a cropWidth of "abc" gives 0, not 800, and ClampToRanges then lifts it to 1.
int IntOf(const QXmlStreamAttributes& a, const char* name, int missing)
{
    const QString key = QLatin1String(name);
    return a.hasAttribute(key) ? a.value(key).toInt() : missing;
}

QString TextOf(const QXmlStreamAttributes& a, const char* name)
{
    return a.value(QLatin1String(name)).toString();
}

// As with IntOf, unreadable text gives 0. The text "nan" does parse, which is why ClampOpacity
// tests for it.
double RealOf(const QXmlStreamAttributes& a, const char* name, double missing)
{
    const QString key = QLatin1String(name);
    return a.hasAttribute(key) ? a.value(key).toDouble() : missing;
}

// An absent attribute gives an empty name, which QColor holds as invalid, so absent and unreadable
// colours both end as `missing`.
QColor ColourOf(const QXmlStreamAttributes& a, const char* name, const QColor& missing)
{
    const QColor colour(TextOf(a, name));
    return colour.isValid() ? colour : missing;
}

// `count` numbers separated by blanks; absent ones read as 0.
QVector<int> IntsOf(const QXmlStreamAttributes& a, const char* name, int count)
{
    QVector<int> values(count, 0);
    // Skipping empty parts keeps doubled blanks from shifting the values: "5  10" with a count of
    // 4 gives 5, 10, 0, 0. Numbers past `count` are dropped.
    const QVector<QStringRef> parts = a.value(QLatin1String(name)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < count && i < parts.size(); ++i)
        values[i] = parts.at(i).toInt();
    return values;
}

int Clamp(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

// An opacity between 0 and 1; not a number reads as `fallback`.
double ClampOpacity(double value, double fallback)
{
    // std::clamp would hand a NaN straight back, since its comparisons with one are false, so that
    // case goes first.
    return std::isnan(value) ? fallback : std::clamp(value, 0.0, 1.0);
}

// The accepted values leave gaps, so a range check would not do: 1 lies between 0 and 23 but is
// not in the list.
bool IsBlendValue(int value)
{
    static const int values[] = { 0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12 };
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// An even number of hexadecimal digits and nothing else.
bool IsHex(const QString& text)
{
    // QByteArray::fromHex skips characters it does not know, so without these checks "1G2F" would
    // decode to the two bytes 01 2F. Empty text passes and decodes to no bytes.
    if (text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

} // namespace

// These stand when the document has no prefix, middle or suffix element: nothing, the text
// "Image", and a number from 1 with a digit count of 3.
VLBatchJobSettings::VLBatchJobSettings()
{
    parts[0] = { Empty, QString(), 0, 1 };
    parts[1] = { Custom, QStringLiteral("Image"), 0, 1 };
    parts[2] = { Number, QString(), 1, 3 };
}

// Measures are cut to the nearest bound, while a choice outside its known values goes back to 0.
void VLBatchJobSettings::ClampToRanges()
{
    cropSize = QSize(Clamp(cropSize.width(), 1, 10000), Clamp(cropSize.height(), 1, 10000));
    if (cropType < 0 || cropType > 5)
        cropType = 0;
    Transformation& t = transformation;
    // The angle is cut off, not wrapped: 270 becomes 180 and -180 becomes -179.
    t.angle = Clamp(t.angle, -179, 180);
    t.margins = QMargins(Clamp(t.margins.left(), 0, 999), Clamp(t.margins.top(), 0, 999),
                         Clamp(t.margins.right(), 0, 999), Clamp(t.margins.bottom(), 0, 999));
    t.opacity = ClampOpacity(t.opacity, 1.0);
    t.shadowOpacity = ClampOpacity(t.shadowOpacity, 1.0);
    t.backgroundOpacity = ClampOpacity(t.backgroundOpacity, 1.0);
    t.shadowAngle = Clamp(t.shadowAngle, -179, 180);
    t.shadowDistance = Clamp(t.shadowDistance, 0, 9999);
    t.shadowSize = Clamp(t.shadowSize, 0, 250);
    if (!IsBlendValue(t.blending))
        t.blending = 0;
    if (!IsBlendValue(t.shadowMode))
        t.shadowMode = 0;
    if (t.backgroundType < 0 || t.backgroundType > 2)
        t.backgroundType = 0;
    t.customSize = QSize(Clamp(t.customSize.width(), 1, 10000), Clamp(t.customSize.height(), 1, 10000));
}

// Fills settings and items as it goes, so a false return can leave both partly filled. Neither is
// cleared first: items and effects add to what the object already holds. `why` is written only on
// failure and must point to a string.
bool VLBatchJobDocument::Read(const QString& text, QString* why)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    bool typed = false;
    int depth = 0;
    // Per open "inputElement": whether it is a folder, and its name. The
    // children of a file are not read.
    struct Open
    {
        bool folder;
        QString name;
    };
    QVector<Open> open;
    int ignoredDepth = 0; // elements nested inside a file element
    bool insideInput = false;
    bool insideOutput = false;
    bool insideStyle = false;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            typed = reader.dtdName() == QLatin1String("batch");
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            const QStringRef name = reader.name();
            // End tags inside a file's ignored subtree only count down. Taken as real ones, they
            // would pop the file off `open` too early.
            if (ignoredDepth > 0) {
                --ignoredDepth;
            } else if (name == QLatin1String("inputElement") && !open.isEmpty()) {
                open.removeLast();
            } else if (name == QLatin1String("input")) {
                insideInput = false;
            } else if (name == QLatin1String("output")) {
                insideOutput = false;
            } else if (name == QLatin1String("style")) {
                insideStyle = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Counted before ignored elements are skipped, to match the decrement at each end tag.
        if (++depth > kMaxDepth) {
            *why = QStringLiteral("The batch document nests deeper than %1 levels").arg(kMaxDepth);
            return false;
        }
        if (ignoredDepth > 0) {
            ++ignoredDepth;
            continue;
        }
        const QStringRef name = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (name == QLatin1String("input")) {
            insideInput = true;
        } else if (name == QLatin1String("output")) {
            insideOutput = true;
        } else if (name == QLatin1String("style")) {
            insideStyle = true;
        } else if (insideInput && name == QLatin1String("inputElement")) {
            // An input element inside a file starts an ignored subtree and counts itself as 1. If
            // it has one child the count runs 1, 2, 1, 0, and the file's own end tag then pops
            // `open`.
            if (!open.isEmpty() && !open.last().folder) {
                ignoredDepth = 1;
                continue;
            }
            const QString path = TextOf(a, "fileName");
            // An element without a type counts as a folder.
            if (IntOf(a, "type", 0) == 0) {
                open.append({ true, QFileInfo(path).fileName() });
            } else {
                QStringList folders;
                // A file on top of `open` was ruled out above, so these are all folders, outermost
                // first: a file in Day1 inside Trip gets Trip, Day1.
                for (const Open& folder : qAsConst(open))
                    folders << folder.name;
                items.append({ path, folders });
                open.append({ false, QString() });
            }
        } else if (insideStyle && name == QLatin1String("effect")) {
            VLBatchEffect effect;
            effect.uid = TextOf(a, "UID");
            if (!effect.uid.isEmpty()) {
                const QString hex = TextOf(a, "data");
                effect.dataValid = IsHex(hex);
                // Refused data leaves the effect in the list without bytes, so dataValid alone
                // tells it from an empty block.
                effect.data = effect.dataValid ? QByteArray::fromHex(hex.toLatin1()) : QByteArray();
                effect.enabled = IntOf(a, "enabled", 0) != 0;
                settings.effects.append(effect);
            }
        } else if (insideOutput) {
            if (name == QLatin1String("imageSize")) {
                settings.restriction = IntOf(a, "restriction", 0);
                // For the original size, the size, side and unit keep their defaults. Otherwise an
                // absent side reads as 0, Horizontal, and not as the default LongerSide.
                if (settings.restriction != VLBatchJobSettings::OriginalSize) {
                    settings.size = TextOf(a, "size").toDouble();
                    settings.side = IntOf(a, "side", 0);
                    settings.unit = IntOf(a, "unit", 0);
                }
                settings.resolution = IntOf(a, "resolution", 0);
            } else if (name == QLatin1String("imageFormat")) {
                settings.format = TextOf(a, "format");
            } else if (name == QLatin1String("folder")) {
                settings.outputPath = TextOf(a, "fileName");
            } else if (name == QLatin1String("folderStructure")) {
                settings.folderStructure = IntOf(a, "type", 0);
            } else if (name == QLatin1String("naming")) {
                settings.prefixSeparator = TextOf(a, "prefixSeparator");
                settings.suffixSeparator = TextOf(a, "suffixSeparator");
            } else if (name == QLatin1String("prefix") || name == QLatin1String("middle")
                       || name == QLatin1String("suffix")) {
                VLBatchNamingPart& part = settings.parts[name == QLatin1String("prefix") ? 0
                                                         : name == QLatin1String("middle") ? 1 : 2];
                part.type = IntOf(a, "type", 0);
                if (part.type == VLBatchJobSettings::Custom)
                    part.custom = TextOf(a, "name");
                // A number element without startAt begins at 0, not at the constructor's 1, which
                // holds only when the element is absent.
                if (part.type == VLBatchJobSettings::Number) {
                    part.start = IntOf(a, "startAt", 0);
                    part.digits = IntOf(a, "count", 0);
                }
            } else if (name == QLatin1String("transformation")) {
                VLBatchJobSettings::Transformation& t = settings.transformation;
                t.state = IntOf(a, "transformationState", 0) != 0;
                t.angle = IntOf(a, "transformationAngle", 0);
                t.blending = IntOf(a, "transformationBlending", 0);
                t.opacity = RealOf(a, "transformationOpacity", 1.0);
                // IntsOf returns exactly the count asked for, so the fixed indexes hold even for a
                // short or absent list.
                const QVector<int> margins = IntsOf(a, "transformationMargins", 4);
                t.margins = QMargins(margins[0], margins[1], margins[2], margins[3]);
                t.shadowEnabled = IntOf(a, "transformationShadowEnabled", 0) != 0;
                t.shadowMode = IntOf(a, "transformationShadowMode", 0);
                t.shadowOpacity = RealOf(a, "transformationShadowOpacity", 1.0);
                t.shadowAngle = IntOf(a, "transformationShadowAngle", 0);
                t.shadowDistance = IntOf(a, "transformationShadowDistance", 5);
                t.shadowSize = IntOf(a, "transformationShadowSize", 5);
                t.shadowColor = ColourOf(a, "transformationShadowColor", Qt::black);
                t.backgroundType = IntOf(a, "transformationBackgroundType", 0);
                t.backgroundColor = ColourOf(a, "transformationBackgroundColor", Qt::black);
                const QVector<int> pattern = IntsOf(a, "transformationBackgroundPattern", 3);
                t.backgroundPattern = pattern[0];
                t.backgroundPatternOffset = QPoint(pattern[1], pattern[2]);
                t.backgroundImage = TextOf(a, "transformationBackgroundImage");
                t.backgroundOpacity = RealOf(a, "transformationBackgroundOpacity", 1.0);
                t.customOutput = IntOf(a, "transformationBackgroundCustomOutput", 0) != 0;
                t.customSize = QSize(IntOf(a, "transformationBackgroundCustomWidth", 800),
                                     IntOf(a, "transformationBackgroundCustomHeight", 600));
            } else if (name == QLatin1String("crop")) {
                // A nonzero cropEnabled wins over whatever cropType says.
                settings.cropType = IntOf(a, "cropEnabled", 0) != 0 ? 5 : IntOf(a, "cropType", 0);
                settings.cropAlignment = IntOf(a, "cropAlignment", settings.cropAlignment);
                settings.cropSize = QSize(IntOf(a, "cropWidth", 800), IntOf(a, "cropHeight", 600));
            } else if (name == QLatin1String("advancedOutput")) {
                settings.iccProfile = QByteArray::fromHex(TextOf(a, "ICCProfile").toLatin1());
            }
        }
    }
    // A parse error also ends the loop above, so it is told apart here from a normal end.
    if (reader.hasError()) {
        *why = QStringLiteral("The batch document is not well-formed: %1").arg(reader.errorString());
        return false;
    }
    // Well-formed XML is not enough: the text must carry a document type named "batch".
    if (!typed) {
        *why = QStringLiteral("The text is not a batch document");
        return false;
    }
    // Done after the last element, so the order of elements in the text does not matter.
    settings.ClampToRanges();
    return true;
}
