#pragma once

// The feedback window: a small frameless tool window in which the user writes
// a suggestion or complaint and, optionally, an e-mail address for the
// answer. "Send" is enabled while the text holds more than white space and
// the address is empty or well formed; it stores a given address in the user
// value "Email", emits Send(text, email) and closes the window. The window
// follows the mouse while a button is held on its free area.

#include <QPoint>
#include <QString>
#include <QWidget>

class VLFeedbackWindowForm;

class VLFeedbackWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VLFeedbackWindow(QWidget* parent);
    ~VLFeedbackWindow() override;

    // Whether an address is acceptable as a whole (case-sensitive; letters of
    // either case are allowed).
    static bool IsValidEmail(const QString& email);

signals:
    void Send(QString text, QString email);
    // For the main window's usage event; the window's own buttons do not
    // emit it.
    void Close();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Validate();
    void OnSend();

    VLFeedbackWindowForm* m_pForm;
    QPoint m_dragOffset;
};
