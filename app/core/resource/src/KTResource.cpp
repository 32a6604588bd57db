#include "KTResource.h"

#include "KTKernelTheme.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>

QMap<int, QVariant> KTResource::m_const;

namespace {

enum class Kind { Int, Color, Font, Margins, Point, Text };

struct ThemeConst
{
    KTResource::ConstRole role;
    const char* key;
    Kind kind;
    // The value a theme file without the key stands for, written as the
    // file writes it (ints as numbers, style sheets empty).
    const char* defaultText;
};

const ThemeConst kThemeConsts[] = {
    {KTResource::PopupItemAreaBorder, "PopupItemAreaBorder", Kind::Color, "rgb(111, 111, 111)"},
    {KTResource::PopupItemAreaBackground, "PopupItemAreaBackground", Kind::Color, "rgb(98, 98, 98)"},
    {KTResource::PopupItemAreaBackgroundHovered, "PopupItemAreaBackgroundHovered", Kind::Color, "rgb(88, 88, 88)"},
    {KTResource::PopupItemAreaTopItemColor, "PopupItemAreaTopItemColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::PopupItemAreaSelectedTopItemColor, "PopupItemAreaSelectedTopItemColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::PopupItemAreaHoveredTopItemColor, "PopupItemAreaHoveredTopItemColor", Kind::Color, "rgb(62, 62, 62)"},
    {KTResource::PopupItemAreaHoveredSelectedTopItemColor, "PopupItemAreaHoveredSelectedTopItemColor", Kind::Color, "rgb(62, 62, 62)"},
    {KTResource::PopupItemAreaBottomItemColor, "PopupItemAreaBottomItemColor", Kind::Color, "rgb(62, 62, 62)"},
    {KTResource::PopupItemAreaSelectedBottomItemColor, "PopupItemAreaSelectedBottomItemColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::PopupItemAreaHoveredBottomItemColor, "PopupItemAreaHoveredBottomItemColor", Kind::Color, "rgb(62, 62, 62)"},
    {KTResource::PopupItemAreaHoveredSelectedBottomItemColor, "PopupItemAreaHoveredSelectedBottomItemColor", Kind::Color, "rgb(62, 62, 62)"},
    {KTResource::StyleItemTextColor, "StyleItemTextColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::StyleSelectedItemTextColor, "StyleSelectedItemTextColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::StyleItemShadowTextColor, "StyleItemShadowTextColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::StyleItemFont, "StyleItemFont", Kind::Font, "Font(\"\", 10, 75)"},
    {KTResource::PopupItemAreaTopItemFont, "PopupItemAreaTopItemFont", Kind::Font, "Font(\"\", 10, 75)"},
    {KTResource::PopupItemAreaBottomItemFont, "PopupItemAreaBottomItemFont", Kind::Font, "Font(\"\", 8, -1)"},
    {KTResource::StyleItemSelectedMargin, "StyleItemSelectedMargin", Kind::Int, "3"},
    {KTResource::StyleItemBottomTextMargin, "StyleItemBottomTextMargin", Kind::Int, "7"},
    {KTResource::StyledItemShadowTextOffset, "StyledItemShadowTextOffset", Kind::Point, "Point(2, 2)"},
    {KTResource::LayerSelectionColor, "LayerSelectionColor", Kind::Color, "rgb(78, 132, 196)"},
    {KTResource::LayerTextColor, "LayerTextColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::LayerSelectionTextColor, "LayerSelectionTextColor", Kind::Color, "rgb(255, 255, 255)"},
    {KTResource::LayerBordersColor, "LayerBordersColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::LayerItemDropIndicator, "LayerItemDropIndicator", Kind::Color, "rgb(69, 77, 158)"},
    {KTResource::LayerColorNoColor, "LayerColorNoColor", Kind::Color, "rgb(0, 0, 0, 0)"},
    {KTResource::LayerColorRed, "LayerColorRed", Kind::Color, "rgb(210, 108, 139)"},
    {KTResource::LayerColorOrange, "LayerColorOrange", Kind::Color, "rgb(220, 143, 139)"},
    {KTResource::LayerColorYellow, "LayerColorYellow", Kind::Color, "rgb(226, 188, 148)"},
    {KTResource::LayerColorGreen, "LayerColorGreen", Kind::Color, "rgb(138, 182, 158)"},
    {KTResource::LayerColorBlue, "LayerColorBlue", Kind::Color, "rgb(141, 148, 216)"},
    {KTResource::LayerColorViolet, "LayerColorViolet", Kind::Color, "rgb(138, 116, 212)"},
    {KTResource::LayerColorMagenta, "LayerColorMagenta", Kind::Color, "rgb(194, 113, 208)"},
    {KTResource::InternalLayerMargins, "InternalLayerMargins", Kind::Margins, "Margins(5, 5, 5, 5)"},
    {KTResource::ChannelSelectionColor, "ChannelSelectionColor", Kind::Color, "rgb(115, 115, 115)"},
    {KTResource::DocumentBorderColor, "DocumentBorderColor", Kind::Color, "rgb(128, 128, 128)"},
    {KTResource::TitleBarMargins, "TitleBarMargins", Kind::Margins, "Margins(5, 0, 5, 0)"},
    {KTResource::WidgetBorderMargins, "WidgetBorderMargins", Kind::Margins, "Margins(3, 0, 3, 3)"},
    {KTResource::LayerSelectionExternalBorderWidth, "LayerSelectionExternalBorderWidth", Kind::Int, "1"},
    {KTResource::LayerSelectionMiddleBorderWidth, "LayerSelectionMiddleBorderWidth", Kind::Int, "1"},
    {KTResource::LayerSelectionExternalBorderColor, "LayerSelectionExternalBorderColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::LayerSelectionMiddleBorderColor, "LayerSelectionMiddleBorderColor", Kind::Color, "rgb(255, 255, 255)"},
    {KTResource::ImageBrowserItemTextColor, "ImageBrowserItemTextColor", Kind::Color, "rgb(255, 255, 255)"},
    {KTResource::ColorRangeSelectedItemInnerColor, "ColorRangeSelectedItemInnerColor", Kind::Color, "rgb(255, 255, 255)"},
    {KTResource::ColorRangeSelectedItemOuterColor, "ColorRangeSelectedItemOuterColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::ColorRangeSelectedItemInnerWidth, "ColorRangeSelectedItemInnerWidth", Kind::Int, "1"},
    {KTResource::ColorRangeSelectedItemOuterWidth, "ColorRangeSelectedItemOuterWidth", Kind::Int, "1"},
    {KTResource::BrushIconColor, "BrushIconColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::MdiWindowTitleColor, "MdiWindowTitleColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::MdiKeyWindowTitleTextColor, "MdiKeyWindowTitleTextColor", Kind::Color, "rgb(202, 202, 202)"},
    {KTResource::MdiNotKeyWindowTitleTextColor, "MdiNotKeyWindowTitleTextColor", Kind::Color, "rgb(150, 150, 150)"},
    {KTResource::RecentListItemTopTextColorHover, "RecentListItemTopTextColorHover", Kind::Text, ""},
    {KTResource::RecentListItemMiddleTextColorHover, "RecentListItemMiddleTextColorHover", Kind::Text, ""},
    {KTResource::RecentListItemBottomTextColorHover, "RecentListItemBottomTextColorHover", Kind::Text, ""},
    {KTResource::RecentListItemTopTextColor, "RecentListItemTopTextColor", Kind::Text, ""},
    {KTResource::RecentListItemMiddleTextColor, "RecentListItemMiddleTextColor", Kind::Text, ""},
    {KTResource::RecentListItemBottomTextColor, "RecentListItemBottomTextColor", Kind::Text, ""},
    {KTResource::HistoryItemSelectedStyle, "HistoryItemSelectedStyle", Kind::Text, ""},
    {KTResource::HistoryItemSelectedStyleHover, "HistoryItemSelectedStyleHover", Kind::Text, ""},
    {KTResource::HistoryItemEnabledStyle, "HistoryItemEnabledStyle", Kind::Text, ""},
    {KTResource::HistoryItemEnabledStyleHover, "HistoryItemEnabledStyleHover", Kind::Text, ""},
    {KTResource::HistoryItemDisabledStyle, "HistoryItemDisabledStyle", Kind::Text, ""},
    {KTResource::HistoryItemDisabledStyleHover, "HistoryItemDisabledStyleHover", Kind::Text, ""},
    {KTResource::BrushSelectedColor, "BrushSelectedColor", Kind::Color, "rgb(0, 0, 0)"},
    {KTResource::DocumentTabText, "DocumentTabText", Kind::Color, "rgb(119, 119, 119)"},
    {KTResource::DocumentTabBack, "DocumentTabBack", Kind::Color, "rgb(64, 64, 64)"},
    {KTResource::DocumentTabCurrentText, "DocumentTabCurrentText", Kind::Color, "rgb(185, 185, 185)"},
    {KTResource::DocumentTabCurrentBack, "DocumentTabCurrentBack", Kind::Color, "rgb(85, 85, 85)"},
    {KTResource::DocumentTabHoverText, "DocumentTabHoverText", Kind::Color, "rgb(185, 185, 185)"},
    {KTResource::DocumentTabHoverBack, "DocumentTabHoverBack", Kind::Color, "rgb(85, 85, 85)"},
    {KTResource::DocumentTabDraggedText, "DocumentTabDraggedText", Kind::Color, "rgb(185, 185, 185)"},
    {KTResource::DocumentTabDraggedBack, "DocumentTabDraggedBack", Kind::Color, "rgb(102, 102, 102)"},
    {KTResource::LinkRGB, "LinkRGB", Kind::Text, "rgb(0,0,255)"},
};

struct LayoutConst
{
    KTResource::ConstRole role;
    const char* group;
    const char* key;
    int defaultValue;
};

const LayoutConst kLayoutConsts[] = {
    {KTResource::LeftSectionWidth, "BatchDocument", "LeftSectionWidth", 100},
    {KTResource::MiddleSectionWidth, "BatchDocument", "MiddleSectionWidth", 100},
    {KTResource::RightSectionWidth, "BatchDocument", "RightSectionWidth", 250},
    {KTResource::MiddleSectionPreviewSectionHeight, "BatchDocument", "MiddleSectionPreviewSectionHeight", 250},
    {KTResource::MiddleSectionStyleListSectionHeight, "BatchDocument", "MiddleSectionStyleListSectionHeight", 95},
    {KTResource::MiddleSectionStyleDetailsSectionHeight, "BatchDocument", "MiddleSectionStyleDetailsSectionHeight", 95},
    {KTResource::PanelTopSectionHeight, "ImageStyle", "PanelTopSectionHeight", 201},
    {KTResource::PanelMiddleSectionHeight, "ImageStyle", "PanelMiddleSectionHeight", 95},
    {KTResource::PanelWidth, "ImageStyle", "PanelWidth", 325},
    {KTResource::PanelWidth2K, "ImageStyle", "PanelWidth2K", 460},
};

struct Page
{
    KTResource::ConstRole role;
    const char* path;
};

const Page kPages[] = {
    {KTResource::InfoDialogPage, ":/infodlg.html"},
    {KTResource::LegalNoticesDialogPage, ":/legalnoticesdlg.html"},
    {KTResource::NewVersionDialogPage, ":/newversiondlg.html"},
};

// The numbers of a text in order: every maximal run of decimal digits.
// Signs and separators play no part.
QVector<int> DigitRuns(const QString& text, int count)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    QVector<int> runs;
    auto it = digits.globalMatch(text);
    while (it.hasNext() && runs.size() < count)
        runs.append(it.next().captured(1).toInt());
    return runs;
}

int RunOr(const QVector<int>& runs, int index, int missing)
{
    return index < runs.size() ? runs.at(index) : missing;
}

// The kernel's share of the constants: the windows it paints take them
// from here, whatever loads a theme (the program, the galleries).
void HandToKernel()
{
    const auto colour = [](KTResource::ConstRole role) { return KTResource::GetData(role).value<QColor>(); };
    const auto margins = [](KTResource::ConstRole role) {
        const QRect r = KTResource::GetData(role).toRect();
        return QMargins(r.left(), r.top(), r.right(), r.bottom());
    };
    const auto font = [](KTResource::ConstRole role) { return KTResource::GetData(role).value<QFont>(); };
    KTKernelTheme theme;
    // The caption colour of the title bars is the one the style sheet gives
    // "KTTitleBar QLabel"; the key sub-window caption is the same colour.
    theme.TitleTextColor = colour(KTResource::MdiKeyWindowTitleTextColor);
    theme.TitleBarMargins = margins(KTResource::TitleBarMargins);
    theme.WidgetBorderMargins = margins(KTResource::WidgetBorderMargins);
    theme.PopupItemAreaBorder = colour(KTResource::PopupItemAreaBorder);
    theme.PopupItemAreaBackground = colour(KTResource::PopupItemAreaBackground);
    theme.PopupItemAreaBackgroundHovered = colour(KTResource::PopupItemAreaBackgroundHovered);
    theme.PopupItemAreaTopItemColor = colour(KTResource::PopupItemAreaTopItemColor);
    theme.PopupItemAreaSelectedTopItemColor = colour(KTResource::PopupItemAreaSelectedTopItemColor);
    theme.PopupItemAreaHoveredTopItemColor = colour(KTResource::PopupItemAreaHoveredTopItemColor);
    theme.PopupItemAreaHoveredSelectedTopItemColor = colour(KTResource::PopupItemAreaHoveredSelectedTopItemColor);
    theme.PopupItemAreaBottomItemColor = colour(KTResource::PopupItemAreaBottomItemColor);
    theme.PopupItemAreaSelectedBottomItemColor = colour(KTResource::PopupItemAreaSelectedBottomItemColor);
    theme.PopupItemAreaHoveredBottomItemColor = colour(KTResource::PopupItemAreaHoveredBottomItemColor);
    theme.PopupItemAreaHoveredSelectedBottomItemColor = colour(KTResource::PopupItemAreaHoveredSelectedBottomItemColor);
    theme.PopupItemAreaTopItemFont = font(KTResource::PopupItemAreaTopItemFont);
    theme.PopupItemAreaBottomItemFont = font(KTResource::PopupItemAreaBottomItemFont);
    theme.MdiWindowTitleColor = colour(KTResource::MdiWindowTitleColor);
    theme.MdiKeyWindowTitleTextColor = colour(KTResource::MdiKeyWindowTitleTextColor);
    theme.MdiNotKeyWindowTitleTextColor = colour(KTResource::MdiNotKeyWindowTitleTextColor);
    KTKernelTheme::SetCurrent(theme);
}

} // namespace

void KTResource::InitResource()
{
    {
        QSettings theme(QStringLiteral("theme:themeconst.ini"), QSettings::IniFormat);
        for (const ThemeConst& c : kThemeConsts) {
            const QString key = QString::fromLatin1(c.key);
            const QString fallback = QString::fromUtf8(c.defaultText);
            const QString text = c.kind == Kind::Int
                ? theme.value(key, fallback.toInt()).toString()
                : theme.value(key, fallback).toString();
            QVariant value;
            switch (c.kind) {
            case Kind::Int:
                value = text.toInt();
                break;
            case Kind::Color:
                value = FromColorString(text);
                break;
            case Kind::Font:
                value = FromFontString(text);
                break;
            case Kind::Margins:
                value = FromMarginsString(text);
                break;
            case Kind::Point:
                value = FromPointString(text);
                break;
            case Kind::Text:
                value = text;
                break;
            }
            m_const[c.role] = value;
        }
    }

    {
        QSettings layout(QStringLiteral(":/application.ini"), QSettings::IniFormat);
        for (const LayoutConst& c : kLayoutConsts) {
            layout.beginGroup(QString::fromLatin1(c.group));
            m_const[c.role] = layout.value(QString::fromLatin1(c.key), c.defaultValue).toString().toInt();
            layout.endGroup();
        }
    }

    for (const Page& page : kPages) {
        QFile file(QString::fromLatin1(page.path));
        m_const[page.role] = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    HandToKernel();
}

QVariant KTResource::GetData(ConstRole role)
{
    return m_const.value(role);
}

QColor KTResource::FromColorString(const QString& text)
{
    const QVector<int> runs = DigitRuns(text, 4);
    // Components above 255 give an invalid colour, as QColor has it.
    return QColor(RunOr(runs, 0, 0), RunOr(runs, 1, 0), RunOr(runs, 2, 0), RunOr(runs, 3, 255));
}

QFont KTResource::FromFontString(const QString& text)
{
    static const QRegularExpression quoted(QStringLiteral("(\".*\")"));
    static const QRegularExpression number(QStringLiteral("(-?\\+?\\d+)"));

    QFont font;
    const QRegularExpressionMatch family = quoted.match(text);
    if (!family.hasMatch()) {
        font.setPixelSize(10);
        font.setWeight(50);
        return font;
    }

    const QString name = family.captured(1).remove(QLatin1Char('"'));
    int size = 10;
    int weight = 50;
    QRegularExpressionMatch m = number.match(text, family.capturedEnd(1));
    if (m.hasMatch()) {
        size = m.captured(1).toInt();
        m = number.match(text, m.capturedEnd(1));
        if (m.hasMatch())
            weight = m.captured(1).toInt();
    }

    if (!name.isEmpty())
        font.setFamily(name);
    font.setPixelSize(size);
    if (weight >= 1 && weight <= 98)
        font.setWeight(weight);
    return font;
}

QRect KTResource::FromMarginsString(const QString& text)
{
    const QVector<int> runs = DigitRuns(text, 4);
    return QRect(QPoint(RunOr(runs, 0, 0), RunOr(runs, 1, 0)), QPoint(RunOr(runs, 2, 0), RunOr(runs, 3, 0)));
}

QPoint KTResource::FromPointString(const QString& text)
{
    const QVector<int> runs = DigitRuns(text, 2);
    return QPoint(RunOr(runs, 0, 0), RunOr(runs, 1, 0));
}
