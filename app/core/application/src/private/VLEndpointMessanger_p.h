#pragma once

#include "VLEndpointMessanger.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class QThread;
class QTimer;

class VLEndpointMessangerPrivate
{
public:
    struct Endpoint
    {
        QString url;
        QString user;
        QString password;
        QString contentType;
    };
    struct Message
    {
        Endpoint endpoint;
        QJsonDocument document;
        VLEndpointMessanger::Callback callback;
    };

    // Whether a challenge of this endpoint is answered with its credentials:
    // only over https, where they do not travel in clear.
    static bool AnswersChallenge(const QUrl& url);
    // The text with every written form of the endpoint's address replaced by
    // "<endpoint url>", so that a logged error never shows it.
    static QString MaskEndpoint(const QString& text, const QString& endpointUrl);

    void Run();
    void Send(const Message& message);

    // How long one exchange may take before it is given up as failed (a
    // server that accepts and never answers, or trickles), and the most a
    // reply may hold (a larger one is no answer). Once the messenger is being
    // destroyed, the exchange under way and each one still queued get the
    // closing grace at most: a closing program waits for what is queued, but
    // not for a server that does not answer. Tests change the times.
    static std::atomic<int> exchangeLimitMs;
    static std::atomic<int> closingGraceMs;
    static constexpr int kReplyLimit = 1 << 20;

    std::vector<Endpoint> endpoints;
    QThread* thread = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    // The deadline of the exchange under way, under the mutex.
    QTimer* running = nullptr;
    std::deque<Message> queue;
};
