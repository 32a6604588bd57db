#pragma once

// The records of the layer style commands: one effect (its row, for a move
// also the destination row, its UID, its data block and its enabled flag)
// and lists of effects, written through the undo files in the commands'
// order (the enabled flag as an int, 0 or 1), and the style proxy's side of
// the commands: reading, replacing and moving effects.

#include <QByteArray>
#include <QList>
#include <QString>

class IReader;
class IWriter;
class KTDocumentInterface;
class KTStyleProxy;

struct KestStyleEffect
{
    QString uid;
    QByteArray data;
    bool enabled = false;
};

// The payload of the insert, remove and move data.
struct KestEffectRecord
{
    int row = -1;
    int destination = -1;
    KestStyleEffect effect;

    // withDestination: the move's layout (source row, destination row).
    bool Write(IWriter* writer, bool withDestination) const;
    bool Read(IReader* reader, bool withDestination);
};

// A counted list; withUID false: the data and the flag only.
bool KestWriteEffects(IWriter* writer, const QList<KestStyleEffect>& effects, bool withUID);
// Empties the list, then appends each effect read; stops at the first
// value that fails.
bool KestReadEffects(IReader* reader, QList<KestStyleEffect>& effects, bool withUID);

// The document's style proxy, or null.
KTStyleProxy* KestStyleProxyOf(KTDocumentInterface* document);
// The effect at a row: UID, data block and enabled flag.
KestStyleEffect KestEffectAt(const KTStyleProxy& proxy, int row);
// Whether the row exists and holds an effect of that UID.
bool KestHoldsEffect(const KTStyleProxy& proxy, int row, const QString& uid);
// Every effect row, in order.
QList<KestStyleEffect> KestEffectsOf(const KTStyleProxy& proxy);
// Moves the effect of that UID from one row so that it ends at another; the
// copy is inserted before the original is removed, so a refused insertion
// loses nothing. False when the effect is not at `from`, `to` lies outside
// the rows or the insertion is refused.
bool KestMoveEffect(KTStyleProxy& proxy, int from, int to, const KestStyleEffect& effect);
