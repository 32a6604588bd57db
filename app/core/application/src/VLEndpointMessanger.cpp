#include "VLEndpointMessanger.h"

#include "VLDiagnostics.h"
#include "VLEndpointMessanger_p.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <set>

namespace {

const char* const kMask = "<endpoint url>";

// Whether a written form names the address: a bare scheme ("https://") or a
// lone character would mask text that is not the address.
bool NamesAddress(const QString& form)
{
    const int scheme = form.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        return form.size() > scheme + 3;
    return form.size() > 1 && form.contains(QLatin1Char('/'));
}

} // namespace

// ---------------------------------------------------------------------------
// Private part

std::atomic<int> VLEndpointMessangerPrivate::exchangeLimitMs{20000};
std::atomic<int> VLEndpointMessangerPrivate::closingGraceMs{2000};

bool VLEndpointMessangerPrivate::AnswersChallenge(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString VLEndpointMessangerPrivate::MaskEndpoint(const QString& text, const QString& endpointUrl)
{
    // The address may appear as given or in any form the network layer
    // writes it: encoded or not, with or without user info, query and
    // fragment. Longer forms go first so that a shorter one never leaves a
    // tail of a longer one behind.
    std::set<QString> forms;
    forms.insert(endpointUrl);
    const QUrl url(endpointUrl, QUrl::TolerantMode);
    if (url.isValid()) {
        const QUrl::FormattingOptions strips[] = {
            QUrl::None,
            QUrl::RemovePassword,
            QUrl::RemoveUserInfo,
            QUrl::RemoveQuery,
            QUrl::RemoveFragment,
            QUrl::RemoveUserInfo | QUrl::RemoveQuery,
            QUrl::RemoveUserInfo | QUrl::RemoveFragment,
            QUrl::RemoveQuery | QUrl::RemoveFragment,
            QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment,
            QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment,
        };
        for (const QUrl::FormattingOptions strip : strips) {
            for (const QUrl::ComponentFormattingOptions encoding : {QUrl::ComponentFormattingOptions(QUrl::PrettyDecoded),
                                                                     QUrl::ComponentFormattingOptions(QUrl::FullyEncoded),
                                                                     QUrl::ComponentFormattingOptions(QUrl::FullyDecoded)}) {
                const QString form = url.toString(strip | encoding);
                forms.insert(form);
                forms.insert(url.adjusted(QUrl::StripTrailingSlash).toString(strip | encoding));
            }
        }
        forms.insert(url.toDisplayString());
        forms.insert(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
    }
    std::vector<QString> ordered;
    for (const QString& form : forms) {
        if (NamesAddress(form))
            ordered.push_back(form);
    }
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString masked = text;
    for (const QString& form : ordered)
        masked.replace(form, QLatin1String(kMask));
    return masked;
}

void VLEndpointMessangerPrivate::Run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stop || !queue.empty(); });
        if (queue.empty())
            return; // stopped, nothing left to send
        while (!queue.empty()) {
            const Message message = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            Send(message);
            lock.lock();
        }
    }
}

void VLEndpointMessangerPrivate::Send(const Message& message)
{
    const Endpoint& endpoint = message.endpoint;
    const QUrl url(endpoint.url, QUrl::TolerantMode);
    QNetworkRequest request(url);
    if (!endpoint.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, endpoint.contentType);

    QEventLoop loop;
    QNetworkAccessManager manager;
    if (!endpoint.user.isEmpty() && AnswersChallenge(url)) {
        QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                         [&endpoint](QNetworkReply*, QAuthenticator* authenticator) {
                             authenticator->setUser(endpoint.user);
                             authenticator->setPassword(endpoint.password);
                         });
    }
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors, [](QNetworkReply*, const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            VL_LOG(error.errorString());
    });
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);

    QNetworkReply* reply = manager.post(request, message.document.toJson());
    QByteArray buffer;
    bool tooLarge = false;
    const auto take = [reply, &buffer, &tooLarge] {
        buffer += reply->readAll();
        if (buffer.size() > kReplyLimit) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QIODevice::readyRead, [reply, &take] {
        if (reply->error() == QNetworkReply::NoError)
            take();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    if (!reply->isFinished()) {
        int limit = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            limit = stop ? closingGraceMs.load() : exchangeLimitMs.load();
            running = &deadline;
        }
        deadline.start(limit);
        loop.exec();
        std::lock_guard<std::mutex> lock(mutex);
        running = nullptr;
    }
    if (reply->error() == QNetworkReply::NoError)
        take();
    if (tooLarge) {
        VL_LOG(QStringLiteral("Send event error: the reply is larger than %1 bytes").arg(kReplyLimit));
        buffer.clear();
    } else if (reply->error() != QNetworkReply::NoError) {
        VL_LOG(QStringLiteral("Send event error: %1").arg(int(reply->error())));
        VL_LOG(MaskEndpoint(reply->errorString(), endpoint.url));
    }
    if (message.callback)
        message.callback(buffer);
    // The manager and the loop end with this call; the reply goes with the
    // manager, its parent.
    reply->deleteLater();
}

// ---------------------------------------------------------------------------
// Messenger

VLEndpointMessanger::VLEndpointMessanger() : d(new VLEndpointMessangerPrivate)
{
    d->thread = QThread::create([p = d] { p->Run(); });
    d->thread->start();
}

VLEndpointMessanger::~VLEndpointMessanger()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stop = true;
        // The exchange under way gets the closing grace from now on (the
        // timer lives on the messenger's thread).
        if (d->running)
            QMetaObject::invokeMethod(d->running, "start", Qt::QueuedConnection,
                                      Q_ARG(int, VLEndpointMessangerPrivate::closingGraceMs.load()));
    }
    d->wake.notify_all();
    d->thread->wait();
    delete d->thread;
    delete d;
}

unsigned int VLEndpointMessanger::RegisterEndpoint(const QString& url, const QString& user, const QString& password,
                                                   const QString& contentType)
{
    d->endpoints.push_back({url, user, password, contentType});
    return static_cast<unsigned int>(d->endpoints.size() - 1);
}

bool VLEndpointMessanger::PostMessage(unsigned int endpoint, const QJsonDocument& message, Callback callback)
{
    if (endpoint >= d->endpoints.size())
        return false;
    VLEndpointMessangerPrivate::Message queued{d->endpoints[endpoint], message, std::move(callback)};
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->queue.push_back(std::move(queued));
    }
    d->wake.notify_one();
    return true;
}
