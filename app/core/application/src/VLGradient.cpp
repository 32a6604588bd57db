#include "VLGradient.h"

#include <QJsonArray>
#include <QObject>

namespace {

QString FolderFor(bool isDefault)
{
    return isDefault ? QObject::tr("Default Gradients") : QObject::tr("Custom Gradients");
}

} // namespace

VLGradient::VLGradient(bool custom) : folderName(FolderFor(!custom)), isDefault(!custom) {}

QJsonObject VLGradient::gradientToJson(bool asDefault) const
{
    QJsonArray array;
    for (const VLGradientStop& stop : stops)
        array.append(stop.gradientStopToJson());
    QJsonObject object;
    object.insert(QStringLiteral("stops"), array);
    object.insert(QStringLiteral("folder_name"), asDefault ? QStringLiteral("Default Gradients") : folderName);
    object.insert(QStringLiteral("is_default"), asDefault ? true : isDefault);
    return object;
}

VLGradient VLGradient::jsonToGradient(const QJsonObject& object)
{
    const QJsonArray array = object.value(QStringLiteral("stops")).toArray();
    for (const QJsonValue& value : array) {
        VLGradientStop stop;
        stop.jsonToGradientStop(value.toObject());
        stops.append(stop);
    }
    isDefault = object.value(QStringLiteral("is_default")).toBool(false);
    folderName = FolderFor(isDefault);
    return *this;
}

VLGradient FromGradientStops(const QVector<QPair<double, QColor>>& pairs)
{
    VLGradient gradient(false);
    for (const auto& pair : pairs)
        gradient.stops.append(VLGradientStop(pair.first, pair.second, false, false, false));
    return gradient;
}

QVector<QPair<double, QColor>> ToGradientStops(const VLGradient& gradient)
{
    QVector<QPair<double, QColor>> result;
    result.reserve(gradient.stops.size());
    for (const VLGradientStop& stop : gradient.stops)
        result.append(qMakePair(stop.GetPosition(), stop.GetColor()));
    return result;
}

QVector<QPair<double, QColor>> ToReversedStops(const VLGradient& gradient)
{
    QVector<QPair<double, QColor>> result;
    result.reserve(gradient.stops.size());
    for (int i = gradient.stops.size() - 1; i >= 0; --i) {
        const VLGradientStop& stop = gradient.stops.at(i);
        result.append(qMakePair(1.0 - stop.GetPosition(), stop.GetColor()));
    }
    return result;
}
