#include "LayerUpdateTextDataCommand.h"

#include "EmptyCommandData.h"
#include "KestCommandSupport.h"

#include <QBrush>

LayerUpdateTextDataCommand::LayerUpdateTextDataCommand(KTDocumentInterface* document, unsigned int layer)
    : m_document(document)
    , m_layer(layer)
{
    // The framework hands every command's data to its serializer; this
    // command needs none of it.
    SetCommandData(new EmptyCommandData);
    InitNewValues();
}

LayerUpdateTextDataCommand::~LayerUpdateTextDataCommand() = default;

void LayerUpdateTextDataCommand::InitNewValues()
{
    if (!m_document)
        return;
    Params present;
    present.text.value = m_document->GetLayerText(m_layer);
    present.font.value = m_document->GetLayerFont(m_layer);
    present.textColor.value = m_document->GetLayerTextBrush(m_layer).color();
    present.style.value = m_document->GetDeformationStyle(m_layer);
    present.orientation.value = m_document->GetDeformationOrientation(m_layer);
    present.bend.value = m_document->GetDeformationBend(m_layer);
    present.hDistortion.value = m_document->GetDeformationHDistortion(m_layer);
    present.vDistortion.value = m_document->GetDeformationVDistortion(m_layer);
    present.position.value = m_document->GetLayerRect(m_layer).topLeft();
    present.textPosition.value = m_document->GetTextPosition(m_layer);
    present.layerName.value = m_document->GetLayerName(m_layer);
    m_old = present;
    m_new = present;
}

template <class Value, class Read>
void LayerUpdateTextDataCommand::Update(Field<Value> Params::*field, const Value& value, UpdateParams side, int bit,
                                        Read read)
{
    switch (side) {
    case UpdateChange:
        m_flags |= bit;
        if (!(m_old.*field).recorded && m_document) {
            (m_old.*field).value = read();
            (m_old.*field).recorded = true;
        }
        (m_new.*field).value = value;
        (m_new.*field).recorded = true;
        break;
    case UpdateNewValue:
        (m_new.*field).value = value;
        (m_new.*field).recorded = true;
        break;
    case UpdateOldValue:
        (m_old.*field).value = value;
        (m_old.*field).recorded = true;
        break;
    }
}

template <class Value>
bool LayerUpdateTextDataCommand::IsEmptyChange(Field<Value> Params::*field) const
{
    return (m_old.*field).recorded && (m_new.*field).recorded && (m_old.*field).value == (m_new.*field).value;
}

template <class Value>
bool LayerUpdateTextDataCommand::Get(Field<Value> Params::*field, Value& value, UpdateParams side) const
{
    if (side == UpdateChange)
        return false;
    value = (side == UpdateNewValue ? m_new.*field : m_old.*field).value;
    return true;
}

// One setter and getter per property: its field, its bit and how the
// document answers its present value.
#define KEST_TEXT_PROPERTY(Setter, Getter, Type, Argument, field, bit, read)                                       \
    bool LayerUpdateTextDataCommand::Setter(Argument value, UpdateParams side)                                     \
    {                                                                                                              \
        Update<Type>(&Params::field, value, side, bit, [this] { return Type(read); });                             \
        return IsEmptyChange(&Params::field);                                                                      \
    }                                                                                                              \
    bool LayerUpdateTextDataCommand::Getter(Type& value, UpdateParams side) const                                  \
    {                                                                                                              \
        return Get(&Params::field, value, side);                                                                   \
    }

KEST_TEXT_PROPERTY(SetLayerName, GetLayerName, QString, const QString&, layerName, PropertyLayerName,
                   m_document->GetLayerName(m_layer))
KEST_TEXT_PROPERTY(SetText, GetText, QString, const QString&, text, PropertyText, m_document->GetLayerText(m_layer))
KEST_TEXT_PROPERTY(SetTextFont, GetTextFont, QFont, const QFont&, font, PropertyFont,
                   m_document->GetLayerFont(m_layer))
KEST_TEXT_PROPERTY(SetTextColor, GetTextColor, QColor, const QColor&, textColor, PropertyTextColor,
                   m_document->GetLayerTextBrush(m_layer).color())
KEST_TEXT_PROPERTY(SetTextStyle, GetTextStyle, int, int, style, PropertyStyle,
                   m_document->GetDeformationStyle(m_layer))
KEST_TEXT_PROPERTY(SetTextOrientation, GetTextOrientation, bool, bool, orientation, PropertyOrientation,
                   m_document->GetDeformationOrientation(m_layer))
KEST_TEXT_PROPERTY(SetTextBend, GetTextBend, double, double, bend, PropertyBend,
                   m_document->GetDeformationBend(m_layer))
KEST_TEXT_PROPERTY(SetTextHDistortion, GetTextHDistortion, double, double, hDistortion, PropertyHDistortion,
                   m_document->GetDeformationHDistortion(m_layer))
KEST_TEXT_PROPERTY(SetTextVDistortion, GetTextVDistortion, double, double, vDistortion, PropertyVDistortion,
                   m_document->GetDeformationVDistortion(m_layer))
