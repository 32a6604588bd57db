#pragma once

class KTBatchConflictQuestionDialog;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSignalMapper;

class KTBatchConflictQuestionDialogPrivate
{
public:
    explicit KTBatchConflictQuestionDialogPrivate(KTBatchConflictQuestionDialog* owner);

    void BuildForm();

    KTBatchConflictQuestionDialog* q;
    // Turns a click into the end of the dialog with the button's code.
    QSignalMapper* mapper = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPicture = nullptr;
    QLabel* m_pText = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QCheckBox* m_pApplyToAll = nullptr;
    QGridLayout* m_pButtonsLayout = nullptr;
};
