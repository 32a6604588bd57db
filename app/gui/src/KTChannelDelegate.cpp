/*
 * Lays out a channel row as four elements in a fixed order: check box, picture, name and shortcut
 * text. Clicks and in-place renaming both rely on that order, so adding or moving an element means
 * updating the numbers used here and in the list view.
 */
#include "KTChannelDelegate.h"

#include <KTChannelModel.h>
#include <KTItemViewCheckBoxElement.h>
#include <KTItemViewPictureElement.h>
#include <KTItemViewTextElement.h>

#include <QLineEdit>

KTChannelDelegate::KTChannelDelegate(double ratio, Type type, KTColorTransformBase* transform, QObject* parent)
    : KTItemViewDelegate(parent), m_ratio(ratio), m_transform(transform)
{
    SetType(type);
    AddElement(new KTItemViewCheckBoxElement(Qt::CheckStateRole));
    auto* picture = new KTItemViewPictureElement(Qt::DecorationRole);
    // Without thumbnails the picture ignores the canvas ratio and stays square.
    picture->SetRatio(type == NoThumbnails ? 1.0 : ratio);
    AddElement(picture);
    AddElement(new KTItemViewTextElement(Qt::DisplayRole));
    auto* shortcut = new KTItemViewTextElement(KTChannelModel::ShortcutTextRole);
    shortcut->SetSizePolicy(0);
    AddElement(shortcut);
}

int KTChannelDelegate::MouseClick(const QPoint& point, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // The shift by one makes the check box, element 0, come back as 1, the value the list view
    // tests for.
    return HitTest(point, option, index) + 1;
}

QWidget* KTChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return new QLineEdit(parent);
}

void KTChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

void KTChannelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && model && index.isValid())
        model->setData(index, line->text(), Qt::EditRole);
}

void KTChannelDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    // Element 2 is the name, so the line edit covers the name and leaves the rest of the row
    // visible.
    editor->setGeometry(GetElementGeometry(2, option, index));
}
