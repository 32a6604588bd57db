#pragma once

// The plain progress dialog of long operations: a label, a bar and a cancel
// button, without a title bar. With auto-accept on (the default) it accepts
// itself when the bar reaches its maximum. Key presses never reach the base
// dialog, so Escape does not cancel it. A shortcut typed while it runs
// modally (Ctrl+Z, Ctrl+W, Ctrl+Q and the like: a key with Control), which
// the modal run keeps from the window's actions, is kept and handed to the
// window the dialog stands over once it has gone, so it is carried out
// after the work instead of being lost; also one typed into the window
// itself, which the run blocks (the keyboard may not have reached the
// dialog yet). Only the dialog in front keeps keys.

#include <KTDialog.h>

#include <QList>
#include <QPointer>
#include <QString>

class KTOperationProgressForm;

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
    struct KeptKey
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    KTOperationProgressForm* m_form;
    bool m_autoAccept = true;
    QPointer<QWidget> m_keysOwner;
    QList<KeptKey> m_keptKeys;
};
