#pragma once

// The plain progress dialog of long operations: a label, a bar and a cancel
// button, without a title bar. With auto-accept on (the default) it accepts
// itself when the bar reaches its maximum. Key presses never reach the base
// dialog, so Escape does not cancel it.
//
// Every shortcut with Control typed while it stands in front (it runs
// modally, or it is shown without a run while no modal dialog is up, as the
// wait for a filter's last run after OK, which holds the document and the
// shortcuts) is kept, whichever window of the program it was typed into:
// the dialog itself, or the window its run blocks, which the toolkit gives
// no key (the keyboard may not have reached the dialog yet). Once the dialog
// has gone the kept shortcuts are carried out in the order typed, after the
// caller's work after the run (its push), each as the program would have
// carried it out typed then on the window the dialog stood over: the action
// or the program's own shortcut (fired through the key hook) that takes the
// keys, if it is enabled by then, whatever widget has the keyboard. Only the
// dialog in front keeps keys.

#include <KTDialog.h>

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>

class KTOperationProgressForm;
class QShortcut;

class KTOperationProgressDlg : public KTDialog
{
    Q_OBJECT

public:
    explicit KTOperationProgressDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTOperationProgressDlg() override;

    QString GetProgressLabel() const;
    void SetProgressMin(int minimum);
    void SetProgressMax(int maximum);
    int GetProgressMin() const;
    int GetProgressMax() const;
    int GetProgressPos() const;
    void SetAutoAccept(bool autoAccept);
    bool IsAutoAccept() const;

public slots:
    void SetProgressRange(int minimum, int maximum);
    void SetProgressPos(int val);
    void SetCancelButtonVisible(bool visible = true);
    void SetProgressLabel(QString text);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool KeepsKeys() const;
    void Keep(const QList<QKeySequence>& sequences);
    void CatchBlockedKeys();

    KTOperationProgressForm* m_form;
    bool m_autoAccept = true;
    QPointer<QWidget> m_keysOwner;
    // Each kept stroke with the sequences it may stand for.
    QList<QList<QKeySequence>> m_keptKeys;
    QList<QShortcut*> m_catchers;
};
