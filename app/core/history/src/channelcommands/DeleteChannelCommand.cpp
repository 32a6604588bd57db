/*
 * Deletes a set of alpha channels and brings them back from the name, position and image kept in
 * DeleteChannelCommandData. Redo removes the channels by number and, if the panel has no selection
 * left, selects the composite rows. Undo inserts each channel at its old number and restores its
 * position. Both return early, leaving the document state alone, if the document or data is
 * missing or of another type.
 */
#include "DeleteChannelCommand.h"

#include "DeleteChannelCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLoggedExceptions.h"

#include <KTChannelModel.h>

#include <QItemSelectionModel>

#include <algorithm>

DeleteChannelCommand::DeleteChannelCommand(KTDocumentInterface* document, QItemSelectionModel* selection)
    : m_document(document)
    , m_selection(selection)
{
}

void DeleteChannelCommand::RedoExecute(KestCommandData* data)
{
    if (!m_document || !data || data->GetDataType() != KestDataType_DeleteChannelCommandData)
        return;
    // Sorting works on a local list, so the order held by the data, which undo walks, stays as it
    // is.
    QList<unsigned int> channels = static_cast<DeleteChannelCommandData*>(data)->GetChannels();
    // Highest first: deleting a channel never shifts one still to go.
    std::sort(channels.begin(), channels.end(), std::greater<unsigned int>());
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        // With channels 2 and 5, channel 5 goes first; were 2 deleted first, the old 5 would have
        // become 4. A channel that fails to delete is logged and the rest still go.
        for (unsigned int channel : channels)
            if (!m_document->DeleteChannel(channel))
                KEST_LOG_DEBUG(QStringLiteral("Error to delete alpha channel id = %1.").arg(channel));
        KTChannelModel* model = m_document->GetChannelModel();
        if (m_selection && model && !m_selection->hasSelection()) {
            // The panel shows the composite again.
            const int composite = model->GetCompositeChannelsCount();
            // The range is inclusive: 3 composite channels select rows 0 to 2, and a count of 0
            // selects nothing.
            if (composite > 0)
                m_selection->select(QItemSelection(model->index(0, 0), model->index(composite - 1, 0)),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    });
    KestStepDocumentState(m_document, +1);
}

void DeleteChannelCommand::UndoExecute(KestCommandData* data)
{
    if (!m_document || !data || data->GetDataType() != KestDataType_DeleteChannelCommandData)
        return;
    auto* removed = static_cast<DeleteChannelCommandData*>(data);
    KestLogAndGoOn(__FILE__, __LINE__, [&] {
        // Lowest first: each channel returns after the lower ones and takes
        // its old number.
        for (unsigned int channel : removed->GetChannels()) {
            QString name;
            QPoint position;
            VLImageRGBA32 image;
            // A channel without stored undo data is skipped, and the others are still restored.
            if (!removed->GetUndoData(channel, name, position, image))
                continue;
            if (m_document->InsertChannelWithImage(name, image, channel)) {
                // The position can be set only after the insertion, as it addresses the new
                // channel by its number.
                m_document->SetChannelPosition(channel, position);
                m_document->ChannelChangedExternal(channel);
            } else {
                KEST_LOG_DEBUG(QStringLiteral("Error to create new alpha channel id = %1.").arg(channel));
            }
        }
    });
    KestStepDocumentState(m_document, -1);
}
