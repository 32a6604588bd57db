#pragma once

// The groups an ungrouping dissolves, each read whole from the document when
// the record is made: index, name, blend mode, colour label, opacity, the
// number of layers inside it (nested ones included), visibility, collapsed
// state and its mask (pixels, position, enabled, linked, type). An index
// that is no group ends the recording there ("Cannot redo ungroup group
// index."). Written as the count (unsigned) and per group its fields in that
// order, the flags as ints, the colour as "#AARRGGBB" and the mask always
// (empty without one).

#include "KestCommandData.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <VLImage.h>

#include <memory>

class KTDocumentInterface;

class UngroupCommandData : public KestCommandData
{
public:
    struct Group
    {
        unsigned int index = 0;
        QString name;
        unsigned int blendMode = 0;
        QColor color;
        double opacity = 1.0;
        unsigned int memberCount = 0;
        bool visible = true;
        bool collapsed = false;
        bool hasMask = false;
        QPoint maskPosition;
        bool maskEnabled = false;
        VLImageRGBA32 mask;
        bool maskLinked = false;
        bool maskType = true;
    };

    UngroupCommandData(KTDocumentInterface* document, const QList<int>& groups);
    ~UngroupCommandData() override;

    // Empty without payload.
    QList<Group> GetGroups() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<QList<Group>> m_groups;
};
