// The RAW library updater: its question as the RAW reader asks it, and the
// progress dialog of the download.

#include "KTOperationProgressDlg.h"
#include "VLExtendedUpdateDialog.h"

#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <VLGallery.h>

#include <QCoreApplication>

namespace {

// The box the updater asks, rebuilt from what it put to the kernel.
QWidget* BuildQuestion()
{
    // The handler below keeps a reference to this local, so it must not be called once the
    // function has returned.
    KTKernelTesting::MessageBoxCall asked;
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox([&asked](const KTKernelTesting::MessageBoxCall& call) {
        asked = call;
        // The updater gets No as its answer, while the copied call supplies the contents of the
        // box built further down.
        return int(KTMessageBox::No);
    });
    VLExtendedUpdateTesting::ResetFlags();
    {
        // The inner scope destroys the updater while the kernel's test mode is still on; only then
        // are the hooks and flags put back.
        VLExtendedUpdateDialog updater(
            QCoreApplication::translate("VLCodecsRAWReader", "RAW functionality update"),
            QCoreApplication::translate(
                "VLCodecsRAWReader", "Would you like to install functionality with advanced processing of RAW files?"),
            false, true);
        updater.Exec();
    }
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    VLExtendedUpdateTesting::ResetFlags();

    auto* box = new KTMessageBox;
    box->setWindowTitle(asked.title);
    box->SetIcon(asked.icon);
    box->SetText(asked.text);
    // Buttons are added in the order the updater listed them, and the default is chosen once they
    // exist.
    for (int i = 0; i < asked.buttons.size(); ++i)
        box->AddButton(asked.buttons.at(i));
    box->SetDefaultButton(asked.defaultButton);
    return box;
}

QWidget* BuildDownload()
{
    auto* dialog = new KTOperationProgressDlg;
    dialog->SetAutoAccept(false);
    // Translated in the updater dialog's own context, so the label uses that dialog's translation.
    dialog->SetProgressLabel(QCoreApplication::translate("VLExtendedUpdateDialog", "Downloading..."));
    dialog->SetProgressRange(0, 4096);
    // 1536 of 4096 leaves the bar at 37.5 percent.
    dialog->SetProgressPos(1536);
    return dialog;
}

static VLGallery::Registrar updaterEntries(QStringLiteral("updater"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("updater-question"), &BuildQuestion, nullptr, 60},
        {QStringLiteral("updater-download"), &BuildDownload, nullptr, 20},
    };
});

} // namespace
