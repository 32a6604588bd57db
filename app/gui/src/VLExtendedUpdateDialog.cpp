/*
 * Offers to download a library package and installs it into the program folder. Exec asks the
 * user, DownloadCrudolibFile fetches the archive into memory, and ExtendedDataUnzip verifies it,
 * sets the old library files aside under a ".killme" suffix and writes the new ones. If writing
 * fails, RestoreFile and a recovery loop try to put the old files back. Two static flags carry the
 * outcome and the user's wish not to be asked across instances for the life of the process.
 */
#include "VLExtendedUpdateDialog.h"

#include "KTMdiArea.h"
#include "KTOperationProgressDlg.h"
#include "VLCrudolibPackage.h"

#include <KTMessageBox.h>
#include <VLCrudolibInfo.h>
#include <VLDiagnostics.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#ifndef VL_CRUDOLIB_PUBLIC_KEY
#define VL_CRUDOLIB_PUBLIC_KEY ""
#endif

bool VLExtendedUpdateDialog::m_alreadyDownloaded = false;
bool VLExtendedUpdateDialog::m_dontAskAgain = false;

namespace {

const QString kKillMe = QStringLiteral(".killme");

QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

QByteArray& PublicKeyOverride()
{
    static QByteArray key;
    return key;
}

// The folder followed by a separator.
QString ProgramFolder()
{
    const QString folder =
        ProgramFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolderOverride();
    // Callers append file names directly, so the separator is needed; cleanPath first drops a
    // trailing one, which keeps it from doubling.
    return QDir::toNativeSeparators(QDir::cleanPath(folder)) + QDir::separator();
}

QByteArray PublicKey()
{
    // An override is raw bytes, whereas the compiled-in key is hex text and has to be decoded.
    if (!PublicKeyOverride().isEmpty())
        return PublicKeyOverride();
    return QByteArray::fromHex(QByteArrayLiteral(VL_CRUDOLIB_PUBLIC_KEY));
}

QStringList FolderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

// A library file may land only in the program folder or a folder below it
// that is really there, and never through a symbolic link.
bool IsInsideFolder(const QString& folder, const QString& path)
{
    const QFileInfo target(folder + path);
    if (target.isSymLink() || target.isDir())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath resolves links and ".." and is empty for a path that does not exist, so a
    // missing subfolder is refused. The added '/' keeps a sibling such as "/opt/app2" from passing
    // as part of "/opt/app".
    const QString parent = QFileInfo(target.absolutePath()).canonicalFilePath();
    return !root.isEmpty() && !parent.isEmpty() &&
           (parent == root || parent.startsWith(root + QLatin1Char('/')));
}

} // namespace

VLExtendedUpdateDialog::VLExtendedUpdateDialog(QString title, QString question, bool testConnection, bool askFlag)
    : m_parent(KTMdiArea::MainWindow()), m_manager(new QNetworkAccessManager(this)), m_title(std::move(title)),
      m_question(std::move(question)), m_askFlag(askFlag)
{
    // The lookup answers later through the event loop, so an Exec right after construction does
    // not see its result yet. It shows just that the host name resolves; no request is sent.
    if (testConnection) {
        QHostInfo::lookupHost(PackageUrl().host(), this,
                              [this](const QHostInfo& info) { SetConnectionStatus(info); });
    }
}

VLExtendedUpdateDialog::~VLExtendedUpdateDialog()
{
    // Replies are children of the manager, so they go with it.
    delete m_manager;
}

QUrl VLExtendedUpdateDialog::PackageUrl()
{
    return QUrl(VLCrudolibInfo::crudolibFullUrl() + QStringLiteral("/crudolib_linux.zip"));
}

bool VLExtendedUpdateDialog::IsAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http is accepted for a literal loopback IP only; the name "localhost" does not parse
    // as a QHostAddress and is refused.
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

void VLExtendedUpdateDialog::SetConnectionStatus(const QHostInfo& info)
{
    m_connected = info.error() == QHostInfo::NoError;
}

bool VLExtendedUpdateDialog::IsConnectionEnable() const
{
    return m_connected;
}

bool VLExtendedUpdateDialog::isAlreadyDownloaded()
{
    return m_alreadyDownloaded;
}

