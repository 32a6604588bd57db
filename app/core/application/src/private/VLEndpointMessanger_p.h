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

    std::vector<Endpoint> endpoints;
    QThread* thread = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    std::deque<Message> queue;
};
