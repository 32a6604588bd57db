#pragma once

// One part of an item-view row painted by KTItemViewDelegate: a check box, a
// picture or a text, showing the value of one data role of the row.
//
// Size policy: Fixed (0) elements take the width their content needs;
// Expanding (1) elements share the width that is left. Check boxes and
// pictures are Fixed, texts Expanding, unless set otherwise.

#include <QRect>
#include <QStyleOptionViewItem>

class KTItemViewDelegate;
class QPainter;

class KTItemViewElement
{
public:
    enum SizePolicy { Fixed = 0, Expanding = 1 };

    KTItemViewElement(int dataRole, int sizePolicy);
    virtual ~KTItemViewElement();

    void SetDataRole(int role);
    int GetDataRole() const;
    void SetSizePolicy(int policy);
    int GetSizePolicy() const;

    // The width the element needs and the height of its content, in a row
    // of the delegate (whose thumbnail type may count).
    virtual int Width(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const = 0;
    virtual int Height(const KTItemViewDelegate& delegate, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const = 0;
    virtual void Paint(const KTItemViewDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index, const QRect& rect) const = 0;

private:
    int m_role;
    int m_policy;
};
