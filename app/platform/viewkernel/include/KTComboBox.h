#pragma once

// A combo box with role-keyed entries and a pop-up of its own: a title bar
// (the pop-up title), the list and a footer bar. A KTComboBoxItemDelegate
// paints the entries in the list and the current one on the closed box.
//
// Decisions recorded here:
// - InsertItem(index) inserts an empty entry (index out of range appends)
//   and emits ItemInserted with its index; it never makes the entry current,
//   so an empty box stays without a current entry until SetCurrentIndex or
//   RaiseItem.
// - SetItemData emits ItemDataChanged(index, index) after every write.
// - RemoveItem emits ItemRemoved(index); when the current entry goes, the
//   entry that takes its place (else the last, else none) becomes current.
// - RaiseItem(i) moves entry i to index 0 and makes it current.
// - CurrentIndexChanged(int) is emitted whenever the number CurrentIndex()
//   answers changes, also when an insert or removal before the current entry
//   shifts it; it comes after ItemInserted and ItemRemoved.
// - A clicked entry in the pop-up becomes current and the pop-up closes.

#include <QVariant>
#include <QWidget>

class KTComboBoxItemDelegate;
class KTComboBoxPrivate;
class KTFooterBar;
class KTWidget;
class QAbstractItemModel;
class QListView;

class KTComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit KTComboBox(QWidget* parent = nullptr);
    ~KTComboBox() override;

    int Count() const;
    int InsertItem(int index);
    void RemoveItem(int index);
    void Clear();

    void SetItemData(int index, const QVariant& value, int role = Qt::DisplayRole);
    QVariant GetItemData(int index, int role = Qt::DisplayRole) const;

    int CurrentIndex() const;
    void SetCurrentIndex(int index);
    void RaiseItem(int index);

    // Not owned; null goes back to the kernel's plain delegate.
    void SetItemDelegate(KTComboBoxItemDelegate* delegate);
    KTComboBoxItemDelegate* ItemDelegate() const;

    void SetPopupTitle(const QString& title);
    QString PopupTitle() const;
    void SetPopupTitleBarVisible(bool visible);
    void SetFooterBarVisible(bool visible);
    KTFooterBar* FooterBar() const;
    KTWidget* Popup() const;
    QListView* PopupList() const;
    QAbstractItemModel* Model() const;

    void ShowPopup();
    void HidePopup();
    bool IsPopupVisible() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CurrentIndexChanged(int index);
    void ItemInserted(int index);
    void ItemRemoved(int index);
    void ItemDataChanged(int first, int last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCurrent(int index);
    void OnDelegateClicked(const QModelIndex& index);

    KTComboBoxPrivate* d;
};
