/*
 * Applies and reverts a paint change on a layer's mask by handing the record to KestPaintRedo and
 * KestPaintUndo with the Mask target.
 */
#include "LayerMaskPaintCommand.h"

#include "KestPaintExecution.h"

LayerMaskPaintCommand::LayerMaskPaintCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

LayerMaskPaintCommand::~LayerMaskPaintCommand() = default;

void LayerMaskPaintCommand::RedoExecute(KestCommandData* data)
{
    // m_firstRedo goes by reference: if it starts false, the first call only announces the change
    // and sets it true, and later calls write the pixels.
    KestPaintRedo(KestPaintTarget::Mask, m_document, data, m_firstRedo);
}

void LayerMaskPaintCommand::UndoExecute(KestCommandData* data)
{
    KestPaintUndo(KestPaintTarget::Mask, m_document, data);
}
