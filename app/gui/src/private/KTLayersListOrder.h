#pragma once

// Gathering a list into a block, the step behind every reorder of the
// layers list (moves, drops, grouping): the listed positions of a sequence
// are taken out in their order and put back as one block just behind the
// target position (After) or just in front of it (Before).

#include <QList>
#include <QSet>

#include <algorithm>

namespace KTLayersListOrder {

enum Form { Before, After };

inline QList<int> Sequence(int count)
{
    QList<int> sequence;
    sequence.reserve(count);
    for (int i = 0; i < count; ++i)
        sequence << i;
    return sequence;
}

inline QList<int> Gather(const QList<int>& sequence, const QSet<int>& listed, int target, Form form)
{
    int before = 0;
    for (int position : listed)
        if (form == After ? position <= target : position < target)
            ++before;
    QList<int> block;
    QList<int> rest;
    for (int position = 0; position < sequence.size(); ++position)
        (listed.contains(position) ? block : rest) << sequence.at(position);
    const int at = std::clamp(form == After ? target - before + 1 : target - before, 0, int(rest.size()));
    for (int i = 0; i < block.size(); ++i)
        rest.insert(at + i, block.at(i));
    return rest;
}

} // namespace KTLayersListOrder
