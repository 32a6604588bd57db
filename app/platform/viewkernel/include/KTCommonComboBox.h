#pragma once

// The program's combo box: a QComboBox that theme style sheets select as
// "KTCommonComboBox". Its pop-up list uses a styled item delegate so the
// style sheets reach the entries too.

#include <QComboBox>

class KTCommonComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit KTCommonComboBox(QWidget* parent = nullptr);
    ~KTCommonComboBox() override;
};
