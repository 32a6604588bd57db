#pragma once

// The settings of one paragraph of a text layer: a plain record of 28 bytes
// (the layered file format stores it whole).

#include <QtGlobal>

struct TextParagraphParams
{
    qint32 alignment = 1; // 1 left, 2 centre, 3 right
    qint32 leftIndent = 0;
    qint32 rightIndent = 0;
    qint32 firstLineLeftIndent = 0;
    qint32 spaceBefore = 0;
    qint32 spaceAfter = 0;
    bool flag = true;
    quint8 reserved[3] = {0, 0, 0};

    bool operator==(const TextParagraphParams& other) const
    {
        return alignment == other.alignment && leftIndent == other.leftIndent && rightIndent == other.rightIndent &&
               firstLineLeftIndent == other.firstLineLeftIndent && spaceBefore == other.spaceBefore &&
               spaceAfter == other.spaceAfter && flag == other.flag;
    }
    bool operator!=(const TextParagraphParams& other) const { return !(*this == other); }
};

static_assert(sizeof(TextParagraphParams) == 28, "the paragraph record is 28 bytes");
