#pragma once

// A seam for the tests of the gui's background rendering: a hook that runs
// at the start of each pool task, on its pool thread, where a test can hold
// the task at a gate. Unset in the program; set and cleared by tests.

#include <QString>

#include <functional>

namespace VLGuiTestHooks {

// kind: the class name of the widget that started the task.
using JobHook = std::function<void(const QString& kind)>;

void SetJobHook(JobHook hook);
void JobStarted(const QString& kind);

} // namespace VLGuiTestHooks
