#pragma once

// What an edit of the layer style's effect parameters recorded: per effect
// row, its data block and enabled flag before the edit (the undo list,
// given by the style panel) and after it (the redo list, read from the
// style at the commit). Entry i belongs to row i.

#include "KestCommandData.h"

#include <QByteArray>

#include <memory>

class KTStyleChangeModelParamsCommandData : public KestCommandData
{
public:
    KTStyleChangeModelParamsCommandData();
    ~KTStyleChangeModelParamsCommandData() override;

    void AddUndoEffect(const QByteArray& data, bool enabled);
    void AddRedoEffect(const QByteArray& data, bool enabled);
    // False when there is no payload or no entry i.
    bool GetUndoEffect(int i, QByteArray& data, bool& enabled) const;
    bool GetRedoEffect(int i, QByteArray& data, bool& enabled) const;
    // -1 without a payload.
    int GetUndoEffectCount() const;
    int GetRedoEffectCount() const;
    // Empties the redo list only.
    void ClearRedoData();

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
