#pragma once

// A new-layer record: one layer described completely enough to create it
// again (NewLayerCommand): name, index in the flat layer table, opacity,
// blend mode, enclosing group, lock bits, mask, clipping state and colour
// label; the kinds add what they need (NewRasterLayerData,
// NewTextLayerData, NewAdjustmentLayerData, NewGroupLayerData,
// NewSolidColorFillLayerData, NewGradientFillLayerData).
//
// The common fields live in a payload of this class, the kind's own in a
// payload of the kind; each is made by the first setter that needs it or by
// Deserialize and freed by ReleaseSerializeData. Getters never make one:
// without it they answer the defaults noted below. Every kind's written
// form ends with this base record.

#include "KestCommandData.h"

#include <QtGlobal>

#include <memory>

class QColor;
class QPoint;
class QString;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class NewLayerData : public KestCommandData
{
public:
    NewLayerData();
    ~NewLayerData() override;

    // Empty without payload.
    void SetName(const QString& name);
    QString GetName() const;
    // 0 to 1; -1.0 without payload.
    void SetOpacity(double opacity);
    double GetOpacity() const;
    // Index in the flat layer table (0 is the cache layer, never used).
    void SetLayerID(unsigned int index);
    unsigned int GetLayerID() const;
    // The document's blend modes; 100 makes a group pass-through.
    void SetBlendMode(unsigned int mode);
    unsigned int GetBlendMode() const;
    // Index of the enclosing group, 0 for none.
    void SetGroup(unsigned int group);
    unsigned int GetGroup() const;
    // The document's lock bits.
    void SetLocks(unsigned int locks);
    unsigned int GetLocks() const;
    void SetMask(const VLImage<KTRGBA32i, 128, 128>& mask);
    VLImage<KTRGBA32i, 128, 128> GetMask() const;
    void SetMaskPos(const QPoint& position);
    QPoint GetMaskPos() const;
    // Transparent without payload.
    void SetColor(const QColor& color);
    QColor GetColor() const;

    // One bit each of the flags word; a setter changes only its own bit.
    void SetMaskEnabled(bool enabled);
    bool GetMaskEnabled() const;
    void SetMaskLinked(bool linked);
    bool GetMaskLinked() const;
    // The layer has a mask: only then are mask and mask position written.
    void SetMaskCreated(bool created);
    bool GetMaskCreated() const;
    void SetMaskType(bool maskType);
    bool GetMaskType() const;
    void SetClippingMaskCreated(bool clipping);
    bool GetClippingMaskCreated() const;

    // The base record: name, index, opacity, blend mode, group, locks,
    // flags, colour label and, with a mask, the mask and its position.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

    enum Flag : unsigned int
    {
        FlagMaskEnabled = 0x1,
        FlagMaskLinked = 0x2,
        FlagMaskCreated = 0x4,
        FlagMaskType = 0x8,
        FlagClippingMask = 0x10
    };

private:
    struct Payload;
    void SetFlag(unsigned int flag, bool on);
    bool GetFlag(unsigned int flag) const;

    std::unique_ptr<Payload> m_payload;
};
