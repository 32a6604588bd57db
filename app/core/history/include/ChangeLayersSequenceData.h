#pragma once

// A new order of the whole layer table, as the layers panel computes it when
// layers are dragged, moved up or down or reversed, and what the panel needs
// around it: the rows that moved (layer index - 1) at their new and their
// former places, the group (0 for none) and colour label each moved layer
// had, the rows to select afterwards with the edit target of a single row,
// and the panel's drop-indicator value. Redo adds the clipping masks of the
// document when it began.
//
// Written as the layer-selected flag and the drop indicator (ints), then
// seven counted lists: the order, the clipping masks, the selected, moved
// and moved-from rows, the groups, and the colours as "#AARRGGBB".

#include "KestCommandData.h"

#include <QColor>
#include <QList>

#include <memory>

class ChangeLayersSequenceData : public KestCommandData
{
public:
    ChangeLayersSequenceData(const QList<unsigned int>& redoSequence, const QList<int>& movedRows,
                             const QList<int>& movedFromRows, const QList<int>& groupIndexes,
                             const QList<QColor>& colors, const QList<int>& selectedRows, int dropIndicator,
                             bool layerSelected);
    ~ChangeLayersSequenceData() override;

    void SetClippingMaskSequence(const QList<unsigned int>& sequence);

    // Empty lists, false and -1 without payload.
    QList<unsigned int> GetRedoSequence() const;
    QList<unsigned int> GetClippingMaskSequence() const;
    QList<int> GetSelectedRows() const;
    QList<int> GetMovedRows() const;
    QList<int> GetMovedFromRows() const;
    QList<int> GetGroupIndexes() const;
    QList<QColor> GetColors() const;
    bool IsLayerSel() const;
    int GetDropIndicator() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
