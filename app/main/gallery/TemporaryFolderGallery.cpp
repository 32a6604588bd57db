// The temporary-folder questions and the folder dialog.
#include "KTMessageBox.h"
#include "VLGallery.h"
#include "VLTemporaryFolder.h"
#include "VLTemporaryFolderSelection.h"

#include <QDir>

namespace {

// Registers the group "temporaryfolder" during static initialisation. Each entry carries a
// function that builds its widget on request, so listing the entries creates no dialog.
VLGallery::Registrar temporaryfolderEntries(QStringLiteral("temporaryfolder"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("temporary-folder-no-space"),
         [] { return CreateTemporaryFolderBox(InsufficientSpaceBox, QStringLiteral("/home")); }, {}, 60},
        {QStringLiteral("temporary-folder-cannot-create"),
         [] { return CreateTemporaryFolderBox(CannotCreateBox, QStringLiteral("/media/photos/velmora-temp")); }, {}, 60},
        {QStringLiteral("temporary-folder-cannot-write"),
         [] { return CreateTemporaryFolderBox(CannotWriteBox, QString()); }, {}, 60},
        {QStringLiteral("temporary-folder-selection"),
         [] {
             auto* dialog = new VLTemporaryFolderSelection;
             dialog->SetRequiredSpace(kRequiredTemporarySpace);
             // Takes the running machine's own temporary folder, unlike the fixed paths given to
             // the message boxes, so the path handed to the dialog can differ between machines.
             dialog->SetPath(QDir::tempPath());
             return dialog;
         },
         {}, 60},
    };
});

} // namespace
