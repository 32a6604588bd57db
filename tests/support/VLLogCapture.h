#pragma once

// The Qt log messages written while it lives, from any thread: each one is
// kept (its type, category and text) in place of being written out; the
// handler installed before comes back at its end. A capture made while
// another lives keeps the messages of its own span, and the outer one keeps
// them too; each ends in the reverse order of its making. A message written
// while a capture goes is either kept or not, never half.

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace VLTest {

class LogCapture
{
public:
    struct Message
    {
        QtMsgType type = QtDebugMsg;
        QByteArray category;
        QString text;
    };

    LogCapture()
    {
        {
            QMutexLocker lock(&Mutex());
            m_outer = Current();
            Current() = this;
        }
        m_previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&Mutex());
        Current() = m_outer;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Message> Messages() const
    {
        QMutexLocker lock(&Mutex());
        return m_messages;
    }
    // Every message's text, in the order written.
    QStringList Lines() const
    {
        QStringList lines;
        for (const Message& message : Messages())
            lines.append(message.text);
        return lines;
    }
    // The texts that contain text.
    QStringList Matching(const QString& text) const { return Lines().filter(text); }
    bool Has(const QString& text) const { return Count(text) > 0; }
    int Count(const QString& text) const { return Matching(text).size(); }
    // The warnings and worse of one category (an item model tester's
    // reports, for instance).
    QStringList Reports(const char* category) const
    {
        QStringList reports;
        for (const Message& message : Messages())
            if (message.type != QtDebugMsg && message.type != QtInfoMsg && message.category == category)
                reports.append(message.text);
        return reports;
    }
    void Clear()
    {
        QMutexLocker lock(&Mutex());
        m_messages.clear();
    }

private:
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QMutexLocker lock(&Mutex());
        for (LogCapture* capture = Current(); capture; capture = capture->m_outer)
            capture->m_messages.push_back({type, QByteArray(context.category), text});
    }

    QtMessageHandler m_previous = nullptr;
    LogCapture* m_outer = nullptr;
    std::vector<Message> m_messages;
};

} // namespace VLTest
