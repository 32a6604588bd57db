// Under the thread sanitizer only: the system's Qt library is not built
// with it, so the sanitizer cannot see that QReadWriteLock orders the
// document's threads and would report every table read beside a table write
// as a race. These definitions stand in front of Qt's own (the test program
// is searched first), call them, and tell the sanitizer what they did: a
// release before each unlock, an acquire after each lock. The same holds
// for the out-of-line halves of QMutex (its inline fast path is seen
// already), for QSemaphore hand-offs, for the lock a QWaitCondition gives up
// and takes back, for events our code posts to a worker in another thread
// (what the poster wrote before posting is seen by the receiver), and for
// tasks handed to the pool through futures (what the submitter wrote before
// the task started is seen by the task, and what the task wrote is seen by
// whoever waited for it or found it finished).

#if defined(__SANITIZE_THREAD__)

#include <QCoreApplication>
#include <QEvent>
#include <QFutureInterface>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QWaitCondition>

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
template <class Lock>
using Plain2 = void (*)(Lock*);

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

// ---- QMutex --------------------------------------------------------------

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const Plain2<QBasicMutex> real = Real<Plain2<QBasicMutex>>("_ZN11QBasicMutex12lockInternalEv");
    real(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    using Timed = bool (*)(QBasicMutex*, int);
    static const Timed real = Real<Timed>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const Plain2<QBasicMutex> real = Real<Plain2<QBasicMutex>>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    real(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const Plain2<QMutex> real = Real<Plain2<QMutex>>("_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    using Timed = bool (*)(QMutex*, int);
    static const Timed real = Real<Timed>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const Plain2<QMutex> real = Real<Plain2<QMutex>>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}

// ---- QSemaphore ----------------------------------------------------------

void QSemaphore::acquire(int n)
{
    using Counted = void (*)(QSemaphore*, int);
    static const Counted real = Real<Counted>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    using Counted = bool (*)(QSemaphore*, int);
    static const Counted real = Real<Counted>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = real(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    using Timed = bool (*)(QSemaphore*, int, int);
    static const Timed real = Real<Timed>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = real(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QSemaphore::release(int n)
{
    using Counted = void (*)(QSemaphore*, int);
    static const Counted real = Real<Counted>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

// ---- QWaitCondition ------------------------------------------------------

bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    using Wait = bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer);
    static const Wait real = Real<Wait>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = real(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    using Wait = bool (*)(QWaitCondition*, QMutex*, unsigned long);
    static const Wait real = Real<Wait>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = real(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    return woken;
}

// ---- posted events -------------------------------------------------------

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    using Post = void (*)(QObject*, QEvent*, int);
    static const Post real = Real<Post>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    real(receiver, event, priority);
}

bool QObject::event(QEvent* event)
{
    using Handle = bool (*)(QObject*, QEvent*);
    static const Handle real = Real<Handle>("_ZN7QObject5eventEP6QEvent");
    __tsan_acquire(event);
    return real(this, event);
}

// ---- tasks handed to the pool -------------------------------------------

// QtConcurrent reports a task started on the submitting thread before the
// pool runs it, and the task asks whether it was cancelled first thing on
// its pool thread: the task's captured state is handed over there.
void QFutureInterfaceBase::reportStarted()
{
    using Start = void (*)(QFutureInterfaceBase*);
    static const Start real = Real<Start>("_ZN20QFutureInterfaceBase13reportStartedEv");
    __tsan_release(this);
    real(this);
}

// A task that finishes hands what it wrote to whoever waits for its future
// or sees it finished (the future's copies share one mutex).
void QFutureInterfaceBase::reportFinished()
{
    using Finish = void (*)(QFutureInterfaceBase*);
    static const Finish real = Real<Finish>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    __tsan_release(mutex());
    real(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    using Wait = void (*)(QFutureInterfaceBase*);
    static const Wait real = Real<Wait>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    real(this);
    __tsan_acquire(mutex());
}

bool QFutureInterfaceBase::isFinished() const
{
    using Query = bool (*)(const QFutureInterfaceBase*);
    static const Query real = Real<Query>("_ZNK20QFutureInterfaceBase10isFinishedEv");
    const bool finished = real(this);
    if (finished)
        __tsan_acquire(mutex());
    return finished;
}

bool QFutureInterfaceBase::isCanceled() const
{
    using Query = bool (*)(const QFutureInterfaceBase*);
    static const Query real = Real<Query>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    const bool canceled = real(this);
    __tsan_acquire(const_cast<QFutureInterfaceBase*>(this));
    return canceled;
}

#endif
