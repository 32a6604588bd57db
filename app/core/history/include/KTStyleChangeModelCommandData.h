#pragma once

// What a replacement of the whole layer style recorded: the style's name,
// UID and effects (UID, data block, enabled flag) before the change (the
// undo side, given by the style panel) and after it (the redo side, read
// from the style at the commit).

#include "KestCommandData.h"

#include <QByteArray>
#include <QString>

#include <memory>

class KTStyleChangeModelCommandData : public KestCommandData
{
public:
    KTStyleChangeModelCommandData();
    ~KTStyleChangeModelCommandData() override;

    void AddUndoEffect(const QString& uid, const QByteArray& data, bool enabled);
    void AddRedoEffect(const QString& uid, const QByteArray& data, bool enabled);
    // False when there is no payload or no entry i.
    bool GetUndoEffect(int i, QString& uid, QByteArray& data, bool& enabled) const;
    bool GetRedoEffect(int i, QString& uid, QByteArray& data, bool& enabled) const;
    // -1 without a payload.
    int GetUndoEffectCount() const;
    int GetRedoEffectCount() const;
    // Empties the redo effects only.
    void ClearRedoData();

    void SetUndoStyleName(const QString& name);
    void SetUndoStyleUID(const QString& uid);
    void SetRedoStyleName(const QString& name);
    void SetRedoStyleUID(const QString& uid);
    // Empty without a payload.
    QString GetUndoStyleName() const;
    QString GetUndoStyleUID() const;
    QString GetRedoStyleName() const;
    QString GetRedoStyleUID() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
