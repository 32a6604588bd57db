#pragma once

// What a selection made from a shape recorded: the shape (canvas
// coordinates), how it combines with the selection present at the redo, and
// the whole selection mask with its offset before the change, which the undo
// puts back.

#include "KestCommandData.h"

#include <memory>

class QPainterPath;
class QPoint;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class SelectionCommandData : public KestCommandData
{
public:
    // How a new selection combines with the present one (also the
    // operations of MWSelectionCommandData).
    enum LogicalOp : int
    {
        Unite = 0,
        Intersect = 1,
        Subtract = 2,
        Replace = 3
    };

    SelectionCommandData();
    ~SelectionCommandData() override;

    void SetSelectionGeometry(const QPainterPath& path);
    void SetSelectionOp(LogicalOp op);
    // Stores the mask (shared tiles) and offset only once the geometry or
    // the operation is set: it never makes the payload itself.
    void SetUndoSel(const QPoint& offset, const VLImage<KTRGBA32i, 128, 128>& mask);

    // Null without a payload.
    const QPainterPath* GetGeometry() const;
    const LogicalOp* GetSelectionOp() const;
    bool GetUndoSel(QPoint& offset, VLImage<KTRGBA32i, 128, 128>& mask) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
