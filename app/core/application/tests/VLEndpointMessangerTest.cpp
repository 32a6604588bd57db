// The endpoint messenger against a small HTTP server on 127.0.0.1 that the
// test runs on a thread of its own (the messenger's destructor blocks until
// its queue is sent, so the server must not need the test's thread).
#include "VLCoreTestSupport.h"
#include "VLEndpointMessanger.h"
#include "VLEndpointMessanger_p.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

using VLCoreTest::LogCapture;

namespace {

constexpr int kGenerousMs = 20000;

struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct HttpResponse
{
    int status = 200; // 0: the server reads the request and never answers
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A one-request-per-connection HTTP server on 127.0.0.1.
class LocalHttpServer : public QObject
{
public:
    using Responder = std::function<HttpResponse(const HttpRequest&)>;

    explicit LocalHttpServer(Responder responder) : responder(std::move(responder))
    {
        thread.start();
        moveToThread(&thread);
        QMetaObject::invokeMethod(this, [this] { Listen(); }, Qt::BlockingQueuedConnection);
    }
    ~LocalHttpServer() override
    {
        QMetaObject::invokeMethod(this, [this] { delete server; server = nullptr; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    quint16 Port() const { return port; }
    QString Url(const QString& rest) const { return QString("http://127.0.0.1:%1%2").arg(port).arg(rest); }
    QList<HttpRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

private:
    void Listen()
    {
        server = new QTcpServer;
        server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [this] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                auto* data = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, data] { OnData(socket, data); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, data] {
                    delete data;
                    socket->deleteLater();
                });
            }
        });
    }
    void OnData(QTcpSocket* socket, QByteArray* data)
    {
        *data += socket->readAll();
        const int end = data->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HttpRequest request;
        const QList<QByteArray> lines = data->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        if (data->size() < end + 4 + length)
            return;
        request.body = data->mid(end + 4, length);
        data->clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.append(request);
        }
        const HttpResponse response = responder(request);
        if (response.status == 0)
            return;
        QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + " " + response.reason + "\r\n";
        for (const auto& header : response.headers)
            text += header.first + ": " + header.second + "\r\n";
        text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        text += response.body;
        socket->write(text);
        socket->disconnectFromHost();
    }

    Responder responder;
    QThread thread;
    QTcpServer* server = nullptr;
    quint16 port = 0;
    std::mutex mutex;
    QList<HttpRequest> requests;
};

// A callback that can be waited for.
struct Reply
{
    std::promise<QByteArray> promise;
    std::future<QByteArray> future = promise.get_future();
    VLEndpointMessanger::Callback Callback()
    {
        return [this](const QByteArray& body) { promise.set_value(body); };
    }
    bool Wait() { return future.wait_for(std::chrono::milliseconds(kGenerousMs)) == std::future_status::ready; }
};

class MessangerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Traffic goes straight to the local server.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }
};

const QJsonDocument kMessage(QJsonObject{{"event", "ping"}, {"n", 1}});

} // namespace

TEST_F(MessangerTest, EndpointsAreNumberedInOrder)
{
    VLEndpointMessanger messenger;
    EXPECT_EQ(messenger.RegisterEndpoint("http://127.0.0.1:1/a", "", "", ""), 0u);
    EXPECT_EQ(messenger.RegisterEndpoint("http://127.0.0.1:1/b", "", "", ""), 1u);
    EXPECT_FALSE(messenger.PostMessage(2, kMessage, nullptr));
}

TEST_F(MessangerTest, PostsTheDocumentAndHandsBackTheReply)
{
    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, "OK", {}, "pong"}; });
    VLEndpointMessanger messenger;
    const unsigned int endpoint = messenger.RegisterEndpoint(server.Url("/events"), "", "", "application/json");
    Reply reply;
    ASSERT_TRUE(messenger.PostMessage(endpoint, kMessage, reply.Callback()));
    ASSERT_TRUE(reply.Wait());
    EXPECT_EQ(reply.future.get(), "pong");

    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/events");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    EXPECT_EQ(requests[0].body, kMessage.toJson(QJsonDocument::Indented));
}

