#pragma once

// Where the abstract document makes, copies and frees the objects it holds
// of the document models and helpers: the paths model, the colour-sample
// model, the channel model, the staged guides, and the selection bounds. Kept in one place so
// the document's own code needs only forward declarations of them.

#include <VLImage.h>

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRect>
#include <QSize>

class GuideItem;
class KTChannelModel;
class KTColorSampleModel;
class KTDocumentInterface;
class KTPathsListModel;
class QObject;

class KTDocumentModelsBridge
{
public:
    static KTPathsListModel* CreatePathsModel(QObject* parent);
    // A new model over the canvas size holding every path of the source with
    // its name.
    static KTPathsListModel* CopyPathsModel(const KTPathsListModel* source, const QSize& spaceSize, QObject* parent);
    static void DeletePathsModel(KTPathsListModel* model);
    static void SetPathsSpaceSize(KTPathsListModel* model, const QSize& size);

    static KTColorSampleModel* CreateColorSampleModel(QObject* parent);
    // Binds the document's colour-sample model to the document's signals.
    static void BindColorSamples(KTDocumentInterface* document);

    // The document's channel model (the document is its parent), with rows
    // for the channels the document already holds.
    static KTChannelModel* CreateChannelModel(KTDocumentInterface* document);

    static GuideItem* CreateGuide(const QColor& color, const QLineF& line, Qt::Orientation orientation);
    static QList<GuideItem*> CopyGuides(const QList<GuideItem*>& guides);
    static void DeleteGuides(const QList<GuideItem*>& guides);

    // Bounding rectangle of the pixels whose alpha is not 0, in image
    // coordinates; null when there is none.
    static QRect SelectionBoundRect(const VLImageRGBA32& mask);
};
