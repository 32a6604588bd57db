#include "VLFileNameConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A suffix counts only as a whole extension of the list ("*.png" in "PNG
// files (*.png)"): a part of one ("jp" of "*.jpg") or a word of a group's
// name ("files") would pass a name for a format that no reader or writer
// takes, and a save under it would fail where the user was never told why.
bool SuffixListed(const QString& suffix, const QString& extensions)
{
    if (suffix.isEmpty())
        return false;
    const QString pattern = QStringLiteral("*.") + suffix;
    for (int at = extensions.indexOf(pattern, 0, Qt::CaseInsensitive); at >= 0;
         at = extensions.indexOf(pattern, at + 1, Qt::CaseInsensitive)) {
        const int end = at + pattern.size();
        if (end == extensions.size() || QStringLiteral(" );").contains(extensions.at(end)))
            return true;
    }
    return false;
}

} // namespace

QString VLFileNameConversion::GetCompleteBaseFileName(const QString& fileName, const QString& extensions)
{
    const QFileInfo info(fileName);
    return SuffixListed(info.suffix(), extensions) ? info.completeBaseName() : info.fileName();
}

QString VLFileNameConversion::GetSupportedExtension(const QString& fileName, const QString& extensions)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return SuffixListed(suffix, extensions) ? suffix : QString();
}

namespace {

// The name with a soft hyphen every ten characters from its end (names of
// 31 characters or more), so that a long name can wrap; in rich text each
// character is escaped on its own, so that no entity is ever split.
QString WithSoftHyphens(const QString& name, bool richText)
{
    // The hyphen positions count characters of the plain name.
    const int length = name.length();
    QSet<int> hyphens;
    if (length >= 31) {
        for (int pos = length - 10; pos >= 11; pos -= 10) {
            int at = pos;
            if (name.at(at).isLowSurrogate())
                --at; // keep a surrogate pair together
            hyphens.insert(at);
        }
    }
    QString result;
    result.reserve(length + hyphens.size() * 5 + 16);
    for (int i = 0; i < length; ++i) {
        if (hyphens.contains(i))
            result += richText ? QStringLiteral("&shy;") : QString(QChar(QChar::SoftHyphen));
        const QChar c = name.at(i);
        if (!richText) {
            result += c;
            continue;
        }
        switch (c.unicode()) {
        case '<': result += QStringLiteral("&lt;"); break;
        case '>': result += QStringLiteral("&gt;"); break;
        case '&': result += QStringLiteral("&amp;"); break;
        case '"': result += QStringLiteral("&quot;"); break;
        default: result += c; break;
        }
    }
    return result;
}

} // namespace

QString VLFileNameConversion::GetNormalizedFileName(const QString& name)
{
    return WithSoftHyphens(name, true);
}

QString VLFileNameConversion::GetWrappableFileName(const QString& name)
{
    return WithSoftHyphens(name, false);
}

QString VLFileNameConversion::ReplaceSuffix(const QString& fileName, const QString& suffix)
{
    const QFileInfo info(fileName);
    QString path = info.absoluteFilePath();
    if (info.fileName().contains(QLatin1Char('.'))) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        path.truncate(dot + 1);
        return path + suffix;
    }
    return path + QLatin1Char('.') + suffix;
}

QString VLFileNameConversion::ToFullPath(const QString& name)
{
    // No short aliases of names exist here: the full form is the absolute,
    // cleaned path.
    if (name.isEmpty())
        return name;
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}
