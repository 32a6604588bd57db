/*
 * Adds an alpha channel on redo and deletes it by number on undo. Redo makes either a new channel
 * or one filled from the selection mask, then writes the number really used back into the data.
 * Undo reads that number, so it depends on the redo that ran before it. Both finish by stepping
 * the document state, by +1 and -1, but a call turned away by the opening checks leaves the state
 * alone.
 */
#include "InsertChannelCommand.h"

#include "InsertChannelCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"

#include <KTDocumentSelectionLockerForRead.h>

#include <algorithm>

InsertChannelCommand::InsertChannelCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

void InsertChannelCommand::RedoExecute(KestCommandData* data)
{
    // The type check is what makes the static_cast below valid.
    if (!m_document || !data || data->GetDataType() != KestDataType_InsertChannelCommandData)
        return;
    auto* insert = static_cast<InsertChannelCommandData*>(data);
    const unsigned int number = insert->GetChannelNumber();
    const QString name = insert->GetChannelName();
    // The data answers ~0u when it has no payload, so there is no number to work with.
    if (number == ~0u)
        return;
    // The document appends a channel asked for past the end: the data then
    // names the channel that was made, so that undo takes that one away.
    const unsigned int at = std::min(number, m_document->GetChannelCount());
    auto made = [&] {
        if (at != number)
            insert->SetChannelNumber(at);
    };
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        switch (insert->GetActionType()) {
        case InsertChannelCommandData::NewChannel:
            if (m_document->InsertChannel(name, at))
                made();
            else
                KEST_LOG_DEBUG(QStringLiteral("Error to create new alpha channel id = %1").arg(number));
            break;
        case InsertChannelCommandData::SaveSelection: {
            // Held to the end of this case, so it spans the reading of both the mask and the
            // selection geometry.
            KTDocumentSelectionLockerForRead locker(m_document);
            if (m_document->InsertChannelWithImage(name, m_document->GetSelectionMask(), at)) {
                made();
                // Uses the clamped index, since the requested number may lie past the end.
                m_document->SetChannelPosition(at, m_document->GetSelectionGeometry().topLeft());
                m_document->ChannelChangedExternal(at);
            } else {
                KEST_LOG_DEBUG(QStringLiteral("Error to create new alpha channel id = %1").arg(number));
            }
            break;
        }
        default:
            KEST_LOG_DEBUG(QStringLiteral("Unknown error."));
            break;
        }
    });
    KestStepDocumentState(m_document, +1);
}

void InsertChannelCommand::UndoExecute(KestCommandData* data)
{
    if (!m_document || !data || data->GetDataType() != KestDataType_InsertChannelCommandData)
        return;
    const unsigned int number = static_cast<InsertChannelCommandData*>(data)->GetChannelNumber();
    if (number == ~0u)
        return;
    if (!m_document->DeleteChannel(number))
        KEST_LOG_DEBUG(QStringLiteral("Error to delete alpha channel id = %1").arg(number));
    KestStepDocumentState(m_document, -1);
}
