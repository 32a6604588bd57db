/*
 * Ties EXIF attribute types to their tags, names and descriptions through one table indexed by
 * type number, and stores lists of elements as bytes. ToRawDataList writes each known element as a
 * tag followed by zero-terminated UTF-8 text, and FromRawDataList walks those records and maps
 * each tag back to its type. Values are stored as text, so an element read back holds a string
 * whatever its value was before.
 */
#include "VLEXIFElement.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {

// One row of the table below. The row's position is the type number, so inserting or reordering
// rows changes what existing type numbers mean.
struct TypeInfo
{
    quint16 tag;
    const char* name;
    const char* description;
};

// Index = type number. Tags are those of the EXIF attributes the readers
// take; the file format (80) has no EXIF tag and uses one from the private
// range so it survives a stored list.
const TypeInfo kTypes[] = {
    {0x0000, "", ""},
    {0x0100, "Image width", "Width of the image in pixels"},
    {0x0101, "Image length", "Height of the image in pixels"},
    {0x0102, "Bits per sample", "Number of bits per colour component"},
    {0x0103, "Compression", "Compression scheme of the image data"},
    {0x0106, "Photometric interpretation", "Pixel composition"},
    {0x010A, "Fill order", "Order of bits within a byte"},
    {0x010D, "Document name", "Name of the document the image was scanned from"},
    {0x010E, "Image description", "Title of the image"},
    {0x010F, "Make", "Manufacturer of the recording equipment"},
    {0x0110, "Model", "Model name or number of the equipment"},
    {0x0111, "Strip offsets", "Location of the image data"},
    {0x0112, "Orientation", "Orientation of the image"},
    {0x0115, "Samples per pixel", "Number of components per pixel"},
    {0x0116, "Rows per strip", "Number of rows per strip"},
    {0x0117, "Strip byte counts", "Bytes per compressed strip"},
    {0x011A, "X resolution", "Image resolution in width direction"},
    {0x011B, "Y resolution", "Image resolution in height direction"},
    {0x011C, "Planar configuration", "Arrangement of the image data"},
    {0x0128, "Resolution unit", "Unit of the X and Y resolution"},
    {0x012D, "Transfer function", "Transfer function of the image"},
    {0x0131, "Software", "Software used to make the image"},
    {0x0132, "Date and time", "Date and time the file was changed"},
    {0x013B, "Artist", "Person who created the image"},
    {0x013E, "White point", "Chromaticity of the white point"},
    {0x013F, "Primary chromaticities", "Chromaticities of the primaries"},
    {0x0156, "Transfer range", "Transfer range of the image"},
    {0x0200, "JPEG process", "JPEG process used"},
    {0x0201, "JPEG interchange format", "Offset to the JPEG data"},
    {0x0202, "JPEG interchange format length", "Bytes of the JPEG data"},
    {0x0211, "YCbCr coefficients", "Colour space transformation matrix coefficients"},
    {0x0212, "YCbCr subsampling", "Subsampling ratio of Y to C"},
    {0x0213, "YCbCr positioning", "Y and C positioning"},
    {0x0214, "Reference black white", "Pair of black and white reference values"},
    {0x828D, "CFA repeat pattern dimension", "Dimensions of the colour filter array pattern"},
    {0x828E, "CFA pattern", "Colour filter array geometric pattern"},
    {0x828F, "Battery level", "Battery level"},
    {0x8298, "Copyright", "Copyright holder"},
    {0x829A, "Exposure time", "Exposure time in seconds"},
    {0x829D, "F number", "The F number"},
    {0x83BB, "IPTC/NAA", "IPTC/NAA record"},
    {0x8773, "Inter colour profile", "Embedded colour profile"},
    {0x8822, "Exposure program", "Class of the program used to set exposure"},
    {0x8824, "Spectral sensitivity", "Spectral sensitivity of each channel"},
    {0x8827, "ISO speed ratings", "ISO speed"},
    {0x8828, "OECF", "Optoelectric conversion factor"},
    {0x9000, "EXIF version", "Version of the EXIF standard"},
    {0x9003, "Date and time original", "Date and time the original image was made"},
    {0x9004, "Date and time digitized", "Date and time the image was stored as digital data"},
    {0x9101, "Components configuration", "Meaning of each component"},
    {0x9102, "Compressed bits per pixel", "Image compression mode"},
    {0x9201, "Shutter speed", "Shutter speed (APEX)"},
    {0x9202, "Aperture", "Lens aperture (APEX)"},
    {0x9203, "Brightness", "Brightness (APEX)"},
    {0x9204, "Exposure bias", "Exposure bias (APEX)"},
    {0x9205, "Maximum aperture", "Smallest F number of the lens"},
    {0x9206, "Subject distance", "Distance to the subject in metres"},
    {0x9207, "Metering mode", "Metering mode"},
    {0x9208, "Light source", "Kind of light source"},
    {0x9209, "Flash", "Flash status"},
    {0x920A, "Focal length", "Focal length of the lens in millimetres"},
    {0x927C, "Maker note", "Notes of the manufacturer"},
    {0x9286, "User comment", "Comments of the user"},
    {0x9290, "Subsecond time", "Fractions of a second of the date and time"},
    {0x9291, "Subsecond time original", "Fractions of a second of the original date and time"},
    {0x9292, "Subsecond time digitized", "Fractions of a second of the digitized date and time"},
    {0xA000, "FlashPix version", "Supported FlashPix version"},
    {0xA001, "Colour space", "Colour space information"},
    {0xA002, "Pixel X dimension", "Valid image width"},
    {0xA003, "Pixel Y dimension", "Valid image height"},
    {0xA20B, "Flash energy", "Strobe energy in BCPS"},
    {0xA20C, "Spatial frequency response", "Spatial frequency table and values"},
    {0xA20E, "Focal plane X resolution", "Pixels per unit in width on the focal plane"},
    {0xA20F, "Focal plane Y resolution", "Pixels per unit in height on the focal plane"},
    {0xA210, "Focal plane resolution unit", "Unit of the focal plane resolution"},
    {0xA214, "Subject location", "Location of the main subject"},
    {0xA215, "Exposure index", "Exposure index"},
    {0xA217, "Sensing method", "Image sensor type"},
    {0xA300, "File source", "Kind of device that made the image"},
    {0xA301, "Scene type", "Kind of scene"},
    {0xFDE8, "File format", "Format of the file the image was read from"},
};

