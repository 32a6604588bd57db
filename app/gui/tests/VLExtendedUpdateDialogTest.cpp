// The RAW library updater against a local download server, with a program
// folder and a signing key of the test's own.
#include "VLCrudolibPackage.h"
#include "VLTestSupport.h"
#include "VLExtendedUpdateDialog.h"

#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTOperationProgressDlg.h>
#include <VLCrudolibInfo.h>

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

using Files = QMap<QString, QByteArray>;

// Runs the updater end to end: a package is zipped and signed in memory, put where a local server
// hands it out, fetched and installed by the dialog, and the program folder is then compared with
// a snapshot. Keys and server are made once for the suite, while the program folder and the served
// path belong to one test. Boxes and dialogs take queued answers, so these must be in place before
// Exec is called. The updater keeps flags beyond one dialog object, which SetUp and TearDown
// reset. The last tests call the package checks directly.
struct Key
{
    // Freed in TearDownTestSuite; copies of the struct share the pointer. The raw public half
    // stays empty when a step of MakeKey fails, which SetUp checks before a test runs.
    EVP_PKEY* key = nullptr;
    QByteArray raw;
};

// A fresh Ed25519 pair, made the way a publisher makes one.
Key MakeKey(const QString& folder, const QString& name)
{
    Key made;
    const QString pem = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                              QStringLiteral("ed25519"), QStringLiteral("-out"), pem});
    if (!openssl.waitForFinished() || openssl.exitCode() != 0)
        return made;
    FILE* file = fopen(QFile::encodeName(pem).constData(), "r");
    if (!file)
        return made;
    made.key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    fclose(file);
    // The length goes in as the room available and comes back as the size written; a raw Ed25519
    // public key has 32 bytes. The buffer is sized beforehand, so a failure has to clear it again,
    // or SetUp would take it for a key.
    size_t length = 32;
    made.raw.resize(32);
    if (!made.key ||
        EVP_PKEY_get_raw_public_key(made.key, reinterpret_cast<unsigned char*>(made.raw.data()), &length) != 1)
        made.raw.clear();
    return made;
}

QByteArray Sign(EVP_PKEY* key, const QByteArray& message)
{
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = 64;
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through a
    // single EVP_DigestSign call. The signature has 64 bytes.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    return signature;
}

QByteArray Zip(const QList<QPair<QString, QByteArray>>& entries, const QStringList& links = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    for (const auto& entry : entries)
        writer.addFile(entry.first, entry.second);
    for (const QString& link : links)
        writer.addSymLink(link, QStringLiteral("/etc/passwd"));
    // Closing writes the central directory, without which the buffer is no complete archive, so it
    // comes before the data is taken.
    writer.close();
    return buffer.data();
}

QByteArray Line(const QByteArray& data, const QString& path)
{
    // Digest, two blanks, path, CR LF: the form ParseChecksums accepts. With LF alone the list is
    // refused.
    return VLCrudolibPackage::Sha256Hex(data) + "  " + path.toUtf8() + "\r\n";
}

// A size field of the first central-directory header of the name: 24 the
// unpacked size, 20 the packed one.
void PatchClaimedSize(QByteArray* zip, const QByteArray& name, quint32 size, int field = 24)
{
    const int at = zip->indexOf(QByteArray("PK\x01\x02", 4) + QByteArray());
    // Walks the central-directory headers by their four-byte mark. The signature still holds after
    // the change, since it covers the checksum list and not the archive.
    for (int header = at; header >= 0; header = zip->indexOf(QByteArray("PK\x01\x02", 4), header + 4)) {
        // The name starts 46 bytes into a header. Just as many bytes as the wanted name has are
        // compared, so a longer name that begins with it matches too; the first match is patched.
        if (zip->mid(header + 46, name.size()) == name) {
            // Zip stores numbers with the lowest byte first: 1000, which is 0x3e8, becomes e8 03
            // 00 00.
            for (int i = 0; i < 4; ++i)
                (*zip)[header + field + i] = char((size >> (8 * i)) & 0xff);
            return;
        }
    }
}

class ExtendedUpdateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_keys = new QTemporaryDir;
        s_served = new QTemporaryDir;
        s_signer = MakeKey(s_keys->path(), QStringLiteral("signer"));
        s_stranger = MakeKey(s_keys->path(), QStringLiteral("stranger"));
        s_server = new QProcess;
        // The server is given the folder to hand out and prints its port as the first line.
        // Without that line s_port stays 0, and SetUp then reports the missing server.
        s_server->start(QStringLiteral("python3"), {QStringLiteral(VL_UPDATER_SERVER), s_served->path()});
        if (s_server->waitForReadyRead(VLTest::Scaled(20000)))
            s_port = s_server->readLine().trimmed().toInt();
    }

    static void TearDownTestSuite()
    {
        // The end of its input is the server's sign to stop; if it is still running after the
        // wait, it is killed. Either way this comes before the folder it serves is deleted.
        s_server->closeWriteChannel();
        if (!s_server->waitForFinished(VLTest::Scaled(10000)))
            s_server->kill(), s_server->waitForFinished();
        delete s_server;
        delete s_served;
        delete s_keys;
        EVP_PKEY_free(s_signer.key);
        EVP_PKEY_free(s_stranger.key);
    }

    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, so a missing server or key is reported as
        // such and not as a failed update.
        ASSERT_GT(s_port, 0) << "no download server";
        ASSERT_FALSE(s_signer.raw.isEmpty()) << "no key pair";
        m_folder = std::make_unique<QTemporaryDir>();
        VLExtendedUpdateTesting::SetProgramFolder(m_folder->path());
        VLExtendedUpdateTesting::SetPublicKey(s_signer.raw);
        // A successful installation in an earlier test would otherwise make Exec show the restart
        // note instead of the offer.
        VLExtendedUpdateTesting::ResetFlags();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        Put(QStringLiteral("crudolib.dll"), "old library");
        Put(QStringLiteral("velmora"), "the program");
        // Taken once both files are in place. Tests that expect no change compare with it; one
        // that adds files has to take it anew.
        m_before = Folder();
        // The test's name is also its folder on the server, so a package left by one test is not
        // fetched by another.
        m_name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetLocation(QStringLiteral("http://127.0.0.1:%1/%2").arg(s_port).arg(m_name));
    }

    void TearDown() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        // These settings are static and outlive the fixture, while the temporary folder they point
        // to is deleted with it.
        VLExtendedUpdateTesting::SetProgramFolder(QString());
        VLExtendedUpdateTesting::SetPublicKey(QByteArray());
        VLExtendedUpdateTesting::ResetFlags();
        VLCrudolibInfo::setCrudolibFullUrl(QString());
    }

    static void SetLocation(const QString& url) { VLCrudolibInfo::setCrudolibFullUrl(url); }

    void Put(const QString& name, const QByteArray& data)
    {
        // Opening for writing replaces the content of an existing file. A failed ASSERT leaves
        // this helper alone; the test goes on with the failure recorded.
        QFile file(m_folder->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    Files Folder() const
    {
        Files files;
        // Hidden files count, so leftovers of an installation show, but sub-folders are not
        // listed. The map sorts by name, so two snapshots compare without regard to directory
        // order.
        for (const QString& name : QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(m_folder->filePath(name));
            file.open(QIODevice::ReadOnly);
            files.insert(name, file.readAll());
        }
        return files;
    }

    void Serve(const QByteArray& package)
    {
        QDir(s_served->path()).mkpath(m_name);
        // Writes over the package served before, so a test can offer several in turn at the same
        // URL.
        QFile file(s_served->path() + QLatin1Char('/') + m_name + QStringLiteral("/crudolib_linux.zip"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package);
    }

    // A package of the files with their checksum list, signed with the key.
    static QByteArray Package(const QList<QPair<QString, QByteArray>>& files, EVP_PKEY* key,
                              QByteArray list = QByteArray(), const QStringList& links = {})
    {
        // A list passed in takes the place of the computed one and is signed as it stands. The
        // signature is then valid while the list is wrong, which lets a case fail on the list
        // alone.
        if (list.isEmpty()) {
            for (const auto& file : files)
                list += Line(file.second, file.first);
        }
        QList<QPair<QString, QByteArray>> entries = files;
        entries.append({QStringLiteral("files.sha256sum"), list});
        // A null key leaves the signature entry out altogether, for the unsigned case.
        if (key)
            entries.append({QStringLiteral("files.sha256sum.sig"), Sign(key, list)});
        return Zip(entries, links);
    }

    static QList<QPair<QString, QByteArray>> NewLibrary()
    {
        // The readme is listed and signed like the other two, so when it is not installed, its
        // name is the reason and not a failed check.
        return {{QStringLiteral("crudolib.dll"), "new library"},
                {QStringLiteral("crudolib.dll.manifest"), "its manifest"},
                {QStringLiteral("readme.txt"), "not a library file"}};
    }

    // Runs the offer as the RAW reader does, says Yes and lets the download
    // run to its end; the text of the last box.
    QString RunOffer(bool* result = nullptr)
    {
        // The answers follow the course of the offer: the question, the progress dialog, the
        // closing note. They are queued first because Exec shows all three before it returns.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
        KTKernelTesting::AnswerDialog(&RunToEnd);
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
        VLExtendedUpdateDialog updater(QStringLiteral("RAW functionality update"), QStringLiteral("Install?"), false,
                                       true);
        const bool answer = updater.Exec();
        if (result)
            *result = answer;
        // The closing note tells the outcome. Exec's own result does not, as it is true after a
        // failed update as well.
        const auto calls = KTKernelTesting::MessageBoxCalls();
        return calls.isEmpty() ? QString() : calls.last().text;
    }

    static int RunToEnd(KTDialog* dialog)
    {
        // A real event loop runs here so that the network reply can make progress behind the
        // dialog. It ends with the dialog's Finished signal, and the dialog's own result is handed
        // back as the answer.
        QEventLoop loop;
        QObject::connect(dialog, &KTDialog::Finished, &loop, &QEventLoop::quit);
        loop.exec();
        return dialog->Result();
    }

    static Key s_signer;
    static Key s_stranger;
    // Plain pointers, so that TearDownTestSuite decides when the folders go: after the server has
    // stopped.
    static QTemporaryDir* s_keys;
    static QTemporaryDir* s_served;
    static QProcess* s_server;
    static int s_port;
    std::unique_ptr<QTemporaryDir> m_folder;
    Files m_before;
    QString m_name;
};

Key ExtendedUpdateTest::s_signer;
Key ExtendedUpdateTest::s_stranger;
QTemporaryDir* ExtendedUpdateTest::s_keys = nullptr;
QTemporaryDir* ExtendedUpdateTest::s_served = nullptr;
QProcess* ExtendedUpdateTest::s_server = nullptr;
int ExtendedUpdateTest::s_port = 0;

const QString kSuccess = QStringLiteral("The update was successful. Please restart the application.");
const QString kFailed = QStringLiteral("Failed to update.");

TEST_F(ExtendedUpdateTest, ASignedPackageInstallsTheLibraryFilesAndKeepsTheOldOnesAside)
{
    // Upper-case digests are as good as lower-case ones.
    QByteArray list;
    // The upper-casing also hits the paths, which must be spelt as in the archive, so the names
    // are put back. The manifest takes two steps: CRUDOLIB.DLL.MANIFEST becomes
    // crudolib.dll.MANIFEST and then crudolib.dll.manifest.
    for (const auto& file : NewLibrary())
        list += Line(file.second, file.first).toUpper().replace("CRUDOLIB.DLL", "crudolib.dll")
                    .replace("README.TXT", "readme.txt").replace("MANIFEST", "manifest");
    Serve(Package(NewLibrary(), s_signer.key, list));
    bool result = false;
    EXPECT_EQ(RunOffer(&result), kSuccess);
    EXPECT_TRUE(result);
    EXPECT_TRUE(VLExtendedUpdateDialog::isAlreadyDownloaded());
    // The old library keeps its content under the .killme name. The manifest had no older file
    // here, so nothing of it is kept aside, and readme.txt is not installed.
    const Files expected{{QStringLiteral("crudolib.dll"), "new library"},
                         {QStringLiteral("crudolib.dll.killme"), "old library"},
                         {QStringLiteral("crudolib.dll.manifest"), "its manifest"},
                         {QStringLiteral("velmora"), "the program"}};
    EXPECT_EQ(Folder(), expected);

    // The question, then the download behind the progress dialog.
    const auto calls = KTKernelTesting::MessageBoxCalls();
    // The question and the closing note; the progress dialog is counted apart, by DialogRuns.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].title, QStringLiteral("RAW functionality update"));
    EXPECT_EQ(calls[0].text, QStringLiteral("Install?"));
    EXPECT_EQ(calls[0].icon, int(KTMessageBox::QuestionIcon));
    EXPECT_TRUE(calls[0].buttons.contains(KTMessageBox::DontAskAgain));
    EXPECT_EQ(calls[0].defaultButton, 0);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
}

TEST_F(ExtendedUpdateTest, EveryBadPackageFailsAndLeavesTheFolderAsItWas)
{
    const QByteArray good = Package(NewLibrary(), s_signer.key);
    const QByteArray library = "new library";
    // The content really has 4 MiB and its digest in the list is right, so the claim of 1000 bytes
    // is the one thing wrong.
    QByteArray bomb = Package({{QStringLiteral("crudolib.dll"), QByteArray(4 << 20, 'x')}}, s_signer.key);
    PatchClaimedSize(&bomb, "crudolib.dll", 1000);
    // The content has 1 MiB, but the claim of 300 << 20 = 314572800 bytes is above the limit of
    // 256 MiB, which is 268435456.
    QByteArray huge = Package({{QStringLiteral("crudolib.dll"), QByteArray(1 << 20, 'x')}}, s_signer.key);
    PatchClaimedSize(&huge, "crudolib.dll", 300u << 20);
    // Field 20 is the packed size: 2147483632 bytes are claimed, far more than this small archive
    // holds.
    QByteArray overlong = Package({{QStringLiteral("crudolib.dll"), library}}, s_signer.key);
    PatchClaimedSize(&overlong, "crudolib.dll", 0x7ffffff0u, 20);
    QByteArray lf = Line(library, QStringLiteral("crudolib.dll")) + Line("x", QStringLiteral("crudolib.dll.x"));
    lf.replace("\r\n", "\n");
    // Dropping the first hex digit leaves 63 of the 64.
    const QByteArray wrongLength = Line(library, QStringLiteral("crudolib.dll")).mid(1);
    // The digest belongs to other content. Signed as it is, this list gives a valid signature with
    // a wrong digest; its signature is also used below for a list it does not cover.
    const QByteArray tampered = Line("another library", QStringLiteral("crudolib.dll"));
    // A list that matches the library under the signature of another list.
    const QByteArray resigned = Zip({{QStringLiteral("crudolib.dll"), library},
                                     {QStringLiteral("files.sha256sum"), Line(library, QStringLiteral("crudolib.dll"))},
                                     {QStringLiteral("files.sha256sum.sig"), Sign(s_signer.key, tampered)}});
    const struct
    {
        const char* name;
        QByteArray package;
    } cases[] = {
        {"corrupt", QByteArray("PK\x03\x04 this is not an archive at all")},
        {"truncated", good.left(good.size() / 2)},
        {"empty download", QByteArray()},
        {"empty archive", Zip({})},
        {"no checksum list", Zip({{QStringLiteral("crudolib.dll"), library}})},
        {"LF line ends", Package({{QStringLiteral("crudolib.dll"), library}}, s_signer.key, lf)},
        {"digest of the wrong length",
         Package({{QStringLiteral("crudolib.dll"), library}}, s_signer.key, wrongLength)},
        {"digest mismatch", Package({{QStringLiteral("crudolib.dll"), library}}, s_signer.key, tampered)},
        {"unsigned", Package(NewLibrary(), nullptr)},
        {"signed by another key", Package(NewLibrary(), s_stranger.key)},
        {"list altered after signing", resigned},
        {"parent folder", Package({{QStringLiteral("../crudolib.dll"), library}}, s_signer.key)},
        {"inner parent folder", Package({{QStringLiteral("sub/../../crudolib.dll"), library}}, s_signer.key)},
        {"absolute path", Package({{QStringLiteral("/tmp/crudolib.dll"), library}}, s_signer.key)},
        {"missing sub-folder", Package({{QStringLiteral("sub/crudolib.dll"), library}}, s_signer.key)},
        // The new library takes the old one's name, then the next file
        // cannot be written: the new one goes and the old one comes back.
        {"later file cannot be written",
         Package({{QStringLiteral("crudolib.dll"), library}, {QStringLiteral("sub/crudolib.dll"), library}},
                 s_signer.key)},
        {"unpacks beyond its claim", bomb},
        {"claims more than 256 MiB", huge},
        {"claims more data than the archive holds", overlong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes recorded for the case before, so that the last text is this case's own.
        KTKernelTesting::Reset();
        Serve(c.package);
        EXPECT_EQ(RunOffer(), kFailed);
        EXPECT_EQ(Folder(), m_before);
        // A case that installed something would set this flag, and the later cases would then get
        // the restart note instead of an offer.
        EXPECT_FALSE(VLExtendedUpdateDialog::isAlreadyDownloaded());
        // The snapshot covers the inside of the program folder, so a file written next to it needs
        // a check of its own.
        EXPECT_FALSE(QFile::exists(QDir(m_folder->path()).absoluteFilePath(QStringLiteral("../crudolib.dll"))));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/crudolib.dll")));
}

TEST_F(ExtendedUpdateTest, SymbolicLinksAndOtherEntriesAreNeverWritten)
{
    // The link is in the archive but has no line in the checksum list. The package still installs:
    // the link is passed over and not treated as an error.
    Serve(Package({{QStringLiteral("crudolib.dll"), "new library"}}, s_signer.key, QByteArray(),
                  {QStringLiteral("crudolib.dll.link")}));
    EXPECT_EQ(RunOffer(), kSuccess);
    const Files expected{{QStringLiteral("crudolib.dll"), "new library"},
                         {QStringLiteral("crudolib.dll.killme"), "old library"},
                         {QStringLiteral("velmora"), "the program"}};
    EXPECT_EQ(Folder(), expected);
    // isSymLink looks at the entry itself and not at its target, so a link that leads nowhere
    // would be found as well.
    EXPECT_FALSE(QFileInfo(m_folder->filePath(QStringLiteral("crudolib.dll.link"))).isSymLink());
}

TEST_F(ExtendedUpdateTest, AFolderThatCannotTakeTheRenamesChangesNothing)
{
    // An old library file whose aside name is taken cannot be renamed.
    Put(QStringLiteral("crudolib.dll.manifest"), "old manifest");
    // A folder under the aside name blocks the renaming of the manifest. If the library was
    // renamed before that, it must get its name back for the comparison to hold.
    ASSERT_TRUE(QDir(m_folder->path()).mkdir(QStringLiteral("crudolib.dll.manifest.killme")));
    // Taken again because of the added manifest; the new sub-folder does not show up in it.
    m_before = Folder();
    Serve(Package(NewLibrary(), s_signer.key));
    EXPECT_EQ(RunOffer(), kFailed);
    EXPECT_EQ(Folder(), m_before);

    if (geteuid() == 0)
        return;  // the super-user writes into read-only folders
    // With the blocking folder gone, the permissions are the obstacle left: the files can still be
    // listed and read, but without the write right no name in the folder can be added or changed.
    // The package served above is offered again.
    QDir(m_folder->path()).rmdir(QStringLiteral("crudolib.dll.manifest.killme"));
    QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    KTKernelTesting::Reset();
    EXPECT_EQ(RunOffer(), kFailed);
    // The write right has to return before the fixture ends, or QTemporaryDir could not delete the
    // files.
    QFile::setPermissions(m_folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(Folder(), m_before);
}

TEST_F(ExtendedUpdateTest, ADownloadWithoutLengthShowsNoProgressAndCancelFailsTheUpdate)
{
    Serve(Package(NewLibrary(), s_signer.key));
    // Under this path the reply comes without a length, so there is nothing to work out a share
    // from and the position stays at 0 of 100.
    SetLocation(QStringLiteral("http://127.0.0.1:%1/nolength/%2").arg(s_port).arg(m_name));
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    VLExtendedUpdateDialog updater(QStringLiteral("Check for update"), QStringLiteral("Install?"), false, false);
    // If the handler does not get as far as reading the dialog, the -1 values remain and fail the
    // checks at the end.
    int range[2] = {-1, -1};
    bool finished = false;
    // The size comes from a second build of the package, which works as long as a rebuilt one is
    // equally long; the check after Exec confirms that.
    const qint64 size = Package(NewLibrary(), s_signer.key).size();
    // Runs while Exec is still on the stack, so the captured references stay valid. The early
    // return leaves finished at false, which fails the test further down.
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* progress = qobject_cast<KTOperationProgressDlg*>(dialog);
        QNetworkReply* reply = updater.findChild<QNetworkReply*>();
        if (!progress || !reply)
            return 0;
        EXPECT_EQ(progress->GetProgressLabel(), QStringLiteral("Downloading..."));
        // Every byte is in, but the server never says the download ended.
        QEventLoop loop;
        // bytesAvailable counts what has arrived and is still unread, so it reaches the full size
        // because the updater leaves the data in the reply until the end.
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (reply->bytesAvailable() >= size)
                loop.quit();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A guard against a server that stops sending, not a wait.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_GE(reply->bytesAvailable(), size);
        // Read before Reject, which ends the dialog. The flag is true while the dialog is still
        // running, in spite of its name.
        finished = progress->IsRunning();
        range[0] = progress->GetProgressPos();
        range[1] = progress->GetProgressMax();
        progress->Reject();  // Cancel
        return 0;
    });
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    EXPECT_TRUE(updater.Exec());
    EXPECT_TRUE(finished) << "the dialog closed by itself";
    EXPECT_EQ(Package(NewLibrary(), s_signer.key).size(), size);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 100);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, kFailed);
    EXPECT_EQ(Folder(), m_before);
}

TEST_F(ExtendedUpdateTest, OnlyHttpsOrTheLoopbackIsFetched)
{
    EXPECT_TRUE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("https://downloads.example/raw/x.zip"))));
    EXPECT_TRUE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1:80/x.zip"))));
    EXPECT_TRUE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("http://[::1]/x.zip"))));
    EXPECT_FALSE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("http://downloads.example/x.zip"))));
    EXPECT_FALSE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("http://10.0.0.1/x.zip"))));
    EXPECT_FALSE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("ftp://127.0.0.1/x.zip"))));
    EXPECT_FALSE(VLExtendedUpdateDialog::IsAllowedUrl(QUrl(QStringLiteral("file:///tmp/x.zip"))));

    // Off the loopback, plain http is refused before anything is fetched.
    SetLocation(QStringLiteral("http://downloads.example/raw"));
    // No dialog answer is queued: the failure note follows the question directly, and the count of
    // dialog runs stays 0.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    VLExtendedUpdateDialog updater(QStringLiteral("t"), QStringLiteral("q"), false, true);
    EXPECT_TRUE(updater.Exec());
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, kFailed);

    // Nor does a loopback server send the download elsewhere.
    Serve(Package(NewLibrary(), s_signer.key));
    // The first address is on the loopback and allowed, so the refusal has to come from the
    // redirect to a host outside it.
    SetLocation(QStringLiteral("http://127.0.0.1:%1/redirect/http://downloads.example/raw").arg(s_port));
    KTKernelTesting::Reset();
    EXPECT_EQ(RunOffer(), kFailed);
    EXPECT_EQ(Folder(), m_before);
}

