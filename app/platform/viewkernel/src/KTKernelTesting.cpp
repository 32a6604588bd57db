/*
 * Lets tests answer message boxes, dialogs and file dialogs from queues filled beforehand. The
 * Answer methods add to three separate first-in, first-out queues, and the Take methods remove one
 * entry per run, recording the call or counting the run. All of it lives in one static state. With
 * testing disabled, the Take methods return false and leave their outputs alone; with it enabled
 * they return true even when no answer is queued.
 */
#include "KTKernelTesting.h"

#include "KTInputLine.h"
#include "KTKernelLog.h"
#include "KTMessageBox.h"

#include <QQueue>

namespace {

struct FileAnswer
{
    QStringList paths;
    QString selectedFilter;
};

struct TestingState
{
    bool enabled = false;
    QQueue<KTKernelTesting::MessageBoxScript> messageBoxes;
    QQueue<KTKernelTesting::DialogScript> dialogs;
    QQueue<FileAnswer> files;
    QList<KTKernelTesting::MessageBoxCall> messageBoxCalls;
    QList<KTKernelTesting::FileDialogCall> fileCalls;
    int dialogRuns = 0;
    // Counts runs of all three kinds that found their queue empty.
    int unanswered = 0;
};

TestingState& State()
{
    // Built on first use, so it does not depend on the order in which other statics are
    // initialised.
    static TestingState state;
    return state;
}

} // namespace

void KTKernelTesting::SetEnabled(bool enabled)
{
    State().enabled = enabled;
}

bool KTKernelTesting::IsEnabled()
{
    return State().enabled;
}

void KTKernelTesting::Reset()
{
    // Replacing the whole state would also switch testing off, so the flag is carried across.
    const bool enabled = State().enabled;
    State() = TestingState();
    State().enabled = enabled;
    // Otherwise a warning shown in one case would stay silent in the next.
    KTMessageBox::ForgetWarnedKeys();
    // Commands left waiting by a case do not reach the next; the holds
    // belong to work still alive and stay.
    KTInputLine::DropWaiting();
}

void KTKernelTesting::AnswerMessageBox(int button)
{
    // A fixed answer is wrapped as a script, so the queue holds a single type and is read in one
    // way.
    State().messageBoxes.enqueue([button](const MessageBoxCall&) { return button; });
}

void KTKernelTesting::AnswerMessageBox(MessageBoxScript script)
{
    State().messageBoxes.enqueue(std::move(script));
}

void KTKernelTesting::AnswerDialog(int result)
{
    State().dialogs.enqueue([result](KTDialog*) { return result; });
}

void KTKernelTesting::AnswerDialog(DialogScript script)
{
    State().dialogs.enqueue(std::move(script));
}

void KTKernelTesting::AnswerFileDialog(const QStringList& paths, const QString& selectedFilter)
{
    State().files.enqueue(FileAnswer{paths, selectedFilter});
}

QList<KTKernelTesting::MessageBoxCall> KTKernelTesting::MessageBoxCalls()
{
    return State().messageBoxCalls;
}

QList<KTKernelTesting::FileDialogCall> KTKernelTesting::FileDialogCalls()
{
    return State().fileCalls;
}

int KTKernelTesting::DialogRuns()
{
    return State().dialogRuns;
}

int KTKernelTesting::UnansweredRuns()
{
    return State().unanswered;
}

int KTKernelTesting::PendingAnswers()
{
    // A count above zero after a case means that some expected box or dialog never ran.
    return State().messageBoxes.size() + State().dialogs.size() + State().files.size();
}

bool KTKernelTesting::TakeMessageBoxAnswer(const MessageBoxCall& call, int* answer)
{
    TestingState& s = State();
    if (!s.enabled)
        return false;
    // Recorded before the queue is checked, so unanswered boxes appear in the call list too.
    s.messageBoxCalls.append(call);
    if (s.messageBoxes.isEmpty()) {
        ++s.unanswered;
        KT_KERNEL_LOG(QStringLiteral("Unanswered message box: %1").arg(call.text));
        *answer = 0;
        return true;
    }
    // Taken off the queue before it runs, so a script that opens another box gets the next answer
    // and not itself again.
    MessageBoxScript script = s.messageBoxes.dequeue();
    *answer = script(call);
    return true;
}

bool KTKernelTesting::TakeDialogAnswer(KTDialog* dialog, int* answer)
{
    TestingState& s = State();
    if (!s.enabled)
        return false;
    // Counts answered and unanswered runs alike.
    ++s.dialogRuns;
    if (s.dialogs.isEmpty()) {
        ++s.unanswered;
        KT_KERNEL_LOG(QStringLiteral("Unanswered dialog run."));
        *answer = 0;
        return true;
    }
    DialogScript script = s.dialogs.dequeue();
    *answer = script(dialog);
    return true;
}

bool KTKernelTesting::TakeFileDialogAnswer(const FileDialogCall& call, QStringList* paths, QString* selectedFilter)
{
    TestingState& s = State();
    if (!s.enabled)
        return false;
    s.fileCalls.append(call);
    if (s.files.isEmpty()) {
        ++s.unanswered;
        KT_KERNEL_LOG(QStringLiteral("Unanswered file dialog: %1").arg(call.caption));
        // An unanswered file dialog yields no paths, and the selected filter keeps the caller's
        // value.
        paths->clear();
        return true;
    }
    const FileAnswer a = s.files.dequeue();
    *paths = a.paths;
    // An empty filter means the test did not choose one, so the caller's value stays.
    if (!a.selectedFilter.isEmpty())
        *selectedFilter = a.selectedFilter;
    return true;
}
