#include "MdiTabBar.h"

#include "MdiArea.h"

#include <KTResource.h>

#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kBarHeight = 23;
constexpr int kMinimumWidth = 480;
constexpr int kTextLeftInset = 8;
constexpr int kTextRightInset = 24;
constexpr int kCloseRightOffset = 20;
constexpr int kCloseTop = 3;
constexpr int kMinimumClippedTitleWidth = 9;

QColor ThemeColour(KTResource::ConstRole role)
{
    return qvariant_cast<QColor>(KTResource::GetData(role));
}

QToolButton* MakeButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->hide();
    return button;
}

} // namespace

MdiTabBar::MdiTabBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kBarHeight);
    setMinimumWidth(kMinimumWidth);
    m_left = MakeButton(this, QStringLiteral("LEFT_ARROW"));
    m_left->setArrowType(Qt::LeftArrow);
    m_right = MakeButton(this, QStringLiteral("RIGHT_ARROW"));
    m_right->setArrowType(Qt::RightArrow);
    connect(m_left, &QToolButton::clicked, this, &MdiTabBar::OnClickLeft);
    connect(m_right, &QToolButton::clicked, this, &MdiTabBar::OnClickRight);
}

MdiTabBar::~MdiTabBar()
{
    qDeleteAll(m_tabs);
}

int MdiTabBar::Count() const
{
    return m_tabs.size();
}

int MdiTabBar::CurrentIndex() const
{
    return m_active;
}

int MdiTabBar::HoverIndex() const
{
    return m_hover;
}

bool MdiTabBar::IsDragging() const
{
    return m_dragging;
}

const QWidget* MdiTabBar::WidgetAt(int index) const
{
    return ValidIndex(index) ? m_tabs.at(index)->widget : nullptr;
}

int MdiTabBar::IndexOf(const QWidget* widget) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i)->widget == widget)
            return i;
    }
    return m_noTab;
}

QString MdiTabBar::TitleAt(int index) const
{
    return ValidIndex(index) ? m_tabs.at(index)->title : QString();
}

MdiTabBar::TabState MdiTabBar::StateAt(int index) const
{
    return ValidIndex(index) ? m_tabs.at(index)->state : Hidden;
}

QRect MdiTabBar::TabRect(int index) const
{
    return ValidIndex(index) ? m_tabs.at(index)->rect : QRect();
}

int MdiTabBar::TabWidth(int index) const
{
    return ValidIndex(index) ? m_tabs.at(index)->width : 0;
}

QRect MdiTabBar::FreeRect() const
{
    return m_freeRect;
}

QToolButton* MdiTabBar::LeftArrow() const
{
    return m_left;
}

QToolButton* MdiTabBar::RightArrow() const
{
    return m_right;
}

QToolButton* MdiTabBar::CloseButtonAt(int index) const
{
    return ValidIndex(index) ? m_tabs.at(index)->close : nullptr;
}

void MdiTabBar::AddTab(const QWidget* widget, const QString& title)
{
    auto* tab = new Tab;
    tab->widget = widget;
    tab->rect = QRect(0, 0, 0, height());
    SetTabTitle(*tab, title);
    tab->close = MakeButton(this, QStringLiteral("CLOSE"));
    connect(tab->close, &QToolButton::clicked, this, &MdiTabBar::OnCloseTab);
    m_tabs.append(tab);
    LayoutTabs(width(), m_tabs.size() - 1, RightAligned);
    SetActiveIndex(m_tabs.size() - 1);
    SetHover();
    Repaint();
}

void MdiTabBar::Remove(const QWidget* widget)
{
    const int first = GetFirstVisibleIndex();
    const int k = IndexOf(widget);
    if (k == m_noTab)
        return;
    m_dragging = false;
    m_pressed = m_noTab;

    Tab* tab = m_tabs.takeAt(k);
    tab->close->hide();
    tab->close->deleteLater();
    delete tab;

    const int count = m_tabs.size();
    int active = m_active;
    if (count == 0)
        active = m_noTab;
    else if (k < m_active)
        active = m_active - 1;
    else if (m_active >= count)
        active = count - 1;

    LayoutTabs(width(), ValidIndex(first) ? first : count - 1, RightAligned);
    SetActiveIndex(active);
    SetHover();
    Repaint();
}

void MdiTabBar::SetTitle(const QWidget* widget, const QString& title)
{
    const int k = IndexOf(widget);
    if (k == m_noTab)
        return;
    Tab& tab = *m_tabs[k];
    const bool wasWhole = tab.state == Whole;
    SetTabTitle(tab, title);
    if (tab.state == Hidden)
        return;
    LayoutTabs(width(), LayoutAnchor(), LeftAligned);
    if (wasWhole && tab.state != Whole)
        LayoutTabs(width(), k, RightAligned);
    SetHover();
    Repaint();
}

