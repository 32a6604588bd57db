/*
 * A double spin box that only passes its parent on to QDoubleSpinBox.
 */
#include "VLDoubleSpinBox.h"

VLDoubleSpinBox::VLDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}
