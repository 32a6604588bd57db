#include "LayerMaskDisableEnableCommand.h"

#include "KestCommandSupport.h"
#include "LayerDuplicateCommandData.h"

LayerMaskDisableEnableCommand::LayerMaskDisableEnableCommand(KTDocumentInterface* document)
    : m_document(document)
{
    // The smallest data there is; given a value, so the history has a
    // payload to write and does not try again at every step.
    auto* data = new LayerDuplicateCommandData(nullptr);
    data->SetLayerId(0);
    SetCommandData(data);
}

LayerMaskDisableEnableCommand::~LayerMaskDisableEnableCommand() = default;

void LayerMaskDisableEnableCommand::addLayerId(unsigned int index)
{
    m_layers.append(index);
}

bool LayerMaskDisableEnableCommand::Toggle()
{
    bool switched = false;
    for (unsigned int index : qAsConst(m_layers)) {
        if (!m_document->HasLayerMask(index))
            continue;
        m_document->SetMaskEnabled(index, !m_document->IsMaskEnabled(index));
        switched = true;
    }
    return switched;
}

void LayerMaskDisableEnableCommand::RedoExecute(KestCommandData*)
{
    if (!m_document)
        return;
    m_switched = Toggle();
    if (m_switched)
        KestStepDocumentState(m_document, +1);
}

void LayerMaskDisableEnableCommand::UndoExecute(KestCommandData*)
{
    if (!m_document || !m_switched)
        return;
    Toggle();
    m_switched = false;
    KestStepDocumentState(m_document, -1);
}
