/*
 * Shows one current item in a closed box and lets the user pick another from a pop-up window.
 * Items live in a one-column model that the pop-up's list displays, while one delegate measures
 * and draws both the rows and the closed box. A left click on a row travels through the delegate's
 * signals to OnDelegateClicked, which makes the row current and hides the pop-up. The chosen row
 * in d->current is kept apart from the list's own current index, which arrow keys in the open list
 * may move without choosing anything. ShowPopup brings the two together again.
 */
#include "KTComboBox.h"

#include "KTComboBoxItemDelegate.h"
#include "KTComboBox_p.h"
#include "KTFooterBar.h"
#include "KTTitleBar.h"
#include "KTWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
constexpr int kArrowWidth = 18;
// Caps the height of the pop-up; with more items the list scrolls.
constexpr int kMaxVisibleItems = 12;
} // namespace

KTComboBox::KTComboBox(QWidget* parent)
    : QWidget(parent)
    , d(new KTComboBoxPrivate)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d->model = new QStandardItemModel(0, 1, this);

    d->popup = new KTWidget(this, Qt::Popup, true);
    d->popup->setObjectName(QStringLiteral("KTComboBoxPopup"));
    // ShowPopup works out the place and size, so the user may neither move nor resize the pop-up.
    d->popup->IgnoreTitleMove(true);
    d->popup->IgnoreResize(true);
    d->popup->CloseButton()->hide();
    auto* box = new QVBoxLayout(d->popup->Content());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    d->list = new QListView(d->popup->Content());
    d->list->setObjectName(QStringLiteral("KTComboBoxList"));
    d->list->setModel(d->model);
    // Without tracking, rows would get mouse moves only while a button is held, and hovering would
    // not show.
    d->list->setMouseTracking(true);
    d->list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->list->setFrameShape(QFrame::NoFrame);
    // Rows are measured one by one, since a delegate may give them different heights.
    d->list->setUniformItemSizes(false);
    box->addWidget(d->list, 1);
    d->footer = new KTFooterBar(d->popup->Content());
    box->addWidget(d->footer);

    d->plainDelegate = new KTComboBoxItemDelegate(this);
    SetItemDelegate(nullptr);
    d->popup->installEventFilter(this);
}

KTComboBox::~KTComboBox()
{
    // Children (the plain delegate among them) die after this: stop listening.
    if (d->delegate)
        disconnect(d->delegate, nullptr, this, nullptr);
    // The lambda tied to destroyed reads d, which is freed next, and the plain delegate is deleted
    // only after that.
    disconnect(d->plainDelegate, nullptr, this, nullptr);
    delete d;
}

int KTComboBox::Count() const
{
    return d->model->rowCount();
}

int KTComboBox::InsertItem(int index)
{
    // An index out of range appends, so -1 means "at the end"; the return value tells where the
    // item went.
    if (index < 0 || index > Count())
        index = Count();
    auto* item = new QStandardItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    d->model->insertRow(index, item);
    const int old = d->current;
    // The same item stays chosen: with current 2, inserting at 1 makes it 3. With nothing chosen
    // (-1) nothing shifts.
    if (d->current >= index)
        ++d->current;
    emit ItemInserted(index);
    if (d->current != old)
        emit CurrentIndexChanged(d->current);
    update();
    return index;
}

void KTComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    d->model->removeRow(index);
    const int old = d->current;
    // The chosen item keeps its place in the order. If it is the one removed, its successor takes
    // over, or the new last item: removing 2 of three items leaves 1, removing the only item
    // leaves -1.
    if (d->current > index)
        --d->current;
    else if (d->current == index)
        d->current = qMin(index, Count() - 1);
    emit ItemRemoved(index);
    // When the chosen item goes, the number may stay the same but names another item, so the
    // change is still announced.
    if (d->current != old || old == index)
        emit CurrentIndexChanged(d->current);
    update();
}

