#pragma once

// The plain progress dialog of long operations: a label, a bar and a cancel
// button, without a title bar. With auto-accept on (the default) it accepts
// itself when the bar reaches its maximum. Key presses never reach the base
// dialog, so Escape does not cancel it.
//
// While it shows, the program's commands wait in their line (KTInputLine):
// a key that a shortcut of the program names, typed into it or into the
// window it stands over, is carried out on that window once the work is
// done, in the order typed with every other command, as typed into the
// widget that has that window's keyboard. A key typed into a window its
// modal run blocks reaches no widget and no filter, so the dialog catches
// those with shortcuts of its own for every key the program's shortcuts
// have.

#include <KTDialog.h>

#include <KTInputLine.h>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CatchBlockedKeys();

    KTOperationProgressForm* m_form;
    bool m_autoAccept = true;
    QList<QShortcut*> m_catchers;
    // The program's commands wait while the window shows.
    KTInputLineHold m_lineHold;
};
