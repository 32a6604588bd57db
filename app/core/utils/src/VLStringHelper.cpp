#include "VLStringHelper.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

QString VLStringHelper::CutToPieces(const QString& text, int n)
{
    if (n < 1 || text.length() <= n)
        return text;
    QString result = text;
    const int count = text.length() / n;
    for (int k = count; k >= 1; --k)
        result.insert(k * n - 1, QLatin1Char('\n'));
    return result;
}

QString VLStringHelper::DPIAdjustImageName(const QString& name)
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || app->devicePixelRatio() < 2.0)
        return name;
    static const QRegularExpression extension(QStringLiteral("(\\.\\w*)$"));
    const QRegularExpressionMatch match = extension.match(name);
    if (!match.hasMatch())
        return name;
    QString scaled = name;
    scaled.insert(match.capturedStart(0), QStringLiteral("@2x"));
    return QFile::exists(scaled) ? scaled : name;
}

QString VLStringHelper::ExtractUtf16String(const ushort* units)
{
    if (!units)
        return QString();
    return QString::fromUtf16(units);
}

QString VLStringHelper::ExtractUtf16String(const char16_t* units)
{
    if (!units)
        return QString();
    return QString::fromUtf16(units);
}

QString VLStringHelper::HtmlReplaceFontSizeToPixels(const QString& html)
{
    static const QRegularExpression fontSize(QStringLiteral("font-size:\\d*\\.?\\d*pt"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString result;
    result.reserve(html.size());
    int copied = 0;
    auto it = fontSize.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += html.midRef(copied, match.capturedStart(0) - copied);
        result += match.captured(0).replace(QStringLiteral("pt"), QStringLiteral("px"), Qt::CaseSensitive);
        copied = match.capturedEnd(0);
    }
    result += html.midRef(copied);
    return result;
}
