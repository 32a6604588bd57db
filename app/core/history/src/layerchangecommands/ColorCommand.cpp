#include "ColorCommand.h"

#include "ColorCommandData.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <KTDocumentModel.h>

namespace {

// What a step works on: the model's document, the data as colour data (the
// id is shared with the solid fill records) and its layers; false without
// one of them, logging `noIndex` when the layers are missing.
struct ColorStep
{
    KTDocumentInterface* document = nullptr;
    ColorCommandData* data = nullptr;
    QList<int> indexes;

    bool Take(KTDocumentModel* model, KestCommandData* given, const QString& noIndex)
    {
        document = model ? model->GetDocument() : nullptr;
        data = dynamic_cast<ColorCommandData*>(given);
        if (!document || !data)
            return false;
        indexes = data->GetLayerIndexes();
        if (indexes.isEmpty()) {
            KEST_LOG_DEBUG(noIndex);
            return false;
        }
        return true;
    }
};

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
    ColorStep step;
    if (!step.Take(m_model, data, QStringLiteral("It is not possible to redo the color due to the index.")))
        return;
    const QColor label = step.data->GetColor();
    if (!label.isValid()) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot redo color."));
        return;
    }
    QList<QColor> previous;
    for (int index : step.indexes) {
        previous.append(step.document->GetLayerColor(uint(index)));
        step.document->SetLayerColor(uint(index), label);
    }
    SaveColors(previous);
    KestStepDocumentState(step.document, +1);
}

void ColorCommand::UndoExecute(KestCommandData* data)
{
    ColorStep step;
    if (!step.Take(m_model, data, QStringLiteral("It is not possible to undo the color due to the index.")))
        return;
    // Only what a redo changed is put back, and counted.
    if (m_savedColors.isEmpty())
        return;
    for (int k = 0; k < step.indexes.size() && k < m_savedColors.size(); ++k)
        step.document->SetLayerColor(uint(step.indexes[k]), m_savedColors[k]);
    SaveColors({});
    KestStepDocumentState(step.document, -1);
}