void KTComboBox::Clear()
{
    // Going from the end keeps the remaining row numbers valid; ItemRemoved is emitted for each
    // item.
    while (Count() > 0)
        RemoveItem(Count() - 1);
}

void KTComboBox::SetItemData(int index, const QVariant& value, int role)
{
    QStandardItem* item = d->model->item(index);
    if (!item)
        return;
    item->setData(value, role);
    emit ItemDataChanged(index, index);
    if (index == d->current)
        update();
}

QVariant KTComboBox::GetItemData(int index, int role) const
{
    const QStandardItem* item = d->model->item(index);
    return item ? item->data(role) : QVariant();
}

int KTComboBox::CurrentIndex() const
{
    return d->current;
}

void KTComboBox::SetCurrentIndex(int index)
{
    // -1 is accepted and means no choice; other numbers out of range are ignored.
    if (index < -1 || index >= Count())
        return;
    SetCurrent(index);
}

void KTComboBox::SetCurrent(int index)
{
    if (index == d->current)
        return;
    // State and list are updated before the signal, so a slot that asks for the current index sees
    // the new one.
    d->current = index;
    if (index >= 0)
        d->list->setCurrentIndex(d->model->index(index, 0));
    else
        d->list->clearSelection();
    update();
    emit CurrentIndexChanged(index);
}

void KTComboBox::RaiseItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    const int old = d->current;
    if (index > 0) {
        // The row moves with all its data, and neither ItemRemoved nor ItemInserted is emitted.
        // Raising 3 in a, b, c, d gives d, a, b, c.
        const QList<QStandardItem*> row = d->model->takeRow(index);
        d->model->insertRow(0, row);
    }
    d->current = 0;
    d->list->setCurrentIndex(d->model->index(0, 0));
    update();
    if (old != 0)
        emit CurrentIndexChanged(0);
}

void KTComboBox::SetItemDelegate(KTComboBoxItemDelegate* delegate)
{
    // Drops all connections of the former delegate, otherwise it could still choose rows here, and
    // setting the same one again would handle each click twice.
    if (d->delegate)
        disconnect(d->delegate, nullptr, this, nullptr);
    d->delegate = delegate ? delegate : d->plainDelegate;
    d->list->setItemDelegate(d->delegate);
    connect(d->delegate, &KTComboBoxItemDelegate::Clicked, this, &KTComboBox::OnDelegateClicked);
    connect(d->delegate, &KTComboBoxItemDelegate::DoubleClicked, this, &KTComboBox::OnDelegateClicked);
    // If the delegate is deleted elsewhere, the box falls back to the plain one, so d->delegate
    // can be used without a null check.
    connect(d->delegate, &QObject::destroyed, this, [this] {
        if (!d->delegate)
            SetItemDelegate(nullptr);
    });
    updateGeometry();
    update();
}

KTComboBoxItemDelegate* KTComboBox::ItemDelegate() const
{
    return d->delegate;
}

void KTComboBox::SetPopupTitle(const QString& title)
{
    d->popup->setWindowTitle(title);
}

QString KTComboBox::PopupTitle() const
{
    return d->popup->windowTitle();
}

void KTComboBox::SetPopupTitleBarVisible(bool visible)
{
    d->popup->TitleBar()->setVisible(visible);
}

void KTComboBox::SetFooterBarVisible(bool visible)
{
    d->footer->setVisible(visible);
}

KTFooterBar* KTComboBox::FooterBar() const
{
    return d->footer;
}

KTWidget* KTComboBox::Popup() const
{
    return d->popup;
}

QListView* KTComboBox::PopupList() const
{
    return d->list;
}

QAbstractItemModel* KTComboBox::Model() const
{
    return d->model;
}

