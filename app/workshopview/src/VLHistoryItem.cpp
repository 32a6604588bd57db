/*
 * Shows one history step as an icon and a text, with a look that depends on three things:
 * selected, enabled and hovered. Both setters and the hover events end in ApplyStyle, which picks
 * the matching style sheet, and paintEvent draws the row with it. Hovering works only after a
 * kHoverOnEvent has been sent to the row.
 */
#include "VLHistoryItem.h"

#include <KTResource.h>

#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>

VLHistoryItem::VLHistoryItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HistoryItem"));
    resize(198, 24);
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pIcon = new QLabel(this);
    m_pIcon->setObjectName(QStringLiteral("m_pIcon"));
    m_pIcon->setMinimumSize(24, 24);
    m_pIcon->setMaximumSize(24, 24);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("m_pText"));
    m_pText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    grid->addWidget(m_pIcon, 0, 0);
    grid->addWidget(m_pText, 0, 1);
    // Gives the row a style sheet from the start, as the setters skip it when their value does not
    // change.
    ApplyStyle(false);
}

void VLHistoryItem::SetText(const QString& text)
{
    m_pText->setText(text);
}

QString VLHistoryItem::Text() const
{
    return m_pText->text();
}

void VLHistoryItem::SetIcon(const QImage& image)
{
    // NoOpaqueDetection spares a scan of the pixels for transparency.
    m_pIcon->setPixmap(QPixmap::fromImage(image, Qt::NoOpaqueDetection));
}

// Selected wins over enabled: a selected row gets the selected style, and a live icon, even if
// m_enabled is false.
void VLHistoryItem::ApplyStyle(bool hovered)
{
    KTResource::ConstRole role;
    if (m_selected)
        role = hovered ? KTResource::HistoryItemSelectedStyleHover : KTResource::HistoryItemSelectedStyle;
    else if (m_enabled)
        role = hovered ? KTResource::HistoryItemEnabledStyleHover : KTResource::HistoryItemEnabledStyle;
    else
        role = hovered ? KTResource::HistoryItemDisabledStyleHover : KTResource::HistoryItemDisabledStyle;
    setStyleSheet(KTResource::GetData(role).toString());
    m_pIcon->setEnabled(m_selected || m_enabled);
}

// Changes only the look: QWidget::setEnabled is called for the icon, not for the row itself.
void VLHistoryItem::SetEnabled(bool enabled)
{
    // Setting a style sheet is costly, and the panel calls this for every row at each index
    // change.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    ApplyStyle(false);
}

void VLHistoryItem::SetSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    ApplyStyle(false);
}

bool VLHistoryItem::event(QEvent* event)
{
    switch (event->type()) {
    // Hiding counts as leaving, so a row hidden under the pointer does not reappear with the hover
    // style.
    case QEvent::Hide:
    case QEvent::HideToParent:
    case QEvent::HoverLeave:
        ApplyStyle(false);
        break;
    case QEvent::HoverEnter:
        ApplyStyle(true);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// WA_Hover makes Qt send the HoverEnter and HoverLeave events that event() reacts to.
void VLHistoryItem::customEvent(QEvent* event)
{
    if (event->type() == QEvent::Type(kHoverOnEvent)) {
        setAttribute(Qt::WA_Hover, true);
        ApplyStyle(false);
    } else if (event->type() == QEvent::Type(kHoverOffEvent)) {
        setAttribute(Qt::WA_Hover, false);
        ApplyStyle(false);
    }
}

// Draws the row as a push button without text; the two labels are child widgets and paint
// themselves on top.
void VLHistoryItem::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}
