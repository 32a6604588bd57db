#pragma once

// The theme constants the kernel paints with. The kernel does not read the
// resource library: the shell copies the current theme's values in with
// SetCurrent() whenever the theme changes. The defaults are the medium theme.

#include <QColor>
#include <QFont>
#include <QMargins>

class KTKernelTheme
{
public:
    // Title bar caption colour (the "KTTitleBar QLabel" colour of the theme).
    QColor TitleTextColor = QColor(202, 202, 202);
    // Space around the title bar's contents, and the window frame around the
    // title bar and content (left, top, right, bottom).
    QMargins TitleBarMargins = QMargins(5, 0, 5, 0);
    QMargins WidgetBorderMargins = QMargins(3, 0, 3, 3);

    // Pop-up lists of the kernel's combo box.
    QColor PopupItemAreaBorder = QColor(111, 111, 111);
    QColor PopupItemAreaBackground = QColor(98, 98, 98);
    QColor PopupItemAreaBackgroundHovered = QColor(88, 88, 88);
    QColor PopupItemAreaTopItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaSelectedTopItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaHoveredTopItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaHoveredSelectedTopItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaBottomItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaSelectedBottomItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaHoveredBottomItemColor = QColor(202, 202, 202);
    QColor PopupItemAreaHoveredSelectedBottomItemColor = QColor(202, 202, 202);
    QFont PopupItemAreaTopItemFont;
    QFont PopupItemAreaBottomItemFont;

    // Sub-window title bars: the frame colour and the caption colour of the
    // key (active) and of every other sub-window.
    QColor MdiWindowTitleColor = QColor(0, 0, 0);
    QColor MdiKeyWindowTitleTextColor = QColor(202, 202, 202);
    QColor MdiNotKeyWindowTitleTextColor = QColor(150, 150, 150);

    KTKernelTheme();

    static const KTKernelTheme& Current();
    // Takes effect for everything painted from now on; open windows repaint.
    static void SetCurrent(const KTKernelTheme& theme);
};