TEST_F(MessangerTest, DestructionSendsWhatIsQueued)
{
    LocalHttpServer server([](const HttpRequest& request) { return HttpResponse{200, "OK", {}, request.body.left(1)}; });
    std::vector<QByteArray> replies;
    std::mutex mutex;
    {
        VLEndpointMessanger messenger;
        const unsigned int endpoint = messenger.RegisterEndpoint(server.Url("/q"), "", "", "");
        for (int i = 0; i < 3; ++i) {
            messenger.PostMessage(endpoint, QJsonDocument(QJsonObject{{"i", i}}), [&](const QByteArray& body) {
                std::lock_guard<std::mutex> lock(mutex);
                replies.push_back(body);
            });
        }
        // No callback at all is fine too.
        messenger.PostMessage(endpoint, kMessage, nullptr);
    }
    EXPECT_EQ(replies.size(), 3u);
    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QJsonDocument::fromJson(requests[i].body).object().value("i").toInt(-1), i);
}

// A server that takes the post and never answers, and one whose answer has no
// end in sight, are given up on: the caller hears of a failure (an empty
// reply), and the destructor, which waits for what is queued, returns.
TEST_F(MessangerTest, ASilentOrEndlessServerIsGivenUp)
{
    const QByteArray endless(VLEndpointMessangerPrivate::kReplyLimit + 1, 'x');
    LocalHttpServer huge([&](const HttpRequest&) { return HttpResponse{200, "OK", {}, endless}; });
    LocalHttpServer silent([](const HttpRequest&) { return HttpResponse{0, "", {}, ""}; });
    LogCapture log;
    Reply fromSilent, fromHuge;
    {
        VLEndpointMessanger messenger;
        // The reply too large is given up under the usual time limit, so a
        // slow machine cannot turn it into a time-out.
        ASSERT_TRUE(messenger.PostMessage(messenger.RegisterEndpoint(huge.Url("/h"), "", "", ""), kMessage,
                                          fromHuge.Callback()));
        ASSERT_TRUE(fromHuge.Wait());
        struct ShortLimit
        {
            int kept = VLEndpointMessangerPrivate::exchangeLimitMs.exchange(300);
            ~ShortLimit() { VLEndpointMessangerPrivate::exchangeLimitMs = kept; }
        } limit;
        ASSERT_TRUE(messenger.PostMessage(messenger.RegisterEndpoint(silent.Url("/s"), "", "", ""), kMessage,
                                          fromSilent.Callback()));
        ASSERT_TRUE(fromSilent.Wait());
        // Destroyed with a post to the silent server in flight.
        messenger.PostMessage(messenger.RegisterEndpoint(silent.Url("/s"), "", "", ""), kMessage, nullptr);
    }
    EXPECT_TRUE(fromSilent.future.get().isEmpty());
    EXPECT_TRUE(fromHuge.future.get().isEmpty());
    EXPECT_TRUE(log.Has(QString("Send event error: %1").arg(int(QNetworkReply::OperationCanceledError))));
    EXPECT_TRUE(log.Has(QString("Send event error: the reply is larger than %1 bytes")
                                 .arg(VLEndpointMessangerPrivate::kReplyLimit)));
}

// A closing program waits for what is queued, but a server that does not
// answer holds it no longer than the closing grace, not the whole limit.
TEST_F(MessangerTest, DestructionCutsASilentExchangeShort)
{
    struct Limits
    {
        // Well beyond the generous wait below.
        int limit = VLEndpointMessangerPrivate::exchangeLimitMs.exchange(3 * kGenerousMs);
        int grace = VLEndpointMessangerPrivate::closingGraceMs.exchange(0);
        ~Limits()
        {
            VLEndpointMessangerPrivate::exchangeLimitMs = limit;
            VLEndpointMessangerPrivate::closingGraceMs = grace;
        }
    } limits;
    std::promise<void> asked;
    std::once_flag first;
    LocalHttpServer silent([&](const HttpRequest&) {
        std::call_once(first, [&] { asked.set_value(); });
        return HttpResponse{0, "", {}, ""};
    });
    auto messenger = std::make_unique<VLEndpointMessanger>();
    const unsigned int endpoint = messenger->RegisterEndpoint(silent.Url("/s"), "", "", "");
    Reply inFlight, queued;
    ASSERT_TRUE(messenger->PostMessage(endpoint, kMessage, inFlight.Callback()));
    ASSERT_TRUE(messenger->PostMessage(endpoint, kMessage, queued.Callback()));
    ASSERT_EQ(asked.get_future().wait_for(std::chrono::milliseconds(kGenerousMs)), std::future_status::ready);
    // The destructor runs on a thread of its own, so that a hang is a failure
    // here and not the end of the run.
    auto destroyed = std::async(std::launch::async, [&messenger] { messenger.reset(); });
    ASSERT_EQ(destroyed.wait_for(std::chrono::milliseconds(kGenerousMs)), std::future_status::ready);
    ASSERT_TRUE(inFlight.Wait());
    ASSERT_TRUE(queued.Wait());
    EXPECT_TRUE(inFlight.future.get().isEmpty());
    EXPECT_TRUE(queued.future.get().isEmpty());
}

