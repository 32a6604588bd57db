#pragma once

// Asks what to do when a document of several layers is about to be saved in
// a format that cannot keep them: Save (result 1) writes it flattened, "Save
// as" (2) saves in the layered format instead, "Don't save" (0) ends the
// save. The caller runs it with Exec(true) and, when IsDontAsk() holds and
// the answer is 1 or 2, remembers the answer.

#include "KTDialog.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QSignalMapper;

class VLIncompleteDocumentInfo : public KTDialog
{
    Q_OBJECT
public:
    explicit VLIncompleteDocumentInfo(QWidget* parent = nullptr);
    ~VLIncompleteDocumentInfo() override;

    bool IsDontAsk() const;

private:
    QLabel* m_pIcon = nullptr;
    QLabel* m_pMainMessage = nullptr;
    QCheckBox* m_pDontAsk = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    QSignalMapper* m_pMapper = nullptr;
};
