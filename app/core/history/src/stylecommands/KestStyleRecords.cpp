/*
 * Reads and writes the effect records used by the style commands, and bridges between those
 * records and the rows of a live KTStyleProxy. Lists are stored as a count followed by their
 * entries. KestEffectsOf takes a snapshot of all rows, while KestHoldsEffect and KestMoveEffect
 * check a row's UID before it is acted on.
 */
#include "KestStyleRecords.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestRecordFields.h"

#include <KTDocumentInterface.h>
#include <KTStyleProxy.h>

namespace {

// Nothing in the output tells whether a UID was written, so writer and reader have to agree on
// withUID.
bool WriteEffect(IWriter* writer, const KestStyleEffect& effect, bool withUID)
{
    return (!withUID || writer->Write(effect.uid)) && writer->Write(effect.data) &&
           KestWriteFlag(writer, effect.enabled);
}

bool ReadEffect(IReader* reader, KestStyleEffect& effect, bool withUID)
{
    return (!withUID || reader->Read(effect.uid)) && reader->Read(effect.data) && KestReadFlag(reader, effect.enabled);
}

} // namespace

bool KestEffectRecord::Write(IWriter* writer, bool withDestination) const
{
    return writer->Write(row) && (!withDestination || writer->Write(destination)) && WriteEffect(writer, effect, true);
}

bool KestEffectRecord::Read(IReader* reader, bool withDestination)
{
    return reader->Read(row) && (!withDestination || reader->Read(destination)) && ReadEffect(reader, effect, true);
}

bool KestWriteEffects(IWriter* writer, const QList<KestStyleEffect>& effects, bool withUID)
{
    bool ok = writer->Write(int(effects.size()));
    // The loop ends at the first failed write, and an empty list writes just its count of 0.
    for (auto it = effects.cbegin(); ok && it != effects.cend(); ++it)
        ok = WriteEffect(writer, *it, withUID);
    return ok;
}

bool KestReadEffects(IReader* reader, QList<KestStyleEffect>& effects, bool withUID)
{
    effects.clear();
    // Each entry holds at least a byte array's length and the flag.
    int count = 0;
    // The smallest entry is 8 + 4 = 12 bytes with a UID and 4 + 4 = 8 without, which gives
    // ReadCount a measure for judging the count.
    if (!reader->ReadCount(count, (withUID ? 8 : 4) + 4))
        return false;
    for (int i = 0; i < count; ++i) {
        KestStyleEffect effect;
        if (!ReadEffect(reader, effect, withUID))
            return false;
        effects.append(effect);
    }
    return true;
}

KTStyleProxy* KestStyleProxyOf(KTDocumentInterface* document)
{
    return document ? document->GetStyleProxy() : nullptr;
}

KestStyleEffect KestEffectAt(const KTStyleProxy& proxy, int row)
{
    const QModelIndex index = proxy.index(row, 0);
    return KestStyleEffect{proxy.GetEffectUID(index), proxy.GetSessionData(index), proxy.IsEnabled(index)};
}

// The range check comes first, so a stale row number gives false without asking the proxy for an
// index.
bool KestHoldsEffect(const KTStyleProxy& proxy, int row, const QString& uid)
{
    return row >= 0 && row < proxy.rowCount() && proxy.GetEffectUID(proxy.index(row, 0)) == uid;
}

QList<KestStyleEffect> KestEffectsOf(const KTStyleProxy& proxy)
{
    QList<KestStyleEffect> effects;
    for (int row = 0; row < proxy.rowCount(); ++row)
        effects.append(KestEffectAt(proxy, row));
    return effects;
}

// Inserts the stored effect before deleting the original, so a refused insert leaves the style as
// it was.
bool KestMoveEffect(KTStyleProxy& proxy, int from, int to, const KestStyleEffect& effect)
{
    if (!KestHoldsEffect(proxy, from, effect.uid) || to < 0 || to >= proxy.rowCount())
        return false;
    if (from == to)
        return true;
    // Below the original the copy goes one further, since the original
    // still takes its row; above it the original moves down by one.
    if (!proxy.InsertEffect(to > from ? to + 1 : to, effect.uid, effect.data, effect.enabled))
        return false;
    // With rows A B C D, moving 1 to 3 inserts the copy at 4 and removes row 1, giving A C D B.
    // Moving 3 to 1 inserts at 1, which pushes the original to 4, and removing that gives A D B C.
    proxy.removeRow(to > from ? from : from + 1);
    return true;
}
