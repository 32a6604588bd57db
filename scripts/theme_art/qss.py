"""The style sheet of each theme: one template, three sets of colours."""

from roles import ROLES

# Window, panel, field, text, dimmed text, border, accent, accent text,
# hover, pressed, scroll handle, link; the GUI kernel's title bars, the
# hovered close button and the sub-window title bars.
COLOURS = {
    "Dark": dict(window="#262626", panel="#323232", field="#1e1e1e", text="#cacaca", dim="#6c6c6c",
                 border="#2c2c2c", accent="#454d9e", accent_text="#ffffff", hover="#444444",
                 pressed="#1a1a1a", handle="#5a5a5a", link="#4e63d7",
                 title="#1c1c1c", close_hover="#c0443c", mdi_title="#1c1c1c"),
    "Light": dict(window="#cbcbcb", panel="#ebebeb", field="#ffffff", text="#060606", dim="#8a8a8a",
                  border="#c9c9c9", accent="#8291eb", accent_text="#030303", hover="#d2d2d2",
                  pressed="#b2b2b2", handle="#a8a8a8", link="#6673cf",
                  title="#bababa", close_hover="#e0665e", mdi_title="#e4e4e4"),
    "Medium": dict(window="#444444", panel="#626262", field="#3c3c3c", text="#cacaca", dim="#9c9c9c",
                   border="#6f6f6f", accent="#6673cf", accent_text="#ffffff", hover="#585858",
                   pressed="#4b4b4b", handle="#8a8a8a", link="#afbef4",
                   title="#363636", close_hover="#c64a42", mdi_title="#363636"),
}

# The start page's colours per theme: page, title text, recent-files frame,
# main button, highlight, push button and its hover, section panel.
WELCOME = {
    "Dark": dict(page="rgb(33, 33, 33)", title="rgb(249, 247, 245)",
                 recent_bg="rgba(88, 87, 87, 61)", recent_border="rgba(255, 255, 255, 59)",
                 main_bg="rgb(50, 50, 50)", main_hover_bg="rgba(69, 77, 158, 140)",
                 main_hover_border="rgb(69, 77, 158)", button_border="rgb(69, 77, 158)",
                 push="rgb(69, 77, 158)", push_hover="rgb(84, 95, 194)"),
    "Light": dict(page="rgb(212, 212, 212)", title="rgb(36, 36, 36)",
                  recent_bg="rgb(235, 235, 235)", recent_border="rgba(249, 247, 245, 64)",
                  main_bg="rgb(235, 235, 235)", main_hover_bg="rgba(130, 145, 235, 128)",
                  main_hover_border="rgb(154, 166, 238)", button_border="rgb(154, 166, 238)",
                  push="rgb(130, 145, 235)", push_hover="rgb(154, 166, 238)"),
    "Medium": dict(page="rgb(75, 75, 75)", title="rgb(249, 247, 245)",
                   recent_bg="rgb(98, 98, 98)", recent_border="rgba(249, 247, 245, 64)",
                   main_bg="rgb(98, 98, 98)", main_hover_bg="rgba(102, 115, 207, 140)",
                   main_hover_border="rgb(126, 139, 234)", button_border="rgb(126, 139, 234)",
                   push="rgb(102, 115, 207)", push_hover="rgb(126, 139, 234)"),
}

