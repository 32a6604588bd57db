#pragma once

// Everything the commands change in a document, taken at one moment and
// compared bit for bit: canvas size, resolution, every layer (kind, name,
// rectangle, pixels, mask, properties, group state, text settings,
// adjustment session, fill), the channels, the selection, the paths and the
// colour samplers.

#include <GradientFillLayerData.h>
#include <KTDocumentInterface.h>
#include <KTPathElement.h>
#include <VLImage.h>

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <string>

struct KestLayerSnapshot
{
    int kind = 0;
    QString name;
    QRect rect;
    VLImageRGBA32 image; // raster, text and fill layers
    bool hasMask = false;
    QRect maskRect;
    VLImageRGBA32 mask;
    QMatrix4x4 textTransformation;
    QPoint textPosition;

    int blendMode = 0;
    double opacity = 1.0;
    bool visible = true;
    uint locks = 0;
    QColor colorLabel;
    bool maskLinked = false;
    bool maskEnabled = false;
    bool maskType = true;
    bool clipping = false;
    uint group = 0;
    bool collapsed = false;
    // Text layers: every setting the text renders by.
    QString text;
    QFont font;
    QBrush brush;
    int deformationStyle = 0;
    bool deformationOrientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    int renderMode = 0;
    int lineSpacing = 0;
    int horizontalStretch = 0;
    int verticalStretch = 0;
    QList<TextParagraphParams> paragraphs;
    QRect textArea;
    // Adjustment layers: the adjustment's identifier and the session blob.
    QString adjustment;
    QByteArray session;
    // Fill layers.
    int fillType = -1;
    QColor fillColor;
    GradientFillLayerData gradient;
};

struct KestChannelSnapshot
{
    QString name;
    QRect rect;
    VLImageRGBA32 image;
};

struct KestDocumentSnapshot
{
    static KestDocumentSnapshot Take(KTDocumentInterface* document);

    // Empty when both are the same; otherwise the first difference found.
    std::string Difference(const KestDocumentSnapshot& other) const;

    QSize size;
    int dpi = 0;
    QList<KestLayerSnapshot> layers; // layer i + 1
    QList<KestChannelSnapshot> channels;
    VLImageRGBA32 selection;
    QRect selectionGeometry;
    bool hasSelection = false;
    QStringList pathNames;
    QList<KTPath> paths;
    QList<QPoint> samplePoints;
    QList<int> sampleFormats;
};

// Opacity reaches a layer through the document's own thread, which merges
// rapid changes: waits until every value asked for so far is applied. Take
// does it first.
void KestSettleOpacity(KTDocumentInterface* document);

// Blending of the document: whether its thread is held back, and the
// recompositions asked for since the last call.
bool KestBlendingSuspended(KTDocumentInterface* document);
QList<QRect> KestTakeBlendRequests(KTDocumentInterface* document);
