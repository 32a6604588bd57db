#pragma once

#include <QString>

class VLStringHelper
{
public:
    VLStringHelper() = delete;

    // Breaks a long text into lines of n characters (line feeds inserted
    // before positions count*n-1, ..., n-1). A text of at most n characters,
    // or n < 1, comes back unchanged.
    static QString CutToPieces(const QString& text, int n);
    // The "@2x" variant of an image file when the screen needs it and the
    // file exists; otherwise the name unchanged.
    static QString DPIAdjustImageName(const QString& name);
    // The text up to the first zero unit; empty for null.
    static QString ExtractUtf16String(const ushort* units);
    static QString ExtractUtf16String(const char16_t* units);
    // "font-size:10.5pt" -> "font-size:10.5px" in HTML text.
    static QString HtmlReplaceFontSizeToPixels(const QString& html);
};
