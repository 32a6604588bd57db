/*
 * Supplies the preset list with its rules for sizes, stored as plain decimal text and ordered by
 * value.
 */
#pragma once

#include "KTExportPresetList.h"

class KTExportSizes;

struct KTExportSizeTraits
{
    using Value = qint64;
    static constexpr const char* Group = "Sizes";
    static constexpr const char* DefaultFile = ":/ExportAndShareSize.ini";
    static constexpr const char* RangeMessage = "size index is out of range";

    // Text that is not a number reads as 0 and, like any value not above 0,
    // is skipped.
    static bool Parse(const QVariant& stored, qint64* out)
    {
        const qint64 value = stored.toLongLong();
        // With entries 5, abc, 7 the list becomes 5, 7; the next save numbers them 0 and 1 and
        // removes key 2.
        if (value <= 0)
            return false;
        *out = value;
        return true;
    }
    static QVariant Format(qint64 value) { return QString::number(value); }
    // An equal size is not rejected but goes after the existing one.
    static qint64 OrderKey(qint64 value) { return value; }
    static bool Same(qint64 a, qint64 b) { return a == b; }
};

class KTExportSizesPrivate : public KTExportPresetList<KTExportSizeTraits, KTExportSizes>
{
public:
    explicit KTExportSizesPrivate(KTExportSizes* owner) : KTExportPresetList(owner) {}
};
