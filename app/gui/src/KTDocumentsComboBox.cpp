#include "KTDocumentsComboBox.h"

#include "KTDocumentItemDelegate.h"

#include <KTFooterBar.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QListView>
#include <QSpacerItem>

#include <functional>

namespace {

constexpr int kInfoRole = Qt::UserRole + 1;
constexpr int kDocumentRole = Qt::UserRole + 2;
constexpr int kBatchRole = Qt::UserRole + 3;
constexpr int kPopupThumbnailHeight = 30;

// Takes one connection down for its lifetime.
class ConnectionPause
{
public:
    template <typename Sender, typename Signal, typename Receiver, typename Slot>
    ConnectionPause(Sender* sender, Signal signal, Receiver* receiver, Slot slot)
        : m_reconnect([=] { QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection); })
    {
        QObject::disconnect(sender, signal, receiver, slot);
    }
    ~ConnectionPause() { m_reconnect(); }
    ConnectionPause(const ConnectionPause&) = delete;
    ConnectionPause& operator=(const ConnectionPause&) = delete;

private:
    std::function<void()> m_reconnect;
};

} // namespace

KTDocumentsComboBox::KTDocumentsComboBox(QWidget* parent) : KTComboBox(parent)
{
    SetItemDelegate(new KTDocumentItemDelegate(this));
    PopupList()->setIconSize(QSize(kPopupThumbnailHeight, kPopupThumbnailHeight));

    QWidget* content = FooterBar()->Content();
    auto* grid = new QGridLayout(content);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Maximum), 0, 0);
    auto* selectAll = new QCheckBox(content);
    selectAll->setLayoutDirection(Qt::RightToLeft);
    selectAll->setObjectName(QStringLiteral("SELECTALL"));
    selectAll->setText(tr("Select all:"));
    grid->addWidget(selectAll, 0, 1);

    connect(selectAll, &QCheckBox::stateChanged, this, &KTDocumentsComboBox::OnCheckChanged);
    connect(this, &KTComboBox::ItemDataChanged, this, &KTDocumentsComboBox::OnDataChanged);
    connect(this, &KTComboBox::ItemRemoved, this, &KTDocumentsComboBox::OnItemRemoves);
}

KTDocumentsComboBox::~KTDocumentsComboBox() = default;

void KTDocumentsComboBox::SetDataQuietly(int index, const QVariant& value, int role)
{
    ConnectionPause pause(this, &KTComboBox::ItemDataChanged, this, &KTDocumentsComboBox::OnDataChanged);
    SetItemData(index, value, role);
}

void KTDocumentsComboBox::SetDocumentName(int index, const QString& name)
{
    SetDataQuietly(index, name, Qt::DisplayRole);
}

void KTDocumentsComboBox::SetThumbnail(int index, const QImage& thumbnail)
{
    SetDataQuietly(index, thumbnail, Qt::DecorationRole);
}

void KTDocumentsComboBox::SetDocumentInfo(int index, const QString& info)
{
    SetDataQuietly(index, info, kInfoRole);
}

void KTDocumentsComboBox::SetDocumentPointer(int index, KTDocumentInterface* document)
{
    SetDataQuietly(index, QVariant::fromValue(static_cast<void*>(document)), kDocumentRole);
}

void KTDocumentsComboBox::SetBatchPointer(int index, KTBatchDocument* document)
{
    SetDataQuietly(index, QVariant::fromValue(static_cast<void*>(document)), kBatchRole);
}

void KTDocumentsComboBox::SetChecked(int index, bool checked)
{
    SetItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QString KTDocumentsComboBox::GetDocumentName(int index) const
{
    return GetItemData(index, Qt::DisplayRole).toString();
}

QString KTDocumentsComboBox::GetDocumentInfo(int index) const
{
    return GetItemData(index, kInfoRole).toString();
}

QImage KTDocumentsComboBox::GetThumbnail(int index) const
{
    return GetItemData(index, Qt::DecorationRole).value<QImage>();
}

KTDocumentInterface* KTDocumentsComboBox::GetDocumentPointer(int index) const
{
    return static_cast<KTDocumentInterface*>(GetItemData(index, kDocumentRole).value<void*>());
}

KTBatchDocument* KTDocumentsComboBox::GetBatchPointer(int index) const
{
    return static_cast<KTBatchDocument*>(GetItemData(index, kBatchRole).value<void*>());
}

bool KTDocumentsComboBox::IsChecked(int index) const
{
    return GetItemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

int KTDocumentsComboBox::IndexOfPointer(const void* pointer, int role) const
{
    if (!pointer)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        if (GetItemData(i, role).value<void*>() == pointer)
            return i;
    }
    return -1;
}

int KTDocumentsComboBox::IndexOf(KTDocumentInterface* document) const
{
    return IndexOfPointer(document, kDocumentRole);
}

int KTDocumentsComboBox::IndexOf(KTBatchDocument* document) const
{
    return IndexOfPointer(document, kBatchRole);
}

QCheckBox* KTDocumentsComboBox::GetCheckBox() const
{
    auto* grid = qobject_cast<QGridLayout*>(FooterBar()->Content()->layout());
    if (!grid)
        return nullptr;
    QLayoutItem* item = grid->itemAtPosition(0, 1);
    return item ? qobject_cast<QCheckBox*>(item->widget()) : nullptr;
}

void KTDocumentsComboBox::OnCheckChanged(int state)
{
    ConnectionPause pause(this, &KTComboBox::ItemDataChanged, this, &KTDocumentsComboBox::OnDataChanged);
    const int value = state != Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < Count(); ++i)
        SetItemData(i, value, Qt::CheckStateRole);
    // A click on the partly checked box means "all".
    if (state == Qt::PartiallyChecked) {
        if (auto* box = qobject_cast<QCheckBox*>(sender())) {
            ConnectionPause quiet(box, &QCheckBox::stateChanged, this, &KTDocumentsComboBox::OnCheckChanged);
            box->setCheckState(Qt::Checked);
        }
    }
}

void KTDocumentsComboBox::OnDataChanged(int, int)
{
    QCheckBox* box = GetCheckBox();
    if (!box)
        return;
    int checked = 0;
    for (int i = 0; i < Count(); ++i) {
        if (IsChecked(i))
            ++checked;
    }
    Qt::CheckState state = Qt::Unchecked;
    if (checked == Count())
        state = Qt::Checked;
    else if (checked > 0)
        state = Qt::PartiallyChecked;
    ConnectionPause quiet(box, &QCheckBox::stateChanged, this, &KTDocumentsComboBox::OnCheckChanged);
    box->setCheckState(state);
}

void KTDocumentsComboBox::OnItemRemoves(int)
{
    OnDataChanged(0, 0);
}
