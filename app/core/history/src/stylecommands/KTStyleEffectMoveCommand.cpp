/*
 * Moves one effect between two rows of the style. The stored destination counts rows as they were
 * before the move, so Apply first works out the final row; undo then swaps the two ends.
 */
#include "KTStyleEffectMoveCommand.h"

#include "KTStyleEffectMoveCommandData.h"
#include "KestCommandDataType.h"
#include "KestStyleRecords.h"

#include <KTStyleProxy.h>

KTStyleEffectMoveCommand::KTStyleEffectMoveCommand(KTDocumentInterface* document, bool firstRedoFlag)
    : KestPropertyCommand(document, KestDataType_KTStyleEffectMoveCommandData, typeid(KTStyleEffectMoveCommandData),
                          QStringLiteral("Command error. No Docuemnt or No CommandData."))
    , m_firstRedo(firstRedoFlag)
{
}

bool KTStyleEffectMoveCommand::Apply(KestCommandData* data, bool redo)
{
    if (redo && !m_firstRedo) {
        // The model made the move; this redo records it.
        m_firstRedo = true;
        return true;
    }
    // An undo sets this as well, so the redo after it does the move itself.
    m_firstRedo = true;
    auto* move = static_cast<KTStyleEffectMoveCommandData*>(data);
    KTStyleProxy* proxy = KestStyleProxyOf(Document());
    const int source = move->GetSourceRow();
    const int destination = move->GetDestinationRow();
    if (!proxy || source < 0 || destination < 0)
        return false;
    // Taking the effect out shifts the later rows up: source 1 with destination 3 ends in row 2,
    // while source 3 with destination 1 ends in row 1.
    const int moved = source < destination ? destination - 1 : destination;
    const KestStyleEffect effect{move->GetEffectUID(), move->GetEffectData(), move->GetEnabled()};
    return redo ? KestMoveEffect(*proxy, source, moved, effect) : KestMoveEffect(*proxy, moved, source, effect);
}
