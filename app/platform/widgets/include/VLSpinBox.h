#pragma once

// The program's integer spin box: a QSpinBox under its own class name, so
// that the theme sheets can style the program's fields apart from Qt's.

#include <QSpinBox>

class VLSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit VLSpinBox(QWidget* parent = nullptr);
};
