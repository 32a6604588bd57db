#pragma once

// Runs work(i) for i in 0..count-1 on the calling thread and on idle threads
// of QThreadPool::globalInstance(). Helpers are only started when a pool
// thread is free at that moment (tryStart), and the caller works along and
// then waits only for helpers that are already running, so a call made from
// a pool thread never waits for a queue that cannot move, nor any call for
// a helper the pool took but never began (a thread it could not create). The first
// exception thrown by work is thrown on to the caller after every helper
// has stopped (the remaining items are skipped).

#include <functional>

void VLParallelFor(int count, const std::function<void(int)>& work);

// The most helpers a call starts (for tests and benchmarks; 0 = as many as
// the pool has threads).
void VLSetParallelHelperLimit(int helpers);

// For tests: how a helper is handed to the pool (null: the global pool's
// tryStart). A starter that answers true may run the helper late or never,
// as the pool does with a thread it could not create.
using VLParallelStarter = bool (*)(std::function<void()> helper);
void VLSetParallelStarterForTesting(VLParallelStarter starter);

// The processors the process may run on, from its affinity mask as it
// stood at the first call (a process pinned to a few cores, or a container
// given fewer than the machine has, runs no more threads than it has
// cores). Read once; the image library's row bands and the warp's bands
// are cut to this count.
int VLProcessorCount();

// The same mask read now, not kept.
int VLAffinityProcessorCount();

// Sizes the global pool to VLProcessorCount() threads: the program calls
// it once at start, before any work is queued.
void VLSizeGlobalPool();
