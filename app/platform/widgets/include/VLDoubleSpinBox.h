#pragma once

// The program's decimal spin box: a QDoubleSpinBox under its own class name
// for the theme sheets, with QDoubleSpinBox's defaults (two decimals, so
// hundredth steps keep their precision).

#include <QDoubleSpinBox>

class VLDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit VLDoubleSpinBox(QWidget* parent = nullptr);
};
