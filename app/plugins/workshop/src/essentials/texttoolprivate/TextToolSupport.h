#pragma once

// What the files of TextToolPrivate share: the tool's texts, the source name
// of its log lines and the icon of its history rows.

#include <QCoreApplication>
#include <QString>

namespace {

const char kTextToolSource[] = "src\\essentials\\texttoolprivate\\TextTool_p";
const char kTextIconName[] = "VLTextTool:icon";

inline QString TextToolText(const char* text)
{
    return QCoreApplication::translate("TextToolPrivate", text);
}

} // namespace
