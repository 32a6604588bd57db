/*
 * Turns a list of gradients into a JSON object with a "gradients" array and back, leaving file
 * access to the caller.
 */
#include "VLGradientPresetRecords.h"

#include <QJsonArray>
#include <QJsonObject>

namespace VLGradientPresetRecords {

namespace {

const char kGradientsKey[] = "gradients";

} // namespace

QJsonDocument ToDocument(const QList<VLGradient>& list, bool asDefault)
{
    QJsonArray array;
    for (const VLGradient& gradient : list) {
        // Without asDefault the default gradients are dropped: three defaults and two others give
        // an array of two.
        if (asDefault || !gradient.IsDefault())
            array.append(gradient.gradientToJson(asDefault));
    }
    QJsonObject root;
    root.insert(QLatin1String(kGradientsKey), array);
    return QJsonDocument(root);
}

QList<VLGradient> FromDocument(const QJsonDocument& document, bool* ok)
{
    QList<VLGradient> list;
    const QJsonValue value = document.object().value(QLatin1String(kGradientsKey));
    const bool valid = document.isObject() && value.isArray();
    // Tells an empty array, which is valid, from a document without the array; both return an
    // empty list.
    if (ok)
        *ok = valid;
    if (!valid)
        return list;
    for (const QJsonValue element : value.toArray()) {
        VLGradient gradient(false);
        list.append(gradient.jsonToGradient(element.toObject()));
    }
    return list;
}

} // namespace VLGradientPresetRecords
