#include "VLTestSupport.h"

#include <QtGui/private/qguiapplication_p.h>

namespace VLTest {

// A key event sent through the application (as QTest does) sets the
// modifier state the application reports, and it stays until the next key
// event: a test that ends on a Shift click would hand Shift to the next one.
// The window system would have told the release; the test runner tells it.
void ClearKeyboardModifiers()
{
    QGuiApplicationPrivate::modifier_buttons = Qt::NoModifier;
}

} // namespace VLTest
