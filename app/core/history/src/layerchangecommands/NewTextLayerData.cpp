/*
 * Holds what a text layer needs beyond the common layer values: the text, its font and brush, its
 * warp, spacing, stretch and paragraphs. A macro generates the accessors over a payload made on
 * first use. Serialize and Deserialize handle these fields first and the base fields after them,
 * in one fixed order.
 */
#include "NewTextLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "KestRecordFields.h"

#include <TextParagraphParams.h>

#include <QBrush>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QRect>
#include <QString>

#include <type_traits>

struct NewTextLayerData::Payload
{
    QString text;
    QFont font;
    QBrush brush;
    QPoint position;
    int style = 0;
    int renderMode = 0;
    int lineSpacing = 0;
    // Neutral from the start: a record filled without them must not
    // render its text squeezed to nothing.
    int horizontalStretch = 100;
    int verticalStretch = 100;
    QRect textArea;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    QMatrix4x4 transformation;
    bool orientation = false;
    QList<TextParagraphParams> paragraphs;
};

NewTextLayerData::NewTextLayerData() = default;
NewTextLayerData::~NewTextLayerData() = default;

// The setter creates the payload when needed, and the getter returns a copy: std::decay_t turns
// const QString& into QString, so no reference into a payload that may be released gets out.
#define KEST_TEXT_FIELD(Set, Get, Type, field, fallback)                                                       \
    void NewTextLayerData::Set(Type value) { EnsurePayload(m_text).field = value; }                                          \
    std::decay_t<Type> NewTextLayerData::Get() const { return m_text ? m_text->field : std::decay_t<Type>(fallback); }

// Each fallback repeats the default in Payload, so a field not yet set reads the same before and
// after the payload exists. Change both together; a stretch, for instance, reads 100 either way.
KEST_TEXT_FIELD(SetText, GetText, const QString&, text, QString())
KEST_TEXT_FIELD(SetFont, GetFont, const QFont&, font, QFont())
KEST_TEXT_FIELD(SetBrush, GetBrush, const QBrush&, brush, QBrush())
KEST_TEXT_FIELD(SetPosition, GetPosition, const QPoint&, position, QPoint())
KEST_TEXT_FIELD(SetStyle, GetStyle, int, style, 0)
KEST_TEXT_FIELD(SetRenderMode, GetRenderMode, int, renderMode, 0)
KEST_TEXT_FIELD(SetLineSpacing, GetLineSpacing, int, lineSpacing, 0)
KEST_TEXT_FIELD(SetHorizontalStretch, GetHorizontalStretch, int, horizontalStretch, 100)
KEST_TEXT_FIELD(SetVerticalStretch, GetVerticalStretch, int, verticalStretch, 100)
KEST_TEXT_FIELD(SetTextArea, GetTextArea, const QRect&, textArea, QRect())
KEST_TEXT_FIELD(SetBend, GetBend, double, bend, 0.0)
KEST_TEXT_FIELD(SetHDistortion, GetHDistortion, double, hDistortion, 0.0)
KEST_TEXT_FIELD(SetVDistortion, GetVDistortion, double, vDistortion, 0.0)
KEST_TEXT_FIELD(SetTransformation, GetTransformation, const QMatrix4x4&, transformation, QMatrix4x4())
KEST_TEXT_FIELD(SetOrientation, GetOrientation, bool, orientation, false)
KEST_TEXT_FIELD(SetParagraphParams, GetParagraphParams, const QList<TextParagraphParams>&, paragraphs,
                QList<TextParagraphParams>())

#undef KEST_TEXT_FIELD

bool NewTextLayerData::Serialize(IWriter* writer)
{
    if (!m_text || !writer)
        return false;
    const Payload& p = *m_text;
    // The stream order differs from the order in Payload: the warp values come before the line
    // spacing. Deserialize has to follow this order, not the struct's. The orientation is written
    // as an integer, 0 or 1.
    return writer->Write(p.text) && writer->Write(p.font) && writer->Write(p.brush) && writer->Write(p.position) &&
           writer->Write(p.style) && writer->Write(p.renderMode) && writer->Write(p.bend) &&
           writer->Write(p.hDistortion) && writer->Write(p.vDistortion) && writer->Write(p.transformation) &&
           writer->Write(int(p.orientation ? 1 : 0)) && writer->Write(p.lineSpacing) &&
           writer->Write(p.horizontalStretch) && writer->Write(p.verticalStretch) && writer->Write(p.textArea) &&
           KestWriteParagraphs(writer, p.paragraphs) && NewLayerData::Serialize(writer);
}

bool NewTextLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A fresh payload drops the earlier text and brings back the defaults, so fields after a
    // failed read hold those and not old values.
    m_text.reset(new Payload);
    Payload& p = *m_text;
    // The stream holds an integer where the payload has a bool, so it is read into a local first;
    // if reading stops earlier, it stays 0 and the orientation ends up false.
    int orientation = 0;
    const bool ok = reader->Read(p.text) && reader->Read(p.font) && reader->Read(p.brush) &&
                    reader->Read(p.position) && reader->Read(p.style) && reader->Read(p.renderMode) &&
                    reader->Read(p.bend) && reader->Read(p.hDistortion) && reader->Read(p.vDistortion) &&
                    reader->Read(p.transformation) && reader->Read(orientation) && reader->Read(p.lineSpacing) &&
                    reader->Read(p.horizontalStretch) && reader->Read(p.verticalStretch) &&
                    reader->Read(p.textArea) && KestReadParagraphs(reader, p.paragraphs);
    p.orientation = orientation != 0;
    // The base part follows directly in the stream, so it is read only when the text part
    // succeeded; otherwise the reader would stand at the wrong place.
    return ok && NewLayerData::Deserialize(reader);
}

// Releases the text part and the base part, after which the getters answer with their fallbacks
// again.
void NewTextLayerData::ReleaseSerializeData()
{
    m_text.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewTextLayerData::GetDataType() const
{
    return KestDataType_NewTextLayerData;
}
