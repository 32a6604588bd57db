/*
 * A tool button that starts out checkable, takes its size from the button face it also inherits,
 * and refreshes the face's picture when its enabled state changes.
 */
#include "VLCustomToolButton.h"

#include <QEvent>

VLCustomToolButton::VLCustomToolButton(QWidget* parent, int left, int top, int right, int bottom)
    : QToolButton(parent), VLButtonFace(this, QMargins(left, top, right, bottom))
{
    setCheckable(true);
}

QSize VLCustomToolButton::sizeHint() const
{
    return FaceSizeHint().expandedTo(QToolButton::sizeHint());
}

QSize VLCustomToolButton::minimumSizeHint() const
{
    return FaceMinimumSize();
}

void VLCustomToolButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdatePicture();
}
