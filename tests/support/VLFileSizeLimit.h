#pragma once

// A file size limit for tests: while it lives, no file of this process may
// grow past the given size, so reserving a larger file fails as on a full
// disk. The signal the limit sends is ignored, so the failing call reports
// an error instead of ending the process.

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process may grow past `bytes`; the signal
// that the limit sends is ignored so the failing call reports an error.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_applied = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    bool Applied() const { return m_applied; }

private:
    rlimit m_saved {};
    bool m_applied = false;
    void (*m_signal)(int) = nullptr;
};
