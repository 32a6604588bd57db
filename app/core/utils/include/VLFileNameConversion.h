#pragma once

#include <QString>

class VLFileNameConversion
{
public:
    VLFileNameConversion() = delete;

    // The complete base name when the file's suffix is one of the
    // extensions ("*.png") of a file-dialog filter text (case ignored), else
    // the file name with its suffix.
    static QString GetCompleteBaseFileName(const QString& fileName, const QString& extensions);
    // The suffix as the file spells it when it is one of the filter's
    // extensions in the same way, else empty.
    static QString GetSupportedExtension(const QString& fileName, const QString& extensions);
    // The name as rich text: HTML-escaped, with soft hyphens ("&shy;")
    // between escaped characters so that a long name can wrap.
    static QString GetNormalizedFileName(const QString& name);
    // The same name as plain text: unescaped, with the soft hyphen
    // character at the same places.
    static QString GetWrappableFileName(const QString& name);
    // The absolute path with the suffix replaced (appended when the file has
    // none).
    static QString ReplaceSuffix(const QString& fileName, const QString& suffix);
    // The full absolute form of the path.
    static QString ToFullPath(const QString& name);
};
