#pragma once

// A row painter made of elements (KTItemViewElement) laid out from left to
// right: check boxes, pictures and texts, each showing one data role. Views
// ask it where each element lies (GetElementGeometry) and which element is
// under a point (HitTest), so clicks on a check box or a picture can be told
// apart from clicks on the name.
//
// Decisions recorded here:
// - Types: 0 no thumbnails, 1 small (24 px), 2 medium (40 px), 3 large
//   (64 px); the row is as high as its highest element plus 3 px above and
//   below, elements stand 4 px apart inside 3 px side margins.
// - Elements with no width (a picture without thumbnails, an empty fixed
//   text) take no room and are never hit.
// - The delegate owns its elements.

#include <QStyledItemDelegate>
#include <QVector>

class KTItemViewElement;

class KTItemViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int Margin = 3;
    static constexpr int Spacing = 4;

    explicit KTItemViewDelegate(QObject* parent = nullptr);
    ~KTItemViewDelegate() override;

    void SetType(int type);
    int GetType() const;
    static int ThumbnailSize(int type);

    // Appends the element after the others and takes ownership of it.
    void AddElement(KTItemViewElement* element);
    int ElementCount() const;
    KTItemViewElement* Element(int element) const;

    // The index of the element under the point, -1 when none.
    int HitTest(const QPoint& point, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect GetElementGeometry(int element, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QVector<QRect> Layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int m_type = 0;
    QVector<KTItemViewElement*> m_elements;
};
