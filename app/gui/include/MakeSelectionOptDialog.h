#pragma once

// The "Make selection" options: how a shape becomes the document's selection
// (new, added to, subtracted from or intersected with the selection there
// is). Run with Exec(true); 1 when accepted.

#include <KTDialog.h>

class QRadioButton;

class MakeSelectionOptDialog : public KTDialog
{
    Q_OBJECT

public:
    enum Option { NewSelection = 0, AddToSelection = 1, SubtractFromSelection = 2, IntersectWithSelection = 3 };

    explicit MakeSelectionOptDialog(QWidget* parent = nullptr);

    // Leaves only "New selection" enabled, and chosen.
    void DisableAllExceptNew();
    int GetSelectionOption() const;
    void SetSelectionOption(int option);
    QRadioButton* OptionButton(int option) const;

private:
    QList<QRadioButton*> m_options;
};
