/*
 * Redoes and undoes a change of image size and resolution. Both directions pass their data through
 * Checked, set the DPI and, when the image is resampled, work through the canvas, layers, masks
 * and paths before they step the document state. Redo computes new pixels from the images the
 * document holds at that moment, while undo puts the recorded images back. Positions and paths
 * come from ImageSizeCommandData in both directions, so redo relies on a document in the state
 * that data was recorded from.
 */
#include "ImageSizeCommand.h"

#include "ImageSizeCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestResampling.h"
#include "KestLoggedExceptions.h"

#include <KTPathsListModel.h>

namespace {

// Calls visit(layer index, recorded image, mask, position, mask position,
// has-mask flag) for every entry the data can give.
template <class Visit>
void ForEachEntry(const ImageSizeCommandData* size, Visit visit)
{
    for (int e = 0; e < size->GetLayersCount(); ++e) {
        VLImageRGBA32 image, mask;
        QPoint position, maskPosition;
        bool hasMask = false;
        // Entry 0 belongs to layer 1. An entry that gives no data is skipped, and the layer
        // numbers of the entries after it stay the same.
        if (size->GetLayerData(uint(e), image, mask, position, maskPosition, hasMask))
            visit(uint(e) + 1, image, mask, position, maskPosition, hasMask);
    }
}

// Every recorded path, through `change` when one is given, into the model.
template <class Change>
void SetPaths(KTDocumentInterface* document, const ImageSizeCommandData* size, Change change)
{
    KTPathsListModel* model = document->GetPathListModel();
    for (int j = 0; model && j < size->GetPathCount(); ++j) {
        KTPath path;
        // The path is a copy, so `change` leaves the recorded one as it was and each redo starts
        // again from the old coordinates.
        size->GetPath(uint(j), path);
        change(path);
        model->SetPath(j, path);
    }
}

// A canvas size the document can take.
bool Takes(const QSize& size)
{
    const int limit = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    // A default QSize is -1 by -1, so a size that was never recorded fails here too.
    return size.width() >= 1 && size.height() >= 1 && size.width() <= limit && size.height() <= limit;
}

// The source through t in a new untiled image of the mapped size.
VLImageRGBA32 Resampled(const VLImageRGBA32& source, const QTransform& t, int method, KTRGBA32i background)
{
    // A source of 100 by 50 under a scale of 0.5 gives a target of 50 by 25.
    const QRect mapped = t.mapRect(QRect(0, 0, source.Width(), source.Height()));
    VLImageRGBA32 target(mapped.width(), mapped.height(), false);
    if (background != 0u)
        target.Fill(background);
    KestResample(source, t, target, method);
    return target;
}

} // namespace

ImageSizeCommand::ImageSizeCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

// Gives the data in its own type, or null when the step must not run. On null both directions
// return before the DPI is set and before the document state is stepped.
ImageSizeCommandData* ImageSizeCommand::Checked(KestCommandData* data) const
{
    if (!data || data->GetDataType() != KestDataType_ImageSizeCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return nullptr;
    }
    // The cast itself checks nothing; the comparison of the data type above is what makes it
    // valid.
    auto* size = static_cast<ImageSizeCommandData*>(data);
    // Without its values the step would set a resolution of 1 and an
    // invalid size: it changes nothing instead.
    if (!m_document || !size->HasPayload()) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return nullptr;
    }
    // The document refuses a canvas without a pixel across or beyond its
    // limit, and the layers would be scaled to it on the canvas it keeps:
    // the step changes nothing, in either direction.
    if (size->GetResample() && !(Takes(size->GetOldSize()) && Takes(size->GetNewSize()))) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong image size."));
        return nullptr;
    }
    return size;
}

