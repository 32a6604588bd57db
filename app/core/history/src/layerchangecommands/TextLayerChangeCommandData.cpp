/*
 * Stores the redo and undo values of a text layer's settings together with the layer ID, and
 * writes them to or reads them from a stream. The storage is a payload that the first setter or
 * Deserialize creates and ReleaseSerializeData drops. Without it the getters still answer, with
 * default settings, while Serialize fails. The stream carries no field names, so Serialize and
 * Deserialize must list the same fields in the same order.
 */
#include "TextLayerChangeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

struct TextLayerChangeCommandData::Payload
{
    Settings redo;
    Settings undo;
    // A payload made by a setter such as SetText has layer 0 until SetLayerID runs, unlike a
    // record without a payload, whose GetLayerID gives ~0u.
    unsigned int layer = 0;
};

namespace {

// Side returns a reference, so the fallback needs an object that outlives the call; the
// function-local static is built once, on first use, and shared by all records.
const TextLayerChangeCommandData::Settings& DefaultSettings()
{
    static const TextLayerChangeCommandData::Settings settings;
    return settings;
}

// The redo value, then the undo value of one setting.
template <class Value>
bool WritePair(IWriter* writer, const Value& redo, const Value& undo)
{
    // The undo value is not written once the redo value has failed. The same short-circuit carries
    // through the chain in Serialize, which stops at the first failure.
    return writer->Write(redo) && writer->Write(undo);
}

// Reads in the order WritePair writes: redo first. Exchanging the two would turn undo into redo
// for records already stored.
template <class Value>
bool ReadPair(IReader* reader, Value& redo, Value& undo)
{
    return reader->Read(redo) && reader->Read(undo);
}

} // namespace

TextLayerChangeCommandData::TextLayerChangeCommandData() = default;
TextLayerChangeCommandData::~TextLayerChangeCommandData() = default;

// Picks the settings the getters read from: GetText asks for Side(true), GetUndoText for
// Side(false). The reference points into the payload and is valid only until that is replaced or
// released.
const TextLayerChangeCommandData::Settings& TextLayerChangeCommandData::Side(bool redo) const
{
    if (!m_payload)
        return DefaultSettings();
    return redo ? m_payload->redo : m_payload->undo;
}

// The setters and getters of both sides of one setting.
#define KEST_TEXT_SETTING(Name, Type, Argument, field)                                                             \
    void TextLayerChangeCommandData::Set##Name(Argument value) { EnsurePayload(m_payload).redo.field = value; }                   \
    void TextLayerChangeCommandData::SetUndo##Name(Argument value) { EnsurePayload(m_payload).undo.field = value; }               \
    Type TextLayerChangeCommandData::Get##Name() const { return Side(true).field; }                              \
    Type TextLayerChangeCommandData::GetUndo##Name() const { return Side(false).field; }

// Each line yields four methods; the first gives SetText, SetUndoText, GetText and GetUndoText,
// all working on the field text. The getters return by value, so a result stays usable after the
// payload is gone. A new setting needs a line here, a member in Settings and an entry in both
// stream methods.
KEST_TEXT_SETTING(Text, QString, const QString&, text)
KEST_TEXT_SETTING(Font, QFont, const QFont&, font)
KEST_TEXT_SETTING(Brush, QBrush, const QBrush&, brush)
KEST_TEXT_SETTING(Position, QPoint, const QPoint&, position)
KEST_TEXT_SETTING(Style, int, int, style)
KEST_TEXT_SETTING(RenderMode, int, int, renderMode)
KEST_TEXT_SETTING(LineSpacing, int, int, lineSpacing)
KEST_TEXT_SETTING(HorizontalStretch, int, int, horizontalStretch)
KEST_TEXT_SETTING(VerticalStretch, int, int, verticalStretch)
KEST_TEXT_SETTING(ParagraphParams, QList<TextParagraphParams>, QList<TextParagraphParams>, paragraphs)
KEST_TEXT_SETTING(TextArea, QRect, QRect, textArea)
KEST_TEXT_SETTING(Bend, double, double, bend)
KEST_TEXT_SETTING(HDistortion, double, double, hDistortion)
KEST_TEXT_SETTING(VDistortion, double, double, vDistortion)
KEST_TEXT_SETTING(Transformation, QMatrix4x4, const QMatrix4x4&, transformation)
KEST_TEXT_SETTING(Orientation, bool, bool, orientation)

