#pragma once

// Documents sized for tests. A size change asks the document's blending
// thread for a full pass, which composes the canvas as it is then (often
// still empty); run beside a test that composes or reads the composite
// itself, that pass can end after the test's own passes and put its older
// picture back. So every helper that sizes a document for a test goes
// through one of these two.

#include <KTDocumentInterface.h>

#include <QSize>

namespace VLTest {

// Stops the document's blending thread and only then sizes it: nothing
// composes beside the test, only the passes it runs itself. An invalid size
// only stops the thread.
inline bool StopBlendingThenResize(KTDocumentInterface* document, QSize size)
{
    document->StopBlending();
    return !size.isValid() || document->SetDocumentSize(size);
}

// For a test that needs the running thread (a view that shows the document):
// the thread is held back while the size changes, so the size's pass is
// never made, and composes every later change again. A plain suspension, as
// a new document is not held: a forced release would leave the thread
// ignoring the plain suspensions the commands make for the rest of the test.
inline bool HoldBlendingThenResize(KTDocumentInterface* document, QSize size)
{
    document->SuspendBlending(true, false);
    const bool resized = !size.isValid() || document->SetDocumentSize(size);
    document->SuspendBlending(false, false);
    return resized;
}

} // namespace VLTest