void MdiTabBar::Activate(const QWidget* widget)
{
    if (m_dragging)
        return;
    SetActiveIndex(IndexOf(widget));
    Repaint();
}

void MdiTabBar::ActivateNext()
{
    if (m_tabs.size() >= 2 && !m_dragging)
        OnClickRight();
}

void MdiTabBar::ActivatePrev()
{
    if (m_tabs.size() >= 2 && !m_dragging)
        OnClickLeft();
}

void MdiTabBar::LayoutTabs(int width, int index, Alignment alignment)
{
    const int count = m_tabs.size();
    const int height = this->height();
    int total = 0;
    for (const Tab* tab : qAsConst(m_tabs))
        total += tab->width;

    if (total <= width) {
        m_left->hide();
        m_right->hide();
        int x = 0;
        for (Tab* tab : qAsConst(m_tabs)) {
            tab->state = Whole;
            tab->rect = QRect(x, 0, tab->width, tab->rect.height());
            x += tab->width;
        }
        m_freeRect = QRect(x, 0, width - x, height);
        return;
    }

    // The arrows take the bar's height and the width their style gives them.
    m_right->resize(m_right->sizeHint().width(), height);
    m_left->resize(m_left->sizeHint().width(), height);
    m_right->move(width - m_right->width(), 0);
    m_left->move(width - m_right->width() - m_left->width(), 0);
    m_right->show();
    m_left->show();
    const int room = width - m_right->width() - m_left->width();

    index = qBound(0, index, count - 1);
    auto place = [](Tab* tab, TabState state, int x, int w) {
        tab->state = state;
        tab->rect = QRect(x, 0, w, tab->rect.height());
    };

    int x = 0;
    int next = 0;
    if (alignment == RightAligned) {
        int sum = 0;
        int stub = 0;
        for (int j = index; j >= 0; --j) {
            if (sum + m_tabs.at(j)->width <= room - StubWidth) {
                sum += m_tabs.at(j)->width;
            } else {
                stub = j;
                break;
            }
        }
        for (int j = 0; j < stub; ++j)
            place(m_tabs.at(j), Hidden, 0, 0);
        place(m_tabs.at(stub), Stub, 0, StubWidth);
        x = StubWidth;
        for (int j = stub + 1; j <= index; ++j) {
            place(m_tabs.at(j), Whole, x, m_tabs.at(j)->width);
            x += m_tabs.at(j)->width;
        }
        next = index + 1;
    } else {
        for (int j = 0; j < index - 1; ++j)
            place(m_tabs.at(j), Hidden, 0, 0);
        if (index >= 1) {
            place(m_tabs.at(index - 1), Stub, 0, StubWidth);
            x = StubWidth;
        }
        next = index;
    }

    for (; next < count; ++next) {
        Tab* tab = m_tabs.at(next);
        if (x + tab->width > room)
            break;
        place(tab, Whole, x, tab->width);
        x += tab->width;
    }
    if (next < count) {
        place(m_tabs.at(next), Clipped, x, room - x);
        for (int j = next + 1; j < count; ++j)
            place(m_tabs.at(j), Hidden, 0, 0);
        x = room;
    }
    m_freeRect = QRect(x, 0, room - x, height);
}

void MdiTabBar::SetActiveIndex(int index)
{
    if (m_dragging)
        return;
    if (ValidIndex(index)) {
        m_active = index;
        emit currentChanged(const_cast<QWidget*>(m_tabs.at(index)->widget));
    } else {
        m_active = m_noTab;
    }
}

void MdiTabBar::SetHover()
{
    SetHoverAt(mapFromGlobal(QCursor::pos()));
}

void MdiTabBar::SetHoverAt(const QPoint& pos)
{
    m_hover = GetIndex(pos);
    m_hoverRect = ValidIndex(m_hover) ? m_tabs.at(m_hover)->rect : QRect();
}

void MdiTabBar::SetTabTitle(Tab& tab, const QString& title)
{
    tab.title = title;
    tab.textWidth = fontMetrics().horizontalAdvance(title);
    tab.width = qMin(tab.textWidth + TitlePadding, MaxTabWidth);
}

int MdiTabBar::GetFirstVisibleIndex() const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i)->state == Whole)
            return i;
    }
    return m_noTab;
}

