/*
 * Sets the colour of a fill layer to the recorded new or previous value. Redo and undo share Apply
 * and differ only in which colour is taken and which way the document state is stepped.
 */
#include "ColorFillLayerChangeCommand.h"

#include "ColorFillLayerChangeCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

ColorFillLayerChangeCommand::ColorFillLayerChangeCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

void ColorFillLayerChangeCommand::RedoExecute(KestCommandData* data)
{
    Apply(data, true);
}

void ColorFillLayerChangeCommand::UndoExecute(KestCommandData* data)
{
    Apply(data, false);
}

void ColorFillLayerChangeCommand::Apply(KestCommandData* data, bool redo)
{
    if (!data || data->GetDataType() != KestDataType_ColorFillLayerChangeCommandData || !m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command. No Document or No CommandData."));
        return;
    }
    auto* change = static_cast<ColorFillLayerChangeCommandData*>(data);
    QColor color;
    unsigned int index = 0;
    if (!(redo ? change->GetNewColor(color) : change->GetPrevColor(color)) || !change->GetLayerID(index))
        return;
    int fillType = -1;
    // The layer is tested as it is now, since the index may point to another kind of layer. A
    // refused step changes no colour, steps no state and emits no signal.
    if (m_document->GetLayerType(index) != KTDocumentInterface::ColorFillLayer ||
        !m_document->GetFillType(index, fillType) || fillType != 0)
        return;
    m_document->SetFillColor(index, color);
    KestStepDocumentState(m_document, redo ? +1 : -1);
    // Emitted last, so directly connected receivers find the colour and the state already updated.
    emit m_document->LayerDataChanged(index);
}
