/*
 * Holds the registered widgets in one content widget and shows at most the current one. Add places
 * each widget hidden in a grid row of its own, Activate switches between them, and Remove or
 * OnDestroyed takes them out again. The current pointer is updated before the change callback
 * runs, so listeners already read the new state.
 */
#include "VLToolContent_p.h"

#include <QGridLayout>
#include <QWidget>

VLToolContentPrivate::VLToolContentPrivate(QObject* owner_, bool clearFocusOnHide,
                                           std::function<void()> contentChanged)
    : owner(owner_), content(new QWidget), layout(new QGridLayout(content)), m_clearFocusOnHide(clearFocusOnHide),
      m_contentChanged(std::move(contentChanged))
{
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the content's minimum and maximum size to the layout, so it follows the widget being
    // shown.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(false);
    content->setSizePolicy(policy);
}

VLToolContentPrivate::~VLToolContentPrivate()
{
    // The registered widgets are children of the content and die with it; cut
    // their connections first so that their destruction does not call back
    // into a manager that is going away.
    for (auto it = uidByWidget.cbegin(); it != uidByWidget.cend(); ++it)
        QObject::disconnect(it.key(), nullptr, owner, nullptr);
    delete content.data();
}

bool VLToolContentPrivate::Add(QWidget* widget, const QString& uid, const char* destroyedSlot)
{
    // A content that its window deleted took the layout along: nothing can be
    // registered any more.
    if (!widget || !content || uidByWidget.contains(widget))
        return false;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Hidden widgets must take no space, or the rows of inactive ones would enlarge the content.
    policy.setRetainSizeWhenHidden(false);
    widget->setSizePolicy(policy);
    // The layout makes the widget a child of the content. Rows of removed widgets are not reused,
    // as rowCount does not shrink.
    layout->addWidget(widget, layout->rowCount(), 0);
    widget->setVisible(false);
    uidByWidget.insert(widget, uid);
    QObject::connect(widget, SIGNAL(destroyed(QObject*)), owner, destroyedSlot);
    return true;
}

void VLToolContentPrivate::Hide(QWidget* widget)
{
    // focusWidget() gives the child that last took the focus inside this widget, or null if none
    // did.
    if (m_clearFocusOnHide) {
        if (QWidget* focused = widget->focusWidget())
            focused->clearFocus();
    }
    widget->setVisible(false);
}

// Null hides the current widget and leaves none active. A widget that was not registered is
// ignored and the current one stays.
void VLToolContentPrivate::Activate(QWidget* widget)
{
    if (widget == current)
        return;
    if (widget && uidByWidget.contains(widget)) {
        // Hiding the old widget first keeps the two from taking up space together.
        if (current)
            Hide(static_cast<QWidget*>(current));
        current = widget;
        widget->setVisible(true);
        content->setWindowTitle(widget->windowTitle());
        m_contentChanged();
        return;
    }
    if (!widget && current) {
        Hide(static_cast<QWidget*>(current));
        current = nullptr;
        m_contentChanged();
    }
}

void VLToolContentPrivate::Remove(QWidget* widget, const char* destroyedSlot)
{
    if (!widget || !uidByWidget.contains(widget))
        return;
    QObject::disconnect(widget, SIGNAL(destroyed(QObject*)), owner, destroyedSlot);
    widget->setVisible(false);
    // Taking a widget out of the layout does not change its parent: it remains a child of the
    // content and is deleted with it unless the caller gives it another parent.
    if (content)
        layout->removeWidget(widget);
    uidByWidget.remove(widget);
    if (widget == current) {
        current = nullptr;
        content->setWindowTitle(QString());
        m_contentChanged();
    }
}

// Runs from the destroyed signal, when the widget part of the object is already gone, so the
// pointer serves only as a key and for comparison.
void VLToolContentPrivate::OnDestroyed(QObject* object)
{
    if (!uidByWidget.remove(object))
        return;
    if (object == current) {
        current = nullptr;
        content->setWindowTitle(QString());
        m_contentChanged();
    }
}

QString VLToolContentPrivate::CurrentUID() const
{
    return current ? uidByWidget.value(current) : QString();
}
