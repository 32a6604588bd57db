#include "GuideCommand.h"

#include "GuideCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <GuideItem.h>

#include <QLineF>

GuideCommand::GuideCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

void GuideCommand::RedoExecute(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_GuideCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command."));
        return;
    }
    if (!m_firstRedo) {
        // The view has already changed its guides; this redo records it.
        m_firstRedo = true;
        KestStepDocumentState(m_document, +1);
        return;
    }
    if (Emit(data, true))
        KestStepDocumentState(m_document, +1);
}

void GuideCommand::UndoExecute(KestCommandData* data)
{
    m_firstRedo = true;
    if (!data || data->GetDataType() != KestDataType_GuideCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command."));
        return;
    }
    if (Emit(data, false))
        KestStepDocumentState(m_document, -1);
}

bool GuideCommand::Emit(KestCommandData* data, bool redo)
{
    auto* guideData = static_cast<GuideCommandData*>(data);
    GuideCommandData::GuideActionType action = GuideCommandData::Insert;
    if (!guideData->GetActionType(action)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return false;
    }
    switch (action) {
    case GuideCommandData::Insert:
    case GuideCommandData::Clear: {
        QMap<int, GuideItem> guides;
        if (!guideData->GetGuides(guides)) {
            KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
            return false;
        }
        if ((action == GuideCommandData::Insert) == redo)
            emit m_document->EmitInsertGuides(guides);
        else
            emit m_document->EmitClearGuides(guides.keys());
        return true;
    }
    case GuideCommandData::Move: {
        QList<int> keys;
        QList<QLineF> lines;
        if (!guideData->GetIndexes(keys) ||
            !(redo ? guideData->GetRedoLines(lines) : guideData->GetUndoLines(lines))) {
            KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
            return false;
        }
        emit m_document->EmitMoveGuides(keys, lines);
        return true;
    }
    }
    // An action no caller records: nothing happens either way, so the
    // document state stays where it is in both directions.
    KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
    return false;
}
