/*
 * Switches the document's style between two full snapshots of name, UID and effects. Record takes
 * the redo snapshot from the live style proxy, and Apply writes either one back by removing the
 * rows and adding the stored effects in order. With skipFirstRedo set, one redo passes without
 * applying anything.
 */
#include "KTStyleChangeModelCommand.h"

#include "KTStyleChangeModelCommandData.h"
#include "KestCommandDataType.h"
#include "KestStyleRecords.h"

#include <KTStyleProxy.h>

KTStyleChangeModelCommand::KTStyleChangeModelCommand(KTDocumentInterface* document, bool skipFirstRedo)
    : KestPropertyCommand(document, KestDataType_KTStyleChangeModelCommandData, typeid(KTStyleChangeModelCommandData),
                          QStringLiteral("Command error. No Docuemnt or No CommandData."))
    , m_skip(skipFirstRedo)
{
}

void KTStyleChangeModelCommand::RedoExecute(KestCommandData* data)
{
    if (m_skip) {
        // The panel has loaded the new style already.
        m_skip = false;
        // The step is still counted, though the data is neither checked nor applied.
        if (Document())
            StepState(+1);
        return;
    }
    KestPropertyCommand::RedoExecute(data);
}

void KTStyleChangeModelCommand::Record(KestCommandData* data)
{
    auto* change = static_cast<KTStyleChangeModelCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    if (!proxy)
        return;
    change->SetRedoStyleName(proxy->GetStyleName());
    change->SetRedoStyleUID(proxy->GetStyleUID());
    // Without this a second recording would append its effects to those of the first.
    change->ClearRedoData();
    for (const KestStyleEffect& effect : KestEffectsOf(*proxy))
        change->AddRedoEffect(effect.uid, effect.data, effect.enabled);
}

bool KTStyleChangeModelCommand::Apply(KestCommandData* data, bool redo)
{
    // An undo ends the skipping too, so that the redo after it really applies the style.
    if (!redo)
        m_skip = false;
    auto* change = static_cast<KTStyleChangeModelCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    // A count of 0 is a valid snapshot of a style without effects and leaves the proxy with no
    // rows. The check below comes before the first change, so a refused step alters nothing.
    const int count = redo ? change->GetRedoEffectCount() : change->GetUndoEffectCount();
    // No payload (an undo file that could not be read): the user's style
    // stays as it is.
    if (!proxy || count < 0)
        return false;
    proxy->SetStyleName(redo ? change->GetRedoStyleName() : change->GetUndoStyleName());
    proxy->SetStyleUID(redo ? change->GetRedoStyleUID() : change->GetUndoStyleUID());
    proxy->removeRows(0, proxy->rowCount());
    for (int i = 0; i < count; ++i) {
        QString uid;
        QByteArray effect;
        bool enabled = false;
        if (redo ? change->GetRedoEffect(i, uid, effect, enabled) : change->GetUndoEffect(i, uid, effect, enabled))
            proxy->AddEffect(uid, effect, enabled);
    }
    return true;
}