TEST_F(ExtendedUpdateTest, AfterAnInstallationOnlyTheRestartNoteIsShown)
{
    Serve(Package(NewLibrary(), s_signer.key));
    ASSERT_EQ(RunOffer(), kSuccess);

    // With the ask flag: the restart note with the don't-ask-again button.
    KTKernelTesting::Reset();
    // The reset before this clears the testing seam, not the updater's own flag that an
    // installation has taken place.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::DontAskAgain);
    {
        VLExtendedUpdateDialog updater(QStringLiteral("t"), QStringLiteral("q"), false, true);
        EXPECT_FALSE(updater.Exec());
    }
    auto calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].text, QStringLiteral("Please restart the application to use functionality with advanced "
                                            "processing of RAW files."));
    EXPECT_TRUE(calls[0].buttons.contains(KTMessageBox::DontAskAgain));
    EXPECT_TRUE(calls[0].buttons.contains(KTMessageBox::Ok));
    {
        // No answer is queued for this updater: the don't-ask-again button has silenced the note,
        // so the count of boxes stays 1 while Exec still gives false.
        VLExtendedUpdateDialog updater(QStringLiteral("t"), QStringLiteral("q"), false, true);
        EXPECT_FALSE(updater.Exec());
    }
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);

    // Without it: the "latest version" note, and true.
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    // The earlier don't-ask-again does not silence this one, whose last argument is false.
    VLExtendedUpdateDialog updater(QStringLiteral("Check for update"), QStringLiteral("q"), false, false);
    EXPECT_TRUE(updater.Exec());
    calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].text.startsWith(QStringLiteral("You already have the latest version of Velmora installed.")));
    EXPECT_EQ(calls[0].buttons, QList<int>{KTMessageBox::Ok});
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
}

