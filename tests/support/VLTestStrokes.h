#pragma once

// A stroke as a brush leaves it, for tests of the history: a block painted
// into a layer and one "Brush tool" step that takes it back, pushed on the
// given stack; and the rows a stack shows.

#include <KTDocumentInterface.h>
#include <KTRGBA32i.h>
#include <KestUndoStack.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <VLImage.h>

#include <QRect>
#include <QStringList>

namespace VLTest {

// The layer's pixels after the stroke.
inline VLImageRGBA32 PushStroke(KTDocumentInterface* document, KestUndoStack* history, const QRect& block,
                                uint layer = 1, KTRGBA32i colour = KTRGBA32i(250, 20, 20))
{
    const VLImageRGBA32* current = document->GetLayerImageForRead(layer);
    const VLImageRGBA32 before = current ? current->Clone(false) : VLImageRGBA32();
    VLImageRGBA32 after = before.Clone(false);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            after.SetPixel(x, y, colour);
    auto* data = new LayerPaintCommandData;
    data->SetLayerID(layer);
    const QRect layerRect = document->GetLayerRect(layer);
    data->SetUndoGeometry(layerRect);
    data->SetRedoGeometry(layerRect);
    data->SetUndoImage(before, QRect());
    data->SetRedoImage(after, QRect());
    auto* command = new LayerPaintCommand(document, true);
    command->SetCommandData(data);
    command->setText(QStringLiteral("Brush tool"));
    history->push(command);
    return after;
}

// The rows' texts from row `from` on.
inline QStringList HistoryRows(const KestUndoStack* history, int from = 0)
{
    QStringList rows;
    for (int row = from; row < history->count(); ++row)
        rows << history->GetItemMeta(row, 0).toString();
    return rows;
}

} // namespace VLTest
