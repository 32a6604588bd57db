#pragma once

// A layer mask taken away, with everything needed to put it back: pixels,
// offset, mask type, whether it was enabled and whether it was linked to the
// layer. The caller fills all but the link, which the command records at
// its redo. Written as mask image, offset, layer index, mask type, enabled
// state and linked state; the payload exists once a setter ran.

#include "KestCommandData.h"

#include <memory>

class QPoint;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class LayerMaskRemoveCommandData : public KestCommandData
{
public:
    LayerMaskRemoveCommandData();
    ~LayerMaskRemoveCommandData() override;

    void SetMaskImage(const VLImage<KTRGBA32i, 128, 128>& image);
    bool GetMaskImage(VLImage<KTRGBA32i, 128, 128>& image) const;
    void SetMaskOffset(const QPoint& offset);
    bool GetMaskOffset(QPoint& offset) const;
    void SetLayerId(unsigned int index);
    bool GetLayerId(unsigned int& index) const;
    void SetMaskType(bool maskType);
    bool GetMaskType(bool& maskType) const;
    // Enabled.
    void SetMaskState(bool enabled);
    bool GetMaskState(bool& enabled) const;
    void SetMaskLinked(bool linked);
    bool GetMaskLinked(bool& linked) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
