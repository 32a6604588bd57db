#pragma once

// Values that several layer records write the same way: a colour as its
// hexadecimal ARGB name ("#AARRGGBB"), the paragraph settings of a text layer
// as one 24-byte array each, and the gradient of a fill layer in two halves
// (a record may put a value of its own between them). Reading a count goes
// through IReader::ReadCount, so a damaged count never drives a loop.

#include <QtCore/qcontainerfwd.h>

class GradientFillLayerData;
class IReader;
class IWriter;
class QColor;
class QString;
struct TextParagraphParams;

// A flag as the int 0 or 1; any other value reads back as set.
bool KestWriteFlag(IWriter* writer, bool flag);
bool KestReadFlag(IReader* reader, bool& flag);

QString KestColorText(const QColor& color);
bool KestWriteColor(IWriter* writer, const QColor& color);
bool KestReadColor(IReader* reader, QColor& color);

// The count (int), then per paragraph its six settings as big-endian 32-bit
// ints in one byte array. Read back, every paragraph's flag is true; an
// array of another length fails the read.
bool KestWriteParagraphs(IWriter* writer, const QList<TextParagraphParams>& paragraphs);
bool KestReadParagraphs(IReader* reader, QList<TextParagraphParams>& paragraphs);

// Base line, additional value, stop count and the stops (position, colour).
bool KestWriteGradientLine(IWriter* writer, const GradientFillLayerData& gradient);
bool KestReadGradientLine(IReader* reader, GradientFillLayerData& gradient);
// Style, angle, scale, reverse and draw outside, each an int.
bool KestWriteGradientLook(IWriter* writer, const GradientFillLayerData& gradient);
bool KestReadGradientLook(IReader* reader, GradientFillLayerData& gradient);