TEST_F(ExtendedUpdateTest, TheConnectionTestAndTheQuestionsAnswers)
{
    // A lookup not answered yet counts as connected; a failed one stops the
    // offer with the connection note.
    VLExtendedUpdateDialog pending(QStringLiteral("t"), QStringLiteral("q"), true, true);
    EXPECT_TRUE(pending.IsConnectionEnable());
    QHostInfo failed;
    failed.setError(QHostInfo::HostNotFound);
    // The failed result is handed in directly, so the test does not hang on the name lookup of the
    // machine it runs on.
    pending.SetConnectionStatus(failed);
    EXPECT_FALSE(pending.IsConnectionEnable());
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_FALSE(pending.Exec());
    auto calls = KTKernelTesting::MessageBoxCalls();
    // One box means that the install question was not asked after the connection note.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].text, QStringLiteral("Connection failed. Check your internet connection and try again."));

    // No: nothing is fetched, true. Don't ask again: silent for the run.
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::DontAskAgain);
    for (int i = 0; i < 3; ++i) {
        VLExtendedUpdateDialog updater(QStringLiteral("t"), QStringLiteral("q"), false, true);
        // Run 0 is answered No and run 1 with don't-ask-again, and both give true; run 2 shows no
        // box and gives false.
        EXPECT_EQ(updater.Exec(), i < 2);
    }
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    EXPECT_EQ(Folder(), m_before);
}

