/*
 * Adds an arrow button to a spin box that opens a pop-up slider for the same value. The pop-up is
 * created on the first ShowSlider and then reused; SyncSlider copies range, steps and value to it
 * before each showing and on value changes while it is visible. In the other direction,
 * OnSliderMoved writes user moves back to the spin box. SliderPositionForValue and
 * ValueForSliderPosition translate between the two scales, either by the slider step or through
 * the brush size converter.
 */
#include "VLSpinBoxWithSlider.h"

#include "VLBrushSizeConverter.h"
#include "VLSlider.h"
#include "VLSpinBoxWithSlider_p.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kButtonWidth = 14;
constexpr int kPopupMinimumWidth = 160;

// Takes a 64-bit value so that callers can compute beyond the int range and still get a result
// between low and high.
int Clamp(qint64 value, int low, int high)
{
    return int(std::min<qint64>(std::max<qint64>(value, low), high));
}

} // namespace

VLSpinBoxSliderPopup::VLSpinBoxSliderPopup(VLSpinBoxWithSlider* owner)
    : QFrame(owner, Qt::Popup), m_owner(owner), m_slider(new VLSlider(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("VLSpinBoxWithSliderPopup"));
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_WindowPropagation);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_slider);
    // ShowSlider gives focus to the pop-up, and the proxy passes it to the slider so that the
    // arrow keys work at once.
    setFocusProxy(m_slider);
}

void VLSpinBoxSliderPopup::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter only close the pop-up, just like Escape: moves have already reached the
    // spin box, so there is nothing to confirm or undo.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        hide();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void VLSpinBoxSliderPopup::mousePressEvent(QMouseEvent* event)
{
    // A press on the field's own arrow closes the pop-up; the press must not
    // reach the arrow afterwards and open it again.
    if (!rect().contains(event->pos())) {
        const QWidget* button = VLSpinBoxWithSliderPrivate::Get(m_owner)->button;
        if (button && button->rect().contains(button->mapFromGlobal(event->globalPos())))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    // For a pop-up window, QWidget's handler closes it when the press falls outside.
    QFrame::mousePressEvent(event);
}

bool VLSpinBoxSliderPopup::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        hide();
    return QFrame::event(event);
}

VLSpinBoxWithSliderPrivate::VLSpinBoxWithSliderPrivate(VLSpinBoxWithSlider* owner) : q(owner) {}

// Splits the style's edit field between the line edit and the arrow button. Moving the line edit
// sends events that lead back here through eventFilter, so layingOut stops the nested call.
void VLSpinBoxWithSliderPrivate::LayOutButton()
{
    if (layingOut || !button)
        return;
    layingOut = true;
    QStyleOptionSpinBox option;
    q->initStyleOption(&option);
    const QRect edit = q->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, q);
    // The text keeps at least kButtonWidth where it can: a field of 100 gives the button 14, one
    // of 20 gives it 6, and one of 14 or less gives it none.
    const int width = std::min(kButtonWidth, std::max(0, edit.width() - kButtonWidth));
    // QRect's right() is the last column inside the rectangle, hence the + 1.
    button->setGeometry(edit.right() - width + 1, edit.top(), width, edit.height());
    const QRect field = edit.adjusted(0, 0, -width, 0);
    if (q->lineEdit()->geometry() != field)
        q->lineEdit()->setGeometry(field);
    layingOut = false;
}

// Does nothing until the pop-up exists; settings made earlier are picked up when ShowSlider calls
// this.
void VLSpinBoxWithSliderPrivate::SyncSlider()
{
    if (!popup)
        return;
    VLSlider* slider = popup->Slider();
    // Setting the range can shift the slider's old value, and positions are rounded. Blocking the
    // signals keeps these intermediate values from reaching the spin box or the slider's tip.
    const QSignalBlocker block(slider);
    slider->setRange(q->SliderPositionForValue(q->minimum()), q->SliderPositionForValue(q->maximum()));
    slider->setSingleStep(1);
    // One page is a tenth of the range, but at least 1, so paging still moves a short slider.
    slider->setPageStep(std::max(1, (slider->maximum() - slider->minimum()) / 10));
    slider->setValue(q->SliderPositionForValue(q->value()));
    slider->SetBrushFlag(brushFlag);
}

void VLSpinBoxWithSliderPrivate::OnSliderMoved(int position)
{
    // The spin box may hold a value between two slider positions, so only a move by the user may
    // overwrite it.
    if (popup && popup->Slider()->IsUserChange())
        q->setValue(q->ValueForSliderPosition(position));
}

VLSpinBoxWithSlider::VLSpinBoxWithSlider(QWidget* parent)
    : QSpinBox(parent), d(std::make_unique<VLSpinBoxWithSliderPrivate>(this))
{
    d->button = new QToolButton(this);
    d->button->setObjectName(QStringLiteral("VLSpinBoxWithSliderButton"));
    d->button->setArrowType(Qt::DownArrow);
    d->button->setAutoRaise(true);
    d->button->setFocusPolicy(Qt::NoFocus);
    d->button->setCursor(Qt::ArrowCursor);
    d->button->setToolTip(tr("Show slider"));
    connect(d->button, &QToolButton::clicked, this, [this] {
        if (IsSliderVisible())
            HideSlider();
        else
            ShowSlider();
    });
    // A hidden slider may fall behind, since ShowSlider brings it up to date before it appears.
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (IsSliderVisible())
            d->SyncSlider();
    });
    lineEdit()->installEventFilter(this);
    d->LayOutButton();
}

