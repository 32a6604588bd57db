/*
 * Stores what LayerCreateCommand needs to make a layer, in two groups with different lifetimes.
 * Blend mode, group, opacity, index and layer type sit in a payload that is serialized, released
 * and read back. The text settings, name, position and image are plain members that stay in
 * memory, and Serialize leaves them out. Getters of the first group can therefore fail, while
 * those of the second answer true.
 */
#include "LayerCreateCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <type_traits>

// LayerCreateCommand refuses index 0, the default here, so a record whose SetLayerId was not
// called makes no layer.
struct LayerCreateCommandData::Payload
{
    unsigned int blendMode = 0;
    unsigned int group = 0;
    double opacity = 1.0;
    unsigned int layer = 0;
    LayerType type = RasterLayer;
};

LayerCreateCommandData::LayerCreateCommandData(QItemSelectionModel* selectionModel, LayerType type, int value)
    : SelectionData(selectionModel, value)
    , m_payload(new Payload)
{
    // Set at construction; apart from this, Deserialize is what fills the type in.
    m_payload->type = type;
}

LayerCreateCommandData::~LayerCreateCommandData() = default;

void LayerCreateCommandData::SetBlendMode(unsigned int mode)
{
    EnsurePayload(m_payload).blendMode = mode;
}

// Reads back what SetBlendMode stored; LayerCreateCommand calls it under this spelling.
bool LayerCreateCommandData::GetBendMode(unsigned int& mode) const
{
    return ReadPayload(m_payload, &Payload::blendMode, mode);
}

void LayerCreateCommandData::SetGroup(unsigned int group)
{
    EnsurePayload(m_payload).group = group;
}

bool LayerCreateCommandData::GetGroup(unsigned int& group) const
{
    return ReadPayload(m_payload, &Payload::group, group);
}

void LayerCreateCommandData::SetOpacity(double opacity)
{
    EnsurePayload(m_payload).opacity = opacity;
}

bool LayerCreateCommandData::GetOpacity(double& opacity) const
{
    return ReadPayload(m_payload, &Payload::opacity, opacity);
}

void LayerCreateCommandData::SetLayerId(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

bool LayerCreateCommandData::GetLayerId(unsigned int& index) const
{
    // When this fails, both directions of the command stop before they touch the document.
    return ReadPayload(m_payload, &Payload::layer, index);
}

LayerCreateCommandData::LayerType LayerCreateCommandData::GetLayerType() const
{
    // The constructor makes the payload; a released one is read back before
    // the command runs again.
    return m_payload ? m_payload->type : RasterLayer;
}

// Makes a setter and a getter around one member. decay_t turns a parameter type such as const
// QString& into QString, so the getter's out parameter becomes a plain QString&; int, bool and
// double pass unchanged.
#define KEST_KEPT_FIELD(Set, Get, Type, member)                                                                \
    void LayerCreateCommandData::Set(Type value) { member = value; }                                            \
    bool LayerCreateCommandData::Get(std::decay_t<Type>& value) const                                           \
    {                                                                                                          \
        value = member;                                                                                        \
        return true;                                                                                           \
    }

KEST_KEPT_FIELD(SetLayerPos, GetLayerPos, const QPoint&, m_layerPos)
KEST_KEPT_FIELD(SetText, GetText, const QString&, m_text)
KEST_KEPT_FIELD(SetTexPosition, GetTextPosition, const QPoint&, m_textPosition)
KEST_KEPT_FIELD(SetTextFont, GetTextFont, const QFont&, m_textFont)
KEST_KEPT_FIELD(SetTextColor, GetTextColor, const QColor&, m_textColor)
KEST_KEPT_FIELD(SetTextStyle, GetTextStyle, int, m_textStyle)
KEST_KEPT_FIELD(SetTextOrientation, GetTextOrientation, bool, m_textOrientation)
KEST_KEPT_FIELD(SetTextBend, GetTextBend, double, m_textBend)
KEST_KEPT_FIELD(SetTextHDistortion, GetTextHDistortion, double, m_textHDistortion)
KEST_KEPT_FIELD(SetTextVDistortion, GetTextVDistortion, double, m_textVDistortion)
KEST_KEPT_FIELD(SetRenderMode, GetRenderMode, int, m_renderMode)
KEST_KEPT_FIELD(SetLayerName, GetLayerName, const QString&, m_layerName)
KEST_KEPT_FIELD(SetLayerImage, GetLayerImage, const VLImageRGBA32&, m_layerImage)

#undef KEST_KEPT_FIELD

bool LayerCreateCommandData::Serialize(IWriter* writer)
{
    // The order is blend mode, group, index, opacity, type, with the type as an int; Deserialize
    // depends on exactly this.
    if (!m_payload || !writer)
        return false;
    return writer->Write(m_payload->blendMode) && writer->Write(m_payload->group) &&
           writer->Write(m_payload->layer) && writer->Write(m_payload->opacity) &&
           writer->Write(int(m_payload->type));
}

bool LayerCreateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Replaces the whole payload, so nothing of an earlier one survives a partial read.
    m_payload.reset(new Payload);
    int type = 0;
    const bool ok = reader->Read(m_payload->blendMode) && reader->Read(m_payload->group) &&
                    reader->Read(m_payload->layer) && reader->Read(m_payload->opacity) && reader->Read(type);
    // Assigned after a failed read too, where type may still be 0, so the payload counts just when
    // ok is true.
    m_payload->type = LayerType(type);
    return ok;
}

void LayerCreateCommandData::ReleaseSerializeData()
{
    // Until the payload is read back, GetLayerType answers RasterLayer; the image and text members
    // stay as they are.
    m_payload.reset();
}

unsigned int LayerCreateCommandData::GetDataType() const
{
    return KestDataType_LayerCreateCommandData;
}
