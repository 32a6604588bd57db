#pragma once

// Seams for the tests of the models' and screens' background work: a hook
// that runs when a batch or a pass starts (on the interface thread) and one
// that runs at the start of each job on its pool thread, where a test can
// hold the job at a gate; and one that tells when an edit of a table met a
// busy lock; and the ants' step period. Unset in the program; set and
// cleared by tests.

#include <QString>

#include <functional>

namespace KTModelTestHooks {

// kind: "layer", "mask", "document" or "styled" for thumbnails; the screen's
// class name for render passes. count: the tasks in the batch.
using BatchHook = std::function<void(const QString& kind, int count)>;
using JobHook = std::function<void(const QString& kind, const QString& key)>;
// Runs on the editing thread each time an edit of the layer table or the
// channel list found a lock busy and let everything go to start again.
using RetryHook = std::function<void()>;

void SetBatchHook(BatchHook hook);
void SetJobHook(JobHook hook);
void BatchStarted(const QString& kind, int count);
void JobStarted(const QString& kind, const QString& key);
void SetRetryHook(RetryHook hook);
void EditRetried();

// The marching ants' step period in milliseconds (200 in the program). Tests
// that step the ants themselves make it long, so that no step of the real
// timer lands in between, however slow the machine; 0 restores the period.
void SetAntsInterval(int milliseconds);
int AntsInterval();

} // namespace KTModelTestHooks
