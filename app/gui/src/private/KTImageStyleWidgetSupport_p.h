#pragma once

// What the files of the image style panel's private half share: the roles
// of the preset and group rows, the panel's texts and its statistics and
// debug lines.

#include "KTStyleItemModel.h"

#include <VLApplication.h>

#include <QCoreApplication>
#include <QString>

namespace {

const char kImageStyleContext[] = "ImageStyle";
const QString kAllGroups = QStringLiteral("All");
constexpr int kGroupRole = 257;
constexpr int kStyleUIDRole = 258;
constexpr int kStyleProxyRole = 260;

inline QString PanelText(const char* text)
{
    return QCoreApplication::translate(kImageStyleContext, text);
}

inline QString QuestionText(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

inline QString NormalUID()
{
    return KTStyleItemModel::GetNormalStyleUID();
}

inline void Event(const char* name, int number)
{
    VLApplication::SendStatisticsEvent(QLatin1String(name), number);
}

// Names the file of its caller, as it did when all of them were in one file.
inline void LogDebug(int line, const char* text, const char* file = __builtin_FILE())
{
    qDebug("[%s:%d] %s", file, line, text);
}

} // namespace
