/*
 * Presents a list of colours as a combo box of swatches without text. Each colour is held twice:
 * in the item model under kColorRole, where the popup's delegate reads it, and in m_colors, which
 * serves lookup and the painting of the closed box. The add and insert methods write both in the
 * same order, so one row number indexes both.
 */
#include "KTColorComboBox.h"

#include "KTColorItemDelegate.h"

#include <VLIconHelper.h>

#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

KTColorComboBox::KTColorComboBox(QWidget* parent) : KTCommonComboBox(parent)
{
    m_view = new QListView;
    m_view->setViewMode(QListView::IconMode);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setIconSize(QSize(16, 16));
    m_view->setItemDelegate(new KTColorItemDelegate(m_view));
    // The view owns the model, and setView hands the view to the combo box, so both go with the
    // widget.
    m_model = new QStandardItemModel(0, 1, m_view);
    setModel(m_model);
    setView(m_view);
}

KTColorComboBox::~KTColorComboBox() = default;

void KTColorComboBox::AddItem(const QColor& color)
{
    if (!model())
        return;
    auto* item = new QStandardItem;
    item->setData(color, kColorRole);
    m_model->appendRow(item);
    m_colors.append(color);
}

void KTColorComboBox::AddItems(const QList<QColor>& colors)
{
    InsertItems(m_model->rowCount(), colors);
}

void KTColorComboBox::InsertItem(int row, const QColor& color)
{
    InsertItems(row, {color});
}

void KTColorComboBox::InsertItems(int row, const QList<QColor>& colors)
{
    if (!model() || colors.isEmpty())
        return;
    // Out-of-range rows are clamped: with 3 entries, row 7 becomes 3 and appends, and row -1
    // becomes 0.
    row = qBound(0, row, m_model->rowCount());
    m_model->insertRows(row, colors.size());
    for (int i = 0; i < colors.size(); ++i) {
        m_model->setData(m_model->index(row + i, 0), colors.at(i), kColorRole);
        m_colors.insert(row + i, colors.at(i));
    }
}

// Gives the first matching row, or -1. QColor equality also compares the colour model, so an HSV
// colour does not match its RGB equivalent.
int KTColorComboBox::FindColor(const QColor& color) const
{
    return m_colors.indexOf(color);
}

QColor KTColorComboBox::GetCurrentColor() const
{
    const int current = currentIndex();
    return current >= 0 && current < m_colors.size() ? m_colors.at(current) : QColor();
}

void KTColorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int current = currentIndex();
    if (current >= 0 && current < m_colors.size()) {
        // Swatch and icon size both take the full widget size, so the colour fills the label area
        // instead of sitting there as a small icon.
        QPixmap swatch(size());
        swatch.fill(m_colors.at(current));
        option.currentIcon = VLIconHelper::DisabledIcon(swatch);
        option.iconSize = size();
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
