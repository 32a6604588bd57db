#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The theme enumeration is defined with the application object; its
// underlying type is fixed, so it can be named here without depending on it.
enum VLTheme : qint32;

class VLSpecialStyle
{
public:
    VLSpecialStyle() = delete;

    // Styles the kernel title bar of a dialog: 22 px high, its label in the
    // theme's title colour. The selector is the dialog's class name; the
    // name argument is not used.
    static void SetTitleBarStyle(QWidget* widget, const QString& selector, const QString& name, VLTheme theme);
};
