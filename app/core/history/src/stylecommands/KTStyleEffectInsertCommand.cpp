/*
 * Inserts an effect into the style on redo and takes it out again on undo. Redo notes the row it
 * really used, and undo works from that note instead of the stored row.
 */
#include "KTStyleEffectInsertCommand.h"

#include "KTStyleEffectInsertCommandData.h"
#include "KestCommandDataType.h"
#include "KestStyleRecords.h"

#include <KTStyleProxy.h>

#include <algorithm>

KTStyleEffectInsertCommand::KTStyleEffectInsertCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_KTStyleEffectInsertCommandData,
                          typeid(KTStyleEffectInsertCommandData),
                          QStringLiteral("Command error. No Docuemnt or No CommandData."))
{
}

bool KTStyleEffectInsertCommand::Apply(KestCommandData* data, bool redo)
{
    auto* insert = static_cast<KTStyleEffectInsertCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    const int row = insert->GetRow();
    if (row == -1 || !proxy)
        return false;
    if (redo) {
        // The style places a row past its end at its end.
        const int at = std::clamp(row, 0, proxy->rowCount());
        if (!proxy->InsertEffect(at, insert->GetEffectUID(), insert->GetEffectData(), insert->GetEnabled()))
            return false;
        // In a style of three rows a stored row of 7 becomes 3; undo needs the 3.
        m_insertedRow = at;
        return true;
    }
    // Undo removes nothing if no insert is pending or another effect now sits in that row.
    if (m_insertedRow < 0 || !KestHoldsEffect(*proxy, m_insertedRow, insert->GetEffectUID()))
        return false;
    proxy->removeRow(m_insertedRow);
    m_insertedRow = -1;
    return true;
}
