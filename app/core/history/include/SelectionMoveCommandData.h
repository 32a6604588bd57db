#pragma once

// What a move of the selection outline recorded: the selection mask's offset
// before the move and after it.

#include "KestCommandData.h"

#include <memory>

class QPoint;

class SelectionMoveCommandData : public KestCommandData
{
public:
    SelectionMoveCommandData();
    ~SelectionMoveCommandData() override;

    void SetUndoPosition(const QPoint& position);
    void SetRedoPosition(const QPoint& position);
    // False without a payload.
    bool UndoPosition(QPoint& position) const;
    bool RedoPosition(QPoint& position) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
