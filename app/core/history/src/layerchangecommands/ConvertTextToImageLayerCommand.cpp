/*
 * Turns a text layer into a raster layer and can bring the text back. What the conversion drops is
 * kept in m_text; undo merges it with the current state of the raster layer, deletes that layer
 * and inserts the merged one at the same index. m_converted ties the steps together, so undo does
 * nothing unless the last redo succeeded. The selection is copied before the layer changes in both
 * directions.
 */
#include "ConvertTextToImageLayerCommand.h"

#include "KestCommandSupport.h"
#include "LayerDuplicateCommandData.h"
#include "LogDebug.h"

ConvertTextToImageLayerCommand::ConvertTextToImageLayerCommand(KTDocumentInterface* document, unsigned int index,
                                                               QItemSelectionModel* selection)
    : m_document(document)
    , m_index(index)
    , m_selectionData(new LayerDuplicateCommandData(selection))
{
    m_selectionData->SetLayerId(index);
    SetCommandData(m_selectionData);
    PrepareUndoData();
}

ConvertTextToImageLayerCommand::~ConvertTextToImageLayerCommand() = default;

// Runs at construction and again in each redo, so m_text matches the layer as it stands right
// before the conversion. For a layer that is not text, the earlier contents of m_text stay.
void ConvertTextToImageLayerCommand::PrepareUndoData()
{
    if (!m_document || m_document->GetLayerType(m_index) != KTDocumentInterface::TextLayer)
        return;
    InitLayerDataItem(m_index, m_document, m_text);
    // The pixels and the mask stay with the converted layer; the command
    // keeps only what the conversion drops.
    m_text.layerImage = VLImageRGBA32();
    m_text.maskImage = VLImageRGBA32();
}

void ConvertTextToImageLayerCommand::RedoExecute(KestCommandData*)
{
    if (!m_document)
        return;
    m_selectionData->copyCurrentSelection();
    // Must come before the conversion; afterwards the layer is no longer text and there would be
    // nothing to capture.
    PrepareUndoData();
    m_converted = m_document->ConvertTextLayerToRaster(m_index);
    if (!m_converted)
        KEST_LOG_DEBUG(QStringLiteral("ConvertTextToImageLayerCommand::RedoExecute: Bed conversation operation on layer"));
    m_selectionData->selectNew();
    m_selectionData->swapSelection();
    if (m_converted)
        KestStepDocumentState(m_document, +1);
}

void ConvertTextToImageLayerCommand::UndoExecute(KestCommandData*)
{
    if (!m_document || !m_converted)
        return;
    m_selectionData->copyCurrentSelection();
    LayerDataItem layer;
    InitLayerDataItem(m_index, m_document, layer);
    // The copy brings the text parts, and the assignments below replace what both layer kinds
    // share with the raster layer's present values. A layer at opacity 0.5 now therefore returns
    // as text at 0.5, whatever m_text had stored.
    LayerDataItem text = m_text;
    text.index = m_index;
    text.layerOffset = layer.layerOffset;
    text.layerImage = layer.layerImage;
    text.name = layer.name;
    text.blendMode = layer.blendMode;
    text.colorLabel = layer.colorLabel;
    text.opacity = layer.opacity;
    text.visible = layer.visible;
    text.hasMask = layer.hasMask;
    text.maskLinked = layer.maskLinked;
    text.maskEnabled = layer.maskEnabled;
    text.clippingMask = layer.clippingMask;
    text.group = layer.group;
    text.maskOffset = layer.maskOffset;
    text.maskImage = layer.maskImage;
    text.maskType = layer.maskType;
    // Locks and clipping masks are read while the layer still exists, because they are put back
    // separately from the layer item after it has been deleted and inserted.
    const unsigned int locks = m_document->GetLayerLocks(m_index);
    const QList<unsigned int> clippingMasks = m_document->GetClippingMaskLayers();
    {
        // The suspension object lives until the closing brace, so it spans the deletion, the
        // insertion and the restoring of locks and masks.
        KestBlendingSuspension blending(m_document);
        m_document->DeleteLayer(m_index);
        InsertLayerDataItem(m_document, text);
        m_document->SetLayerLocks(m_index, locks);
        // The list covers the whole document, so the other layers' clipping state is restored too,
        // not just this layer's.
        KestRestoreClippingMasks(m_document, clippingMasks);
        m_document->LayerDataChangedExternal(m_index);
    }
    // A further undo without a new redo now stops at the first test.
    m_converted = false;
    m_selectionData->selectNew();
    m_selectionData->swapSelection();
    KestStepDocumentState(m_document, -1);
}
