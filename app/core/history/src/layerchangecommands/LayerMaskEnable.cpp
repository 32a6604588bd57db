#include "LayerMaskEnable.h"

#include "EmptyCommandData.h"
#include "KestCommandSupport.h"

LayerMaskEnable::LayerMaskEnable(KTDocumentInterface* document, unsigned int index, bool enable)
    : m_document(document)
    , m_index(index)
    , m_enable(enable)
{
    SetCommandData(new EmptyCommandData);
}

LayerMaskEnable::~LayerMaskEnable() = default;

void LayerMaskEnable::RedoExecute(KestCommandData*)
{
    if (!m_document)
        return;
    m_switched = m_document->HasLayerMask(m_index) && m_document->IsMaskEnabled(m_index) != m_enable;
    if (!m_switched)
        return;
    m_document->SetMaskEnabled(m_index, m_enable);
    KestStepDocumentState(m_document, +1);
}

void LayerMaskEnable::UndoExecute(KestCommandData*)
{
    if (!m_document || !m_switched)
        return;
    m_document->SetMaskEnabled(m_index, !m_enable);
    m_switched = false;
    KestStepDocumentState(m_document, -1);
}
