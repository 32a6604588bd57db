#pragma once

#include <QPointer>

#include <map>

class QAction;
class QActionGroup;
class QMenu;
class VLActivateAction;
class VLButtonsContainer;

class VLButtonsContainerPrivate
{
public:
    explicit VLButtonsContainerPrivate(VLButtonsContainer* owner);
    ~VLButtonsContainerPrivate();

    VLActivateAction* ToolOf(QAction* menuAction) const;
    QAction* MenuActionOf(const VLActivateAction* tool) const;
    // Shows the tool on the button: its menu entry becomes the default
    // action and the entry and the button take the tool's checked state.
    void ShowTool(VLActivateAction* tool);
    void Unbind(QObject* tool);

    VLButtonsContainer* q;
    // Menu entry to tool; the tools are owned by the tools plug-in.
    std::map<QAction*, QPointer<VLActivateAction>> m_actions;
    QMenu* m_pMenu = nullptr;
    QActionGroup* m_pActionGroup = nullptr;
    QPointer<VLActivateAction> m_pCurrentAction;
};
