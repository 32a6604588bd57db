/*
 * Finds the highest number already used after a base name and returns the base with the next one,
 * at least 1.
 */
#include "VLLayerNames.h"

#include "KTDocumentInterface.h"

#include <QRegularExpression>

#include <algorithm>

QString MakeUniqueLayerName(const KTDocumentInterface* document, const QString& base)
{
    if (!document)
        return QString();
    const QRegularExpression named(QStringLiteral("^(%1(\\s\\d+)?)$").arg(QRegularExpression::escape(base)));
    const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    qlonglong n = 1;
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        const QString name = document->GetLayerName(i);
        if (!named.match(name).hasMatch())
            continue;
        // A base may end in digits itself: for the base "Layer 2", the layer "Layer 2" has its
        // digits at 6, before the base's end at 7, so it counts as 0 and not as 2.
        const QRegularExpressionMatch trailing = digits.match(name);
        // The digits count only when they follow the base.
        const int p = trailing.hasMatch() && trailing.capturedStart() >= base.size() ? trailing.capturedStart()
                                                                                    : name.size();
        n = std::max(n, name.mid(p).toLongLong() + 1);
    }
    return QStringLiteral("%1 %2").arg(base).arg(n);
}