KEST_TEXT_PROPERTY(SetPosition, GetPosition, QPoint, const QPoint&, position, PropertyPosition,
                   m_document->GetLayerRect(m_layer).topLeft())
KEST_TEXT_PROPERTY(SetTextPosition, GetTextPosition, QPoint, const QPoint&, textPosition, PropertyTextPosition,
                   m_document->GetTextPosition(m_layer))
KEST_TEXT_PROPERTY(SetTextTransform, GetTextTransform, QMatrix4x4, const QMatrix4x4&, transform, PropertyTransform,
                   m_document->GetTextTransformation(m_layer))
KEST_TEXT_PROPERTY(SetRenderMode, GetRenderMode, int, int, renderMode, PropertyRenderMode,
                   m_document->GetTextRenderMode(m_layer))

#undef KEST_TEXT_PROPERTY

bool LayerUpdateTextDataCommand::ReplaceTextFontFamilyFromLayer(const QString& family, UpdateParams side)
{
    if (!m_document)
        return false;
    QFont font = m_document->GetLayerFont(m_layer);
    font.setFamily(family);
    SetTextFont(font, side);
    return m_old.font.recorded && m_new.font.recorded && m_old.font.value.family() == m_new.font.value.family();
}

bool LayerUpdateTextDataCommand::ReplaceTextFontSizeFromLayer(int pixelSize, UpdateParams side)
{
    if (!m_document)
        return false;
    QFont font = m_document->GetLayerFont(m_layer);
    font.setPixelSize(pixelSize);
    SetTextFont(font, side);
    return m_old.font.recorded && m_new.font.recorded &&
           m_old.font.value.pixelSize() == m_new.font.value.pixelSize();
}

bool LayerUpdateTextDataCommand::ReplaceTextFontWeightFromLayer(const QFont& given, UpdateParams side)
{
    if (!m_document)
        return false;
    // Two weights only, on either side of the middle: normal and bold.
    constexpr int Middle = 57;
    QFont font = m_document->GetLayerFont(m_layer);
    font.setWeight(given.weight() > Middle ? QFont::Bold : QFont::Normal);
    font.setStyle(given.style() != QFont::StyleNormal ? QFont::StyleItalic : QFont::StyleNormal);
    SetTextFont(font, side);
    if (!m_old.font.recorded || !m_new.font.recorded)
        return false;
    const QFont& before = m_old.font.value;
    const QFont& after = m_new.font.value;
    return before.weight() == after.weight() && (before.weight() > Middle) == (after.weight() > Middle) &&
           (before.style() == QFont::StyleItalic) == (after.style() == QFont::StyleItalic);
}

void LayerUpdateTextDataCommand::SetParams(const Params& params)
{
    if (!m_document)
        return;
    KTDocumentInterface* d = m_document;
    const unsigned int layer = m_layer;
    if (m_flags & PropertyFont)
        d->SetLayerFont(layer, params.font.value);
    if (m_flags & PropertyTextColor)
        d->SetLayerTextBrush(layer, QBrush(params.textColor.value));
    if (m_flags & PropertyStyle)
        d->SetDeformationStyle(layer, params.style.value);
    if (m_flags & PropertyOrientation)
        d->SetDeformationOrientation(layer, params.orientation.value);
    if (m_flags & PropertyBend)
        d->SetDeformationBend(layer, params.bend.value);
    if (m_flags & PropertyHDistortion)
        d->SetDeformationHDistortion(layer, params.hDistortion.value);
    if (m_flags & PropertyVDistortion)
        d->SetDeformationVDistortion(layer, params.vDistortion.value);
    if (m_flags & PropertyPosition)
        d->SetLayerPosition(layer, params.position.value);
    if (m_flags & PropertyTextPosition)
        d->SetTextPosition(layer, params.textPosition.value);
    if (m_flags & PropertyLayerName)
        d->SetLayerName(layer, params.layerName.value);
    if (m_flags & PropertyTransform)
        d->SetTextTransformation(layer, params.transform.value);
    if (m_flags & PropertyRenderMode)
        d->SetTextRenderMode(layer, params.renderMode.value);
    if (m_flags & PropertyText)
        d->SetLayerText(layer, params.text.value);
}

int LayerUpdateTextDataCommand::GetFlags() const
{
    return m_flags;
}

void LayerUpdateTextDataCommand::SetFlags(int flags)
{
    m_flags = flags;
}

void LayerUpdateTextDataCommand::Execute(const Params& params, int step)
{
    if (!m_document || m_layer == 0 || m_layer >= m_document->GetLayerCount() ||
        m_document->GetLayerType(m_layer) != KTDocumentInterface::TextLayer)
        return;
    KestBlendingSuspension blending(m_document);
    SetParams(params);
    KestRenderTextLayer(m_document, m_layer, QTransform());
    if (m_flags != 0)
        KestStepDocumentState(m_document, step);
}

void LayerUpdateTextDataCommand::RedoExecute(KestCommandData*)
{
    Execute(m_new, +1);
}

void LayerUpdateTextDataCommand::UndoExecute(KestCommandData*)
{
    Execute(m_old, -1);
}
