#include "SelectionCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestSelectionSupport.h"
#include "LogDebug.h"
#include "SelectionCommandData.h"

#include <VLApplication.h>
#include <VLCompose.h>
#include <VLFillPath.h>

#include <QPainterPath>

namespace {


const QColor kSelected(0, 0, 0, 255);
const QColor kClear(0, 0, 0, 0);

// A new flat working mask with the shape filled in, the shape moved so that
// `origin` (canvas) is the mask's top-left.
VLImageRGBA32 ShapeMask(const QSize& size, const QPainterPath& shape, const QPointF& origin)
{
    VLImageRGBA32 mask(size.width(), size.height(), false);
    FillPath(mask, shape.translated(-origin), QPainter::CompositionMode_Source, kSelected, false);
    return mask;
}

} // namespace

SelectionCommand::SelectionCommand(KTDocumentInterface* document)
    : m_document(document)
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select"), kSelectEventNumber);
}

SelectionCommand::~SelectionCommand() = default;

void SelectionCommand::RedoExecute(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_SelectionCommandData || !m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Bad command data."));
        return;
    }
    auto* selection = static_cast<SelectionCommandData*>(data);
    const QPainterPath* shape = selection->GetGeometry();
    const SelectionCommandData::LogicalOp* op = selection->GetSelectionOp();
    if (!shape || !op)
        return;

    const QRect E = m_document->GetSelectionGeometry();
    const QRectF B = shape->boundingRect();
    // The whole pixels the shape touches: a rectangle cut from truncated
    // coordinates would lose the last column and row of a shape that ends
    // at a fraction, and the first ones of a shape at negative fractions.
    const QRect Bi = B.toAlignedRect();
    QPoint offset = E.topLeft();
    {
        KTDocumentSelectionLockerForWrite locker(m_document);
        VLImageRGBA32& S = m_document->BeginEditSelection();
        QPoint shift;
        switch (*op) {
        case SelectionCommandData::Replace:
            S = ShapeMask(QSize(int(B.width()), int(B.height())), *shape, B.topLeft());
            offset = B.topLeft().toPoint();
            break;
        case SelectionCommandData::Unite: {
            const QRect U = Bi | E;
            VLImageRGBA32 N(U.width(), U.height(), false);
            ComposeSource(S, S.GetImageRect(), N, QRect(E.topLeft() - U.topLeft(), E.size()));
            FillPath(N, shape->translated(-U.topLeft()), QPainter::CompositionMode_Source, kSelected, false);
            S = N;
            offset = U.topLeft();
            break;
        }
        case SelectionCommandData::Intersect: {
            const QRect I = Bi & E;
            VLImageRGBA32 N = ShapeMask(I.size(), *shape, I.topLeft());
            // Selected only where both the shape and the selection are.
            Compose(S, I.translated(-E.topLeft()), VLCompositionMode_SelectionIntersect, N, N.GetImageRect(), 1.0,
                    false);
            S = KestCropToSelected(N, shift);
            offset = I.topLeft() + shift;
            break;
        }
        case SelectionCommandData::Subtract:
            FillPath(S, shape->translated(-E.topLeft()), QPainter::CompositionMode_Source, kClear, false);
            S = KestCropToSelected(S, shift);
            offset = E.topLeft() + shift;
            break;
        }
    }
    m_document->MoveToSelection(offset);
    m_document->EndEditSelection();
    KestStepDocumentState(m_document, +1);
}

void SelectionCommand::UndoExecute(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_SelectionCommandData || !m_document)
        return;
    QPoint offset;
    VLImageRGBA32 mask;
    // Data that could not be read back holds no previous selection: the
    // user's selection stays as it is.
    if (!static_cast<SelectionCommandData*>(data)->GetUndoSel(offset, mask))
        return;
    KestAssignSelection(m_document, mask);
    m_document->MoveToSelection(offset);
    m_document->EndEditSelection();
    KestStepDocumentState(m_document, -1);
}
