#pragma once

// The blend modes that the overlay effects (sign, watermark) offer: the
// combo's index, its text and the stored composition mode.

#include <QComboBox>
#include <QCoreApplication>

#include <iterator>

namespace KTBlendingModes {

struct Entry
{
    const char* text;
    int mode;
};

constexpr Entry kEntries[] = {
    {"Normal", 0},          {"Multiply", 13},   {"Screen", 14},       {"Overlay", 15},    {"Difference", 22},
    {"Exclusion", 23},      {"Lighten colors", 17}, {"Darken colors", 16}, {"Soft light", 21},
    {"Hard light", 20},     {"Color dodge", 18}, {"Color burn", 19},  {"Addition", 12},
};

inline int IndexToMode(int index)
{
    return index >= 1 && index < int(std::size(kEntries)) ? kEntries[index].mode : 0;
}

inline int ModeToIndex(int mode)
{
    for (int index = 0; index < int(std::size(kEntries)); ++index)
        if (kEntries[index].mode == mode)
            return index;
    return 0;
}

inline void Fill(QComboBox* combo, const char* context)
{
    combo->clear();
    for (const Entry& entry : kEntries)
        combo->addItem(QCoreApplication::translate(context, entry.text));
    combo->setMaxVisibleItems(30);
}

} // namespace KTBlendingModes
