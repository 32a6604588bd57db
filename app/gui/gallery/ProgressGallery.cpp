// The progress dialogs as they stand once shown: label, bar and cancel
// button, and the cycling bar without cancel.

#include "KTOperationProgressDlg.h"

#include <VLGallery.h>

namespace {

QWidget* BuildProgress(bool cancel)
{
    auto* dialog = new KTOperationProgressDlg;
    dialog->SetAutoAccept(false);
    dialog->SetProgressLabel(QStringLiteral("Raster data writing:"));
    dialog->SetProgressRange(0, 100);
    dialog->SetProgressPos(cancel ? 40 : 75);
    dialog->SetCancelButtonVisible(cancel);
    return dialog;
}

static VLGallery::Registrar progressEntries(QStringLiteral("progress"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("progress"), [] { return BuildProgress(true); }, nullptr, 20},
        {QStringLiteral("progress-undefined"), [] { return BuildProgress(false); }, nullptr, 20},
    };
});

} // namespace