VLSpinBoxWithSlider::~VLSpinBoxWithSlider()
{
    // The line edit belongs to the base class and outlives d, which eventFilter depends on.
    lineEdit()->removeEventFilter(this);
    // Deleted while d still exists; as a child widget it would otherwise live until the base
    // destructor.
    delete d->popup;
    d->popup = nullptr;
}

VLSpinBoxWithSliderPrivate* VLSpinBoxWithSliderPrivate::Get(VLSpinBoxWithSlider* owner)
{
    return owner->d.get();
}

void VLSpinBoxWithSlider::SetBrushFlagForSlider(bool on)
{
    d->brushFlag = on;
    d->SyncSlider();
}

bool VLSpinBoxWithSlider::GetBrushFlagForSlider() const
{
    return d->brushFlag;
}

void VLSpinBoxWithSlider::SetIgnoreWheelEvent(bool on)
{
    d->ignoreWheel = on;
}

bool VLSpinBoxWithSlider::GetIgnoreWheelEvent() const
{
    return d->ignoreWheel;
}

void VLSpinBoxWithSlider::SetSliderStep(int step)
{
    // At least 1, because SliderPositionForValue divides by the step.
    d->sliderStep = std::max(1, step);
    d->SyncSlider();
}

int VLSpinBoxWithSlider::GetSliderStep() const
{
    return d->sliderStep;
}

// Rounds to the nearest position. With a minimum of 1 and a step of 5, the value 13 gives (12 + 2)
// / 5 = 2, which stands for 11, while 14 gives 3, which stands for 16.
int VLSpinBoxWithSlider::SliderPositionForValue(int value) const
{
    const int bounded = Clamp(value, minimum(), maximum());
    if (d->brushFlag)
        return VLBrushSizeConverter::ConvertBrushSizeToSliderValue(bounded);
    const qint64 step = d->sliderStep;
    return int((qint64(bounded) - minimum() + step / 2) / step);
}

int VLSpinBoxWithSlider::ValueForSliderPosition(int position) const
{
    if (d->brushFlag)
        return Clamp(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position), minimum(), maximum());
    // The clamp matters at the end of the range: from 1 to 100 in steps of 5, the last position is
    // 20, which would give 101 and becomes 100.
    return Clamp(qint64(minimum()) + qint64(position) * d->sliderStep, minimum(), maximum());
}

void VLSpinBoxWithSlider::ShowSlider()
{
    if (!isEnabled() || isReadOnly())
        return;
    if (!d->popup) {
        d->popup = new VLSpinBoxSliderPopup(this);
        // Connected once, together with the creation; connecting on each showing would handle
        // every move several times.
        connect(d->popup->Slider(), &QSlider::valueChanged, this,
                [this](int position) { d->OnSliderMoved(position); });
    }
    d->SyncSlider();
    d->popup->ensurePolished();
    const QSize size(std::max(width(), kPopupMinimumWidth), d->popup->sizeHint().height());
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()))) {
        const QRect area = screen->availableGeometry();
        // Opens above the field when there is no room below. If the screen's last row is 1079 and
        // the field covers 1036 to 1059, a pop-up 40 high would reach 1100, so it goes to 996
        // instead.
        if (at.y() + size.height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // Keeps the pop-up within the screen sideways; if it is wider than the screen, the left
        // edge wins.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - size.width() + 1)));
    }
    d->popup->setGeometry(QRect(at, size));
    d->popup->show();
    d->popup->raise();
    d->popup->setFocus(Qt::PopupFocusReason);
}

void VLSpinBoxWithSlider::HideSlider()
{
    if (d->popup)
        d->popup->hide();
}

bool VLSpinBoxWithSlider::IsSliderVisible() const
{
    return d->popup && d->popup->isVisible();
}

QWidget* VLSpinBoxWithSlider::GetSliderPopup() const
{
    return d->popup;
}

VLSlider* VLSpinBoxWithSlider::GetSlider() const
{
    return d->popup ? d->popup->Slider() : nullptr;
}

QSize VLSpinBoxWithSlider::sizeHint() const
{
    return QSpinBox::sizeHint() + QSize(kButtonWidth, 0);
}

QSize VLSpinBoxWithSlider::minimumSizeHint() const
{
    return QSpinBox::minimumSizeHint() + QSize(kButtonWidth, 0);
}

void VLSpinBoxWithSlider::wheelEvent(QWheelEvent* event)
{
    if (d->ignoreWheel) {
        // An ignored event goes on to the parent, so a surrounding scroll area can scroll while
        // the pointer is over the field.
        event->ignore();
        return;
    }
    QSpinBox::wheelEvent(event);
}

void VLSpinBoxWithSlider::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        event->accept();
        ShowSlider();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void VLSpinBoxWithSlider::resizeEvent(QResizeEvent* event)
{
    QSpinBox::resizeEvent(event);
    d->LayOutButton();
}

void VLSpinBoxWithSlider::changeEvent(QEvent* event)
{
    QSpinBox::changeEvent(event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        d->LayOutButton();
        break;
    case QEvent::EnabledChange:
        // ShowSlider refuses to open for a disabled field, and an open pop-up must not go on
        // changing one either.
        if (!isEnabled())
            HideSlider();
        break;
    default:
        break;
    }
}

bool VLSpinBoxWithSlider::eventFilter(QObject* watched, QEvent* event)
{
    // The spin box lays its line edit out over the whole field again when its
    // buttons, frame or style change; keep the arrow's room free.
    if (watched == lineEdit() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        d->LayOutButton();
    return QSpinBox::eventFilter(watched, event);
}
