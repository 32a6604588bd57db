#pragma once

// Test seam of the widgets that render on the global thread pool (histogram,
// magnifier, navigator): every render task calls TaskStarted with its widget
// on its pool thread before it reads anything, so a test can count tasks or
// hold one while it makes further requests. No hook is set in the program.

#include <functional>

class QWidget;

namespace KTRenderTaskHook {

using Hook = std::function<void(const QWidget* widget)>;

void Set(const Hook& hook);
void TaskStarted(const QWidget* widget);

} // namespace KTRenderTaskHook
