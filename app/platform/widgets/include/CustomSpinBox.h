#pragma once

// A spin box that can show no number: the text fields of the character and
// paragraph settings stay blank while the selected text has mixed values.
// No buttons; range -1296 to 1296. It starts blank.
//
// isEmpty() reads what the field shows: it is true while the field shows no
// whole number that is also its value (blank after clear(), a lone "-" being
// typed), and false once a value is set (setValue, also to the value it
// already had) or a number typed. value() is meaningful only when isEmpty()
// is false.

#include <QSpinBox>

class CustomSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget* parent = nullptr);

    bool isEmpty() const;
};
