/*
 * Removes an effect from the style on redo and puts it back on undo from the stored UID, data and
 * enabled flag. The m_removed flag ties the two together.
 */
#include "KTStyleEffectRemoveCommand.h"

#include "KTStyleEffectRemoveCommandData.h"
#include "KestCommandDataType.h"
#include "KestStyleRecords.h"

#include <KTStyleProxy.h>

KTStyleEffectRemoveCommand::KTStyleEffectRemoveCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_KTStyleEffectRemoveCommandData,
                          typeid(KTStyleEffectRemoveCommandData),
                          QStringLiteral("Command error. No Docuemnt or No CommandData."))
{
}

bool KTStyleEffectRemoveCommand::Apply(KestCommandData* data, bool redo)
{
    auto* remove = static_cast<KTStyleEffectRemoveCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    const int row = remove->GetRow();
    if (row == -1 || !proxy)
        return false;
    if (redo) {
        // The UID has to match, so that a row now holding a different effect is not deleted.
        if (!KestHoldsEffect(*proxy, row, remove->GetEffectUID()))
            return false;
        proxy->removeRow(row);
        m_removed = true;
        return true;
    }
    // Without a removal to reverse, inserting would leave the style with a second copy.
    if (!m_removed ||
        !proxy->InsertEffect(row, remove->GetEffectUID(), remove->GetEffectData(), remove->GetEnabled()))
        return false;
    m_removed = false;
    return true;
}
