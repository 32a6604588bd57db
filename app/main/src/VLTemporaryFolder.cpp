/*
 * Makes sure at startup that the temporary folder can be used, and clears out what earlier runs
 * left behind. CheckTemporaryFolder tests the stored folder and, as long as a test fails, asks the
 * user to choose another or to exit. It then passes the path to KTFileIOManager, from which
 * RemoveEmptyPageFolder later reads it. RemoveStaleFilesOfEarlierRuns works from the stored
 * setting instead, so it does not need the check to have run.
 */
#include "VLTemporaryFolder.h"

#include "KTFileIOManager.h"
#include "KTMessageBox.h"
#include "KestUndoStack.h"
#include "KTShellTesting.h"
#include "VLApplication.h"
#include "VLTemporaryFolderSelection.h"
#include "VLPageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <memory>
#include <random>

#include <unistd.h>

namespace {

enum class Answer { Select, Exit };

Answer AskUser(TemporaryFolderBox which, const QString& argument)
{
    // CreateTemporaryFolderBox hands over a new box, which the unique_ptr deletes. A result other
    // than Ok counts as a wish to exit.
    std::unique_ptr<KTMessageBox> box(CreateTemporaryFolderBox(which, argument));
    return box->Exec(true) == KTMessageBox::Ok ? Answer::Select : Answer::Exit;
}

// The selection dialog over the folder; a choice is stored, a cancelled one
// keeps the stored folder.
void RunSelection(const QString& folder)
{
    VLTemporaryFolderSelection dialog;
    dialog.SetPath(folder);
    dialog.SetRequiredSpace(kRequiredTemporarySpace);
    const QString choice = dialog.Exec(true) == 1 ? dialog.GetPath() : QString();
    if (!choice.isEmpty())
        VLApplication::SetUserValue(VLApplication::ApplicationTemporaryPath, choice);
}

bool CanWriteIn(const QString& folder)
{
    // Creating a real file tests what the file system allows, including limits that permission
    // bits don't show. The random name makes it very unlikely that Truncate empties an existing
    // file.
    QFile probe(folder + QLatin1Char('/') + GenerateRandomString(10) + QLatin1Char('.') + GenerateRandomString(5));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

QString StoredTemporaryFolder()
{
    // Until the user has chosen a folder, the system's temporary folder applies.
    return VLApplication::GetUserValue(VLApplication::ApplicationTemporaryPath, QDir::tempPath()).toString();
}

QString NearestExistingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    QDir dir(QDir(folder).absolutePath());
    while (!dir.exists()) {
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    return dir.absolutePath();
}

QString GetRootPath(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    const QString existing = NearestExistingFolder(folder);
    const QStorageInfo storage(existing);
    if (storage.isValid() && !storage.rootPath().isEmpty())
        return storage.rootPath();
    // The system root stands in when the storage lookup yields no valid volume or no root path.
    return QDir::rootPath();
}

quint64 AvailableSpaceOf(const QString& folder)
{
    // An empty name counts as no space, so CheckTemporaryFolder treats it as a folder that is too
    // full.
    if (folder.isEmpty())
        return 0;
    return KTShellTesting::AvailableBytes(NearestExistingFolder(folder));
}

bool HasEnoughFreeSpace(const QString& folder)
{
    return AvailableSpaceOf(folder) >= kRequiredTemporarySpace;
}

QString GenerateRandomString(int length)
{
    static const char kCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    std::mt19937 twister(device());
    // Both limits are included: 10 digits and two times 26 letters take indexes 0 to 61, and the
    // string's closing zero at 62 is never picked.
    std::uniform_int_distribution<int> pick(0, 61);
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(QLatin1Char(kCharacters[pick(twister)]));
    return text;
}

KTMessageBox* CreateTemporaryFolderBox(TemporaryFolderBox which, const QString& argument)
{
    QString title;
    QString text;
    // The argument fills the %1 of the first two texts: the disk in one, the folder in the other.
    // The third has no placeholder, and its caller passes an empty string.
    switch (which) {
    case InsufficientSpaceBox:
        title = QCoreApplication::translate("QObject", "Insufficient disk space");
        text = QCoreApplication::translate("QObject",
                                           "Velmora unable to start because of insufficient disk space.\n7 Gb is "
                                           "needed at the disk \"%1\" to run the application.\nHow do you want to "
                                           "proceed?")
                   .arg(argument);
        break;
    case CannotCreateBox:
        title = QCoreApplication::translate("QObject", "Unable to create a folder");
        text = QCoreApplication::translate("QObject",
                                           "Velmora unable to start because it can't create a temporary folder "
                                           "\"%1\".\nHow do you want to proceed?")
                   .arg(argument);
        break;
    case CannotWriteBox:
        title = QCoreApplication::translate("QObject", "Unable to write data");
        text = QCoreApplication::translate("QObject",
                                           "Velmora unable to start because it can't write to the temprorary "
                                           "folder.\nHow do you want to proceed?");
        break;
    }
    auto* box = new KTMessageBox;
    box->setWindowTitle(title);
    box->SetIcon(KTMessageBox::InformationIcon);
    box->SetText(text);
    box->AddButton(QCoreApplication::translate("QObject", "Select a temporary folder"), KTMessageBox::Ok);
    box->AddButton(QCoreApplication::translate("QObject", "Exit the application"), KTMessageBox::Cancel);
    // Exit is the default button, so confirming without a choice leaves the application instead of
    // opening the folder selection.
    box->SetDefaultButton(KTMessageBox::Cancel);
    // The caller owns the box and has to delete it.
    return box;
}

bool CheckTemporaryFolder()
{
    bool ok = false;
    for (;;) {
        // The setting is read anew in each round, so a folder just chosen goes through the same
        // tests. If the selection was cancelled, the old folder is tested again and the question
        // can return.
        const QString folder = StoredTemporaryFolder();
        Answer answer;
        // The order of the tests matters: the second creates a folder that does not exist, and the
        // write test needs it to be there.
        if (!HasEnoughFreeSpace(folder)) {
            QString root = GetRootPath(folder);
            // A drive root such as "C:/" is shortened to "C" for the message, while "/" stays as
            // it is.
            root.remove(QStringLiteral(":/"));
            answer = AskUser(InsufficientSpaceBox, root);
        } else if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
            answer = AskUser(CannotCreateBox, folder);
        } else if (!CanWriteIn(folder)) {
            answer = AskUser(CannotWriteBox, QString());
        } else {
            ok = true;
            break;
        }
        if (answer == Answer::Exit)
            break;
        RunSelection(folder);
    }
    // The path is passed on even when the user chose to exit, so the file manager has the stored
    // folder on either outcome.
    KTFileIOManager::SetTemporaryPath(StoredTemporaryFolder());
    return ok;
}

void RemoveStaleFilesOfEarlierRuns()
{
    // The runs made their files in the folder the user chose, which the file
    // I/O manager learns only from the check; runs from before the choice
    // made them in the system's.
    QStringList folders{StoredTemporaryFolder()};
    // Comparing as QDir instead of as text lets "/tmp" and "/tmp/" count as one folder, which is
    // then not cleaned twice.
    if (QDir(QDir::tempPath()) != QDir(folders.first()))
        folders.append(QDir::tempPath());
    for (const QString& folder : folders) {
        VLPageFile::RemoveStalePageFiles(VLPageFile::ExistingPageFolder(folder));
        KestUndoStack::RemoveStaleTemporaryData(folder);
    }
}

void RemoveEmptyPageFolder()
{
    // An empty result means there is no page folder to remove. rmdir deletes only an empty
    // directory, so a folder that still holds files remains, and that failure is ignored.
    const QString folder = VLPageFile::ExistingPageFolder(KTFileIOManager::GetTemporaryPath());
    if (!folder.isEmpty())
        ::rmdir(QFile::encodeName(folder).constData());
}
