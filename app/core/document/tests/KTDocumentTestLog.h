/*
 * Swaps Qt's process-wide message handler for one that appends every message to the living
 * object's list, and puts the former handler back when the object is destroyed. Qt takes a plain
 * function without an object, so a static pointer tells it where to collect.
 */
#pragma once

// Collects the Qt log lines written while it lives (one capture at a time).

#include <QStringList>
#include <QtGlobal>

class KTDocumentTestLog
{
public:
    KTDocumentTestLog()
    {
        // Set before the handler goes in, so that the first message already finds its list.
        Current() = this;
        m_previous = qInstallMessageHandler(&KTDocumentTestLog::Handler);
    }
    ~KTDocumentTestLog()
    {
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }
    KTDocumentTestLog(const KTDocumentTestLog&) = delete;
    KTDocumentTestLog& operator=(const KTDocumentTestLog&) = delete;

    const QStringList& Lines() const { return m_lines; }
    bool Contains(const QString& text) const
    {
        for (const QString& line : m_lines)
            if (line.contains(text))
                return true;
        return false;
    }

private:
    static KTDocumentTestLog*& Current()
    {
        static KTDocumentTestLog* current = nullptr;
        return current;
    }
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (Current())
            Current()->m_lines.append(message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
