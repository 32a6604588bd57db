#pragma once

// The form of the progress dialogs: label, bar and cancel button in one row.

#include <QCoreApplication>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class KTOperationProgressForm
{
    Q_DECLARE_TR_FUNCTIONS(OperationProgress)

public:
    // Builds the form on the content widget; the form's title is returned
    // through windowTitle.
    void Setup(QWidget* content, QString* windowTitle);

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pProgressLabel = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QPushButton* m_pCancel = nullptr;
};
