#pragma once

// New orders of the whole layer table, as the layers panel computes them for
// moves and for groups made from layers: entry i names the index, before the
// change, of the layer that goes to index i. A command checks such an order
// against the table before it changes anything, since a list read back from
// an undo file or made for another table would lose or duplicate layers.

#include <QList>
#include <QVector>

// Whether the sequence reorders a table of `count` entries: each index from 0
// to count - 1 exactly once, the cache layer (0) staying first.
inline bool KestIsLayerPermutation(const QList<unsigned int>& sequence, unsigned int count)
{
    if (unsigned(sequence.size()) != count || sequence.isEmpty() || sequence.first() != 0)
        return false;
    QVector<bool> seen(int(count), false);
    for (unsigned int index : sequence) {
        if (index >= count || seen[int(index)])
            return false;
        seen[int(index)] = true;
    }
    return true;
}

// The order that puts every layer back: inverse[sequence[i]] = i. Only for a
// sequence KestIsLayerPermutation accepts.
inline QList<unsigned int> KestInverseSequence(const QList<unsigned int>& sequence)
{
    QVector<unsigned int> inverse(sequence.size(), 0);
    for (int i = 0; i < sequence.size(); ++i)
        inverse[int(sequence[i])] = unsigned(i);
    return inverse.toList();
}
