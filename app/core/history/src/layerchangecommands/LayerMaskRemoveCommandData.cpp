#include "LayerMaskRemoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QPoint>

#include <type_traits>

struct LayerMaskRemoveCommandData::Payload
{
    VLImageRGBA32 mask;
    QPoint offset;
    unsigned int layer = 0;
    bool maskType = true;
    bool enabled = true;
    bool linked = false;
};

LayerMaskRemoveCommandData::LayerMaskRemoveCommandData() = default;
LayerMaskRemoveCommandData::~LayerMaskRemoveCommandData() = default;

#define KEST_MASK_FIELD(Set, Get, Type, field)                                                                 \
    void LayerMaskRemoveCommandData::Set(Type value) { EnsurePayload(m_payload).field = value; }                                \
    bool LayerMaskRemoveCommandData::Get(std::decay_t<Type>& value) const                                       \
    {                                                                                                          \
        if (!m_payload)                                                                                        \
            return false;                                                                                      \
        value = m_payload->field;                                                                              \
        return true;                                                                                           \
    }

KEST_MASK_FIELD(SetMaskImage, GetMaskImage, const VLImageRGBA32&, mask)
KEST_MASK_FIELD(SetMaskOffset, GetMaskOffset, const QPoint&, offset)
KEST_MASK_FIELD(SetLayerId, GetLayerId, unsigned int, layer)
KEST_MASK_FIELD(SetMaskType, GetMaskType, bool, maskType)
KEST_MASK_FIELD(SetMaskState, GetMaskState, bool, enabled)
KEST_MASK_FIELD(SetMaskLinked, GetMaskLinked, bool, linked)

#undef KEST_MASK_FIELD

bool LayerMaskRemoveCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    return writer->Write(p.mask) && writer->Write(p.offset) && writer->Write(p.layer) &&
           writer->Write(int(p.maskType ? 1 : 0)) && writer->Write(int(p.enabled ? 1 : 0)) &&
           writer->Write(int(p.linked ? 1 : 0));
}

bool LayerMaskRemoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int maskType = 0;
    int enabled = 0;
    int linked = 0;
    const bool ok = reader->Read(p.mask) && reader->Read(p.offset) && reader->Read(p.layer) &&
                    reader->Read(maskType) && reader->Read(enabled) && reader->Read(linked);
    p.maskType = maskType != 0;
    p.enabled = enabled != 0;
    p.linked = linked != 0;
    return ok;
}

void LayerMaskRemoveCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerMaskRemoveCommandData::GetDataType() const
{
    return KestDataType_LayerMaskRemoveCommandData;
}
