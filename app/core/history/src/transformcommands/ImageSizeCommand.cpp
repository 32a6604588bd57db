#include "ImageSizeCommand.h"

#include "ImageSizeCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestResampling.h"
#include "LogDebug.h"

#include <KTDocumentLayerLockerForWrite.h>
#include <KTPathsListModel.h>

namespace {

// Replaces the layer's image or mask (read through `target` under the
// layer's write locker) by what `make` builds from it.
template <class Target, class Make>
void Replace(KTDocumentInterface* document, uint index, Target target, Make make)
{
    KTDocumentLayerLockerForWrite locker(document, index);
    if (VLImageRGBA32* image = target())
        *image = make(*image);
}

// The source through t in a new untiled image of the mapped size.
VLImageRGBA32 Resampled(const VLImageRGBA32& source, const QTransform& t, int method, KTRGBA32i background)
{
    const QRect mapped = t.mapRect(QRect(0, 0, source.Width(), source.Height()));
    VLImageRGBA32 target(mapped.width(), mapped.height(), false);
    if (background != 0u)
        target.Fill(background);
    KestResample(source, t, target, method);
    return target;
}

// Logs an exception on its way out of a resampling step.
template <class Work>
void Logged(Work work)
{
    try {
        work();
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
        throw;
    } catch (...) {
        KEST_LOG_UNKNOWN_EXCEPTION();
        throw;
    }
}

} // namespace

ImageSizeCommand::ImageSizeCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

void ImageSizeCommand::RedoExecute(KestCommandData* data)
{
    KestWaitCursor cursor;
    if (!data || data->GetDataType() != KestDataType_ImageSizeCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    auto* size = static_cast<ImageSizeCommandData*>(data);
    if (!m_document || !size->HasPayload()) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return;
    }
    m_document->SetDPI(int(size->GetNewDPI()));
    if (size->GetResample()) {
        Logged([&] {
            m_document->SetSelectionMask(VLImageRGBA32(), QPoint(0, 0));
            const int method = size->GetResampleType();
            const QTransform t = size->GetRedoTransform();
            KestBlendingSuspension suspension(m_document);
            m_document->SetDocumentSize(size->GetNewSize());
            for (int e = 0; e < size->GetLayersCount(); ++e) {
                const uint i = uint(e) + 1;
                VLImageRGBA32 image, mask;
                QPoint position, maskPosition;
                bool hasMask = false;
                if (!size->GetLayerData(uint(e), image, mask, position, maskPosition, hasMask))
                    continue;
                if (m_document->GetLayerType(i) == KTDocumentInterface::RasterLayer) {
                    Replace(m_document, i, [&] { return m_document->GetLayerImage(i); },
                            [&](const VLImageRGBA32& current) { return Resampled(current, t, method, 0u); });
                    m_document->SetLayerPosition(i, t.map(position));
                }
                if (hasMask) {
                    bool maskType = true;
                    m_document->GetMaskType(i, maskType);
                    Replace(m_document, i, [&] { return m_document->GetLayerMask(i); },
                            [&](const VLImageRGBA32& current) {
                                return Resampled(current, t, method, KestMaskBackground(maskType));
                            });
                    m_document->SetMaskPosition(i, t.map(maskPosition));
                }
                m_document->LayerDataChangedExternal(i);
            }
            if (KTPathsListModel* model = m_document->GetPathListModel()) {
                for (int j = 0; j < size->GetPathCount(); ++j) {
                    KTPath path;
                    size->GetPath(uint(j), path);
                    for (KTSubPath& sub : path)
                        TransformPath(sub.first, t);
                    model->SetPath(j, path);
                }
            }
            m_document->SetDocumentSize(size->GetNewSize());
        });
    }
    KestStepDocumentState(m_document, +1);
}

void ImageSizeCommand::UndoExecute(KestCommandData* data)
{
    KestWaitCursor cursor;
    if (!data || data->GetDataType() != KestDataType_ImageSizeCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    auto* size = static_cast<ImageSizeCommandData*>(data);
    if (!m_document || !size->HasPayload()) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return;
    }
    m_document->SetDPI(int(size->GetOldDPI()));
    if (size->GetResample()) {
        Logged([&] {
            QPoint selectionAt;
            const VLImageRGBA32 selection = size->GetSelection(selectionAt);
            m_document->SetSelectionMask(selection, selectionAt);
            KestBlendingSuspension suspension(m_document);
            m_document->SetDocumentSize(size->GetOldSize());
            for (int e = 0; e < size->GetLayersCount(); ++e) {
                const uint i = uint(e) + 1;
                VLImageRGBA32 image, mask;
                QPoint position, maskPosition;
                bool hasMask = false;
                if (!size->GetLayerData(uint(e), image, mask, position, maskPosition, hasMask))
                    continue;
                if (m_document->GetLayerType(i) == KTDocumentInterface::RasterLayer) {
                    Replace(m_document, i, [&] { return m_document->GetLayerImage(i); },
                            [&](const VLImageRGBA32&) { return image; });
                    m_document->SetLayerPosition(i, position);
                }
                if (hasMask) {
                    Replace(m_document, i, [&] { return m_document->GetLayerMask(i); },
                            [&](const VLImageRGBA32&) { return mask; });
                    m_document->SetMaskPosition(i, maskPosition);
                }
                // The layer's caches and thumbnails follow the pixels put
                // back, as after the redo.
                m_document->LayerDataChangedExternal(i);
            }
            if (KTPathsListModel* model = m_document->GetPathListModel()) {
                for (int j = 0; j < size->GetPathCount(); ++j) {
                    KTPath path;
                    size->GetPath(uint(j), path);
                    model->SetPath(j, path);
                }
            }
        });
    }
    KestStepDocumentState(m_document, -1);
}
