#include "VLUpdateCheck.h"

#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLEndpointMessanger.h"
#include "VelmoraMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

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
    qRegisterMetaType<VLUpdateCheck::Answer>();
}

VLUpdateCheck::~VLUpdateCheck() = default;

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
    return m_messanger->PostMessage(endpoint, QJsonDocument(message), [](const QByteArray&) {});
}

bool VLUpdateCheck::Parse(const QByteArray& reply, Answer* answer)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue major = object.value(QStringLiteral("major"));
    const QJsonValue minor = object.value(QStringLiteral("minor"));
    if (!major.isDouble() || !minor.isDouble() || major.toDouble() < 0 || minor.toDouble() < 0)
        return false;
    answer->major = major.toInt();
    answer->minor = minor.toInt();
    answer->download = HttpsOnly(object.value(QStringLiteral("download")).toString());
    answer->notes = HttpsOnly(object.value(QStringLiteral("notes")).toString());
    return true;
}

bool VLUpdateCheck::IsNewer(const Answer& answer, const QString& running)
{
    const QStringList parts = running.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return answer.major > major || (answer.major == major && answer.minor > minor);
}

VLUpdateCheck::Outcome VLUpdateCheck::Judge(const QByteArray& reply, const QString& running, Answer* answer)
{
    if (!Parse(reply, answer))
        return NoAnswer;
    return IsNewer(*answer, running) ? Newer : Latest;
}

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
    QPointer<VLUpdateCheck> self(this);
    return m_messanger->PostMessage(endpoint, QJsonDocument(request), [self](const QByteArray& reply) {
        Answer answer;
        const Outcome outcome = Judge(reply, VLProgram::VersionText, &answer);
        // The reply comes on the messenger's thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, answer, outcome] {
            if (!self)
                return;
            if (outcome == Newer)
                emit self->NewVersion(answer);
            else
                emit self->NoNewVersion(outcome == Latest);
        }, Qt::QueuedConnection);
    });
}
