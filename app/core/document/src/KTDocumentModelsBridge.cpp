/*
 * Creates, copies and deletes the paths, colour sample, channel and guide objects that go with a
 * document, and finds the bounds of a selection mask. Each function picks its body at build time:
 * where a class is not available, creators return null, the guide copy is empty and the remaining
 * calls do nothing. The selection bounds are the exception, since a pixel scan replaces the
 * helper. No state is kept between calls.
 */
#include "KTDocumentModelsBridge.h"

#include "KTDocumentInterface.h"

#include <QPen>

#ifdef VL_HAS_KTPathsListModel
#include "KTPathsListModel.h"
// Set together with the include, so a body that tests this switch can count on the complete class.
#define VL_HAS_PATHS_MODEL 1
#endif
#ifdef VL_HAS_KTColorSampleModel
#include "KTColorSampleModel.h"
#define VL_HAS_COLOR_SAMPLES 1
#endif
#ifdef VL_HAS_GuideItem
#include "GuideItem.h"
#define VL_HAS_GUIDES 1
#endif
#ifdef VL_HAS_KTChannelModel
#include "KTChannelModel.h"
#define VL_HAS_CHANNEL_MODEL 1
#endif
#ifdef VL_HAS_KTSelectionMaskHelper
#include "KTSelectionMaskHelper.h"
#define VL_HAS_SELECTION_HELPER 1
#endif

// The models and helpers live beside the document in this library; each is
// used as soon as its header is part of the library (the build says which).

KTPathsListModel* KTDocumentModelsBridge::CreatePathsModel(QObject* parent)
{
#ifdef VL_HAS_PATHS_MODEL
    return new KTPathsListModel(parent);
#else
    Q_UNUSED(parent);
    return nullptr;
#endif
}

KTPathsListModel* KTDocumentModelsBridge::CopyPathsModel(const KTPathsListModel* source, const QSize& spaceSize,
                                                         QObject* parent)
{
#ifdef VL_HAS_PATHS_MODEL
    auto* model = new KTPathsListModel(parent);
    model->SetSpaceSize(spaceSize);
    // The source must not be null. Paths and names are paired by position, and the space size is
    // already set when the first path goes in.
    const auto paths = source->GetPaths();
    for (int i = 0; i < paths.size(); ++i)
        model->PushBackPath(paths[i], source->GetPathName(i));
    return model;
#else
    Q_UNUSED(source);
    Q_UNUSED(spaceSize);
    Q_UNUSED(parent);
    return nullptr;
#endif
}

void KTDocumentModelsBridge::DeletePathsModel(KTPathsListModel* model)
{
#ifdef VL_HAS_PATHS_MODEL
    // Deleting null does nothing, so the result of a creator can be passed back unchecked.
    delete model;
#else
    Q_UNUSED(model);
#endif
}

void KTDocumentModelsBridge::SetPathsSpaceSize(KTPathsListModel* model, const QSize& size)
{
#ifdef VL_HAS_PATHS_MODEL
    // Null is accepted because CreatePathsModel returns it in builds without the model.
    if (model)
        model->SetSpaceSize(size);
#else
    Q_UNUSED(model);
    Q_UNUSED(size);
#endif
}

KTColorSampleModel* KTDocumentModelsBridge::CreateColorSampleModel(QObject* parent)
{
#ifdef VL_HAS_COLOR_SAMPLES
    return new KTColorSampleModel(parent);
#else
    Q_UNUSED(parent);
    return nullptr;
#endif
}

void KTDocumentModelsBridge::BindColorSamples(KTDocumentInterface* document)
{
#ifdef VL_HAS_COLOR_SAMPLES
    if (document && document->GetColorSamples())
        document->GetColorSamples()->Bind(document);
#else
    Q_UNUSED(document);
#endif
}

KTChannelModel* KTDocumentModelsBridge::CreateChannelModel(KTDocumentInterface* document)
{
#ifdef VL_HAS_CHANNEL_MODEL
    // The document must not be null, as its channels are read right away.
    auto* model = new KTChannelModel(document);
    // Channels the document already holds (a copy's) get their rows here;
    // later ones arrive through ChannelInserted.
    const uint channels = document->GetChannelCount();
    for (uint k = 0; k < channels; ++k)
        model->OnChannelCreated(k);
    return model;
#else
    Q_UNUSED(document);
    return nullptr;
#endif
}

GuideItem* KTDocumentModelsBridge::CreateGuide(const QColor& color, const QLineF& line, Qt::Orientation orientation)
{
#ifdef VL_HAS_GUIDES
    QPen pen(QBrush(color, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps the same width on screen at any zoom, so the guide does not thicken
    // when the view is scaled.
    pen.setCosmetic(true);
    return new GuideItem(pen, color, line, orientation);
#else
    Q_UNUSED(color);
    Q_UNUSED(line);
    Q_UNUSED(orientation);
    return nullptr;
#endif
}

QList<GuideItem*> KTDocumentModelsBridge::CopyGuides(const QList<GuideItem*>& guides)
{
    QList<GuideItem*> copies;
#ifdef VL_HAS_GUIDES
    // Null entries are skipped, which closes the gaps: a list of guide, null, guide gives two
    // copies, the second at index 1. The copies are separate objects that the caller must delete,
    // for instance with DeleteGuides.
    for (const GuideItem* guide : guides)
        if (guide)
            copies.append(new GuideItem(*guide));
#else
    Q_UNUSED(guides);
#endif
    return copies;
}

void KTDocumentModelsBridge::DeleteGuides(const QList<GuideItem*>& guides)
{
#ifdef VL_HAS_GUIDES
    // Deletes the guides but cannot empty the constant list, so the caller's list holds dangling
    // pointers afterwards and must be cleared.
    qDeleteAll(guides);
#else
    Q_UNUSED(guides);
#endif
}

QRect KTDocumentModelsBridge::SelectionBoundRect(const VLImageRGBA32& mask)
{
#ifdef VL_HAS_SELECTION_HELPER
    return KTSelectionMaskHelper::GetSelectionBoundRect(mask);
#else
    // Run by run, so tiled and flat masks are read alike (absent tiles are
    // empty).
    int left = mask.Width(), top = mask.Height(), right = -1, bottom = -1;
    // The bounds start inverted, with left and top past the far edges and right and bottom at -1,
    // so the first selected pixel sets all four.
    for (int y = 0; y < mask.Height(); ++y) {
        int x = 0;
        while (x < mask.Width()) {
            int run = 0;
            const KTRGBA32i* pixels = mask.ConstRow(x, y, &run);
            if (pixels) {
                for (int i = 0; i < run; ++i) {
                    // Any alpha above zero counts as selected, however faint.
                    if (pixels[i].a() != 0) {
                        left = std::min(left, x + i);
                        right = std::max(right, x + i);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            // The run length alone moves the scan on, so ConstRow must report at least one pixel
            // even where it returns no data.
            x += run;
        }
    }
    // Still inverted means that no pixel was selected.
    if (right < left || bottom < top)
        return QRect();
    // Both corners belong to the rectangle: selected pixels at 2,3 and 5,3 give a width of 4 and a
    // height of 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
#endif
}
