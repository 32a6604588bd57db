#pragma once

// The form of the feedback window, built in code; its texts are translated in
// the context "FeedbackWindow".

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

class VLFeedbackWindowForm
{
public:
    void SetupUi(QWidget* form);
    void RetranslateUi(QWidget* form);

    QToolButton* m_pClose = nullptr;
    QLabel* label = nullptr;
    QTextEdit* m_pText = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_pEmail = nullptr;
    QPushButton* m_pSend = nullptr;
};
