/*
 * Gives a push button the size its inherited button face asks for, and refreshes the face's
 * picture once the base class has handled a change of enabled state.
 */
#include "VLCustomPushButton.h"

#include <QEvent>

VLCustomPushButton::VLCustomPushButton(QWidget* parent, int left, int top, int right, int bottom)
    : QPushButton(parent), VLButtonFace(this, QMargins(left, top, right, bottom))
{
}

QSize VLCustomPushButton::sizeHint() const
{
    return FaceSizeHint().expandedTo(QPushButton::sizeHint());
}

QSize VLCustomPushButton::minimumSizeHint() const
{
    return FaceMinimumSize();
}

void VLCustomPushButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdatePicture();
}