// Catches a row added or removed without a matching change to LastType; it can't notice two rows
// that were swapped.
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == VLEXIFElement::LastType + 1, "one entry per type");

// Guards each lookup by type, since a type outside this range must not be used as an index into
// kTypes.
bool IsKnownType(int type)
{
    return type >= VLEXIFElement::FirstType && type <= VLEXIFElement::LastType;
}

} // namespace

VLEXIFElement::VLEXIFElement(int type, const QVariant& value)
    : m_type(type)
    , m_value(value)
{
}

// Emptiness depends on the type alone: a known type with an empty value is still written to a
// list, as a tag and a lone zero.
bool VLEXIFElement::IsEmpty() const
{
    return !IsKnownType(m_type);
}

// Relies on QVariant's conversion to a string, so a value with no such conversion is stored as
// empty text. The result ends in exactly one zero, which is what lets the reader find the next
// record.
QByteArray VLEXIFElement::ToRawDataValue() const
{
    // A zero inside the text would end it early on reading; cut it there now
    // so what is stored is what reads back.
    QByteArray text = m_value.toString().toUtf8();
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    text.append('\0');
    return text;
}

// Records follow each other with no count or header. Artist (tag 0x013B) with the value "Ann"
// becomes the six bytes 3B 01 41 6E 6E 00.
QByteArray VLEXIFElement::ToRawDataList(const QList<VLEXIFElement>& elements)
{
    QByteArray out;
    for (const VLEXIFElement& element : elements) {
        // An unknown type has no tag to be found by again, and the reader would stop at its
        // record, losing those behind it.
        if (element.IsEmpty())
            continue;
        uchar tag[2];
        // The byte order is fixed, so stored lists read the same on every host.
        qToLittleEndian<quint16>(element.GetTag(), tag);
        out.append(reinterpret_cast<const char*>(tag), 2);
        out.append(element.ToRawDataValue());
    }
    return out;
}

// Reading stops at the first record that can't be understood. The elements before it are still
// returned and ok is set to false, so a caller that needs the full list has to check it. Empty
// data gives an empty list and true.
QList<VLEXIFElement> VLEXIFElement::FromRawDataList(const QByteArray& data, bool* ok)
{
    QList<VLEXIFElement> elements;
    bool whole = true;
    int at = 0;
    while (at < data.size()) {
        // The shortest record is two tag bytes and the terminating zero.
        if (data.size() - at < 3) {
            whole = false;
            break;
        }
        const quint16 tag = qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(data.constData() + at));
        const int type = GetTypeForTag(tag);
        // The search starts behind the tag because a tag byte may itself be zero: 0x0100 is stored
        // as 00 01.
        const int end = data.indexOf('\0', at + 2);
        // An unknown tag ends the reading like a missing terminator does; it is not skipped.
        if (type == 0 || end < 0) {
            whole = false;
            break;
        }
        // The length leaves out both the tag and the zero. For the "Ann" record at 0, end is 5 and
        // the text is 5 - 0 - 2 = 3 bytes; the next record starts at 6.
        elements.append(VLEXIFElement(type, QString::fromUtf8(data.constData() + at + 2, end - at - 2)));
        at = end + 1;
    }
    if (ok)
        *ok = whole;
    return elements;
}

quint16 VLEXIFElement::GetTag(int type)
{
    return IsKnownType(type) ? kTypes[type].tag : 0;
}

// The first match wins, so tags in the table have to be unique or the later type would read back
// as the earlier one. A result of 0 means no type was found, which FromRawDataList takes as a
// failure.
int VLEXIFElement::GetTypeForTag(quint16 tag)
{
    // GetTag gives 0 for an unknown type, so 0 must not lead back to a real one.
    if (tag == 0)
        return 0;
    for (int type = FirstType; type <= LastType; ++type) {
        if (kTypes[type].tag == tag)
            return type;
    }
    return 0;
}

QString VLEXIFElement::GetTypeName(int type)
{
    // The table holds the English source text and translation happens on each call, so the name
    // follows the translator installed at that moment. Changing a string in the table also changes
    // its translation key.
    return IsKnownType(type) ? QCoreApplication::translate("VLEXIFElement", kTypes[type].name) : QString();
}

QString VLEXIFElement::GetDescription(int type)
{
    return IsKnownType(type) ? QCoreApplication::translate("VLEXIFElement", kTypes[type].description) : QString();
}

bool VLEXIFElement::operator==(const VLEXIFElement& other) const
{
    return m_type == other.m_type && m_value == other.m_value;
}
