/*
 * A standard combo box whose list follows style sheets through a QStyledItemDelegate.
 */
#include "KTCommonComboBox.h"

#include <QStyledItemDelegate>

KTCommonComboBox::KTCommonComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
}

KTCommonComboBox::~KTCommonComboBox() = default;