TEST_F(MessangerTest, AFailedPostIsLoggedWithoutTheAddress)
{
    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{404, "Not Found", {}, "nope"}; });
    VLEndpointMessanger messenger;
    const QString url = server.Url("/private/path?token=abc123#frag");
    const QString withUser = QString("http://someone:hunter2@127.0.0.1:%1/private/path?token=abc123").arg(server.Port());
    LogCapture log;
    for (const QString& address : {url, withUser}) {
        const unsigned int endpoint = messenger.RegisterEndpoint(address, "", "", "");
        Reply reply;
        ASSERT_TRUE(messenger.PostMessage(endpoint, kMessage, reply.Callback()));
        ASSERT_TRUE(reply.Wait());
        // The callback still runs, with what came before the error was
        // known (the network layer may have handed over the error page).
        const QByteArray body = reply.future.get();
        EXPECT_TRUE(body.isEmpty() || body == "nope") << body.constData();
    }
    EXPECT_TRUE(log.Has(QString("Send event error: %1").arg(int(QNetworkReply::ContentNotFoundError))));
    EXPECT_TRUE(log.Has("<endpoint url>"));
    for (const QString& line : log.Lines()) {
        EXPECT_FALSE(line.contains("private/path")) << qPrintable(line);
        EXPECT_FALSE(line.contains("abc123")) << qPrintable(line);
        EXPECT_FALSE(line.contains("hunter2")) << qPrintable(line);
    }
}

TEST_F(MessangerTest, PlainHttpDoesNotAnswerAChallengeWithThePassword)
{
    LocalHttpServer server([](const HttpRequest&) {
        return HttpResponse{401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"events\""}}, ""};
    });
    VLEndpointMessanger messenger;
    const unsigned int endpoint = messenger.RegisterEndpoint(server.Url("/auth"), "user", "s3cret", "");
    Reply reply;
    LogCapture log;
    ASSERT_TRUE(messenger.PostMessage(endpoint, kMessage, reply.Callback()));
    ASSERT_TRUE(reply.Wait());
    for (const HttpRequest& request : server.Requests())
        EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_TRUE(log.Has(QString("Send event error: %1").arg(int(QNetworkReply::AuthenticationRequiredError))));
    for (const QString& line : log.Lines())
        EXPECT_FALSE(line.contains("s3cret"));
}

TEST(VLEndpointMessangerPrivate, ChallengesAreAnsweredOnlyOverHttps)
{
    EXPECT_TRUE(VLEndpointMessangerPrivate::AnswersChallenge(QUrl("https://example.invalid/a")));
    EXPECT_TRUE(VLEndpointMessangerPrivate::AnswersChallenge(QUrl("HTTPS://example.invalid/a")));
    EXPECT_FALSE(VLEndpointMessangerPrivate::AnswersChallenge(QUrl("http://example.invalid/a")));
    EXPECT_FALSE(VLEndpointMessangerPrivate::AnswersChallenge(QUrl("ftp://example.invalid/a")));
    EXPECT_FALSE(VLEndpointMessangerPrivate::AnswersChallenge(QUrl("example.invalid/a")));
}

TEST(VLEndpointMessangerPrivate, EveryFormOfTheAddressIsMasked)
{
    const QString raw = "https://me:pw@Host.example.invalid:8443/a b/c?key=v%41l#top";
    const QUrl url(raw, QUrl::TolerantMode);
    const QString text = QString("first %1 then %2 and %3 and %4 and %1")
                             .arg(raw, url.toString(QUrl::FullyEncoded),
                                  url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment),
                                  url.toDisplayString());
    const QString masked = VLEndpointMessangerPrivate::MaskEndpoint(text, raw);
    EXPECT_EQ(masked, "first <endpoint url> then <endpoint url> and <endpoint url> and <endpoint url> and <endpoint url>");
    EXPECT_EQ(VLEndpointMessangerPrivate::MaskEndpoint("no address here", raw), "no address here");

    // A short address is masked as well; its scheme alone is not.
    EXPECT_EQ(VLEndpointMessangerPrivate::MaskEndpoint("Error transferring http://h - refused; http:// stays",
                                                       "http://h"),
              "Error transferring <endpoint url> - refused; http:// stays");
}
