/*
 * Holds the combo box's parts and its current index.
 */
#pragma once

#include <QPointer>

class KTComboBox;
class KTComboBoxItemDelegate;
class KTFooterBar;
class KTWidget;
class QListView;
class QStandardItemModel;

class KTComboBoxPrivate
{
public:
    QStandardItemModel* model = nullptr;
    KTWidget* popup = nullptr;
    QListView* list = nullptr;
    KTFooterBar* footer = nullptr;
    KTComboBoxItemDelegate* plainDelegate = nullptr;
    /* Not owned: becomes null by itself when the delegate is destroyed. */
    QPointer<KTComboBoxItemDelegate> delegate;
    /* -1 while no entry is current. */
    int current = -1;
};