// The package is checked on the thread the update runs on, which may be a
// pool task; on a pool of one thread (a machine of one processor) the
// entries' sizes and digests must not wait for threads the pool does not
// have.
TEST_F(ExtendedUpdateTest, APackageIsVerifiedInsideAPoolTaskOnAPoolOfOneThread)
{
    const QByteArray package = Package(NewLibrary(), s_signer.key);
    VLCrudolibPackage::Verified verified;
    QString reason;
    bool verifiedOk = false;
    // The helper tells whether the task came to its end, and verifiedOk whether the package was
    // accepted, so a stuck task and a refused package are told apart.
    EXPECT_TRUE(VLTest::EndsInATaskOfAPoolOfOneThread([&] {
        verifiedOk = VLCrudolibPackage::Verify(package, VLCrudolibInfo::crudolibFullName(), s_signer.raw, &verified,
                                               &reason);
    }));
    EXPECT_TRUE(verifiedOk) << reason.toStdString();
    QStringList paths;
    for (const VLCrudolibPackage::Entry& entry : verified.files)
        paths << entry.path;
    // Sorted because the check is about which files come back, not their order. readme.txt is
    // already missing, so the choice by name is made in Verify and not during the installation.
    paths.sort();
    EXPECT_EQ(paths, QStringList({QStringLiteral("crudolib.dll"), QStringLiteral("crudolib.dll.manifest")}));
}

