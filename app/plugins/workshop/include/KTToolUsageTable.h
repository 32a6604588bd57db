#pragma once

// The usage events of tool activations: the event name and number of each
// tool, by the tool's untranslated name. Tools without a row of their own
// report "tool_" + their name in lower case without " Tool", blanks as
// "_" (number 1). An activation is reported only once the interface is
// ready, with the property "type" = the tool's mode name when that is not
// empty (an empty mode name drops the property, not the event).

#include <QString>

class KTToolUsageTable
{
public:
    struct Row
    {
        QString event;
        int number = 1;
    };

    static Row Lookup(const QString& toolName);
    static void SetUIReady(bool ready);
    static bool IsUIReady();
    // Sends the activation event of the tool; nothing before the interface
    // is ready.
    static void SendActivation(const QString& toolName, const QString& modeName);
};
