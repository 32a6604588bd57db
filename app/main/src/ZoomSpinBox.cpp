/*
 * Escape, Return and Enter end editing here, and stepping leaves the number unselected.
 */
#include "ZoomSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>

ZoomSpinBox::ZoomSpinBox(QWidget* parent) : QSpinBox(parent) {}

void ZoomSpinBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The base class never sees these keys; losing focus commits the typed text, even on
        // Escape.
        clearFocus();
        event->accept();
        return;
    default:
        QSpinBox::keyPressEvent(event);
    }
}

void ZoomSpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    // Must follow the base step, which can select the text.
    lineEdit()->deselect();
    setMinimumWidth(minimumSizeHint().width());
}
