#pragma once

// Pieces the progress dialogs share: a timer slot that starts only when idle
// and stops only when running, and the wait cursor that a dialog sets once
// and removes once.

#include <QApplication>
#include <QObject>

class KTTimerSlot
{
public:
    void Start(QObject* owner, int ms)
    {
        if (m_id == -1)
            m_id = owner->startTimer(ms, Qt::CoarseTimer);
    }
    void Stop(QObject* owner)
    {
        if (m_id != -1) {
            owner->killTimer(m_id);
            m_id = -1;
        }
    }
    bool Is(int id) const { return m_id != -1 && id == m_id; }
    bool IsRunning() const { return m_id != -1; }
    int Id() const { return m_id; }

private:
    int m_id = -1;
};

class KTWaitCursor
{
public:
    ~KTWaitCursor() { Remove(); }
    void Set()
    {
        if (!m_set) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    void Remove()
    {
        if (m_set) {
            QApplication::restoreOverrideCursor();
            m_set = false;
        }
    }
    bool IsSet() const { return m_set; }

private:
    bool m_set = false;
};
