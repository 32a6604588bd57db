#include "VLFileDialog.h"

#include "KTDialog.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QStringList Ask(KTKernelTesting::FileDialogKind kind, const QString& caption, const QString& dir,
                const QString& filter, const QString& proposedName, QString* selectedFilter)
{
    KTKernelTesting::FileDialogCall call;
    call.kind = kind;
    call.caption = caption;
    call.dir = dir;
    call.filter = filter;
    call.proposedName = proposedName;
    call.selectedFilter = selectedFilter ? *selectedFilter : QString();
    QStringList paths;
    QString chosenFilter = call.selectedFilter;
    if (KTKernelTesting::TakeFileDialogAnswer(call, &paths, &chosenFilter)) {
        if (selectedFilter && !paths.isEmpty())
            *selectedFilter = chosenFilter;
        return paths;
    }

    QFileDialog dialog(KTDialog::TopLevelWidget(), caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Overwriting is confirmed by GetSaveFileName itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    switch (kind) {
    case KTKernelTesting::OpenFileName:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case KTKernelTesting::OpenFileNames:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case KTKernelTesting::SaveFileName:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case KTKernelTesting::ExistingDirectory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

QStringList VLFileDialog::GetOpenFileNames(const QString& caption, const QString& dir, const QString& filter)
{
    return Ask(KTKernelTesting::OpenFileNames, caption, dir, filter, QString(), nullptr);
}

QString VLFileDialog::GetOpenFileName(const QString& caption, const QString& dir, const QString& filter)
{
    const QStringList paths = Ask(KTKernelTesting::OpenFileName, caption, dir, filter, QString(), nullptr);
    return paths.value(0);
}

QString VLFileDialog::GetSaveFileName(const QString& caption, const QString& dir, const QString& filter,
                                      const QString& proposedName, QString* selectedFilter)
{
    QString proposed = proposedName;
    for (;;) {
        QString chosenFilter = selectedFilter ? *selectedFilter : QString();
        const QString path =
            Ask(KTKernelTesting::SaveFileName, caption, dir, filter, proposed, &chosenFilter).value(0);
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        if (info.exists()) {
            const QString text =
                QCoreApplication::translate("VLFileDialog", "\"%1\" already exists.\nDo you want to replace it?")
                    .arg(QDir::toNativeSeparators(info.fileName()));
            const int answer = KTMessageBox::Warning(KTDialog::TopLevelWidget(), caption, text,
                                                     KTMessageBox::Yes | KTMessageBox::No, KTMessageBox::No);
            if (answer != KTMessageBox::Yes) {
                proposed = info.fileName();
                continue;
            }
        }
        if (selectedFilter)
            *selectedFilter = chosenFilter;
        return path;
    }
}

QString VLFileDialog::GetExistingDirectory(const QString& caption, const QString& dir)
{
    const QStringList paths =
        Ask(KTKernelTesting::ExistingDirectory, caption, dir, QString(), QString(), nullptr);
    return paths.value(0);
}
