#pragma once

// The program's built-in files and the theme constants.
//
// Loading this library registers its resource tree with Qt: the three theme
// folders ":/Dark", ":/Light" and ":/Medium" (style sheet, "themeconst.ini",
// images), ":/application.ini", the default export presets, the HTML page
// templates of the information, legal notices and new-version dialogs, and
// two shader sources. Once the application has chosen a theme, the theme's
// folder is also reachable through the search path "theme:".
//
// KTResource keeps the constants that painting code reads instead of
// hard-coding colours, fonts, margins and sizes, addressed by role. Callers
// convert the QVariant to the role's kind: int, QColor, QFont, QRect (whose
// left, top, right and bottom are four margins), QPoint or QString (a style
// sheet, a colour written as text, or an HTML page).

#include <QMap>
#include <QString>
#include <QVariant>

class QColor;
class QFont;
class QPoint;
class QRect;

class KTResource
{
public:
    enum ConstRole {
        // ":/application.ini", group BatchDocument
        LeftSectionWidth = 0,
        MiddleSectionWidth = 1,
        RightSectionWidth = 2,
        MiddleSectionPreviewSectionHeight = 3,
        MiddleSectionStyleListSectionHeight = 4,
        MiddleSectionStyleDetailsSectionHeight = 5,
        // ":/application.ini", group ImageStyle
        PanelTopSectionHeight = 6,
        PanelMiddleSectionHeight = 7,
        PanelWidth = 8,
        PanelWidth2K = 9,
        // "theme:themeconst.ini", section General
        PopupItemAreaBorder = 10,
        PopupItemAreaBackground = 11,
        PopupItemAreaBackgroundHovered = 12,
        PopupItemAreaTopItemColor = 13,
        PopupItemAreaSelectedTopItemColor = 14,
        PopupItemAreaHoveredTopItemColor = 15,
        PopupItemAreaHoveredSelectedTopItemColor = 16,
        PopupItemAreaBottomItemColor = 17,
        PopupItemAreaSelectedBottomItemColor = 18,
        PopupItemAreaHoveredBottomItemColor = 19,
        PopupItemAreaHoveredSelectedBottomItemColor = 20,
        StyleItemTextColor = 21,
        StyleSelectedItemTextColor = 22,
        StyleItemShadowTextColor = 23,
        StyleItemFont = 24,
        PopupItemAreaTopItemFont = 25,
        PopupItemAreaBottomItemFont = 26,
        StyleItemSelectedMargin = 27,
        StyleItemBottomTextMargin = 28,
        StyledItemShadowTextOffset = 29,
        LayerSelectionColor = 30,
        LayerTextColor = 31,
        LayerSelectionTextColor = 32,
        LayerBordersColor = 33,
        LayerItemDropIndicator = 34,
        LayerColorNoColor = 35,
        LayerColorRed = 36,
        LayerColorOrange = 37,
        LayerColorYellow = 38,
        LayerColorGreen = 39,
        LayerColorBlue = 40,
        LayerColorViolet = 41,
        LayerColorMagenta = 42,
        InternalLayerMargins = 43,
        ChannelSelectionColor = 44,
        DocumentBorderColor = 45,
        TitleBarMargins = 46,
        WidgetBorderMargins = 47,
        LayerSelectionExternalBorderWidth = 48,
        LayerSelectionMiddleBorderWidth = 49,
        LayerSelectionExternalBorderColor = 50,
        LayerSelectionMiddleBorderColor = 51,
        ImageBrowserItemTextColor = 52,
        ColorRangeSelectedItemInnerColor = 53,
        ColorRangeSelectedItemOuterColor = 54,
        ColorRangeSelectedItemInnerWidth = 55,
        ColorRangeSelectedItemOuterWidth = 56,
        BrushIconColor = 57,
        MdiWindowTitleColor = 58,
        MdiKeyWindowTitleTextColor = 59,
        MdiNotKeyWindowTitleTextColor = 60,
        RecentListItemTopTextColorHover = 61,
        RecentListItemMiddleTextColorHover = 62,
        RecentListItemBottomTextColorHover = 63,
        RecentListItemTopTextColor = 64,
        RecentListItemMiddleTextColor = 65,
        RecentListItemBottomTextColor = 66,
        HistoryItemSelectedStyle = 67,
        HistoryItemSelectedStyleHover = 68,
        HistoryItemEnabledStyle = 69,
        HistoryItemEnabledStyleHover = 70,
        HistoryItemDisabledStyle = 71,
        HistoryItemDisabledStyleHover = 72,
        BrushSelectedColor = 73,
        DocumentTabText = 74,
        DocumentTabBack = 75,
        DocumentTabCurrentText = 76,
        DocumentTabCurrentBack = 77,
        DocumentTabHoverText = 78,
        DocumentTabHoverBack = 79,
        DocumentTabDraggedText = 80,
        DocumentTabDraggedBack = 81,
        LinkRGB = 85,
        // HTML page templates
        InfoDialogPage = 82,
        LegalNoticesDialogPage = 83,
        NewVersionDialogPage = 84,
    };

    KTResource() = default;
    KTResource(const KTResource&) = default;
    // The class has no state of its own: assigning changes nothing.
    KTResource& operator=(const KTResource&) { return *this; }
    KTResource& operator=(KTResource&&) noexcept { return *this; }

    // (Re)reads every role from the current theme's "theme:themeconst.ini",
    // from ":/application.ini" and from the three pages, replacing what the
    // table held. A missing file or key gives the role's default.
    static void InitResource();

    // A copy of the value stored for the role; an invalid QVariant when the
    // role has not been stored (before InitResource).
    static QVariant GetData(ConstRole role);

private:
    static QColor FromColorString(const QString& text);
    static QFont FromFontString(const QString& text);
    static QRect FromMarginsString(const QString& text);
    static QPoint FromPointString(const QString& text);

    static QMap<int, QVariant> m_const;
};
