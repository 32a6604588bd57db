#include "ColorCommand.h"

#include "ColorCommandData.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <KTDocumentModel.h>

namespace {

// The data as colour data: the id is shared with the solid fill records.
ColorCommandData* ColorData(KestCommandData* data)
{
    return dynamic_cast<ColorCommandData*>(data);
}

} // namespace

ColorCommand::ColorCommand(KTDocumentModel* model)
    : m_model(model)
{
}

ColorCommand::~ColorCommand() = default;

void ColorCommand::SaveColors(QList<QColor> colors)
{
    m_savedColors = std::move(colors);
}

void ColorCommand::RedoExecute(KestCommandData* data)
{
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    ColorCommandData* color = ColorData(data);
    if (!document || !color)
        return;
    const QList<int> indexes = color->GetLayerIndexes();
    if (indexes.isEmpty()) {
        KEST_LOG_DEBUG(QStringLiteral("It is not possible to redo the color due to the index."));
        return;
    }
    const QColor label = color->GetColor();
    if (!label.isValid()) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot redo color."));
        return;
    }
    QList<QColor> previous;
    for (int index : indexes) {
        previous.append(document->GetLayerColor(uint(index)));
        document->SetLayerColor(uint(index), label);
    }
    SaveColors(previous);
    KestStepDocumentState(document, +1);
}

void ColorCommand::UndoExecute(KestCommandData* data)
{
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    ColorCommandData* color = ColorData(data);
    if (!document || !color)
        return;
    const QList<int> indexes = color->GetLayerIndexes();
    if (indexes.isEmpty()) {
        KEST_LOG_DEBUG(QStringLiteral("It is not possible to undo the color due to the index."));
        return;
    }
    // Only what a redo changed is put back, and counted.
    if (m_savedColors.isEmpty())
        return;
    for (int k = 0; k < indexes.size() && k < m_savedColors.size(); ++k)
        document->SetLayerColor(uint(indexes[k]), m_savedColors[k]);
    SaveColors({});
    KestStepDocumentState(document, -1);
}
