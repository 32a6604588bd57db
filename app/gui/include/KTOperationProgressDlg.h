#pragma once

// The plain progress dialog of long operations: a label, a bar and a cancel
// button, without a title bar. With auto-accept on (the default) it accepts
// itself when the bar reaches its maximum. Key presses never reach the base
// dialog, so Escape does not cancel it.

#include <KTDialog.h>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    KTOperationProgressForm* m_form;
    bool m_autoAccept = true;
};