TEST(CrudolibPackageTest, ChecksumListsAsTheyAreWritten)
{
    // A SHA-256 digest has 64 hex digits. The upper-case one shows that a digest is stored as it
    // was written.
    const QByteArray a(64, 'a');
    const QByteArray b(64, 'B');
    QHash<QString, QByteArray> digests;
    // Lines without two blanks are ignored; a later line replaces.
    ASSERT_TRUE(VLCrudolibPackage::ParseChecksums(a + "  x.dll\r\nnoise\r\n" + b + "  x.dll\r\n" + a + "  y", &digests));
    // The second x.dll line replaced the first. The line for y has no line end and still counts,
    // as it is the last.
    EXPECT_EQ(digests.value(QStringLiteral("x.dll")), b);
    EXPECT_EQ(digests.value(QStringLiteral("y")), a);
    EXPECT_EQ(digests.size(), 2);
    // A list without a single usable line fails. The lists after it fail for a bare LF, for 65
    // digits instead of 64 and for a letter that is no hex digit.
    EXPECT_FALSE(VLCrudolibPackage::ParseChecksums("noise only\r\n", &digests));
    EXPECT_FALSE(VLCrudolibPackage::ParseChecksums(a + "  x.dll\n", &digests));
    EXPECT_FALSE(VLCrudolibPackage::ParseChecksums(a + "0  x.dll\r\n", &digests));
    EXPECT_FALSE(VLCrudolibPackage::ParseChecksums(QByteArray(64, 'g') + "  x.dll\r\n", &digests));

    // Covers the empty path, an absolute one, parent, empty and "." segments, a backslash, a colon
    // and a line break.
    for (const char* bad : {"", "/etc/x", "../x", "a/../x", "a//x", "./x", "a\\x", "c:x", "a\nb"})
        EXPECT_FALSE(VLCrudolibPackage::IsSafeEntryPath(QString::fromLatin1(bad))) << bad;
    // A sub-folder is an accepted path here, although an installation fails when that folder does
    // not exist.
    EXPECT_TRUE(VLCrudolibPackage::IsSafeEntryPath(QStringLiteral("lib/crudolib.dll")));
}

} // namespace
