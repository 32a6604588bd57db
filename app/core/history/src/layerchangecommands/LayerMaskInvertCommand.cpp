#include "LayerMaskInvertCommand.h"

#include "KestCommandSupport.h"
#include "MaskInvertFake.h"

LayerMaskInvertCommand::LayerMaskInvertCommand(KTDocumentInterface* document)
    : m_document(document)
{
    SetCommandData(new MaskInvertFake);
}

LayerMaskInvertCommand::~LayerMaskInvertCommand() = default;

void LayerMaskInvertCommand::addLayerId(unsigned int index)
{
    m_layers.append(index);
}

void LayerMaskInvertCommand::RedoExecute(KestCommandData*)
{
    Flip(+1);
}

void LayerMaskInvertCommand::UndoExecute(KestCommandData*)
{
    Flip(-1);
}

void LayerMaskInvertCommand::Flip(int step)
{
    if (!m_document)
        return;
    KestWaitCursor cursor;
    for (unsigned int index : qAsConst(m_layers)) {
        bool maskType = true;
        if (!m_document->GetMaskType(index, maskType))
            continue;
        m_document->SetMaskType(index, !maskType);
        m_document->LayerMaskChangedExternal(index);
    }
    m_document->BlendRect(QRect());
    KestStepDocumentState(m_document, step);
}
