#pragma once

// The kernel's message box: an icon, a text and a row of buttons, each
// carrying a standard-button value as its role. Exec answers the role of the
// pressed button, 0 when the box was closed without one (title bar, Escape).
//
// Decisions recorded here:
// - Icons: 0 information, 1 warning, 2 critical, 3 question (-1 none).
// - The static functions add the standard buttons in the order Ok, Yes, No,
//   Close, Cancel; DontAskAgain stands apart at the left. No buttons at all
//   gives an Ok button, so a box can always be answered. A default button of
//   0 means none.
// - The text is shown as plain text with its line breaks.

#include "KTDialog.h"

class QAbstractButton;
class KTMessageBoxPrivate;

class KTMessageBox : public KTDialog
{
    Q_OBJECT
public:
    enum StandardButton {
        NoButton = 0,
        Ok = 0x00000400,
        Yes = 0x00004000,
        No = 0x00010000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        DontAskAgain = 0x10000000
    };

    enum IconKind { NoIcon = -1, InformationIcon = 0, WarningIcon = 1, CriticalIcon = 2, QuestionIcon = 3 };

    explicit KTMessageBox(QWidget* parent = nullptr);
    ~KTMessageBox() override;

    void SetIcon(int icon);
    int GetIcon() const;
    void SetText(const QString& text);
    QString GetText() const;

    QAbstractButton* AddButton(const QString& text, int role);
    // A standard button with its usual text.
    QAbstractButton* AddButton(int standardButton);
    void SetDefaultButton(int role);
    int GetDefaultButton() const;
    QAbstractButton* Button(int role) const;
    QList<int> ButtonRoles() const;

    static QString StandardButtonText(int standardButton);

    static int Critical(QWidget* parent, const QString& title, const QString& text, int buttons = Ok,
                        int defaultButton = NoButton);
    static int Warning(QWidget* parent, const QString& title, const QString& text, int buttons = Ok,
                       int defaultButton = NoButton);
    static int Information(QWidget* parent, const QString& title, const QString& text, int buttons = Ok,
                           int defaultButton = NoButton);
    static int Question(QWidget* parent, const QString& title, const QString& text,
                        int buttons = Yes | No, int defaultButton = NoButton);
    // A warning that does not wait for the user (it may come while the
    // program starts or loads its tools), shown once per key in a process;
    // false when that key was shown already. Under the kernel's testing
    // seam it is asked as any box is, so tests see it.
    static bool WarnOnce(const QString& key, const QString& title, const QString& text);
    // A notice made before the program's main window shows would stand
    // below it, unseen: from HoldNotices on, WarnOnce keeps its notices;
    // ShowNoticesOver shows them in front of the window (its child), in the
    // order they came, and every later one too. Without a hold, and over a
    // window that is gone, a notice stands alone.
    static void HoldNotices();
    static void ShowNoticesOver(QWidget* window);

protected:
    bool TakeScriptedAnswer(int* answer) override;

private:
    // Only the testing seam's reset forgets the keys WarnOnce has shown, so
    // that a test run again in one process is told again.
    friend class KTKernelTesting;
    static void ForgetWarnedKeys();

    static void ShowNotice(QWidget* parent, const QString& title, const QString& text);
    static int Run(int icon, QWidget* parent, const QString& title, const QString& text, int buttons,
                   int defaultButton);

    KTMessageBoxPrivate* d;
};
