/*
 * A spin box that only passes its parent on to QSpinBox.
 */
#include "VLSpinBox.h"

VLSpinBox::VLSpinBox(QWidget* parent) : QSpinBox(parent) {}
