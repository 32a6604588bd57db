#pragma once

// The kernel's base dialog: a KTWidget with a result, run modally by Exec()
// or without blocking by Show(). It is deliberately not a QDialog (event
// filters tell the two apart).
//
// Decisions recorded here:
// - Exec(true) is application-modal, Exec(false) modal to its window.
// - Exec answers 1 after Accept(), 0 after Reject(), the code after Done(),
//   and 0 when the dialog was closed by its title bar or by Escape, or was
//   deleted while running without an answer.
// - At the end of a run: Accepted() (code 1) or Rejected() (code 0), then
//   Finished(code). Other codes give Finished only.
// - Accept, Reject and Done on a dialog that is neither shown nor running
//   only store the result: no signal is emitted.
// - A dialog ends at once (no fade-out), so Exec returns the moment the
//   answer is known.
// - A dialog belongs to its parent's window; one made without a parent
//   belongs to the active top-level window (a document window, or a dialog
//   in front), else to the registered top-level widget. The window system
//   has it as that window's dialog (its transient parent, set at each show)
//   and, without a position of its own, it is centred over that window, or
//   on the screen when there is none. Ownership stays as made: a dialog
//   without a parent is never deleted with the window it belongs to.
// - While a modal run lasts, the dialog in front comes back over any window
//   of the program that is shown over it (a desktop without a window manager
//   keeps no dialog above its window): the run blocks those windows, so a
//   hidden dialog would leave the program dead.
// - A dialog that goes while it has the keyboard gives it back to the
//   window it stood over (a desktop without a window manager gives it to
//   nobody, and the next shortcut typed would be lost).
// - While KTKernelTesting is enabled, Exec takes its answer from the scripts
//   there instead of waiting for a person.

#include "KTWidget.h"

class KTDialogPrivate;

class KTDialog : public KTWidget
{
    Q_OBJECT
public:
    explicit KTDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTDialog() override;

    int Exec(bool applicationModal = true);
    void Show();

    int Result() const;
    void SetResult(int result);
    bool IsRunning() const;

    // The program's top-level window (null unregisters it).
    static void SetTopLevelWidget(QWidget* widget);
    static QWidget* TopLevelWidget();
    // The window a dialog or file chooser without a parent of its own opens
    // over: the active top-level window, else the registered one (or null).
    static QWidget* ActiveTopLevelWidget();
    // The window this dialog belongs to, as described above (null: none).
    QWidget* OwnerWindow() const;

    // Tells the program's line of commands of a modal run, scripted ones
    // too, of a window that takes what is typed while it runs (a question, a
    // file chooser): the commands waiting behind the one that opened it
    // would have gone to it. A window that keeps the shortcuts typed for the
    // window behind it (a progress window) does not tell.
    static void NoteKeyTakingRun();
    // Whether what is typed into this window is kept for the window behind
    // it (a progress window) rather than taken by it.
    bool KeepsShortcutsForItsWindow() const;

public slots:
    virtual void Accept();
    virtual void Reject();
    virtual void Done(int result);

signals:
    void Accepted();
    void Rejected();
    void Finished(int result);

protected:
    void SetKeepsShortcutsForItsWindow(bool keeps);
    // Asks the testing seam for the answer of a scripted run; message boxes
    // answer from their own queue.
    virtual bool TakeScriptedAnswer(int* answer);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    KTDialogPrivate* d;
};
