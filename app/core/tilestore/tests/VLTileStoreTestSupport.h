#pragma once

// Helpers of the tile store tests: page files of a folder, and a file size
// limit that makes reserving a page file fail as on a full disk.

#include <QDir>
#include <QStringList>

#include <csignal>

#include <sys/resource.h>

inline QStringList PageFilesIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("velmora*.page") }, QDir::Files | QDir::Hidden);
}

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
