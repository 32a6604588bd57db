/*
 * Fills a combo box with the installed font families and paints its rows as a family name, a
 * sample text and an optional icon. The setters write one shared settings object, which the fill
 * function and the delegate's sizeHint and paint read back, so measuring and painting agree on the
 * column widths. The sample text has to be set before a box is filled, because the popup width is
 * fixed at that moment.
 */
#include "VLFontFamilyList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace {

struct FontListSettings
{
    QString sample;
    QFont nameFont;
    int widestName = 0;
    int widestSample = 0;
    QColor background;
    QColor text;
    QColor hoveredBackground;
    QColor hoveredText;
    QColor line;
    QImage scalableIcon;
    QImage otherIcon;
    bool iconsSet = false;
};

// A function-local static is built on the first call, so its QFont and QImage members don't come
// to life during static initialization, before the application object exists.
FontListSettings& FontList()
{
    static FontListSettings settings;
    return settings;
}

// Without icons the row is 16 pixels narrower: column widths of 120 and 200 give 355 with icons
// and 339 without.
int FontListRowWidth()
{
    const FontListSettings& s = FontList();
    return s.widestName + s.widestSample + 35 - (s.iconsSet ? 0 : 16);
}

} // namespace

void SetFontListSampleText(const QString& sample)
{
    FontListSettings& s = FontList();
    s.nameFont = QApplication::font();
    s.nameFont.setPointSize(10);
    const QFontMetrics names(s.nameFont);
    int widestName = 0;
    int widestSample = 0;
    const QStringList families = QFontDatabase().families();
    for (const QString& family : families) {
        widestName = qMax(widestName, names.horizontalAdvance(family));
        // The sample has to be measured at the size paint draws it in, 12 points; if the two
        // differ, the text no longer fits its column.
        const QFont face(family, 12, QFont::Normal, false);
        widestSample = qMax(widestSample, QFontMetrics(face).horizontalAdvance(sample));
    }
    s.sample = sample;
    s.widestName = widestName;
    s.widestSample = widestSample;
}

void SetFontListTypeIcons(const QImage& scalable, const QImage& other)
{
    FontListSettings& s = FontList();
    s.scalableIcon = scalable;
    s.otherIcon = other;
    s.iconsSet = true;
}

void SetFontListColors(const QColor& background, const QColor& text, const QColor& hoveredBackground,
                       const QColor& hoveredText, const QColor& line)
{
    FontListSettings& s = FontList();
    s.background = background;
    s.text = text;
    s.hoveredBackground = hoveredBackground;
    s.hoveredText = hoveredText;
    s.line = line;
}

void FillFontFamilyCombo(QComboBox* box)
{
    if (!box)
        return;
    const QFontDatabase database;
    const QStringList families = database.families();
    QStringList listed;
    listed.reserve(families.size());
    for (const QString& family : families)
        if (!database.isPrivateFamily(family))
            listed.append(family);
    box->clear();
    // One insertion for all rows (entries without icon or item data).
    box->addItems(listed);
    // The view keeps this width until the next fill, so a sample text or icons set later take
    // effect here only after a refill.
    box->view()->setFixedWidth(FontListRowWidth());
    // One delegate per box, owned by the box: a refill keeps it (a new one
    // each time, owned by the box's parent, piled up and outlived the box).
    if (!qobject_cast<CustomFontDelegate*>(box->itemDelegate()))
        box->setItemDelegate(new CustomFontDelegate(box));
}

void ResetFontListSettingsForTesting()
{
    FontList() = FontListSettings();
}

CustomFontDelegate::CustomFontDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize CustomFontDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(FontListRowWidth(), 23);
}

void CustomFontDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FontListSettings& s = FontList();
    const QString family = index.data(Qt::DisplayRole).toString();
    const bool scalable = QFontDatabase().isSmoothlyScalable(family, QString());
    const QFont sampleFont(family, 12);

    painter->save();
    QRect rect = option.rect;
    painter->setPen(s.line);
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    // The fill starts one pixel lower, or it would cover the separator line just drawn.
    rect.setTop(rect.top() + 1);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillRect(rect, hovered ? s.hoveredBackground : s.background);
    painter->setPen(hovered ? s.hoveredText : s.text);

    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    rect.translate(1, 0);
    painter->setFont(s.nameFont);
    painter->drawText(rect, flags, family);
    // With column widths of 120 and 200 and a row starting at x = 0, the name begins at 1, the
    // sample at 122 and the icon at 323.
    rect.translate(s.widestName + 1, 0);
    painter->setFont(sampleFont);
    painter->drawText(rect, flags, s.sample);
    if (s.iconsSet) {
        rect.translate(s.widestSample + 1, 4);
        painter->drawImage(rect.topLeft(), scalable ? s.scalableIcon : s.otherIcon);
    }
    painter->restore();
}
