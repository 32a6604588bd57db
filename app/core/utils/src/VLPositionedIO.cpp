/*
 * Reads or writes a whole range at a given position, repeating pread or pwrite until done. Neither
 * call moves the descriptor's own file offset.
 */
#include "VLPositionedIO.h"

#include <cerrno>

#include <unistd.h>

namespace {

template <typename Buffer, typename Call>
qint64 TransferAll(int fd, qint64 position, Buffer* data, qint64 length, Call call)
{
    if (fd < 0 || position < 0)
        return -1;
    qint64 total = 0;
    while (total < length) {
        const ssize_t n = call(fd, data + total, size_t(length - total), off_t(position + total));
        // Each call resumes after the bytes already moved. A signal only causes a retry, while a
        // real error returns -1 even after partial progress.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break; // end of file, or a device that takes nothing more
        total += n;
    }
    return total;
}

} // namespace

qint64 VLReadAt(int fd, qint64 position, char* data, qint64 length)
{
    return TransferAll(fd, position, data, length, ::pread);
}

qint64 VLWriteAt(int fd, qint64 position, const char* data, qint64 length)
{
    return TransferAll(fd, position, data, length, ::pwrite);
}
