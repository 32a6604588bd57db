#pragma once

// The testing seam of the kernel. While enabled, no kernel window waits for a
// person: message boxes, file dialogs and KTDialog::Exec take their answers
// from scripts queued here, in order, and every question is recorded so a
// test can see what was asked. A run with no script left is answered as if
// the user had closed the window (0, or no file) and counted as unanswered.
// Disabled (the default), everything runs for real.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class KTDialog;
class QWidget;

class KTKernelTesting
{
public:
    struct MessageBoxCall
    {
        QString title;
        QString text;
        int icon = -1;
        QList<int> buttons;       // roles in the order the buttons stand
        QStringList buttonTexts;  // their texts, same order
        int defaultButton = 0;    // 0: none
        const QWidget* parent = nullptr; // the window the box stands in front of
    };

    enum FileDialogKind { OpenFileName, OpenFileNames, SaveFileName, ExistingDirectory };

    struct FileDialogCall
    {
        FileDialogKind kind = OpenFileName;
        QString caption;
        QString dir;
        QString filter;
        QString proposedName;
        QString selectedFilter;
    };

    using MessageBoxScript = std::function<int(const MessageBoxCall&)>;
    using DialogScript = std::function<int(KTDialog*)>;

    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Forgets every script and record, and the keys KTMessageBox::WarnOnce
    // has shown (the program keeps them for its whole run); the enabled
    // state stays.
    static void Reset();

    // The next message box answers with this button role.
    static void AnswerMessageBox(int button);
    static void AnswerMessageBox(MessageBoxScript script);
    // The next KTDialog::Exec (other than a message box) ends with this
    // result. A script may fill in the dialog's fields or end it itself
    // (Accept, Reject, Done); otherwise its answer ends the run.
    static void AnswerDialog(int result);
    static void AnswerDialog(DialogScript script);
    // The next file dialog answers these paths; an empty list cancels.
    static void AnswerFileDialog(const QStringList& paths, const QString& selectedFilter = QString());

    static QList<MessageBoxCall> MessageBoxCalls();
    static QList<FileDialogCall> FileDialogCalls();
    static int DialogRuns();
    static int UnansweredRuns();
    // Scripts queued and not yet used, of all three kinds.
    static int PendingAnswers();

    // For the kernel: true when the run is scripted (testing enabled), with
    // the answer to use.
    static bool TakeMessageBoxAnswer(const MessageBoxCall& call, int* answer);
    static bool TakeDialogAnswer(KTDialog* dialog, int* answer);
    static bool TakeFileDialogAnswer(const FileDialogCall& call, QStringList* paths, QString* selectedFilter);
};
