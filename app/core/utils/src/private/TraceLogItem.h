#pragma once

#include <QString>

class QThread;

// One entry of the trace list: its text and the thread that made it.
class TraceLogItem
{
public:
    TraceLogItem(const QString& text, QThread* thread)
        : m_text(text)
        , m_thread(thread)
    {
    }

    const QString& Text() const { return m_text; }
    QThread* Thread() const { return m_thread; }

private:
    QString m_text;
    QThread* m_thread;
};
