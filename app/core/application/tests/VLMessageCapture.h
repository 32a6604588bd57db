/*
 * Hooks an object into Qt's process-wide message handler: the constructor makes itself the current
 * capture and installs the handler, the handler appends the message text to that object, and the
 * destructor puts the former handler back.
 */
#pragma once

// Collects the Qt log messages written while it lives, for tests that check
// diagnostics.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class VLMessageCapture
{
public:
    VLMessageCapture()
    {
        // Set before the handler goes in, so a message that arrives at once finds its capture.
        Current() = this;
        m_previous = qInstallMessageHandler(&VLMessageCapture::Handler);
    }
    ~VLMessageCapture()
    {
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }

    QStringList Messages() const
    {
        QMutexLocker locker(&m_mutex);
        return m_messages;
    }

    // Messages that contain the text.
    QStringList Matching(const QString& text) const { return Messages().filter(text); }

private:
    static VLMessageCapture*& Current()
    {
        static VLMessageCapture* current = nullptr;
        return current;
    }
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (VLMessageCapture* capture = Current()) {
            // Qt calls the handler on the thread that logs, so the list needs the lock.
            QMutexLocker locker(&capture->m_mutex);
            capture->m_messages.append(message);
        }
    }

    mutable QMutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};