TEMPLATE = """/* Velmora, {theme} theme. Images come from the theme through "theme:". */

QWidget {{
    background-color: {panel};
    color: {text};
    selection-background-color: {accent};
    selection-color: {accent_text};
}}

QWidget:disabled {{
    color: {dim};
}}

QMainWindow, QMdiArea, QDialog {{
    background-color: {window};
}}

QMainWindow::separator {{
    background-color: {window};
    width: 3px;
    height: 3px;
}}

QToolTip {{
    background-color: {field};
    color: {text};
    border: 1px solid {border};
    padding: 3px;
}}

/* menus */
QMenuBar {{
    background-color: {window};
    border: none;
}}

QMenuBar::item {{
    background: transparent;
    padding: 4px 10px;
}}

QMenuBar::item:selected, QMenuBar::item:pressed {{
    background-color: {hover};
}}

QMenu {{
    background-color: {panel};
    border: 1px solid {border};
    padding: 4px 0px;
}}

QMenu::item {{
    padding: 4px 24px 4px 24px;
}}

QMenu::item:selected {{
    background-color: {accent};
    color: {accent_text};
}}

QMenu::separator {{
    height: 1px;
    background-color: {border};
    margin: 4px 8px;
}}

/* tool bars and docks */
QToolBar {{
    background-color: {window};
    border: none;
    spacing: 2px;
    padding: 2px;
}}

QToolButton {{
    background: transparent;
    border: 1px solid transparent;
    border-radius: 3px;
    padding: 2px;
}}

QToolButton:hover {{
    background-color: {hover};
}}

QToolButton:pressed, QToolButton:checked {{
    background-color: {pressed};
    border-color: {border};
}}

QDockWidget {{
    color: {text};
    titlebar-close-icon: url(theme:titlebarclose.png);
}}

QDockWidget::title {{
    background-color: {window};
    padding: 4px 6px;
}}

/* buttons */
QPushButton {{
    background-color: {hover};
    border: 1px solid {border};
    border-radius: 3px;
    padding: 4px 12px;
    min-height: 16px;
}}

QPushButton:hover {{
    background-color: {handle};
}}

QPushButton:pressed {{
    background-color: {pressed};
}}

QPushButton:default {{
    border-color: {accent};
}}

QPushButton:disabled {{
    background-color: {panel};
    color: {dim};
}}

QCheckBox, QRadioButton {{
    background: transparent;
    spacing: 6px;
}}

QCheckBox::indicator, QRadioButton::indicator {{
    width: 13px;
    height: 13px;
    background-color: {field};
    border: 1px solid {handle};
}}

QRadioButton::indicator {{
    border-radius: 7px;
}}

QCheckBox::indicator:checked, QRadioButton::indicator:checked {{
    background-color: {accent};
    border-color: {accent};
}}

QCheckBox::indicator:indeterminate {{
    background-color: {handle};
}}

/* fields */
QLineEdit, QTextEdit, QPlainTextEdit, QTextBrowser, QSpinBox, QDoubleSpinBox, QAbstractSpinBox {{
    background-color: {field};
    border: 1px solid {border};
    border-radius: 2px;
    padding: 2px 4px;
}}

QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QTextEdit:focus, QPlainTextEdit:focus {{
    border-color: {accent};
}}

QComboBox {{
    background-color: {field};
    border: 1px solid {border};
    border-radius: 2px;
    padding: 2px 20px 2px 6px;
}}

QComboBox::drop-down {{
    border: none;
    width: 18px;
}}

QComboBox::down-arrow {{
    image: url(theme:combo_arrow_small.png);
}}

QComboBox::down-arrow:disabled {{
    image: url(theme:combo_arrow_small_disable.png);
}}

QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {{
    subcontrol-origin: border;
    width: 14px;
    border: none;
    background: transparent;
}}

QAbstractSpinBox::up-button {{
    subcontrol-position: top right;
}}

QAbstractSpinBox::down-button {{
    subcontrol-position: bottom right;
}}

QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {{
    background-color: {hover};
}}

QAbstractSpinBox::up-arrow {{
    image: url(theme:spin_arrow_up.png);
}}

QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off {{
    image: url(theme:spin_arrow_up_disable.png);
}}

QAbstractSpinBox::down-arrow {{
    image: url(theme:spin_arrow_down.png);
}}

QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off {{
    image: url(theme:spin_arrow_down_disable.png);
}}

/* the spin box with a drop-down slider */
QToolButton#VLSpinBoxWithSliderButton {{
    border: none;
    padding: 0px;
    background: transparent;
}}

QFrame#VLSpinBoxWithSliderPopup {{
    background-color: {panel};
    border: 1px solid {border};
}}

QComboBox QAbstractItemView {{
    background-color: {panel};
    border: 1px solid {border};
    selection-background-color: {accent};
}}

/* lists, trees and tables */
QAbstractItemView {{
    background-color: {panel};
    alternate-background-color: {window};
    border: none;
    outline: none;
}}

QAbstractItemView::item:selected {{
    background-color: {accent};
    color: {accent_text};
}}

QAbstractItemView::item:hover {{
    background-color: {hover};
}}

QHeaderView::section {{
    background-color: {window};
    color: {text};
    border: none;
    border-right: 1px solid {border};
    padding: 3px 6px;
}}

/* tabs */
QTabWidget::pane {{
    border: 1px solid {border};
}}

QTabBar::tab {{
    background-color: {window};
    color: {dim};
    padding: 5px 12px;
    border: none;
}}

QTabBar::tab:selected {{
    background-color: {panel};
    color: {text};
}}

QTabBar::tab:hover {{
    background-color: {hover};
}}

QTabBar::close-button {{
    image: url(theme:mdi.tab.close.png);
}}

QTabBar::close-button:hover {{
    image: url(theme:mdi.tab.close_hover.png);
}}

/* the close button of the document tabs (shown on the current and the hovered tab) */
MdiTabBar QToolButton#CLOSE {{
    image: url(theme:mdi.tab.close.png);
    border: none;
    background: transparent;
    padding: 0px;
    min-width: 16px;
    max-width: 16px;
    min-height: 16px;
    max-height: 16px;
}}

MdiTabBar QToolButton#CLOSE:hover {{
    image: url(theme:mdi.tab.close_hover.png);
}}

/* the zoom buttons beside the zoom field of the main tool bar */
ShortcutBar QToolButton#ZoomIn, ShortcutBar QToolButton#ZoomOut {{
    min-width: 20px;
    max-width: 20px;
    min-height: 20px;
    max-height: 20px;
}}

ShortcutBar QToolButton#ZoomIn {{
    image: url(theme:zoom_in.png);
}}

ShortcutBar QToolButton#ZoomOut {{
    image: url(theme:zoom_out.png);
}}

/* scroll bars and sliders */
QScrollBar:vertical {{
    background-color: {panel};
    width: 10px;
    margin: 0px;
}}

QScrollBar:horizontal {{
    background-color: {panel};
    height: 10px;
    margin: 0px;
}}

QScrollBar::handle {{
    background-color: {handle};
    border-radius: 4px;
    min-height: 20px;
    min-width: 20px;
    margin: 1px;
}}

QScrollBar::handle:hover {{
    background-color: {dim};
}}

QScrollBar::add-line, QScrollBar::sub-line {{
    width: 0px;
    height: 0px;
}}

QScrollBar::add-page, QScrollBar::sub-page {{
    background: none;
}}

QSlider::groove:horizontal {{
    height: 3px;
    background-color: {field};
}}

QSlider::groove:vertical {{
    width: 3px;
    background-color: {field};
}}

QSlider::handle {{
    background-color: {text};
    border: 1px solid {border};
    width: 9px;
    height: 9px;
    margin: -4px;
    border-radius: 5px;
}}

QSlider::sub-page:horizontal {{
    background-color: {accent};
}}

QProgressBar {{
    background-color: {field};
    border: 1px solid {border};
    border-radius: 2px;
    text-align: center;
}}

QProgressBar::chunk {{
    background-color: {accent};
}}

QGroupBox {{
    border: 1px solid {border};
    border-radius: 3px;
    margin-top: 10px;
    padding-top: 6px;
}}

QGroupBox::title {{
    subcontrol-origin: margin;
    left: 8px;
    padding: 0px 3px;
}}

QSplitter::handle {{
    background-color: {window};
}}

QStatusBar {{
    background-color: {window};
}}

QLabel {{
    background: transparent;
}}

QLabel[link="true"] {{
    color: {link};
}}

/* the GUI kernel: frameless windows, dialogs and their own title bar */
KTWidget, KTDialog, KTMessageBox {{
    background-color: {panel};
    border: 1px solid {pressed};
}}

QWidget#KTWIDGETCONTENT, QWidget#KTMessageBoxContent {{
    background-color: {panel};
    border: none;
}}

KTTitleBar {{
    background-color: {title};
    min-height: 22px;
    max-height: 22px;
}}

KTTitleBar QLabel {{
    background: transparent;
    color: {k_title_text};
    font-weight: normal;
    font-size: 12px;
}}

KTTitleBar QLabel#TITLEICON {{
    padding: 0px 2px;
}}

KTTitleBar QAbstractButton {{
    background: transparent;
    border: none;
    color: {k_title_text};
    min-width: 28px;
}}

KTTitleBar QAbstractButton:hover {{
    background-color: {hover};
}}

KTTitleBar QAbstractButton:pressed {{
    background-color: {pressed};
}}

KTTitleBar QAbstractButton#CloseButton:hover, KTTitleBar QAbstractButton#CloseButton:pressed {{
    background-color: {close_hover};
    color: #ffffff;
}}

/* a menu bar in a title bar must fit the bar's 22 pixels, or its entries
   fold away into the overflow button */
KTTitleBar QMenuBar {{
    background: transparent;
    color: {k_title_text};
    padding: 0px;
    margin: 0px;
    spacing: 0px;
}}

KTTitleBar QMenuBar::item {{
    background: transparent;
    padding: 2px 8px;
}}

KTTitleBar QMenuBar::item:selected, KTTitleBar QMenuBar::item:pressed {{
    background-color: {hover};
}}

/* message boxes */
QLabel#MessageBoxText {{
    color: {text};
}}

QPushButton#MessageBoxButton {{
    min-width: 72px;
}}

/* the windowed document area's sub-windows: the frame and caption colours
   are the theme's sub-window constants */
KTMdiSubWindow {{
    background-color: {window};
    border: 1px solid {k_mdi_frame};
}}

/* light enough in every theme for the grey caption of a window that is
   not the key window to read */
KTMdiSubWindow KTTitleBar {{
    background-color: {mdi_title};
}}

KTMdiSubWindow KTTitleBar QLabel#TITLECONTENT {{
    color: {k_mdi_text};
}}

/* the kernel combo box and its pop-up */
KTComboBox {{
    background-color: {field};
    border: 1px solid {border};
    border-radius: 2px;
}}

QWidget#KTComboBoxPopup {{
    background-color: {k_popup_back};
    border: 1px solid {k_popup_border};
}}

QWidget#KTComboBoxPopup QWidget#KTWIDGETCONTENT, QAbstractItemView#KTComboBoxList {{
    background-color: {k_popup_back};
    color: {k_popup_text};
    border: none;
}}

QAbstractItemView#KTComboBoxList::item:hover {{
    background-color: {k_popup_hover};
}}

QWidget#KTFooterBarContent {{
    background-color: {k_popup_back};
    border-top: 1px solid {k_popup_border};
}}

/* settings pages */
QWidget#KTSettingsGeneralArea, QWidget#KTSettingsAdvancedArea, QWidget#KTSettingsFooterArea {{
    background: transparent;
}}

QAbstractButton#KTSettingsStateButton {{
    background: transparent;
    border: none;
    color: {link};
    padding: 2px 0px;
    text-align: left;
}}

QAbstractButton#KTSettingsStateButton:hover {{
    text-decoration: underline;
}}

/* text notices */
QWidget#KTPopupInfoContent {{
    background-color: {field};
    border: 1px solid {accent};
    border-radius: 3px;
}}

QLabel#KTPopupInfoText {{
    color: {text};
    padding: 4px 8px;
}}

/* docks and ordered tool bars */
KTDockWidget {{
    color: {text};
}}

KTToolBar {{
    background-color: {window};
    border: none;
}}

QWidget#KTToolBarSpacer {{
    background: transparent;
}}

/* the program's own widgets */
VLHistoryItem {{
    background-color: {panel};
    border: none;
}}

VLHistoryItem QLabel {{
    background: transparent;
}}

/* menus without an icon column, and menus whose entries are aligned */
QMenu#QMENUNOICON {{
    icon-size: 0px;
}}

QMenu#QMENUALIGMENT::item {{
    padding: 4px 24px 4px 28px;
}}

/* preference pages */
QLabel#SETTINGSPAGETITLE {{
    font-weight: bold;
    font-size: 12px;
}}

QGroupBox#themeGroupBox QToolButton {{
    border-color: {border};
}}

QGroupBox#themeGroupBox QToolButton:checked {{
    border-color: {accent};
}}

/* feedback window */
QWidget#FeedbackWindow {{
    background-color: {panel};
    border: 1px solid {border};
}}

/* batch view */
QWidget#InputBatchWidget {{
    background-color: {panel};
    border: 1px solid {border};
    border-radius: 2px;
}}

QLabel#BatchTitleLabel, QLabel#TitleLabelRunBatch {{
    font-weight: bold;
    font-size: 14px;
}}

QToolButton#BatchRecentButton {{
    border: 1px solid {border};
    border-radius: 2px;
    padding: 4px;
}}

QToolButton#BatchRecentButton:hover {{
    border-color: {accent};
}}

QAbstractItemView#BATCHINPUTVIEW {{
    background-color: {field};
}}

/* start page */
WelcomeScreenWidget, QWidget#WelcomeScreenWidgetContainer, WelcomeScreenWidget QWidget#WelcomeScreenRecentWidget {{
    background-color: {w_page};
}}

WelcomeScreenWidget QLabel#label1 {{
    background: transparent;
    font-family: "Montserrat SemiBold";
    font-size: 24px;
    color: {w_title};
}}

WelcomeScreenWidget QLabel#label2 {{
    background: transparent;
    font-family: "Montserrat SemiBold";
    font-size: 16px;
    color: {w_title};
}}

WelcomeScreenWidget QLabel#RecentTempWidget {{
    border-radius: 2px;
    font-family: "Montserrat SemiBold";
    font-size: 16px;
    color: {w_title};
    background-color: {w_recent_bg};
    border: 1px solid {w_recent_border};
}}

VLCustomToolButton QLabel#TitleLabel {{
    background: transparent;
    font-family: "Montserrat SemiBold";
    font-size: 14px;
    color: {w_title};
}}

VLCustomToolButton QLabel#SubtitleLabel {{
    background: transparent;
    font-family: "Segoe UI";
    font-weight: 400;
    font-size: 13px;
    color: {w_title};
}}

VLCustomToolButton QLabel#TitleLabelMainButton {{
    background: transparent;
    font-family: "Montserrat SemiBold";
    font-size: 18px;
    color: {w_title};
}}

VLCustomToolButton {{
    border-radius: 2px;
    background-color: {w_page};
}}

VLCustomToolButton:hover, VLCustomToolButton:pressed, VLCustomToolButton:checked {{
    border-radius: 2px;
    border: 2px solid {w_button_border};
    background-color: {w_page};
}}

VLCustomToolButton#MainToolButton {{
    border-radius: 2px;
    border: 1px solid rgba(249, 247, 245, 64);
    background-color: {w_main_bg};
}}

VLCustomToolButton#MainToolButton:hover, VLCustomToolButton#MainToolButton:checked {{
    border-radius: 2px;
    border: 2px solid {w_main_hover_border};
    background-color: {w_main_hover_bg};
}}

QPushButton#WSPUSHBUTTON {{
    font-family: "Segoe UI";
    font-size: 14px;
    font-weight: 400;
    border-radius: 2px;
    color: rgb(249, 247, 245);
    padding-left: 6px;
    padding-right: 6px;
    background-color: {w_push};
}}

QPushButton#WSPUSHBUTTON:hover, QPushButton#WSPUSHBUTTON:pressed {{
    color: rgb(249, 247, 245);
    background-color: {w_push_hover};
}}
"""


