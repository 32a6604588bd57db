#pragma once

// The crop presets as records, and the JSON form of the user presets in
// "user_crop_resolutions.dat": {"crop_user_resolutions": [{"name", "type",
// "w", "h"}, ...]}. Only user presets (id 7) are written; every record read
// is one (id 7), with an empty name or 0 for what an element lacks or holds
// in another type (an element that is not an object gives all defaults).
// Integers only: a fraction or a number beyond 32 bits reads as 0.

#include <QList>
#include <QString>

class QJsonDocument;

struct CropResolutionData
{
    quint32 id = 0;  // 0 "Ratio", 1 "W x H", 2 to 6 the fixed proportions, 7 a user preset
    qint32 type = 0; // 0: w and h are a proportion, width to height; 1: a size in pixels
    QString name;
    qint32 w = 0;
    qint32 h = 0;

    bool operator==(const CropResolutionData& other) const
    {
        return id == other.id && type == other.type && name == other.name && w == other.w && h == other.h;
    }
    bool operator!=(const CropResolutionData& other) const { return !(*this == other); }
};

namespace VLCropPresetRecords {

constexpr quint32 kUserPresetId = 7;

QList<CropResolutionData> FromJson(const QJsonDocument& document);
QJsonDocument ToJson(const QList<CropResolutionData>& resolutions);

} // namespace VLCropPresetRecords
