/*
 * Builds the default names for new and copied layers from the names already in the document.
 * MakeDefaultName rejects a null document and hands over by mode; the other functions use the
 * pointer unchecked. New names continue from the highest number in use, while copy names extend
 * the source's name and are tested against the whole table until one is free.
 */
#include "KTLayerNameHelper.h"

#include "KTDocumentInterface.h"

#include <QObject>
#include <QRegExp>

namespace {

QRegExp Expression(const QString& pattern)
{
    return QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp);
}

// The decimal number a name ends with; 0 when it ends otherwise.
int TrailingNumber(const QString& name)
{
    // The leftmost match takes the whole run of digits, so "Layer 12" gives 12, not 2.
    QRegExp number = Expression(QStringLiteral("(\\d+)$"));
    const int at = name.indexOf(number);
    return at < 0 ? 0 : name.mid(at).toInt();
}

} // namespace

// An index outside the table is never a group; asked only inside it.
static bool IsGroupLayer(const KTDocumentInterface* document, unsigned index)
{
    return index < document->GetLayerCount() && document->IsGroup(index);
}

QString KTLayerNameHelper::MakeDefaultName(KTDocumentInterface* document, MakeMode mode, unsigned index)
{
    if (!document)
        return QString();
    switch (mode) {
    case NewLayerName:
        return MakeDefaultNewName(document, index);
    case CopyLayerName:
        return MakeDefaultCopyName(document, index);
    }
    return QString();
}

QString KTLayerNameHelper::MakeDefaultNewName(KTDocumentInterface* document, unsigned index)
{
    const bool group = IsGroupLayer(document, index);
    const QString base = group ? QObject::tr("Group") : QObject::tr("Layer");
    // The translated pattern must use the same word as the translated base, or existing names go
    // uncounted.
    const QString pattern =
        (group ? QObject::tr("^(Group(%1%2)?)$") : QObject::tr("^(Layer(%1%2)?)$")).arg(QStringLiteral("\\s")).arg(QStringLiteral("\\d+"));
    const uint count = document->GetLayerCount();
    if (count < 2)
        return base;
    QRegExp expression = Expression(pattern);
    int next = 0;
    for (uint i = 1; i < count; ++i) {
        const QString name = document->GetLayerName(i);
        // Gaps stay unfilled: "Layer" and "Layer 4" lead to "Layer 5", and "Layer" alone to "Layer
        // 1".
        if (name.indexOf(expression) != -1)
            next = std::max(next, TrailingNumber(name) + 1);
    }
    return next == 0 ? base : QStringLiteral("%1 %2").arg(base).arg(next);
}

QString KTLayerNameHelper::MakeDefaultCopyName(KTDocumentInterface* document, unsigned index)
{
    QRegExp suffix = Expression(QObject::tr("(%1copy(%1%2)?)$").arg(QStringLiteral("\\s")).arg(QStringLiteral("\\d+")));
    QString name = IsGroupLayer(document, index) ? QObject::tr("Group copy") : QObject::tr("Layer copy");
    if (index < document->GetLayerCount())
        name = document->GetLayerName(index);
    const int at = name.indexOf(suffix);
    // An existing copy suffix is replaced, not stacked: "Sky copy 3" gives n = 4 and "Sky", hence
    // "Sky copy 4".
    int n = at >= 0 ? TrailingNumber(name) + 1 : 0;
    // At position 0 the suffix is the entire name, and cutting it would leave nothing.
    if (at > 0)
        name = name.left(at);
    QString candidate = n == 0 ? name + QObject::tr(" copy") : name + QObject::tr(" copy %1").arg(n);
    while (!NotFound(document, candidate)) {
        candidate = n == 0 ? name : name + QObject::tr(" copy %1").arg(n);
        ++n;
    }
    return candidate;
}

bool KTLayerNameHelper::NotFound(const KTDocumentInterface* document, const QString& name)
{
    const uint count = document->GetLayerCount();
    // Counts from index 0, which the numbering of new names skips.
    for (uint i = 0; i < count; ++i)
        if (document->GetLayerName(i) == name)
            return false;
    return true;
}
