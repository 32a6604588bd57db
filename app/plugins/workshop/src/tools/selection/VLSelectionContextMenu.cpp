/*
 * Builds the shared menu and keeps the layers panel's action in its slot. Construction, GetMenu
 * and the show slot all go through FollowLayersPanel, so a replaced panel is picked up before the
 * menu is handed out or opened.
 */
#include "VLSelectionContextMenu.h"

#include "LayersWidget.h"
#include "VLCommonInfo.h"

#include <QMenu>

VLSelectionContextMenu* VLSelectionContextMenu::Instance()
{
    // Kept until the process ends: other tools hold entries in its menu.
    static VLSelectionContextMenu* instance = new VLSelectionContextMenu;
    return instance;
}

VLSelectionContextMenu::VLSelectionContextMenu() : m_menu(new QMenu)
{
    m_menu->setObjectName(VLCommonInfo::getMenuAlignmentObjectName());
    m_menu->addSeparator();
    m_lead = m_menu->addSeparator();
    FollowLayersPanel();
    connect(this, &VLSelectionContextMenu::ShowSelectionContextMenu, this,
            &VLSelectionContextMenu::OnShowSelectionContextMenu);
}

VLSelectionContextMenu::~VLSelectionContextMenu()
{
    delete m_menu;
}

void VLSelectionContextMenu::FollowLayersPanel() const
{
    LayersWidget* layers = LayersWidget::GetInstance();
    auto* viaCopy = const_cast<QAction*>(layers ? layers->GetLayerViaCopyAction() : nullptr);
    if (viaCopy == m_viaCopy.data())
        return;
    // The QPointer reads null once the old action has been deleted, and a deleted QAction leaves
    // its menus by itself, so only one that still lives has to be removed.
    if (m_viaCopy)
        m_menu->removeAction(m_viaCopy);
    m_viaCopy = viaCopy;
    // Between the two leading separators.
    if (viaCopy)
        m_menu->insertAction(m_lead, viaCopy);
}

QMenu* VLSelectionContextMenu::GetMenu() const
{
    FollowLayersPanel();
    return m_menu;
}

void VLSelectionContextMenu::OnShowSelectionContextMenu(QPoint pos)
{
    FollowLayersPanel();
    m_menu->popup(pos);
}
