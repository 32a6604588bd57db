// The questions of a running batch (KTBatchView, KTBatchViewPrivate): what to
// do with a file the run cannot read, write or name as asked, for that file
// or for all of them.

#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "KTBatchConflictQuestionDialog.h"

#include <KTBatchManager.h>
#include <VLStringHelper.h>

#include <QPushButton>

// --- questions ------------------------------------------------------------------

bool KTBatchViewPrivate::Question(const QString& title, const QString& text,
                                  const QList<QPair<QString, int>>& buttons, int closedAnswer, int* answer,
                                  bool* apply)
{
    // A pause, resume or stop waits for its confirmation: no question then.
    if (!stop->isEnabled())
        return false;
    // These checks run before the dialog opens, and the session is tested again after it closes,
    // because the handlers use the session pointer as soon as this method returns true.
    KTBatchConflictQuestionDialog dialog(view);
    dialog.setWindowTitle(title);
    dialog.SetText(text);
    QList<int> ids;
    for (const auto& button : buttons) {
        dialog.AddButton(button.first, button.second);
        ids.append(button.second);
    }
    // A result of 0 is ambiguous: it is the dialog closed without a button, and also the id of
    // Retry. Where Retry is offered, 0 passes through and counts as Retry. Where only Skip (2) and
    // Stop (3) are offered, 0 is not in the list and becomes closedAnswer, so closing the
    // processing question gives 3.
    int result = dialog.Exec();
    // Closed without a button.
    if (result == 0 && !ids.contains(0))
        result = closedAnswer;
    // On false, answer and apply keep the caller's values, and the handlers return without
    // responding to the session or touching the counters.
    if (!ids.contains(result) || !session)
        return false;
    *answer = result;
    *apply = dialog.IsApplyToAll();
    return true;
}

namespace {

// The values are the ids handed to the dialog and compared with its result. Retry has to stay 0 to
// agree with the test for a closed dialog in Question.
enum QuestionButton { RetryButton = 0, OverwriteButton = 1, SkipButton = 2, StopButton = 3 };

// Skip and Stop are in every list; the flags add the choices that make sense for one kind of
// error.
QList<QPair<QString, int>> QuestionButtons(bool retry, bool overwrite)
{
    QList<QPair<QString, int>> buttons;
    if (retry)
        buttons.append({ KTBatchView::tr("Retry"), RetryButton });
    if (overwrite)
        buttons.append({ KTBatchView::tr("Overwrite"), OverwriteButton });
    buttons.append({ KTBatchView::tr("Skip"), SkipButton });
    buttons.append({ KTBatchView::tr("Stop"), StopButton });
    return buttons;
}

} // namespace

// OnProcessError has stored the path shown here and counted the file as pending. The answer
// settles that count: Retry takes it back, Skip moves it to the failed files, and Stop leaves it
// pending, which the log summary still adds to the errors.
void KTBatchView::OnInputQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Input error"), VLStringHelper::CutToPieces(tr("System can't read \"%1\"").arg(d->lastErrorInput), 120),
                     QuestionButtons(true, false), RetryButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    // Retry has no policy of its own: it is sent as InputAsk.
    const M::InputPolicy policy = answer == RetryButton ? M::InputAsk : answer == SkipButton ? M::InputSkip : M::InputStop;
    d->session->InputRespond(policy, apply);
    if (answer != StopButton)
        --d->pendingErrors;
    if (answer == SkipButton)
        ++d->failedFiles;
}

void KTBatchView::OnOutputQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Output error"), VLStringHelper::CutToPieces(tr("System can't save \"%1\"").arg(d->lastErrorOutput), 120),
                     QuestionButtons(true, false), RetryButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    const M::OutputPolicy policy = answer == RetryButton ? M::OutputAsk : answer == SkipButton ? M::OutputSkip : M::OutputStop;
    d->session->OutputRespond(policy, apply);
    if (answer != StopButton)
        --d->pendingErrors;
    if (answer == SkipButton)
        ++d->failedFiles;
}

// The one question with Overwrite. Like Retry, it takes the file out of the pending errors without
// counting it as failed.
void KTBatchView::OnNamingQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Naming error"), VLStringHelper::CutToPieces(tr("\"%1\" is already exists.").arg(d->lastErrorOutput), 120),
                     QuestionButtons(true, true), RetryButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    // Starting from NamingStop means that an answer matching none of the branches ends as a stop.
    M::NamingPolicy policy = M::NamingStop;
    if (answer == RetryButton)
        policy = M::NamingAsk;
    else if (answer == OverwriteButton)
        policy = M::NamingOverwrite;
    else if (answer == SkipButton)
        policy = M::NamingSkip;
    d->session->NamingRespond(policy, apply);
    if (answer != StopButton)
        --d->pendingErrors;
    if (answer == SkipButton)
        ++d->failedFiles;
}

void KTBatchView::OnProcessingQuestion()
{
    // Code 10 gets a text without paths. In the other text the stored output string fills the
    // place of the effect name. Both values go through one arg call, so a "%2" inside the first is
    // not replaced by the second.
    const QString text = d->lastErrorCode == 10
                             ? tr("Output image is too large. Do you want to proceed?")
                             : VLStringHelper::CutToPieces(tr("Effect \"%1\" cannot be applied to \"%2\"")
                                                               .arg(d->lastErrorOutput, d->lastErrorInput),
                                                           120);
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Processing error"), text, QuestionButtons(false, false), StopButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    d->session->ProcessingRespond(answer == SkipButton ? M::ProcessingSkip : M::ProcessingStop, apply);
    // With no Retry here, Skip is the one answer that changes the counters. From 1 pending and 0
    // failed it makes 0 and 1, so the error total in the summary stays 1.
    if (answer == SkipButton) {
        --d->pendingErrors;
        ++d->failedFiles;
    }
}

void KTBatchView::OnWriteToFormatQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Output format error"),
                     VLStringHelper::CutToPieces(tr("System cannot save \"%1\" to the original format.").arg(d->lastErrorOutput), 120),
                     QuestionButtons(false, false), StopButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    // Anything but Skip is sent as a stop, including a closed dialog, for which StopButton was
    // passed as the closed answer.
    d->session->WriteToFormatRespond(answer == SkipButton ? M::WriteToFormatSkip : M::WriteToFormatStop, apply);
    if (answer == SkipButton) {
        --d->pendingErrors;
        ++d->failedFiles;
    }
}