#undef KEST_TEXT_SETTING

void TextLayerChangeCommandData::SetLayerID(unsigned int value)
{
    EnsurePayload(m_payload).layer = value;
}

unsigned int TextLayerChangeCommandData::GetLayerID() const
{
    // ~0u, 4294967295 for a 32-bit unsigned int, marks a record without a payload; 0 would look
    // like an ordinary layer index.
    return m_payload ? m_payload->layer : ~0u;
}

bool TextLayerChangeCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Settings& r = m_payload->redo;
    const Settings& u = m_payload->undo;
    // The layer ID sits between the render modes and the bends, and the spacing and stretch values
    // come after the orientation flags. This differs from the order of the macro list above, so
    // take the stream order from here.
    return WritePair(writer, r.text, u.text) && WritePair(writer, r.font, u.font) &&
           WritePair(writer, r.brush, u.brush) && WritePair(writer, r.position, u.position) &&
           WritePair(writer, r.style, u.style) && WritePair(writer, r.renderMode, u.renderMode) &&
           writer->Write(m_payload->layer) && WritePair(writer, r.bend, u.bend) &&
           WritePair(writer, r.hDistortion, u.hDistortion) && WritePair(writer, r.vDistortion, u.vDistortion) &&
           WritePair(writer, r.transformation, u.transformation) &&
           KestWriteFlag(writer, r.orientation) && KestWriteFlag(writer, u.orientation) &&
           WritePair(writer, r.lineSpacing, u.lineSpacing) &&
           WritePair(writer, r.horizontalStretch, u.horizontalStretch) &&
           WritePair(writer, r.verticalStretch, u.verticalStretch) && KestWriteParagraphs(writer, r.paragraphs) &&
           KestWriteParagraphs(writer, u.paragraphs) && WritePair(writer, r.textArea, u.textArea);
}

bool TextLayerChangeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A fresh payload replaces the old one before anything is read. If a read fails, the fields
    // read so far keep their new values and the rest their defaults, so the content counts only
    // when the result is true.
    m_payload.reset(new Payload);
    Settings& r = m_payload->redo;
    Settings& u = m_payload->undo;
    return ReadPair(reader, r.text, u.text) && ReadPair(reader, r.font, u.font) && ReadPair(reader, r.brush, u.brush) &&
           ReadPair(reader, r.position, u.position) && ReadPair(reader, r.style, u.style) &&
           ReadPair(reader, r.renderMode, u.renderMode) && reader->Read(m_payload->layer) &&
           ReadPair(reader, r.bend, u.bend) && ReadPair(reader, r.hDistortion, u.hDistortion) &&
           ReadPair(reader, r.vDistortion, u.vDistortion) && ReadPair(reader, r.transformation, u.transformation) &&
           KestReadFlag(reader, r.orientation) && KestReadFlag(reader, u.orientation) &&
           ReadPair(reader, r.lineSpacing, u.lineSpacing) &&
           ReadPair(reader, r.horizontalStretch, u.horizontalStretch) &&
           ReadPair(reader, r.verticalStretch, u.verticalStretch) && KestReadParagraphs(reader, r.paragraphs) &&
           KestReadParagraphs(reader, u.paragraphs) && ReadPair(reader, r.textArea, u.textArea);
}

// Afterwards the getters give defaults and GetLayerID gives ~0u, until a setter or Deserialize
// makes a new payload.
void TextLayerChangeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int TextLayerChangeCommandData::GetDataType() const
{
    return KestDataType_TextLayerChangeCommandData;
}
