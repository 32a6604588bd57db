#pragma once

// A fill computed off the interface thread while the progress dialog
// waits (Edit > Fill, Clean up alpha, the paint bucket). A dialog that ends
// before its worker started (answered by the kernel's testing seam, or
// closed at once) leaves the work to Finish, on the calling thread; Finish
// also waits for a worker still running. Finish tells whether the work
// completed without an exception.

#include "KTUndefinedOperationProgress.h"

#include <functional>
#include <mutex>

class VLFillProgress : public KTUndefinedOperationProgress
{
public:
    VLFillProgress(QWidget* parent, std::function<void()> work)
        : KTUndefinedOperationProgress(parent), m_work(std::move(work))
    {
    }
    bool Finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ran)
            Work();
        return !m_failed;
    }

protected:
    void Run() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ran)
            Work();
    }

private:
    void Work()
    {
        m_ran = true;
        try {
            m_work();
        } catch (...) {
            m_failed = true;
        }
    }

    std::function<void()> m_work;
    std::mutex m_mutex;
    bool m_ran = false;
    bool m_failed = false;
};
