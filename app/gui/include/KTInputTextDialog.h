#pragma once

// Asks for one line of text.

#include "KTDialog.h"

class QLabel;
class QLineEdit;
class QDialogButtonBox;

class KTInputTextDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTInputTextDialog(QWidget* parent = nullptr);
    ~KTInputTextDialog() override;

    // Runs the dialog; `text` receives the edited text also after Cancel,
    // the answer (1 for OK) tells the caller whether to use it.
    static int GetInputText(const QString& title, const QString& label, QString& text, QWidget* parent = nullptr);

    QString GetText() const;
    void SetText(const QString& text);
    void SetTextLabel(const QString& text);

private:
    QLabel* m_pTextLabel;
    QLineEdit* m_pText;
    QDialogButtonBox* m_pButtonBox;
};