# The kernel's windows take these colours from the theme constants, so a
# sheet and the constants handed to the kernel never disagree.
KERNEL_CONSTANTS = {
    "k_popup_border": "PopupItemAreaBorder",
    "k_popup_back": "PopupItemAreaBackground",
    "k_popup_hover": "PopupItemAreaBackgroundHovered",
    "k_popup_text": "PopupItemAreaTopItemColor",
    "k_mdi_frame": "MdiWindowTitleColor",
    "k_mdi_key_text": "MdiKeyWindowTitleTextColor",
    "k_mdi_text": "MdiNotKeyWindowTitleTextColor",
}

# The caption colour of every title bar; the same colour the per-dialog
# title-bar rule sets, so a dialog looks the same before and after it.
TITLE_TEXT = {"Dark": "rgb(202, 202, 202)", "Light": "rgb(6, 6, 6)", "Medium": "rgb(202, 202, 202)"}

THEME_COLUMN = {"Dark": 4, "Light": 5, "Medium": 6}


def kernel_colours(theme):
    by_key = {r[1]: r for r in ROLES}
    out = {}
    for name, key in KERNEL_CONSTANTS.items():
        parts = by_key[key][THEME_COLUMN[theme]].split()
        out[name] = "rgb(%s)" % ", ".join(parts[:3])
    out["k_title_text"] = TITLE_TEXT[theme]
    return out


def style_sheet(theme):
    welcome = {"w_" + k: v for k, v in WELCOME[theme].items()}
    return TEMPLATE.format(theme=theme, **COLOURS[theme], **welcome, **kernel_colours(theme))
