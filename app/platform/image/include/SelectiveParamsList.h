#pragma once

// The settings of Selective Color: for each of nine colour ranges (reds,
// yellows, greens, cyans, blues, magentas, whites, neutrals, blacks) the
// shift of cyan, magenta, yellow and black in percent (-100..100), and the
// mode (0 relative, 1 absolute).
//
// Byte form (QDataStream, its byte order): qint32 number of entries, four
// qint32 an entry (cyan, magenta, yellow, black), qint32 mode. Reading
// checks the count against the bytes left before it reads the entries,
// keeps the first nine (fewer: the rest stay at zero), clamps each value to
// -100..100 and refuses a mode other than 0 and 1.

#include <QList>
#include <QtGlobal>

class QDataStream;

struct SelectiveParams
{
    qint32 cyan = 0;
    qint32 magenta = 0;
    qint32 yellow = 0;
    qint32 black = 0;

    bool operator==(const SelectiveParams& other) const
    {
        return cyan == other.cyan && magenta == other.magenta && yellow == other.yellow && black == other.black;
    }
    bool IsNeutral() const { return cyan == 0 && magenta == 0 && yellow == 0 && black == 0; }
};

struct SelectiveParamsList
{
    enum Mode : int
    {
        Relative = 0,
        Absolute = 1,
    };
    static constexpr int RangeCount = 9;
    static constexpr int Limit = 100;

    // Nine neutral entries, relative.
    SelectiveParamsList();

    QList<SelectiveParams> list;
    int mode = Relative;

    // Nine entries (missing ones neutral, extra ones dropped), every value
    // in -100..100, the mode 0 or 1 (another one: relative).
    SelectiveParamsList Normalized() const;

    bool Write(QDataStream& stream) const;
    // False (the list untouched) for a short, failing or malformed stream.
    bool Read(QDataStream& stream);

    bool operator==(const SelectiveParamsList& other) const { return list == other.list && mode == other.mode; }
};
