/*
 * Puts a recorded gradient into a gradient fill layer, the new one for redo and the previous one
 * for undo. Both directions run through Apply, which checks the record and the layer, overwrites
 * the layer's gradient in place, and then has the document refresh itself.
 */
#include "GradientFillLayerChangeCommand.h"

#include "GradientFillLayerChangeCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <GradientFillLayerData.h>
#include <KTDocumentLayerLockerForWrite.h>

GradientFillLayerChangeCommand::GradientFillLayerChangeCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

void GradientFillLayerChangeCommand::RedoExecute(KestCommandData* data)
{
    Apply(data, true);
}

void GradientFillLayerChangeCommand::UndoExecute(KestCommandData* data)
{
    Apply(data, false);
}

void GradientFillLayerChangeCommand::Apply(KestCommandData* data, bool redo)
{
    if (!data || data->GetDataType() != KestDataType_GradientFillLayerChangeCommandData || !m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command. No Document or No CommandData."));
        return;
    }
    auto* change = static_cast<GradientFillLayerChangeCommandData*>(data);
    GradientFillLayerData gradient;
    unsigned int index = 0;
    // Reads everything from the record before the document is touched, so an incomplete record
    // changes nothing.
    if (!(redo ? change->GetNewData(gradient) : change->GetPrevData(gradient)) || !change->GetLayerID(index))
        return;
    int fillType = -1;
    FillLayerDataBase* fill = nullptr;
    if (m_document->GetLayerType(index) != KTDocumentInterface::ColorFillLayer ||
        !m_document->GetFillType(index, fillType) || fillType != 1 || !m_document->GetFillData(index, fill))
        return;
    // The document hands out a pointer to the base type; a null pointer or another kind of fill
    // ends here too.
    auto* target = dynamic_cast<GradientFillLayerData*>(fill);
    if (!target)
        return;
    {
        // The layer's own gradient: written under its lock, as the
        // document's readers read it.
        KTDocumentLayerLockerForWrite locker(m_document, index);
        *target = gradient;
    }
    // Comes after the block above, so the write lock is already released when the fill is updated.
    m_document->UpdateGradientFill(index);
    KestStepDocumentState(m_document, redo ? +1 : -1);
    emit m_document->LayerDataChanged(index);
}
