/*
 * Steps the document state by one, up or down, when Redo or Undo answers true; with the flag
 * false, the first redo steps it without calling Redo. Null data or data of another type reaches
 * neither.
 */
#include "KestFirstRedoCommand.h"

#include "KestCommandData.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

KestFirstRedoCommand::KestFirstRedoCommand(KTDocumentInterface* document, bool flag, unsigned int dataType)
    : m_document(document)
    , m_firstRedo(flag)
    , m_dataType(dataType)
{
}

bool KestFirstRedoCommand::Check(KestCommandData* data) const
{
    if (!data || data->GetDataType() != m_dataType) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return false;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command."));
        return false;
    }
    return true;
}

void KestFirstRedoCommand::RedoExecute(KestCommandData* data)
{
    if (!Check(data))
        return;
    if (!m_firstRedo) {
        // The caller has made the change; this redo records it.
        m_firstRedo = true;
        KestStepDocumentState(m_document, +1);
        return;
    }
    if (Redo(data))
        KestStepDocumentState(m_document, +1);
}

void KestFirstRedoCommand::UndoExecute(KestCommandData* data)
{
    // Set before the check, so after an undo, even a refused one, the next redo makes the change
    // through Redo instead of just counting it.
    m_firstRedo = true;
    if (Check(data) && Undo(data))
        KestStepDocumentState(m_document, -1);
}