// The result does not tell whether an update was installed: true also covers a declined question
// and a failed download. False means the question was not reached because of an earlier "don't ask
// again", a restart reminder in ask mode, or no connection.
bool VLExtendedUpdateDialog::Exec()
{
    if (m_askFlag && m_dontAskAgain)
        return false;
    const int questionButtons =
        KTMessageBox::Yes | KTMessageBox::No | (m_askFlag ? int(KTMessageBox::DontAskAgain) : 0);
    if (m_askFlag && m_alreadyDownloaded) {
        const int answer = KTMessageBox::Information(
            m_parent, m_title,
            tr("Please restart the application to use functionality with advanced processing of RAW files."),
            KTMessageBox::Ok | KTMessageBox::DontAskAgain, KTMessageBox::NoButton);
        if (answer == KTMessageBox::DontAskAgain)
            m_dontAskAgain = true;
        return false;
    }
    if (!m_connected) {
        const int answer =
            KTMessageBox::Information(m_parent, m_title,
                                      tr("Connection failed. Check your internet connection and try again."),
                                      questionButtons, KTMessageBox::NoButton);
        if (answer == KTMessageBox::DontAskAgain)
            m_dontAskAgain = true;
        return false;
    }
    // Reached without ask mode only, as the branch above has dealt with the other case; a lost
    // connection is therefore reported before this.
    if (m_alreadyDownloaded) {
        KTMessageBox::Information(m_parent, m_title,
                                  tr("You already have the latest version of Velmora installed. Please restart the "
                                     "application to use functionality with advanced processing of RAW files."),
                                  KTMessageBox::Ok, KTMessageBox::NoButton);
        return true;
    }
    const int answer =
        KTMessageBox::Question(m_parent, m_title, m_question, questionButtons, KTMessageBox::NoButton);
    if (answer != KTMessageBox::Yes) {
        if (answer == KTMessageBox::DontAskAgain)
            m_dontAskAgain = true;
        return true;
    }
    if (ExtendedDownload()) {
        m_alreadyDownloaded = true;
        KTMessageBox::Information(m_parent, m_title, tr("The update was successful. Please restart the application."),
                                  KTMessageBox::Ok, KTMessageBox::NoButton);
    } else {
        KTMessageBox::Information(m_parent, m_title, tr("Failed to update."), KTMessageBox::Ok,
                                  KTMessageBox::NoButton);
    }
    return true;
}

bool VLExtendedUpdateDialog::ExtendedDownload()
{
    QUrl url = PackageUrl();
    QByteArray bytes = DownloadCrudolibFile(url);
    // An empty array stands for a refused, cancelled, failed or empty download alike.
    if (bytes.isEmpty())
        return false;
    if (!ExtendedDataUnzip(&bytes)) {
        VL_LOG(QStringLiteral("Unzip error."));
        return false;
    }
    return true;
}

