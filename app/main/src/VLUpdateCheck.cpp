/*
 * Asks a configured https service for the latest version, compares the answer with the running one
 * and reports by signal; it also posts user feedback. Ask and SendFeedback share one messenger,
 * made at first use, and both refuse to start without a usable address. A reply passes through
 * Judge, which parses and then compares it, on the messenger's thread. The outcome is then queued
 * to the application's thread, where the signals are emitted.
 */
#include "VLUpdateCheck.h"

#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLEndpointMessanger.h"
#include "VelmoraMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

namespace {

QUrl HttpsOnly(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QUrl();
    return url;
}

} // namespace

QString VLUpdateCheck::Answer::VersionText() const
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

VLUpdateCheck::VLUpdateCheck(QObject* parent) : QObject(parent)
{
    // Makes the type known to Qt, so that an Answer can travel as a signal argument over a queued
    // connection.
    qRegisterMetaType<VLUpdateCheck::Answer>();
}

VLUpdateCheck::~VLUpdateCheck() = default;

// No setting at all gives an empty URL quietly; a setting that HttpsOnly turns down is logged as
// well.
QUrl VLUpdateCheck::ServiceUrl()
{
    const QString text = VLApplication::GetApplicationValue(QStringLiteral("Services/UpdateUrl")).toString();
    if (text.isEmpty())
        return QUrl();
    const QUrl url = HttpsOnly(text);
    if (url.isEmpty())
        VL_LOG(QStringLiteral("The update service is not asked: its address is not https."));
    return url;
}

QUrl VLUpdateCheck::FeedbackServiceUrl()
{
    const QString text = VLApplication::GetApplicationValue(QStringLiteral("Services/FeedbackUrl")).toString();
    return text.isEmpty() ? QUrl() : HttpsOnly(text);
}

bool VLUpdateCheck::SendFeedback(const QString& text, const QString& email)
{
    const QUrl url = FeedbackServiceUrl();
    if (url.isEmpty())
        return false;
    if (!m_messanger)
        m_messanger = std::make_unique<VLEndpointMessanger>();
    const unsigned int endpoint = m_messanger->RegisterEndpoint(url.toString(), QString(), QString(),
                                                                QStringLiteral("application/json"));
    QJsonObject message;
    message.insert(QStringLiteral("text"), text);
    message.insert(QStringLiteral("email"), email);
    message.insert(QStringLiteral("version"), VLProgram::VersionText);
    // The reply's content is dropped. The result is what PostMessage returns and says nothing
    // about what the service answered.
    return m_messanger->PostMessage(endpoint, QJsonDocument(message), [](const QByteArray&) {});
}

// Fills the answer only on success; on false it is left untouched. The two links are optional: a
// missing or refused one becomes an empty URL and the reply still counts.
bool VLUpdateCheck::Parse(const QByteArray& reply, Answer* answer)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Whole numbers that an int holds: a fraction or a number beyond that
    // would read as 0 and make any version "the latest".
    const int major = object.value(QStringLiteral("major")).toInt(-1);
    const int minor = object.value(QStringLiteral("minor")).toInt(-1);
    if (major < 0 || minor < 0)
        return false;
    answer->major = major;
    answer->minor = minor;
    answer->download = HttpsOnly(object.value(QStringLiteral("download")).toString());
    answer->notes = HttpsOnly(object.value(QStringLiteral("notes")).toString());
    return true;
}

bool VLUpdateCheck::IsNewer(const Answer& answer, const QString& running)
{
    // "major.minor[.patch]" and a pre-release mark after the numbers
    // ("-beta2", "~rc1"): a build so marked comes before the release of its
    // numbers, patch 0 included.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?([-~]?)"));
    // A running text that does not match yields empty captures, which read as version 0.0 without
    // a pre-release mark.
    const QRegularExpressionMatch match = pattern.match(running);
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    // With 3.2 on offer, a running "3.2.0-beta1" is told of it, since the numbers are equal and
    // the patch is 0. "3.2.1-beta1" is not, as it already follows 3.2.0.
    const bool preRelease = !match.captured(4).isEmpty() && match.captured(3).toInt() == 0;
    if (answer.major != major)
        return answer.major > major;
    return answer.minor > minor || (answer.minor == minor && preRelease);
}

VLUpdateCheck::Outcome VLUpdateCheck::Judge(const QByteArray& reply, const QString& running, Answer* answer)
{
    if (!Parse(reply, answer))
        return NoAnswer;
    return IsNewer(*answer, running) ? Newer : Latest;
}

// True means that PostMessage took the request; the outcome comes later through NewVersion or
// NoNewVersion.
bool VLUpdateCheck::Ask()
{
    const QUrl url = ServiceUrl();
    if (url.isEmpty())
        return false;
    if (!m_messanger)
        m_messanger = std::make_unique<VLEndpointMessanger>();
    const unsigned int endpoint = m_messanger->RegisterEndpoint(url.toString(), QString(), QString(),
                                                                QStringLiteral("application/json"));
    QJsonObject request;
    request.insert(QStringLiteral("version"), VLProgram::VersionText);
    request.insert(QStringLiteral("build"), GetBuildNumber());
    // The object may be gone before the reply is handled, so the callbacks hold a guarded pointer,
    // not a bare this.
    QPointer<VLUpdateCheck> self(this);
    return m_messanger->PostMessage(endpoint, QJsonDocument(request), [self](const QByteArray& reply) {
        // Works on local values alone, so nothing of the object is touched on the messenger's
        // thread.
        Answer answer;
        const Outcome outcome = Judge(reply, VLProgram::VersionText, &answer);
        // The reply comes on the messenger's thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, answer, outcome] {
            if (!self)
                return;
            // NoNewVersion(true) means the running version is the latest; false means the reply
            // could not be read.
            if (outcome == Newer)
                emit self->NewVersion(answer);
            else
                emit self->NoNewVersion(outcome == Latest);
        }, Qt::QueuedConnection);
    });
}
