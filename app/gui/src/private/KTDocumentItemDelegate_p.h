#pragma once

#include <QFont>
#include <QRect>
#include <QStyleOptionViewItem>

class KTDocumentItemDelegate;

class KTDocumentItemDelegate_p
{
public:
    explicit KTDocumentItemDelegate_p(KTDocumentItemDelegate* delegate) : q(delegate) {}

    // Where the style puts the entry's check indicator, right-aligned and
    // vertically centred in the entry.
    QRect CheckBoxRect(const QStyleOptionViewItem& option) const;
    // The name line (upper half beside the thumbnail, less the reserved
    // width on the right) and the information line below it.
    QRect TextRect(const QStyleOptionViewItem& option, int reserved) const;
    QRect InfoRect(const QStyleOptionViewItem& option, const QRect& nameLine) const;
    // The entry's thumbnail fitted into the box at its own device pixel
    // ratio.
    QImage Thumbnail(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    int TextHeight() const;

    static QFont NameFont();
    static QFont InfoFont();

    KTDocumentItemDelegate* q;
    const int leftMargin = 0;
    const int rightMargin = 3;
    const int topMargin = 0;
    const int bottomMargin = 0;
    const int spacing = 6;
    const int lineGap = 3;
};
