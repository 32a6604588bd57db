/*
 * Reads the test switches from one environment variable. Unknown keys are ignored, a repeated key
 * takes its last value, and with the variable unset the defaults stand.
 */
#include "VLBatchTesting.h"

#include <QStringList>

VLBatchTesting VLBatchTesting::FromEnvironment()
{
    VLBatchTesting testing;
    const QString spec = QString::fromLocal8Bit(qgetenv("VL_BATCH_TEST"));
    for (const QString& item : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0).trimmed();
        // Only the first "=" separates, so "record=/a=b" gives the path "/a=b". The key is
        // trimmed, the value is not.
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("record"))
            testing.record = value;
        else if (key == QLatin1String("delay"))
            testing.delayMs = value.toInt();
        else if (key == QLatin1String("crash-after"))
            testing.crashAfter = value.toInt();
        else if (key == QLatin1String("exit-after")) {
            // "3:7" means code 7 after 3 files; without a colon the code is 0.
            testing.exitAfter = value.section(QLatin1Char(':'), 0, 0).toInt();
            testing.exitCode = value.section(QLatin1Char(':'), 1).toInt();
        } else if (key == QLatin1String("listen-late"))
            testing.listenLateMs = value.toInt();
        else if (key == QLatin1String("drop-once"))
            testing.dropOnce = true;
        else if (key == QLatin1String("split-frame"))
            testing.splitFrame = true;
        else if (key == QLatin1String("short-payload"))
            testing.shortPayload = true;
        else if (key == QLatin1String("unknown-id"))
            testing.unknownId = true;
        else if (key == QLatin1String("resources"))
            testing.resources = value;
    }
    return testing;
}
