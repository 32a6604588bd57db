/*
 * Converts the user's crop presets to JSON and back. Reading is forgiving: a missing or mistyped
 * list gives no presets, and a bad field becomes zero or an empty text instead of failing the
 * whole document.
 */
#include "VLCropPresetRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace VLCropPresetRecords {

namespace {

const char kUserResolutionsKey[] = "crop_user_resolutions";

// Accepts whole numbers in the qint32 range: 800 stays 800, while 3.5, 3000000000 and the text
// "800" give 0. The range is tested before the cast, as casting a number outside it is undefined.
qint32 IntegerOrZero(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!(number >= -2147483648.0 && number <= 2147483647.0) || number != double(qint32(number)))
        return 0;
    return qint32(number);
}

} // namespace

QList<CropResolutionData> FromJson(const QJsonDocument& document)
{
    QList<CropResolutionData> resolutions;
    const QJsonArray array = document.object().value(QLatin1String(kUserResolutionsKey)).toArray();
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        CropResolutionData record;
        // The id is not stored in the file; what is read from it counts as a user preset.
        record.id = kUserPresetId;
        const QJsonValue name = object.value(QLatin1String("name"));
        record.name = name.isString() ? name.toString() : QString();
        record.type = IntegerOrZero(object, "type");
        record.w = IntegerOrZero(object, "w");
        record.h = IntegerOrZero(object, "h");
        resolutions.append(record);
    }
    return resolutions;
}

QJsonDocument ToJson(const QList<CropResolutionData>& resolutions)
{
    QJsonArray array;
    for (const CropResolutionData& record : resolutions) {
        // Built-in records are left out, so the caller can pass its complete list.
        if (record.id != kUserPresetId)
            continue;
        QJsonObject object;
        object.insert(QStringLiteral("name"), record.name);
        object.insert(QStringLiteral("type"), record.type);
        object.insert(QStringLiteral("w"), record.w);
        object.insert(QStringLiteral("h"), record.h);
        array.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1String(kUserResolutionsKey), array);
    return QJsonDocument(root);
}

} // namespace VLCropPresetRecords
