/*
 * Changes the data and enabled flag of the effects a style already has, without adding or removing
 * rows. Record stores the proxy's present values as the redo side, and Apply writes one side back
 * row by row. No UIDs are kept, so rows are matched by position alone.
 */
#include "KTStyleChangeModelParamsCommand.h"

#include "KTStyleChangeModelParamsCommandData.h"
#include "KestCommandDataType.h"
#include "KestStyleRecords.h"
#include "LogDebug.h"

#include <KTStyleProxy.h>

KTStyleChangeModelParamsCommand::KTStyleChangeModelParamsCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_KTStyleChangeModelParamsCommandData,
                          typeid(KTStyleChangeModelParamsCommandData),
                          QStringLiteral("Command error. No Docuemnt or No CommandData."))
{
}

void KTStyleChangeModelParamsCommand::Record(KestCommandData* data)
{
    auto* change = static_cast<KTStyleChangeModelParamsCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    if (!proxy)
        return;
    // Effects left from an earlier recording would double the count and make the row check in
    // Apply fail.
    change->ClearRedoData();
    for (const KestStyleEffect& effect : KestEffectsOf(*proxy))
        change->AddRedoEffect(effect.data, effect.enabled);
}

bool KTStyleChangeModelParamsCommand::Apply(KestCommandData* data, bool redo)
{
    auto* change = static_cast<KTStyleChangeModelParamsCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    const int count = redo ? change->GetRedoEffectCount() : change->GetUndoEffectCount();
    if (!proxy || count < 0)
        return false;
    // With three recorded effects and four rows, position no longer tells which effect a value
    // belongs to, so nothing is written.
    if (proxy->rowCount() != count) {
        KEST_LOG_DEBUG(QStringLiteral("Cammand sequence was broken."));
        return false;
    }
    for (int row = 0; row < count; ++row) {
        QByteArray effect;
        bool enabled = false;
        if (!(redo ? change->GetRedoEffect(row, effect, enabled) : change->GetUndoEffect(row, effect, enabled)))
            continue;
        const QModelIndex index = proxy->index(row, 0);
        proxy->SetSessionData(index, effect);
        proxy->SetEnabled(index, enabled);
    }
    return true;
}
