/*
 * Keeps one program-wide set of theme values, handed out by reference. Setting a new theme
 * overwrites that object in place, so references from Current see the new values, and then
 * notifies the widgets.
 */
#include "KTKernelTheme.h"

#include "KTTitleBar.h"
#include "KTWidget.h"

#include <QApplication>
#include <QWidget>

namespace {

KTKernelTheme& Storage()
{
    static KTKernelTheme theme;
    return theme;
}

} // namespace

KTKernelTheme::KTKernelTheme()
{
    PopupItemAreaTopItemFont.setPixelSize(12);
    PopupItemAreaTopItemFont.setWeight(QFont::Bold);
    PopupItemAreaBottomItemFont.setPixelSize(11);
    PopupItemAreaBottomItemFont.setWeight(QFont::Normal);
}

const KTKernelTheme& KTKernelTheme::Current()
{
    return Storage();
}

void KTKernelTheme::SetCurrent(const KTKernelTheme& theme)
{
    Storage() = theme;
    // Without a widget application there is nothing to notify, but the theme is already stored.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Only the kernel's own widgets read these constants; tell them.
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (qobject_cast<KTWidget*>(w) || qobject_cast<KTTitleBar*>(w)) {
            QEvent changed(QEvent::ThemeChange);
            // Delivered at once, so a widget has reacted before its repaint is requested.
            QCoreApplication::sendEvent(w, &changed);
        }
        w->update();
    }
}
