#pragma once

// The JSON document of a gradient presets file: an object whose
// "gradients" array holds one VLGradient::gradientToJson object per preset.
// Apart from the store so that the fuzz target reaches it with Qt Core.

#include "VLGradient.h"

#include <QJsonDocument>
#include <QList>

namespace VLGradientPresetRecords {

// With asDefault every preset, marked default; otherwise the presets whose
// default flag is false.
QJsonDocument ToDocument(const QList<VLGradient>& list, bool asDefault);
// The presets of the document; *ok false when it is no object with a
// "gradients" array (the list is then empty).
QList<VLGradient> FromDocument(const QJsonDocument& document, bool* ok = nullptr);

} // namespace VLGradientPresetRecords
