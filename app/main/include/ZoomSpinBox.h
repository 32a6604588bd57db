#pragma once

// The percentage field of the shortcut bar: Escape, Return and Enter hand
// the keyboard back to the canvas instead of reaching the spin box.

#include <QSpinBox>

class ZoomSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit ZoomSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
