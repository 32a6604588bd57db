/*
 * Holds the settings of a document template, converts them to and from JSON and compares them.
 * Enumerated values are stored as text keys taken from the tables below, and a key that is not
 * found falls back to a default on reading. FromJson fills the fields and then has
 * KeepInDocumentRange pull the numbers into bounds, while ToJson writes the current values
 * unchecked. One further item, shared through GetNewFileSettings, keeps the settings for new
 * files.
 */
#include "VLTemplateItem.h"

#include <QJsonValue>

#include <cmath>

namespace {

// GetNewFileSettings returns this object by reference, so a change made through it is seen by its
// other callers.
VLTemplateItem g_newFileSettings;

// A key's position is its numeric value: "mm" below stands for 2 and 2 for "mm". Reordering a
// table without its enumeration would make saved keys load as other values.
const char* const kTemplateTypeKeys[] = {"Recent", "Custom", "Photo", "Art", "Print", "Graphics", "Web", "Mobile", "Film"};
const char* const kSizeTypeKeys[] = {"px", "cm", "mm", "in"};
const char* const kResolutionTypeKeys[] = {"p_in", "p_cm"};
const char* const kContentTypeKeys[] = {"Background", "Foreground", "WhitePaper", "Transparent", "CustomColor"};

template <int N>
QString KeyOf(const char* const (&keys)[N], int value)
{
    // A value outside the table gives an empty string, which ValueOf later turns into its
    // fallback.
    return value >= 0 && value < N ? QString::fromLatin1(keys[value]) : QString();
}

template <int N>
int ValueOf(const char* const (&keys)[N], const QString& key, int fallback)
{
    // The comparison is case-sensitive, so "PX" does not match "px" and yields the fallback.
    for (int i = 0; i < N; ++i) {
        if (key == QLatin1String(keys[i]))
            return i;
    }
    return fallback;
}

bool Near(double a, double b)
{
    // The tolerance is absolute and absorbs small rounding differences: 2.54 and 2.5400000000001
    // count as equal.
    return std::fabs(a - b) < 1e-9;
}

// The colour as "#AARRGGBB" in lower case, which QColor reads back.
QString ColorText(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

namespace TemplateEnums {

QString TemplateTypeKey(int value) { return KeyOf(kTemplateTypeKeys, value); }
int TemplateTypeValue(const QString& key, int fallback) { return ValueOf(kTemplateTypeKeys, key, fallback); }
QString SizeTypeKey(int value) { return KeyOf(kSizeTypeKeys, value); }
int SizeTypeValue(const QString& key, int fallback) { return ValueOf(kSizeTypeKeys, key, fallback); }
QString ResolutionTypeKey(int value) { return KeyOf(kResolutionTypeKeys, value); }
int ResolutionTypeValue(const QString& key, int fallback) { return ValueOf(kResolutionTypeKeys, key, fallback); }
QString ContentTypeKey(int value) { return KeyOf(kContentTypeKeys, value); }
int ContentTypeValue(const QString& key, int fallback) { return ValueOf(kContentTypeKeys, key, fallback); }

} // namespace TemplateEnums

VLTemplateItem& GetNewFileSettings()
{
    return g_newFileSettings;
}

void VLTemplateItem::FromJson(const QJsonObject& object, const QHash<QString, QString>& defaultNames)
{
    using namespace TemplateEnums;
    templateType = TemplateTypeValue(object.value(QLatin1String("templateType")).toString(), Custom);
    folderType = TemplateTypeValue(object.value(QLatin1String("folderType")).toString(), Custom);
    name = object.value(QLatin1String("name")).toString();
    // Names in folders from Photo onwards are looked up in defaultNames, and one without an entry
    // stays as it is. Names in Recent and Custom are kept as the file gives them.
    if (folderType >= Photo)
        name = defaultNames.value(name, name);
    width = object.value(QLatin1String("width")).toDouble(0);
    height = object.value(QLatin1String("height")).toDouble(0);
    sizeType = SizeTypeValue(object.value(QLatin1String("sizeType")).toString(), px);
    portrait = object.value(QLatin1String("portrait")).toBool(false);
    // A missing resolution reads as 0 and is raised to 1 by the range check at the end.
    resolution = object.value(QLatin1String("resolution")).toInt(0);
    resolutionType = ResolutionTypeValue(object.value(QLatin1String("resolutionType")).toString(), p_in);
    colorModel = RGBA32;
    colorContent = ContentTypeValue(object.value(QLatin1String("colorContent")).toString(), WhitePaper);
    color = QColor(object.value(QLatin1String("color")).toString());
    iconType = object.value(QLatin1String("iconType")).toString();
    hasGuides = object.value(QLatin1String("hasGuides")).toBool(false);
    actionArea = object.value(QLatin1String("actionArea")).toDouble(0);
    titleArea = object.value(QLatin1String("titleArea")).toDouble(0);
    // This has to come last, because the limits for the sides depend on both the unit and the
    // resolution read above.
    KeepInDocumentRange();
}

// A file may hold any number; the dialog's own ranges hold for a template
// too (a side of 1 to kLargestSide pixels at 1 to kLargestResolution pixels
// per inch, guides inside the canvas), so no template makes an empty or
// impossible document.
void VLTemplateItem::KeepInDocumentRange()
{
    using namespace TemplateEnums;
    // NaN and infinities become the lower limit, so even positive infinity ends as the smallest
    // value and not the largest.
    const auto bound = [](double value, double lo, double hi) { return std::isfinite(value) ? qBound(lo, value, hi) : lo; };
    // The resolution is bounded before it is used below, since a zero would make perUnit zero for
    // physical units and the division by it infinite.
    resolution = qBound(1, resolution, kLargestResolution);
    const double inch = sizeType == cm ? 2.54 : sizeType == mm ? 25.4 : 1.0;
    // perUnit is the number of pixels in one unit. At 254 pixels per inch and centimetres it is
    // 254 / 2.54 = 100, so the smallest side is 0.01 cm and the largest is kLargestSide / 100.
    const double perUnit = sizeType == px ? 1.0 : resolution / inch;
    width = bound(width, 1 / perUnit, kLargestSide / perUnit);
    height = bound(height, 1 / perUnit, kLargestSide / perUnit);
    actionArea = bound(actionArea, 0, 1);
    titleArea = bound(titleArea, 0, 1);
}

void VLTemplateItem::ToJson(QJsonObject& object) const
{
    using namespace TemplateEnums;
    // Keys already in the object are overwritten and others stay. The colour model is not written,
    // as FromJson sets it to RGBA32 regardless of the file.
    object.insert(QLatin1String("templateType"), TemplateTypeKey(templateType));
    object.insert(QLatin1String("folderType"), TemplateTypeKey(folderType));
    object.insert(QLatin1String("name"), name);
    object.insert(QLatin1String("width"), width);
    object.insert(QLatin1String("height"), height);
    object.insert(QLatin1String("sizeType"), SizeTypeKey(sizeType));
    object.insert(QLatin1String("portrait"), portrait);
    object.insert(QLatin1String("resolution"), resolution);
    object.insert(QLatin1String("resolutionType"), ResolutionTypeKey(resolutionType));
    object.insert(QLatin1String("colorContent"), ContentTypeKey(colorContent));
    object.insert(QLatin1String("color"), ColorText(color));
    object.insert(QLatin1String("iconType"), iconType);
    object.insert(QLatin1String("hasGuides"), hasGuides);
    object.insert(QLatin1String("actionArea"), actionArea);
    object.insert(QLatin1String("titleArea"), titleArea);
}

bool VLTemplateItem::IsEqual(const VLTemplateItem& other) const
{
    // folderType and iconType take no part, so the same settings listed in two folders compare as
    // equal.
    return templateType == other.templateType && name == other.name && Near(width, other.width) &&
           Near(height, other.height) && sizeType == other.sizeType && portrait == other.portrait &&
           resolution == other.resolution && resolutionType == other.resolutionType &&
           colorModel == other.colorModel && colorContent == other.colorContent && color == other.color &&
           hasGuides == other.hasGuides && Near(actionArea, other.actionArea) && Near(titleArea, other.titleArea);
}
