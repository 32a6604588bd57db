#pragma once

// Turns a text layer into a raster layer in place under undo: redo asks the
// document to convert it (its rendered pixels stay as an ordinary raster
// layer, with its mask, properties, group and clipping), undo puts a text
// layer back at the index with every text setting the layer had before the
// redo and everything else the raster layer has then: pixels and position,
// mask, opacity, blend mode, visibility, label, group, locks and the
// clipping masks of the document. The panel's selection follows
// (SelectionData, through the command's LayerDuplicateCommandData).
//
// The text settings are read at construction and again by every redo that
// finds the layer still a text layer. A redo that cannot convert (no text
// layer at the index) changes and steps nothing, and neither does its undo.

#include "KestCommand.h"
#include "LayerDataItem.h"

class KTDocumentInterface;
class LayerDuplicateCommandData;
class QItemSelectionModel;

class ConvertTextToImageLayerCommand : public KestCommand
{
public:
    ConvertTextToImageLayerCommand(KTDocumentInterface* document, unsigned int index, QItemSelectionModel* selection);
    ~ConvertTextToImageLayerCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    // Reads the text settings of the layer, when it is a text layer.
    void PrepareUndoData();

    KTDocumentInterface* m_document;
    unsigned int m_index;
    // The text layer's settings (no pixels: the raster layer keeps them).
    LayerDataItem m_text;
    // The command's own data object, for the panel's selection.
    LayerDuplicateCommandData* m_selectionData;
    // The last redo converted the layer.
    bool m_converted = false;
};
