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
#include <QFutureWatcher>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <dlfcn.h>

#include <functional>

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

// Queued calls and queued signals post their events inside Qt, where the
// hook above does not see them: one mark stands for all of them, released by
// the caller and acquired by every receiver.
namespace {
char s_queuedCall = 0;
// Objects a finishing thread deletes (its deferred deletions) are gone
// before anyone's wait for that thread returns; Qt tells the waiter under
// its own lock, which the sanitizer does not see.
char s_deferredDeletions = 0;
// A blocking queued call returns once the receiver ran it.
char s_queuedCallDone = 0;
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    using Invoke = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const Invoke real = Real<Invoke>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&s_queuedCall);
    const bool invoked = real(object, slot, type, ret);
    __tsan_acquire(&s_queuedCallDone);
    return invoked;
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex, void** argv)
{
    using Activate = void (*)(QObject*, const QMetaObject*, int, void**);
    static const Activate real = Real<Activate>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&s_queuedCall);
    real(sender, meta, localSignalIndex, argv);
}

bool QObject::event(QEvent* event)
{
    using Handle = bool (*)(QObject*, QEvent*);
    static const Handle real = Real<Handle>("_ZN7QObject5eventEP6QEvent");
    __tsan_acquire(event);
    __tsan_acquire(&s_queuedCall);
    const bool deletion = event->type() == QEvent::DeferredDelete;
    const bool call = event->type() == QEvent::MetaCall;
    const bool handled = real(this, event);
    if (deletion)
        __tsan_release(&s_deferredDeletions);
    if (call)
        __tsan_release(&s_queuedCallDone);
    return handled;
}

// ---- threads -------------------------------------------------------------
// What a thread did up to its end (its deferred deletions included) is seen
// by whoever waited for it.

bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread*, QDeadlineTimer);
    static const Wait real = Real<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        __tsan_acquire(&s_deferredDeletions);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    using Wait = bool (*)(QThread*, unsigned long);
    static const Wait real = Real<Wait>("_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    if (ended)
        __tsan_acquire(&s_deferredDeletions);
    return ended;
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

// ---- functions handed to the pool ----------------------------------------
// What the submitter wrote before it handed a function to the pool is seen by
// the function (the pool's queue and locks live inside Qt), and what the
// function wrote is seen by whoever waits for the pool to be done.

namespace {

// One mark for every hand-off to the pool: the task must acquire before it
// reads anything of its own, so the mark cannot live in the task.
char s_poolHandOff = 0;

std::function<void()> Wrap(std::function<void()> task, QThreadPool* pool)
{
    return [task = std::move(task), pool]() {
        __tsan_acquire(&s_poolHandOff);
        task();
        __tsan_release(pool);
    };
}

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const Start real = Real<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    if (!functionToRun)
        return;
    std::function<void()> argument = Wrap(std::move(functionToRun), this);
    __tsan_release(&s_poolHandOff);
    real(this, std::move(argument), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    using TryStart = bool (*)(QThreadPool*, std::function<void()>);
    static const TryStart real = Real<TryStart>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    if (!functionToRun)
        return false;
    std::function<void()> argument = Wrap(std::move(functionToRun), this);
    __tsan_release(&s_poolHandOff);
    return real(this, std::move(argument));
}

bool QThreadPool::waitForDone(int msecs)
{
    using Wait = bool (*)(QThreadPool*, int);
    static const Wait real = Real<Wait>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = real(this, msecs);
    __tsan_acquire(this);
    return done;
}

// ---- watchers of a future -------------------------------------------------
// A watcher learns of its future's end inside Qt (its wait, its signals):
// it acquires on the future's mutex, on which the end releases (above).

// A watcher waits inside Qt, where the wait above is not seen.
void QFutureWatcherBase::waitForFinished()
{
    using Wait = void (*)(QFutureWatcherBase*);
    static const Wait real = Real<Wait>("_ZN18QFutureWatcherBase15waitForFinishedEv");
    real(this);
    __tsan_acquire(futureInterface().mutex());
}

bool QFutureWatcherBase::event(QEvent* event)
{
    using Handle = bool (*)(QFutureWatcherBase*, QEvent*);
    static const Handle real = Real<Handle>("_ZN18QFutureWatcherBase5eventEP6QEvent");
    __tsan_acquire(futureInterface().mutex());
    return real(this, event);
}

#endif
