#pragma once

// Posts JSON documents to registered HTTP endpoints, one at a time, on a
// thread of its own, and hands each reply body to the caller's callback (on
// that thread). The user name and password of an endpoint stay in memory:
// they answer an authentication request of an https endpoint and are never
// written or logged.

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <functional>

class VLEndpointMessangerPrivate;

class VLEndpointMessanger
{
public:
    using Callback = std::function<void(const QByteArray& reply)>;

    VLEndpointMessanger();
    // Sends every message still queued, then stops the thread; from now on
    // each exchange has 2 seconds at most, so a server that does not answer
    // never holds a closing program.
    virtual ~VLEndpointMessanger();

    VLEndpointMessanger(const VLEndpointMessanger&) = delete;
    VLEndpointMessanger& operator=(const VLEndpointMessanger&) = delete;

    // Register every endpoint before messages are posted from other threads.
    unsigned int RegisterEndpoint(const QString& url, const QString& user, const QString& password,
                                  const QString& contentType);
    // False, and nothing queued, for an index that is not registered. The
    // callback, which may be empty, also runs after a failed post, with what
    // arrived before the failure. An exchange that has not ended within 20
    // seconds fails, and so does one whose reply outgrows 1 MiB (with an
    // empty reply).
    bool PostMessage(unsigned int endpoint, const QJsonDocument& message, Callback callback);

private:
    VLEndpointMessangerPrivate* d;
};
