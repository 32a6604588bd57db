#pragma once

// Everything the content commands change in a document, taken at one
// moment and compared bit for bit: canvas size, resolution, every layer
// (kind, name, rectangle, pixels, mask, text transformation), the channels,
// the selection, the paths and the colour samplers.

#include <KTDocumentInterface.h>
#include <KTPathElement.h>
#include <VLImage.h>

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

// Blending of the document: whether its thread is held back, and the
// recompositions asked for since the last call.
bool KestBlendingSuspended(KTDocumentInterface* document);
QList<QRect> KestTakeBlendRequests(KTDocumentInterface* document);
