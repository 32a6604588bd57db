#include "VLUrlOpener.h"

#include "VLDiagnostics.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

VLUrlOpener::Handler& TheHandler()
{
    static VLUrlOpener::Handler handler;
    return handler;
}

// How long the question for the mail program may take; the desktop's tool
// answers from its configuration files at once.
constexpr int kQueryTimeoutMs = 5000;

// Whether the desktop names a program for a kind of link or file (a MIME
// type, "x-scheme-handler/mailto" for mail links). Without the query tool the
// answer is left to the opener itself.
bool HasProgramFor(const QString& type)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return true;
    }
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool VLUrlOpener::Open(const QUrl& url)
{
    if (TheHandler())
        return TheHandler()(url);
    return OpenWithDesktop(url);
}

void VLUrlOpener::SetHandler(Handler handler)
{
    TheHandler() = std::move(handler);
}

bool VLUrlOpener::OpenWithDesktop(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        VL_LOG(QStringLiteral("xdg-open is missing: the link cannot be opened"));
        return false;
    }
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0
        && !HasProgramFor(QStringLiteral("x-scheme-handler/mailto")))
        return false;
    // A file of a kind no program opens (a PDF without a reader) would make
    // the opener fail unseen, after this call returned.
    if (url.isLocalFile() && !HasProgramFor(QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name())) {
        VL_LOG(QStringLiteral("No program opens \"%1\"").arg(url.toLocalFile()));
        return false;
    }
    // The link is one argument of its own: no shell ever reads it.
    if (!QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)})) {
        VL_LOG(QStringLiteral("xdg-open could not be started"));
        return false;
    }
    return true;
}