void ImageSizeCommand::RedoExecute(KestCommandData* data)
{
    KestWaitCursor cursor;
    ImageSizeCommandData* size = Checked(data);
    if (!size)
        return;
    // Without resampling this is the whole change apart from the state step: canvas, pixels,
    // selection and paths stay as they are.
    m_document->SetDPI(int(size->GetNewDPI()));
    if (size->GetResample()) {
        KestLogAndPassOn(__FILE__, __LINE__, [&] {
            // The selection is replaced by an empty mask instead of being scaled; undo installs
            // the recorded one again.
            m_document->SetSelectionMask(VLImageRGBA32(), QPoint(0, 0));
            const int method = size->GetResampleType();
            const QTransform t = size->GetRedoTransform();
            // Lives until the end of the enclosing lambda, also when an exception leaves it, so it
            // has ended before the state is stepped below.
            KestBlendingSuspension suspension(m_document);
            m_document->SetDocumentSize(size->GetNewSize());
            ForEachEntry(size, [&](uint i, const VLImageRGBA32&, const VLImageRGBA32&, const QPoint& position,
                                   const QPoint& maskPosition, bool hasMask) {
                if (m_document->GetLayerType(i) == KTDocumentInterface::RasterLayer) {
                    KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerImage(i); },
                                          [&](const VLImageRGBA32& current) { return Resampled(current, t, method, 0u); });
                    // Mapped from the recorded position, not the current one: at a scale of 0.5 a
                    // layer recorded at (40, 20) goes to (20, 10).
                    m_document->SetLayerPosition(i, t.map(position));
                }
                // Stands outside the raster test because layers of other kinds can have a mask as
                // well, and it has to follow the new size.
                if (hasMask) {
                    bool maskType = true;
                    m_document->GetMaskType(i, maskType);
                    KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerMask(i); },
                                          [&](const VLImageRGBA32& current) {
                                              return Resampled(current, t, method, KestMaskBackground(maskType));
                                          });
                    m_document->SetMaskPosition(i, t.map(maskPosition));
                }
                m_document->LayerDataChangedExternal(i);
            });
            SetPaths(m_document, size, [&](KTPath& path) {
                for (KTSubPath& sub : path)
                    TransformPath(sub.first, t);
            });
            m_document->SetDocumentSize(size->GetNewSize());
        });
    }
    // Reached with or without resampling, so a change of DPI alone also counts as one step.
    KestStepDocumentState(m_document, +1);
}

void ImageSizeCommand::UndoExecute(KestCommandData* data)
{
    KestWaitCursor cursor;
    ImageSizeCommandData* size = Checked(data);
    if (!size)
        return;
    m_document->SetDPI(int(size->GetOldDPI()));
    if (size->GetResample()) {
        KestLogAndPassOn(__FILE__, __LINE__, [&] {
            QPoint selectionAt;
            const VLImageRGBA32 selection = size->GetSelection(selectionAt);
            m_document->SetSelectionMask(selection, selectionAt);
            KestBlendingSuspension suspension(m_document);
            m_document->SetDocumentSize(size->GetOldSize());
            ForEachEntry(size, [&](uint i, const VLImageRGBA32& image, const VLImageRGBA32& mask,
                                   const QPoint& position, const QPoint& maskPosition, bool hasMask) {
                // For other kinds the recorded image is empty, and putting it back would replace
                // what the layer shows.
                if (m_document->GetLayerType(i) == KTDocumentInterface::RasterLayer) {
                    // The current image is ignored and the recorded one returned, so undo is
                    // exact; scaling back from half size could not recover the lost detail.
                    KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerImage(i); },
                                          [&](const VLImageRGBA32&) { return image; });
                    m_document->SetLayerPosition(i, position);
                }
                if (hasMask) {
                    KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerMask(i); },
                                          [&](const VLImageRGBA32&) { return mask; });
                    m_document->SetMaskPosition(i, maskPosition);
                }
                // The layer's caches and thumbnails follow the pixels put
                // back, as after the redo.
                m_document->LayerDataChangedExternal(i);
            });
            // With a `change` that does nothing, the paths go back exactly as recorded.
            SetPaths(m_document, size, [](KTPath&) {});
        });
    }
    KestStepDocumentState(m_document, -1);
}
