#pragma once

// The question a batch run asks when its policy for a conflict is to ask: a
// warning picture, the question, "Do that for next conflicts" and a row of
// answer buttons at the right. The caller sets the window title and the
// text, adds the answers with their codes, runs it with Exec (which answers
// the code of the button clicked) and reads IsApplyToAll afterwards.

#include "KTDialog.h"

class KTBatchConflictQuestionDialogPrivate;

class KTBatchConflictQuestionDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTBatchConflictQuestionDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTBatchConflictQuestionDialog() override;

    void SetText(const QString& text);
    // Buttons stand left to right in the order of their codes; a second
    // button with a code replaces the first. Codes below 0 are refused:
    // the buttons' row begins with its spacer.
    void AddButton(const QString& text, int code);
    bool IsApplyToAll() const;

private:
    KTBatchConflictQuestionDialogPrivate* d;
};
