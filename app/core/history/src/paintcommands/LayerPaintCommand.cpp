/*
 * Applies and reverts a paint change on a layer's own image through the routines the mask command
 * uses, here with the Layer target.
 */
#include "LayerPaintCommand.h"

#include "KestPaintExecution.h"

LayerPaintCommand::LayerPaintCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

LayerPaintCommand::~LayerPaintCommand() = default;

void LayerPaintCommand::RedoExecute(KestCommandData* data)
{
    // Constructed with the flag true, the command writes the recorded pixels on its very first
    // redo.
    KestPaintRedo(KestPaintTarget::Layer, m_document, data, m_firstRedo);
}

void LayerPaintCommand::UndoExecute(KestCommandData* data)
{
    KestPaintUndo(KestPaintTarget::Layer, m_document, data);
}
