/*
 * Builds the parts that the preset dialogs share: a right-aligned Ok/Cancel row for a grid, and a
 * combo of groups whose entries carry the group's UID under IdentifierRole, so that a group is
 * found again by UID and not by its name.
 */
#include "KTStyleDialogForms.h"

#include <KTCommonComboBox.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>

namespace KTStyleDialogForms {

QDialogButtonBox* AddButtonBox(QWidget* content, QGridLayout* grid, int row, int columns)
{
    auto* line = new QHBoxLayout;
    line->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content);
    box->setObjectName(QStringLiteral("m_pButtonBox"));
    line->addWidget(box);
    grid->addLayout(line, row, 0, 1, columns);
    return box;
}

void FillGroups(KTCommonComboBox* groups)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager)
        return;
    for (KTStyleGroup* group : manager->GetGroups()) {
        groups->addItem(QIcon(), group->GetName());
        groups->setItemData(groups->count() - 1, group->GetUID(), IdentifierRole);
    }
}

void SelectByIdentifier(KTCommonComboBox* combo, const QString& uid)
{
    // findData returns -1 for a UID that no entry has, which leaves the combo with nothing
    // selected.
    combo->setCurrentIndex(combo->findData(uid, IdentifierRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace KTStyleDialogForms
