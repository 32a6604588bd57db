/*
 * Turns recorded guide edits into signals on the document, which is how guides are inserted,
 * cleared or moved. Emit reads the action from the data, picks the signal for the direction, and
 * returns false without emitting if something it needs cannot be read.
 */
#include "GuideCommand.h"

#include "GuideCommandData.h"
#include "KestCommandDataType.h"
#include "LogDebug.h"

#include <GuideItem.h>
#include <KTDocumentInterface.h>

#include <QLineF>

GuideCommand::GuideCommand(KTDocumentInterface* document, bool flag)
    : KestFirstRedoCommand(document, flag, KestDataType_GuideCommandData)
{
}

bool GuideCommand::Emit(KestCommandData* data, bool redo)
{
    // The cast relies on data of the type the constructor hands to the base class.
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
        // Insert and Clear mirror each other: redoing an insert and undoing a clear both insert,
        // the other two pairings clear. Clearing needs just the keys, inserting the full items.
        if ((action == GuideCommandData::Insert) == redo)
            emit Document()->EmitInsertGuides(guides);
        else
            emit Document()->EmitClearGuides(guides.keys());
        return true;
    }
    case GuideCommandData::Move: {
        QList<int> keys;
        QList<QLineF> lines;
        // Only the lines for the requested direction are read.
        if (!guideData->GetIndexes(keys) ||
            !(redo ? guideData->GetRedoLines(lines) : guideData->GetUndoLines(lines))) {
            KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
            return false;
        }
        emit Document()->EmitMoveGuides(keys, lines);
        return true;
    }
    }
    // An action no caller records: nothing happens either way, so the
    // document state stays where it is in both directions.
    KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
    return false;
}
