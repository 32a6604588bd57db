/*
 * A slider that tells changes made by the user from changes made by code. Key, wheel and mouse
 * handlers raise m_userChange around the base class call, and setValue lowers it for its own call.
 * OnValueChanged reads the flag to decide whether to show the brush size beside the handle. With
 * the key step flag on, the left and right arrows send a signal and leave the value alone.
 */
#include "VLSlider.h"

#include "VLBrushSizeConverter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// Sets the user-change flag for one call and puts back what was there
// before, also when the call throws.
class UserChangeScope
{
public:
    UserChangeScope(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~UserChangeScope() { m_flag = m_saved; }
    UserChangeScope(const UserChangeScope&) = delete;
    UserChangeScope& operator=(const UserChangeScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

} // namespace

VLSlider::VLSlider(QWidget* parent) : VLSlider(Qt::Horizontal, parent) {}

VLSlider::VLSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    connect(this, &QSlider::valueChanged, this, &VLSlider::OnValueChanged);
}

void VLSlider::setValue(int value)
{
    // Code may set the value while the user holds a button; the flag drops for this call only and
    // the drag then goes on as a user change.
    UserChangeScope scope(m_userChange, false);
    QSlider::setValue(value);
}

void VLSlider::SetBrushFlag(bool on)
{
    m_brushFlag = on;
}

void VLSlider::SetKeyStepFlag(bool on)
{
    m_keyStepFlag = on;
}

void VLSlider::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_keyStepFlag && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        // Right sends 1 and Left -1, or 10 and -10 with Shift. The base class never sees the key,
        // so the receiver must apply the step.
        const int unit = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
        event->accept();
        emit KeyLeftOrRightPressed(key == Qt::Key_Right ? unit : -unit);
        return;
    }
    UserChangeScope scope(m_userChange, true);
    QSlider::keyPressEvent(event);
}

void VLSlider::mousePressEvent(QMouseEvent* event)
{
    // The flag stays up until the last held button is released: a click on
    // the groove keeps paging on a timer while the button is down.
    m_heldButtons |= int(event->button());
    m_userChange = true;
    QSlider::mousePressEvent(event);
}

void VLSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so a value change it makes on release still counts as the user's.
    QSlider::mouseReleaseEvent(event);
    // After pressing left and right and letting go of right, the left bit remains and the flag
    // stays up.
    m_heldButtons &= ~int(event->button());
    if (m_heldButtons == 0) {
        m_userChange = false;
        if (m_brushFlag)
            QToolTip::hideText();
    }
}

void VLSlider::wheelEvent(QWheelEvent* event)
{
    UserChangeScope scope(m_userChange, true);
    QSlider::wheelEvent(event);
}

void VLSlider::OnValueChanged(int value)
{
    if (!m_brushFlag || !m_userChange || !isVisible())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The handle's rectangle is taken from the style after the change, so the tip follows the
    // handle.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QToolTip::showText(mapToGlobal(handle.bottomLeft()),
                       tr("%1 px").arg(VLBrushSizeConverter::ConvertSliderValueToBrushSize(value)), this);
}