QByteArray VLExtendedUpdateDialog::DownloadCrudolibFile(QUrl& url)
{
    if (!IsAllowedUrl(url)) {
        VL_LOG(QStringLiteral("Refused address: %1").arg(url.toDisplayString()));
        return QByteArray();
    }
    QNetworkRequest request(url);
    // Redirects are followed only to addresses that could be fetched
    // themselves.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Nested event loops run below, during which the reply could be deleted; QPointer then turns
    // null, hence the later checks.
    QPointer<QNetworkReply> reply = m_manager->get(request);

    KTOperationProgressDlg dialog(m_parent);
    dialog.SetProgressLabel(tr("Downloading..."));
    bool rangeSet = false;
    bool tooLarge = false;
    connect(reply, &QNetworkReply::redirected, &dialog, [reply](const QUrl& to) {
        // The target may be relative, so it is resolved against the current address before the
        // test. Under this policy the transfer waits for redirectAllowed.
        if (IsAllowedUrl(reply->url().resolved(to)))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, &dialog, [&](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the received count is checked as well. The
        // abort ends in the finished handler below, which closes the dialog.
        if (received > VLCrudolibPackage::MaxBytes || total > VLCrudolibPackage::MaxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (!rangeSet && total >= 0) {
            dialog.SetProgressRange(int(received), int(total));
            rangeSet = true;
        }
        if (rangeSet)
            dialog.SetProgressPos(int(received));
    });
    // A failed transfer ends the wait at once; only a complete one without a
    // known length waits for the user.
    connect(reply, &QNetworkReply::finished, &dialog, [&] {
        // Aborting after a cancel also raises finished, when the dialog is no longer running.
        if (reply->error() != QNetworkReply::NoError && dialog.IsRunning())
            dialog.Accept();
    });

    if (dialog.Exec(true) == 0) {
        VL_LOG(QStringLiteral("Rejected"));
        if (reply)
            reply->abort();
        return QByteArray();
    }
    // The dialog can be accepted before the transfer ends; readAll must wait for the rest.
    if (reply && !reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply)
        return QByteArray();
    if (reply->error() != QNetworkReply::NoError || tooLarge) {
        VL_LOG(QStringLiteral("Network error: %1").arg(int(reply->error())));
        return QByteArray();
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty())
        VL_LOG(QStringLiteral("Data is empty."));
    return bytes;
}

bool VLExtendedUpdateDialog::ExtendedDataUnzip(QByteArray* data)
{
    // The package is checked whole before any file of the folder changes.
    VLCrudolibPackage::Verified package;
    QString reason;
    const QString name = VLCrudolibInfo::crudolibFullName();
    if (!VLCrudolibPackage::Verify(*data, name, PublicKey(), &package, &reason)) {
        VL_LOG(reason);
        return false;
    }
    const QString folder = ProgramFolder();
    const QStringList list = FolderFiles(folder);

    for (const QString& file : list) {
        // Files set aside earlier are passed over so that they do not get a second suffix. The
        // list was taken before the renaming, so the recovery loop below sees the same names.
        if (!file.contains(name) || file.contains(kKillMe))
            continue;
        if (!QFile::rename(folder + file, folder + file + kKillMe)) {
            VL_LOG(QStringLiteral("Preparation phase: Unable to rename file - %1").arg(folder + file));
            RestoreFile();
            return false;
        }
    }

    if (ExtractLibrary(package, folder))
        return true;

    // ExtractLibrary has already called RestoreFile, but QFile::rename does not overwrite. If a
    // new library was written before a later entry failed, its old copy is still set aside; here
    // the new file is removed and the old one takes its name back.
    for (const QString& file : list) {
        if (!file.contains(name) || file.contains(kKillMe) || !QFile::exists(folder + file + kKillMe))
            continue;
        if (QFile::exists(folder + file) && !QFile::remove(folder + file)) {
            VL_LOG(QStringLiteral("Recovery phase: Unable to remove file - %1").arg(folder + file));
            RestoreFile();
            break;
        }
        if (!QFile::rename(folder + file + kKillMe, folder + file)) {
            VL_LOG(QStringLiteral("Recovery phase: Unable to rename file - %1").arg(folder + file));
            RestoreFile();
            break;
        }
    }
    return false;
}

bool VLExtendedUpdateDialog::ExtractLibrary(const VLCrudolibPackage::Verified& package, QString folder)
{
    for (const VLCrudolibPackage::Entry& entry : package.files) {
        const QString target = folder + entry.path;
        QFile file(target);
        // The folder test comes first, so a path outside is never opened and truncated.
        bool written = IsInsideFolder(folder, entry.path) && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!written) {
            VL_LOG(QStringLiteral("Extract phase: Failed to create file - %1").arg(target));
            RestoreFile();
            return false;
        }
        written = file.write(entry.data) == entry.data.size();
        file.close();
        // Checked after close, because buffered data may reach the disk only then and a full disk
        // would show up late.
        if (!written || file.error() != QFileDevice::NoError) {
            VL_LOG(QStringLiteral("Extract phase: Failed to write file - %1").arg(target));
            RestoreFile();
            return false;
        }
    }
    return true;
}

// Works from the suffix alone, so it also picks up files set aside by an earlier run. A file whose
// original name is taken stays as it is, is logged, and the loop goes on.
void VLExtendedUpdateDialog::RestoreFile()
{
    const QString folder = ProgramFolder();
    for (const QString& file : FolderFiles(folder)) {
        if (!file.contains(kKillMe))
            continue;
        QString original = file;
        original.remove(kKillMe);
        if (!QFile::rename(folder + file, folder + original))
            VL_LOG(QStringLiteral("Restoration phase: Unable to rename file - %1").arg(folder + file));
    }
}

void VLExtendedUpdateTesting::SetProgramFolder(const QString& folder)
{
    ProgramFolderOverride() = folder;
}

// Expects raw bytes, not hex text; an empty array brings the compiled-in key back.
void VLExtendedUpdateTesting::SetPublicKey(const QByteArray& rawKey)
{
    PublicKeyOverride() = rawKey;
}

void VLExtendedUpdateTesting::ResetFlags()
{
    VLExtendedUpdateDialog::m_alreadyDownloaded = false;
    VLExtendedUpdateDialog::m_dontAskAgain = false;
}
