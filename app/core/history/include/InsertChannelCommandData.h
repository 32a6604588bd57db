#pragma once

// What a new alpha channel recorded: its number and name, and (beside the
// payload, never written) how it is made: empty, or holding the selection.

#include "KestCommandData.h"

#include <QString>

#include <memory>

class InsertChannelCommandData : public KestCommandData
{
public:
    enum ActionType : int
    {
        NewChannel = 0,
        SaveSelection = 1
    };

    InsertChannelCommandData();
    ~InsertChannelCommandData() override;

    void SetChannelNumber(unsigned int number);
    // All ones without payload.
    unsigned int GetChannelNumber() const;
    void SetChannelName(const QString& name);
    QString GetChannelName() const;

    // 2 until set: a redo refuses it.
    void SetActionType(ActionType type) { m_actionType = type; }
    ActionType GetActionType() const { return m_actionType; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
    ActionType m_actionType = ActionType(2);
};
