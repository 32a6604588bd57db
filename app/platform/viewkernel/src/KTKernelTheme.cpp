#include "KTKernelTheme.h"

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
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->update();
    }
}
