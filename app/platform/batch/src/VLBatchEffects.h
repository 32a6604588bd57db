#pragma once

// The style of a batch applied to its pictures through the adjustment and
// filter objects the plug-ins register, as the editor's styled preview
// applies it: pass 0 runs every enabled effect but sign and watermark on the
// output picture, pass 1 only those marks, on the finished canvas. Each
// effect is told the output size and gets a session of its own per picture,
// so pictures are styled on several threads at once.

#include "VLBatchJobDocument.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

namespace VLBatchEffects {

// The error codes of the batch protocol an effect can end a picture with.
enum Error { kRefusedData = 6, kMissingAdjustment = 8 };

// Loads the adjustments and filters plug-ins once, for a run whose style
// has enabled effects; the application object must exist.
void LoadPlugins();

// True when some effect of the list is enabled.
bool AnyEnabled(const QVector<VLBatchEffect>& effects);

// 0 when every enabled effect of the pass was applied; otherwise the error
// code and, in `why`, the reason. The picture is then left half-styled and
// must not be written.
int Apply(QImage& picture, const QVector<VLBatchEffect>& effects, const QSize& size, int pass, QString* why);

} // namespace VLBatchEffects
