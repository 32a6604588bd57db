#pragma once

// One whole layer as a value: kind, index, name, properties, pixels, mask,
// text, adjustment session, group state and fill. The commands that take
// layers out of the layer table (remove, merge, move) record each as such a
// record and put the layer back from it. A layer inserted from a record
// comes back at the record's index as it was captured, with a fresh unique
// identifier and without layer style or lock bits, which the record does not
// hold (the remove command keeps the lock bits itself).
//
// The record's written form lives only in the undo files of one run.

#include <GradientFillLayerData.h>
#include <TextParagraphParams.h>
#include <VLImage.h>

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QRect>
#include <QString>

class IReader;
class IWriter;
class KTDocumentInterface;
class VLAdjustment;

struct LayerDataItem
{
    // The kind of a record that could not be captured whole (a fill layer
    // without fill type): written without its fields, never inserted.
    static constexpr unsigned int NoKind = 0xFFFFFFFFu;

    // KTDocumentInterface::LayerKind: 0 raster, 1 text, 2 adjustment,
    // 3 group, 4 fill.
    unsigned int kind = NoKind;
    unsigned int index = 0;
    QString name;
    unsigned int blendMode = 0;
    QColor colorLabel = QColor(Qt::transparent);
    double opacity = 1.0;
    bool visible = true;
    bool hasMask = false;
    bool maskLinked = false;
    bool maskEnabled = false;
    bool clippingMask = false;
    // Index of the enclosing group, 0 for none.
    unsigned int group = 0;
    QPoint maskOffset;
    VLImageRGBA32 maskImage;
    bool maskType = true;
    // Set by the merge command's records only.
    bool mergeFlag = false;

    // Raster and text layers.
    QPoint layerOffset;
    VLImageRGBA32 layerImage;
    unsigned int reserved = 0;

    // Text layers.
    QString text;
    QFont font;
    QBrush textBrush;
    QPoint textPosition;
    int deformationStyle = 0;
    bool deformationOrientation = false;
    double deformationBend = 0.0;
    double deformationHDistortion = 0.0;
    double deformationVDistortion = 0.0;
    QMatrix4x4 textTransformation;
    // What the text engine needs to render the layer again as it was.
    int renderMode = 0;
    int lineSpacing = 0;
    int horizontalStretch = 100;
    int verticalStretch = 100;
    QList<TextParagraphParams> paragraphs;
    QRect textArea;

    // Adjustment layers: the process-wide adjustment (not owned) and the
    // layer's session as the adjustment gives it.
    VLAdjustment* adjustment = nullptr;
    QByteArray sessionBlob;

    // Groups.
    bool collapsed = false;

    // Fill layers: -1 none, 0 solid colour, 1 gradient.
    int fillType = -1;
    QColor fillColor;
    GradientFillLayerData gradient;
    int gradientReserved = 0;
};

// Records are ordered by layer index.
inline bool operator<(const LayerDataItem& a, const LayerDataItem& b)
{
    return a.index < b.index;
}

// Fills the record from the layer at the index.
void InitLayerDataItem(unsigned int index, KTDocumentInterface* document, LayerDataItem& item);
// Creates the layer of the record at the record's index.
void InsertLayerDataItem(KTDocumentInterface* document, const LayerDataItem& item);
// One record through the undo file's writer and reader; the AND of every
// value's result.
// The smallest stored record of a layer change: index, kind and merge flag.
constexpr int kLayerRecordBytes = 3 * 4;

bool WriteLayerDataItem(IWriter* writer, const LayerDataItem& item);
bool ReadLayerDataItem(IReader* reader, LayerDataItem& item);