int MdiTabBar::LayoutAnchor() const
{
    const int first = GetFirstVisibleIndex();
    if (first != m_noTab)
        return first;
    return ValidIndex(m_active) ? m_active : 0;
}

int MdiTabBar::GetIndex(const QPoint& pos) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        const Tab* tab = m_tabs.at(i);
        if (tab->state != Hidden && tab->rect.contains(pos))
            return i;
    }
    return m_noTab;
}

bool MdiTabBar::ValidIndex(int index) const
{
    return index >= 0 && index < m_tabs.size();
}

MdiArea* MdiTabBar::GetMdiArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<MdiArea*>(w))
            return area;
    }
    return nullptr;
}

bool MdiTabBar::IsTabsAvaible() const
{
    const MdiArea* area = GetMdiArea();
    return area && !area->IsBlocked();
}

bool MdiTabBar::IsAreaBlocked() const
{
    const MdiArea* area = GetMdiArea();
    return area && area->IsBlocked();
}

void MdiTabBar::OnCloseTab()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button || !IsTabsAvaible())
        return;
    for (const Tab* tab : qAsConst(m_tabs)) {
        if (tab->close == button) {
            emit tabCloseRequested(const_cast<QWidget*>(tab->widget));
            return;
        }
    }
}

void MdiTabBar::OnClickLeft()
{
    if (m_tabs.isEmpty() || m_dragging || IsAreaBlocked())
        return;
    int target;
    if (m_active > 0 && m_active < m_tabs.size()) {
        target = m_active - 1;
        if (m_tabs.at(target)->state != Whole)
            LayoutTabs(width(), target, LeftAligned);
    } else {
        target = m_tabs.size() - 1;
        LayoutTabs(width(), target, RightAligned);
    }
    SetActiveIndex(target);
    SetHover();
    Repaint();
}

void MdiTabBar::OnClickRight()
{
    if (m_tabs.isEmpty() || m_dragging || IsAreaBlocked())
        return;
    int target;
    if (m_active < 0 || m_active >= m_tabs.size() - 1) {
        LayoutTabs(width(), 0, LeftAligned);
        target = 0;
    } else {
        target = m_active + 1;
        if (m_tabs.at(target)->state != Whole)
            LayoutTabs(width(), target, RightAligned);
    }
    SetActiveIndex(target);
    SetHover();
    Repaint();
}

bool MdiTabBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPoint pos = static_cast<QHoverEvent*>(event)->pos();
        if (!m_hoverRect.contains(pos)) {
            if (!m_hoverRect.isEmpty())
                update(m_hoverRect);
            SetHoverAt(pos);
            if (!m_hoverRect.isEmpty())
                update(m_hoverRect);
            PlaceCloseButtons();
        }
        return true;
    }
    case QEvent::HoverLeave:
        update(m_hoverRect);
        m_hover = m_noTab;
        m_hoverRect = QRect();
        PlaceCloseButtons();
        return true;
    default:
        return QWidget::event(event);
    }
}

void MdiTabBar::mousePressEvent(QMouseEvent* event)
{
    if (!IsTabsAvaible()) {
        event->ignore();
        return;
    }
    const bool onArrow = (m_left->isVisible() && m_left->geometry().contains(event->pos()))
                         || (m_right->isVisible() && m_right->geometry().contains(event->pos()));
    if (event->button() != Qt::LeftButton || onArrow) {
        event->ignore();
        return;
    }
    const int t = GetIndex(event->pos());
    if (!ValidIndex(t)) {
        event->ignore();
        return;
    }
    if (m_tabs.at(t)->state == Stub)
        LayoutTabs(width(), t, LeftAligned);
    else if (m_tabs.at(t)->state == Clipped)
        LayoutTabs(width(), t, RightAligned);
    SetActiveIndex(t);
    SetHover();
    Repaint();
    m_lastMousePos = event->pos();
    m_pressed = t;
    m_dragRect = m_tabs.at(t)->rect;
    event->accept();
}

void MdiTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsTabsAvaible()) {
        event->ignore();
        return;
    }
    if (m_pressed != m_noTab && event->buttons() == Qt::NoButton)
        m_pressed = m_noTab;
    if (!m_dragging && ValidIndex(m_pressed)
        && (event->pos() - m_lastMousePos).manhattanLength() > QApplication::startDragDistance())
        m_dragging = true;

    if (m_dragging && event->buttons() == Qt::LeftButton && ValidIndex(m_pressed)) {
        const int dx = event->pos().x() - m_lastMousePos.x();
        m_dragRect.translate(dx, 0);
        if (dx > 0 && ValidIndex(m_pressed + 1)) {
            const QRect n = m_tabs.at(m_pressed + 1)->rect;
            if (n.x() + n.width() / 2 < m_dragRect.x() + m_dragRect.width()) {
                SwapTabs(m_pressed, m_pressed + 1);
                ++m_pressed;
            }
        } else if (dx < 0 && ValidIndex(m_pressed - 1)) {
            const QRect p = m_tabs.at(m_pressed - 1)->rect;
            if (m_dragRect.x() < p.x() + p.width() / 2) {
                SwapTabs(m_pressed, m_pressed - 1);
                --m_pressed;
            }
        }
        Repaint();
        m_lastMousePos = event->pos();
    }
    if (event->buttons() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void MdiTabBar::SwapTabs(int a, int b)
{
    m_tabs.swapItemsAt(a, b);
    // The active index keeps naming the same document.
    if (m_active == a)
        m_active = b;
    else if (m_active == b)
        m_active = a;
    LayoutTabs(width(), LayoutAnchor(), LeftAligned);
}

void MdiTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        SetActiveIndex(m_pressed);
        Repaint();
    }
    m_pressed = m_noTab;
}

void MdiTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_tabs.isEmpty()) {
        LayoutTabs(event->size().width(), LayoutAnchor(), LeftAligned);
        Repaint();
    }
}

void MdiTabBar::Repaint()
{
    PlaceCloseButtons();
    update();
}

void MdiTabBar::PlaceCloseButtons()
{
    const Tab* dragged = m_dragging && ValidIndex(m_pressed) ? m_tabs.at(m_pressed) : nullptr;
    for (int i = 0; i < m_tabs.size(); ++i) {
        const Tab& tab = *m_tabs.at(i);
        bool shown = false;
        QRect anchor = tab.rect;
        if (tab.state == Whole || tab.state == Stub) {
            if (dragged) {
                shown = &tab == dragged;
                anchor = m_dragRect;
            } else {
                shown = i == m_active || i == m_hover;
            }
        }
        if (shown) {
            tab.close->resize(tab.close->sizeHint());
            tab.close->move(anchor.x() + anchor.width() - kCloseRightOffset, kCloseTop);
            tab.close->show();
            tab.close->raise();
        } else {
            tab.close->hide();
        }
    }
}

void MdiTabBar::PaintTab(QPainter& painter, const Tab& tab, const QRect& rect, const QColor& text,
                         const QColor& back) const
{
    painter.fillRect(rect, back);
    if (tab.state == Clipped) {
        if (rect.width() < kMinimumClippedTitleWidth)
            return;
        painter.setPen(text);
        painter.drawText(rect.adjusted(kTextLeftInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         tab.title);
        return;
    }
    const QRect textRect = rect.adjusted(kTextLeftInset, 0, -kTextRightInset, 0);
    if (textRect.width() < tab.textWidth) {
        // The title keeps its end and fades out towards the left edge.
        QLinearGradient fade(textRect.topRight(), textRect.topLeft());
        fade.setColorAt(0.9, text);
        fade.setColorAt(1.0, back);
        painter.setPen(QPen(QBrush(fade), 1));
    } else {
        painter.setPen(text);
    }
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, tab.title);
}

void MdiTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const Tab* dragged = m_dragging && ValidIndex(m_pressed) ? m_tabs.at(m_pressed) : nullptr;

    for (int i = 0; i < m_tabs.size(); ++i) {
        const Tab& tab = *m_tabs.at(i);
        if (tab.state == Hidden || &tab == dragged)
            continue;
        KTResource::ConstRole textRole = KTResource::DocumentTabText;
        KTResource::ConstRole backRole = KTResource::DocumentTabBack;
        if (!m_dragging && i == m_active) {
            textRole = KTResource::DocumentTabCurrentText;
            backRole = KTResource::DocumentTabCurrentBack;
        } else if (!m_dragging && i == m_hover) {
            textRole = KTResource::DocumentTabHoverText;
            backRole = KTResource::DocumentTabHoverBack;
        }
        PaintTab(painter, tab, tab.rect, ThemeColour(textRole), ThemeColour(backRole));
    }

    if (!m_tabs.isEmpty() && m_freeRect.width() > 0)
        painter.fillRect(m_freeRect, palette().color(QPalette::Window));

    if (dragged) {
        Tab shown = *dragged;
        shown.state = Whole;
        PaintTab(painter, shown, m_dragRect, ThemeColour(KTResource::DocumentTabDraggedText),
                 ThemeColour(KTResource::DocumentTabDraggedBack));
    }
}
