// Feeds arbitrary bytes to the reader of the template files as the New File
// dialog reads them: the container, the JSON object, and every template of
// every array through FromJson, with the summary's numbers and keys.

#include "VLTemplateFile.h"
#include "VLTemplateItem.h"

#include <QBuffer>
#include <QJsonArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QJsonObject object;
    if (!VLTemplateFile::Read(buffer, &object))
        return 0;
    const QHash<QString, QString> names{{QStringLiteral("Landscape 3:2"), QStringLiteral("Landscape 3:2")}};
    const QJsonObject summary = object.value(QLatin1String("summary")).toObject();
    (void)TemplateEnums::TemplateTypeValue(summary.value(QLatin1String("currentFolder")).toString(), 1);
    (void)summary.value(QLatin1String("currentIndex")).toInt(0);
    const QJsonObject templates = object.value(QLatin1String("templates")).toObject();
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        for (const QJsonValue& value : it.value().toArray()) {
            VLTemplateItem item;
            item.FromJson(value.toObject(), names);
            QJsonObject back;
            item.ToJson(back);
            (void)VLTemplateFile::Pack(back);
        }
    }
    return 0;
}
