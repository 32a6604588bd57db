#pragma once

// The "Make selection" options of the paths panel: how the selection made
// from a path combines with the selection there is (new, added to,
// subtracted from or intersected with it). The form also carries a feather
// radius and an anti-aliasing switch, shown disabled; only the setters
// change them. Run with Exec(true); 1 when accepted.

#include <KTDialog.h>

class QCheckBox;
class QDialogButtonBox;
class QRadioButton;
class QSpinBox;

class MakeSelectionOptDialog : public KTDialog
{
    Q_OBJECT

public:
    enum SelectionOption { New = 0, Add = 1, Subtract = 2, Intersect = 3 };
    Q_ENUM(SelectionOption)

    explicit MakeSelectionOptDialog(QWidget* parent = nullptr);

    // Enables "New selection" and disables the other three options; which
    // one is checked is left alone.
    void DisableAllExceptNew();
    SelectionOption GetSelectionOption() const;
    // A value outside New to Subtract checks "Intersect with selection".
    void SetSelectionOption(SelectionOption option);

    // Whole pixels, 0 to 255 (truncated towards zero).
    double GetFeather() const;
    void SetFeather(double radius);
    bool IsAntialiased() const;
    void SetAntialiased(bool on);

private:
    QSpinBox* m_pFeatherSpn = nullptr;
    QCheckBox* m_pAntialiasedChb = nullptr;
    QRadioButton* m_pNewSel = nullptr;
    QRadioButton* m_pAddSel = nullptr;
    QRadioButton* m_pSubSel = nullptr;
    QRadioButton* m_pIntSel = nullptr;
    QDialogButtonBox* m_pOkCancelBox = nullptr;
};
