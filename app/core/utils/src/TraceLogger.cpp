/*
 * Keeps one list of entered functions for all threads, guarded by m_callstack. Constructing a
 * TraceLogger appends an item tagged with the current thread, and destroying it removes that
 * thread's newest item, so the objects must be destroyed on the thread that made them, in reverse
 * order. printStack shows the calling thread's items, outermost first.
 */
#include "TraceLogger.h"

#include "TraceLogItem.h"
#include "VLDiagnostics.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

QList<TraceLogItem*> TraceLogger::m_items;
QMutex TraceLogger::m_callstack;

TraceLogger::TraceLogger(const char* file, const char* function, int line)
{
    QThread* thread = QThread::currentThread();
    const QString text = QString::asprintf("[%s:%d] Entering %s().0X%llX", VLDiagnostics::BaseName(file), line,
                                           function ? function : "", static_cast<unsigned long long>(quintptr(thread)));
    QMutexLocker locker(&m_callstack);
    m_items.append(new TraceLogItem(text, thread));
}

TraceLogger::~TraceLogger()
{
    QThread* thread = QThread::currentThread();
    {
        QMutexLocker locker(&m_callstack);
        // Searched from the end because the threads' items are interleaved: with A1, B1, A2 in the
        // list, thread A removes A2 first and A1 next.
        for (int i = m_items.size() - 1; i >= 0; --i) {
            if (m_items[i]->Thread() == thread) {
                delete m_items.takeAt(i);
                return;
            }
        }
    }
    qDebug().noquote() << "TraceLogger::~TraceLogger() issue. Proper TraceLogItem is not found. Call the vendor";
}

void TraceLogger::printStack()
{
    QThread* thread = QThread::currentThread();
    QMutexLocker locker(&m_callstack);
    bool headed = false;
    for (const TraceLogItem* item : qAsConst(m_items)) {
        if (item->Thread() != thread)
            continue;
        if (!headed) {
            qDebug().noquote() << "Call stack:";
            headed = true;
        }
        printItem(item);
    }
}

void TraceLogger::printItem(const TraceLogItem* item)
{
    qDebug().noquote() << item->Text();
}

// A TraceLogger still alive after this finds no item and its destructor prints the message.
void TraceLogger::finalize()
{
    QMutexLocker locker(&m_callstack);
    qDeleteAll(m_items);
    m_items.clear();
}
