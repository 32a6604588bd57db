#include "CustomSpinBox.h"

#include <QLineEdit>

CustomSpinBox::CustomSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setRange(-1296, 1296);
    clear();
}

bool CustomSpinBox::isEmpty() const
{
    // The shown text decides, not a flag kept beside it: QSpinBox redraws
    // the number on setValue even when the value does not change, and the
    // user can empty the field at any time.
    QString shown = lineEdit()->displayText();
    int position = 0;
    if (validate(shown, position) != QValidator::Acceptable)
        return true;
    return valueFromText(shown) != value();
}
