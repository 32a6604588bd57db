/*
 * Combines a ready-made mask with the document's selection by union, intersection, subtraction or
 * replacement, and puts the earlier selection back on undo. The masks, their canvas offsets and
 * the operation come from the command data handed to each call; the command itself keeps just the
 * document and the first-redo flag. Redo changes the pixels inside a block that holds the write
 * lock, and moves the selection and ends the edit once that block has closed.
 */
#include "MWSelectionCommand.h"

#include "KestCommandDataType.h"
#include "KestSelectionSupport.h"
#include "LogDebug.h"
#include "MWSelectionCommandData.h"

#include <VLApplication.h>
#include <VLCompose.h>

namespace {


MWSelectionCommandData* SelectionData(KestCommandData* data)
{
    // The type number is checked first because static_cast does no check of its own.
    if (!data || data->GetDataType() != KestDataType_MWSelectionCommandData)
        return nullptr;
    return static_cast<MWSelectionCommandData*>(data);
}

} // namespace

MWSelectionCommand::MWSelectionCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select"), kSelectEventNumber);
}

MWSelectionCommand::~MWSelectionCommand() = default;

void MWSelectionCommand::RedoExecute(KestCommandData* data)
{
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Incorrect commnad."));
        return;
    }
    // A command built with false treats its first redo as already done: it only turns the flag,
    // and the next redo does the work.
    if (!m_firstRedo) {
        m_firstRedo = true;
        return;
    }
    MWSelectionCommandData* selection = SelectionData(data);
    QPoint T;
    VLImageRGBA32 R;
    SelectionCommandData::LogicalOp op = SelectionCommandData::Replace;
    if (!selection || !selection->GetRedoSel(T, R, op)) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }

    const QRect E = m_document->GetSelectionGeometry();
    const QRect Rr(T, R.Size());
    QPoint offset = E.topLeft();
    {
        KTDocumentSelectionLockerForWrite locker(m_document);
        VLImageRGBA32& S = m_document->BeginEditSelection();
        QPoint shift;
        switch (op) {
        case SelectionCommandData::Unite: {
            const QRect U = Rr | E;
            if (U == E) {
                Compose(R, R.GetImageRect(), VLCompositionMode_SelectionUnion, S, QRect(T - E.topLeft(), R.Size()),
                        1.0, false);
            } else {
                // The old mask is too small, so both are placed in a new one covering U. With E at
                // (10, 10) sized 20x20 and R at (0, 15) sized 15x10, U is (0, 10) sized 30x20; S
                // lands at (10, 0) and R at (0, 5).
                VLImageRGBA32 N(U.width(), U.height(), false);
                ComposeSource(S, S.GetImageRect(), N, QRect(E.topLeft() - U.topLeft(), S.Size()));
                Compose(R, R.GetImageRect(), VLCompositionMode_SelectionUnion, N, QRect(T - U.topLeft(), R.Size()),
                        1.0, false);
                S = N;
            }
            offset = U.topLeft();
            break;
        }
        case SelectionCommandData::Intersect: {
            const QRect I = Rr & E;
            VLImageRGBA32 N(I.width(), I.height(), false);
            ComposeSource(S, I.translated(-E.topLeft()), N, N.GetImageRect());
            Compose(R, I.translated(-T), VLCompositionMode_SelectionIntersect, N, N.GetImageRect(), 1.0, false);
            S = KestCropToSelected(N, shift);
            offset = I.topLeft() + shift;
            break;
        }
        case SelectionCommandData::Subtract:
            Compose(R, E.translated(-T), VLCompositionMode_SelectionSubtract, S, S.GetImageRect(), 1.0, false);
            S = KestCropToSelected(S, shift);
            offset = E.topLeft() + shift;
            break;
        case SelectionCommandData::Replace:
            S = R;
            offset = T;
            break;
        }
    }
    m_document->MoveToSelection(offset);
    m_document->EndEditSelection();
}

void MWSelectionCommand::UndoExecute(KestCommandData* data)
{
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Incorrect commnad."));
        return;
    }
    MWSelectionCommandData* selection = SelectionData(data);
    // Data that could not be read back holds no previous selection: the
    // user's selection stays as it is.
    if (!selection || !selection->HasPayload())
        return;
    QPoint offset;
    VLImageRGBA32 mask;
    // With no earlier selection, the null mask and the offset (0, 0) are installed instead.
    if (selection->GetHasUndoSelection())
        selection->GetUndoSel(offset, mask);
    KestAssignSelection(m_document, mask);
    m_document->EndEditSelection();
    m_document->MoveToSelection(offset);
}
