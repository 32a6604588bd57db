#pragma once

// The application's wait cursor for the life of a scope, restored however
// the scope ends (the selection tools' synchronous work).

#include <QApplication>

class VLWaitCursorScope
{
public:
    VLWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~VLWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    VLWaitCursorScope(const VLWaitCursorScope&) = delete;
    VLWaitCursorScope& operator=(const VLWaitCursorScope&) = delete;
};