void KTComboBox::ShowPopup()
{
    QStyleOptionViewItem option;
    option.initFrom(d->list);
    option.decorationSize = QSize(30, 30);
    // The pop-up is at least as wide as the box and grows to the widest of the rows measured
    // below.
    int width = qMax(this->width(), d->delegate->IdealItemSize(option).width());
    int rowsHeight = 0;
    for (int i = 0; i < Count() && i < kMaxVisibleItems; ++i) {
        const QModelIndex index = d->model->index(i, 0);
        const QSize s = d->delegate->sizeHint(option, index).expandedTo(d->delegate->IdealItemSize(option, index));
        width = qMax(width, s.width());
        rowsHeight += d->list->sizeHintForRow(i) > 0 ? d->list->sizeHintForRow(i) : s.height();
    }
    // An empty list still opens one row high.
    if (Count() == 0)
        rowsHeight = d->delegate->IdealItemSize(option).height();
    // This comes before the pop-up is measured, as its size hint depends on the list's height.
    // Twenty rows of 30 pixels give 12 * 30 + 2 = 362.
    d->list->setFixedHeight(rowsHeight + 2);
    d->popup->Content()->adjustSize();
    d->popup->adjustSize();
    QSize size = d->popup->sizeHint();
    size.setWidth(qMax(size.width(), width + 2));
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Too low for the screen, the pop-up opens upwards, its lower end at the top of the box.
        if (pos.y() + size.height() > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // Shifts the pop-up left to fit. With an area from 0 to 1919 and a width of 200, x = 1800
        // becomes 1719. The inner qMax keeps the bounds in order when the pop-up is wider than the
        // screen.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - size.width())));
    }
    d->popup->setGeometry(QRect(pos, size));
    // Undoes a highlight moved with the keys in an earlier opening that ended without a choice.
    if (d->current >= 0)
        d->list->setCurrentIndex(d->model->index(d->current, 0));
    d->popup->show();
    d->list->setFocus();
}

void KTComboBox::HidePopup()
{
    d->popup->hide();
}

bool KTComboBox::IsPopupVisible() const
{
    return d->popup->isVisible();
}

QSize KTComboBox::sizeHint() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.decorationSize = QSize(30, 30);
    const QSize ideal = d->delegate->IdealItemSize(option);
    // Matches the insets in paintEvent: an ideal item of 150 x 26 gives a box of 172 x 30, which
    // leaves exactly 150 x 26 for the item.
    return QSize(ideal.width() + kArrowWidth + 4, ideal.height() + 4);
}

QSize KTComboBox::minimumSizeHint() const
{
    return QSize(kArrowWidth + 24, sizeHint().height());
}

void KTComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (d->current >= 0) {
        QStyleOptionViewItem item;
        item.initFrom(this);
        item.rect = rect().adjusted(2, 2, -kArrowWidth - 2, -2);
        item.decorationSize = QSize(item.rect.height(), item.rect.height());
        // PaintOnComboBox sets no colour of its own, so the frame's pen must be replaced first.
        p.setPen(palette().color(QPalette::WindowText));
        d->delegate->PaintOnComboBox(&p, item, d->model->index(d->current, 0));
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(width() - kArrowWidth, 0, kArrowWidth - 4, height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void KTComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (IsPopupVisible())
            HidePopup();
        else
            ShowPopup();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KTComboBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_F4:
        ShowPopup();
        return;
    // Up and Down choose directly with the pop-up closed. They stop at the ends without wrapping,
    // and the key is consumed there too; from -1, Down picks the first item.
    case Qt::Key_Up:
        if (d->current > 0)
            SetCurrent(d->current - 1);
        return;
    case Qt::Key_Down:
        if (d->current + 1 < Count())
            SetCurrent(d->current + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool KTComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that the focused list leaves unused come up to the pop-up and are caught here. Escape
    // closes without choosing; Return and Enter choose the highlighted row.
    if (watched == d->popup && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            HidePopup();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && d->list->currentIndex().isValid()) {
            SetCurrent(d->list->currentIndex().row());
            HidePopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KTComboBox::OnDelegateClicked(const QModelIndex& index)
{
    // A delegate set by the caller may serve other views too; clicks on their rows are ignored.
    if (!index.isValid() || index.model() != d->model)
        return;
    SetCurrent(index.row());
    HidePopup();
}
