#pragma once

// What a guide step recorded: the guides inserted or removed, each under its
// key in the document view's guide map, or the keys of the dragged guides
// with their lines before and after the drag (the i-th line goes with the
// i-th key).

#include "KestCommandData.h"

#include <QList>
#include <QMap>

#include <memory>

class GuideItem;
class QLineF;

class GuideCommandData : public KestCommandData
{
public:
    enum GuideActionType : int
    {
        Insert = 0, // redo inserts the guides, undo clears them
        Clear = 1,  // redo clears the guides, undo inserts them again
        Move = 2    // redo puts the redo lines, undo the undo lines
    };

    GuideCommandData();
    ~GuideCommandData() override;

    void SetActionType(GuideActionType type);
    bool GetActionType(GuideActionType& type) const;
    // Replaces a guide already stored under the key.
    void SetGuide(int key, const GuideItem& guide);
    bool GetGuides(QMap<int, GuideItem>& guides) const;
    void SetIndex(int key);
    bool GetIndexes(QList<int>& keys) const;
    void SetUndoLine(const QLineF& line);
    bool GetUndoLines(QList<QLineF>& lines) const;
    void SetRedoLine(const QLineF& line);
    bool GetRedoLines(QList<QLineF>& lines) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
