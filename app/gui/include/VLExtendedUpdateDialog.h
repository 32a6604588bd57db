#pragma once

// Offers, downloads and installs the full build of the camera RAW library.
// A caller makes one on its stack, calls Exec() once and drops it; every
// box and the progress dialog open over the main window.
//
// Decisions recorded here:
// - The package comes over https only (plain http only from a loopback
//   address, for tests) and is trusted only when "files.sha256sum" carries a
//   valid Ed25519 signature ("files.sha256sum.sig" in the archive) under the
//   program's public key, a build setting. Every library file must match its
//   digest, every entry path must stay inside the program folder and the
//   package may unpack to no more than 256 MiB, all checked before the first
//   old file is renamed: a bad package changes nothing.
// - The connection test looks up the host of the download location.

#include <QByteArray>
#include <QObject>
#include <QString>

class QHostInfo;
class QNetworkAccessManager;
class QUrl;
class QWidget;

namespace VLCrudolibPackage {
struct Verified;
}

class VLExtendedUpdateDialog : public QObject
{
    Q_OBJECT

public:
    VLExtendedUpdateDialog(QString title, QString question, bool testConnection, bool askFlag);
    ~VLExtendedUpdateDialog() override;

    bool Exec();
    // Empty on any failure, a cancel among them.
    QByteArray DownloadCrudolibFile(QUrl& url);
    void SetConnectionStatus(const QHostInfo& info);
    bool IsConnectionEnable() const;
    static bool isAlreadyDownloaded();

    // Where the package is fetched from: the download location followed by
    // "/crudolib_linux.zip".
    static QUrl PackageUrl();
    // Whether the address may be fetched at all: https, or http from a
    // loopback address.
    static bool IsAllowedUrl(const QUrl& url);

private:
    friend class VLExtendedUpdateTesting;

    bool ExtendedDownload();
    bool ExtendedDataUnzip(QByteArray* data);
    // Writes the verified library files into the folder.
    bool ExtractLibrary(const VLCrudolibPackage::Verified& package, QString folder);
    void RestoreFile();

    QWidget* m_parent;
    QNetworkAccessManager* m_manager;
    bool m_connected = true;
    QString m_title;
    QString m_question;
    bool m_askFlag;

    static bool m_alreadyDownloaded;
    static bool m_dontAskAgain;
};

// The testing seam of the updater: a program folder and a public key of the
// test's own, and the class-wide flags back at their start.
class VLExtendedUpdateTesting
{
public:
    static void SetProgramFolder(const QString& folder);  // empty: the real one
    static void SetPublicKey(const QByteArray& rawKey);    // empty: the built-in one
    static void ResetFlags();
};
