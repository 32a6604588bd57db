#pragma once

// The channels list's row painter, made of ready elements: the visibility
// check box (element 0), the thumbnail (1), the name (2) and the shortcut
// text (3). Configured once at construction; the list makes a new one for
// every thumbnail size, canvas ratio or colour transform. User channels are
// renamed in place through the model, without an undo step.

#include <KTItemViewDelegate.h>

class KTColorTransformBase;

class KTChannelDelegate : public KTItemViewDelegate
{
    Q_OBJECT
public:
    // The same four values as the layer rows' thumbnail type.
    enum Type {
        NoThumbnails = 0,
        SmallThumbnails = 1,
        MediumThumbnails = 2,
        LargeThumbnails = 3,
    };

    KTChannelDelegate(double ratio, Type type, KTColorTransformBase* transform, QObject* parent = nullptr);

    double GetRatio() const { return m_ratio; }
    KTColorTransformBase* GetColorTransform() const { return m_transform; }
    // 0 nothing, 1 check box, 2 picture, 3 name, 4 shortcut text.
    int MouseClick(const QPoint& point, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    double m_ratio;
    KTColorTransformBase* m_transform;
};
