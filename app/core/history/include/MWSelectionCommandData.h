#pragma once

// What a selection given as a ready-made mask recorded: the new mask with
// its canvas offset and how it combines with the present selection (redo),
// and the whole selection mask with its offset before the change, or the
// mark that there was none (undo).

#include "KestCommandData.h"
#include "SelectionCommandData.h"

#include <memory>

class QPoint;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class MWSelectionCommandData : public KestCommandData
{
public:
    MWSelectionCommandData();
    ~MWSelectionCommandData() override;

    // The images are copied with shared tiles.
    void SetRedoSel(const QPoint& offset, const VLImage<KTRGBA32i, 128, 128>& mask, SelectionCommandData::LogicalOp op);
    void SetUndoSel(const QPoint& offset, const VLImage<KTRGBA32i, 128, 128>& mask);
    // True: there was no selection before; the undo clears the selection.
    void SetNoUndoSelection(bool none);

    // False (arguments untouched) without a payload.
    bool GetRedoSel(QPoint& offset, VLImage<KTRGBA32i, 128, 128>& mask, SelectionCommandData::LogicalOp& op) const;
    bool GetUndoSel(QPoint& offset, VLImage<KTRGBA32i, 128, 128>& mask) const;
    // A payload whose no-undo-selection mark is clear.
    bool GetHasUndoSelection() const;
    bool HasPayload() const { return m_payload != nullptr; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
