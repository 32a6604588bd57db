#pragma once

// A scoped call-trace marker: constructing one on entry to a function records
// the function for the current thread, destroying it removes that thread's
// latest entry. printStack writes the current thread's entries to the log.
//
//   TraceLogger trace(__FILE__, __FUNCTION__, __LINE__);

#include <QList>
#include <QMutex>

class TraceLogItem;

class TraceLogger
{
public:
    TraceLogger(const char* file, const char* function, int line);
    ~TraceLogger();

    TraceLogger(const TraceLogger&) = delete;
    TraceLogger& operator=(const TraceLogger&) = delete;

    // "Call stack:" and then the current thread's entries, oldest first;
    // nothing when the thread has none.
    static void printStack();
    // Forgets every entry of every thread (at program end).
    static void finalize();

private:
    static void printItem(const TraceLogItem* item);

    static QList<TraceLogItem*> m_items;
    static QMutex m_callstack;
};
