/*
 * Redoes and undoes a transform of the selection mask. Redo sends the recorded mask through the
 * recorded transform, crops the result and installs it; undo installs the recorded mask at its
 * recorded offset. Neither reads the document's current selection, so going back and forth adds no
 * resampling loss.
 */
#include "TransformSelectionCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"
#include "KestSelectionSupport.h"
#include "TransformSelectionCommandData.h"

#include <VLTransformImage.h>

#include <QTransform>

#include <limits>

namespace {

TransformSelectionCommandData* SelectionTransformData(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_TransformSelectionCommandData)
        return nullptr;
    return static_cast<TransformSelectionCommandData*>(data);
}

} // namespace

TransformSelectionCommand::TransformSelectionCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

TransformSelectionCommand::~TransformSelectionCommand() = default;

void TransformSelectionCommand::RedoExecute(KestCommandData* data)
{
    TransformSelectionCommandData* transform = SelectionTransformData(data);
    if (!transform || !m_document)
        return;
    KestWaitCursor cursor;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        VLImageRGBA32 M;
        QPoint recordedOffset;
        // Without a recorded mask only the lambda is left: the selection stays and the state is
        // not stepped.
        if (!transform->GetUndoImage(M, recordedOffset))
            return;
        // The transform alone places the new mask: it maps the recorded
        // mask's own pixels onto the canvas.
        const QTransform T = *transform->GetTransform();
        const QRectF F = T.mapRect(QRectF(0, 0, M.Width(), M.Height()));
        const double epsilon = std::numeric_limits<double>::epsilon();
        VLImageRGBA32 N(int(F.width() + epsilon), int(F.height() + epsilon), false);
        // The added translation acts after T and moves the result's corner to (0, 0) of N. If F
        // starts at (30, 20), it shifts by (-30, -20).
        BicubicTransformImage(M, T * QTransform::fromTranslate(-F.left(), -F.top()), N, QRect());
        QPoint shift;
        const VLImageRGBA32 mask = KestCropToSelected(N, shift);
        // Cropping moved the mask's origin by `shift`, so that is added back: (30, 20) with a
        // shift of (2, 3) gives (32, 23).
        KestInstallSelection(m_document, mask, F.topLeft().toPoint() + shift);
        KestStepDocumentState(m_document, +1);
    });
}

void TransformSelectionCommand::UndoExecute(KestCommandData* data)
{
    TransformSelectionCommandData* transform = SelectionTransformData(data);
    if (!transform || !m_document)
        return;
    KestWaitCursor cursor;
    KestLogAndPassOn(__FILE__, __LINE__, [&] {
        VLImageRGBA32 mask;
        QPoint offset;
        if (!transform->GetUndoImage(mask, offset))
            return;
        KestInstallSelection(m_document, mask, offset);
        // Comes last, so an exception while installing leaves the state unstepped.
        KestStepDocumentState(m_document, -1);
    });
}
