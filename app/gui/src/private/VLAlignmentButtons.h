#pragma once

// The align and distribute buttons the move tool bar and its menu share:
// object name, icon, tool tip and the signal of the menu each one emits.

#include "VLMenuAlignmentWidget.h"

struct VLAlignmentButton
{
    const char* objectName;
    const char* icon;     // normal image; "_disabled" before ".png" for the disabled one
    const char* toolTip;  // untranslated
    void (VLMenuAlignmentWidget::*signal)();
};

// The fourteen in the menu's order: six align, six distribute, two spacing.
extern const VLAlignmentButton kAlignmentButtons[14];

// The icon of a button: the normal image for the normal mode and the
// disabled image for the disabled mode.
class QIcon;
QIcon AlignmentIcon(const char* icon);
