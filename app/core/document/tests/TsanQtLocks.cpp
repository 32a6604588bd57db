// Under the thread sanitizer only: the system's Qt library is not built
// with it, so the sanitizer cannot see that QReadWriteLock orders the
// document's threads and would report every table read beside a table write
// as a race. These definitions stand in front of Qt's own (the test program
// is searched first), call them, and tell the sanitizer what they did: a
// release before each unlock, an acquire after each lock.

#if defined(__SANITIZE_THREAD__)

#include <QReadWriteLock>

#include <dlfcn.h>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {

template <class Function>
Function Real(const char* symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

using Plain = void (*)(QReadWriteLock*);
using Try = bool (*)(QReadWriteLock*);
using TryTimed = bool (*)(QReadWriteLock*, int);

} // namespace

void QReadWriteLock::lockForRead()
{
    static const Plain real = Real<Plain>("_ZN14QReadWriteLock11lockForReadEv");
    real(this);
    __tsan_acquire(this);
}

void QReadWriteLock::lockForWrite()
{
    static const Plain real = Real<Plain>("_ZN14QReadWriteLock12lockForWriteEv");
    real(this);
    __tsan_acquire(this);
}

bool QReadWriteLock::tryLockForRead()
{
    static const Try real = Real<Try>("_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = real(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const TryTimed real = Real<TryTimed>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    static const Try real = Real<Try>("_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = real(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const TryTimed real = Real<TryTimed>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const Plain real = Real<Plain>("_ZN14QReadWriteLock6unlockEv");
    __tsan_release(this);
    real(this);
}

#endif
