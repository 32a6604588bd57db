#pragma once

// The tool box button of one tool group: it binds the button and its group
// menu to the group's tool activation actions and asks the tool group
// manager for every change of tool. A refused change leaves the button and
// its menu showing the tool that stays active.
//
// Decision recorded here: tool actions belong to the tools plug-in, which
// may delete them while the button lives (the plug-ins unload before the
// main window goes). A deleted tool is unbound: its menu entry goes, and
// when it was the button's tool the first remaining tool takes its place.

#include "KToolBoxButton.h"

class QIcon;
class VLActivateAction;
class VLButtonsContainerPrivate;

class VLButtonsContainer : public KToolBoxButton
{
    Q_OBJECT

public:
    explicit VLButtonsContainer(QWidget* parent = nullptr);
    ~VLButtonsContainer() override;

    void BindAction(VLActivateAction* tool, const QString& text, const QIcon& icon);
    // Places the button in the tool box at that grid position.
    void RegisterButton(int position);

    // The group's current tool, null when none is bound.
    VLActivateAction* GetCurrentTool() const;

private slots:
    void OnTrigger(KToolBoxButton* button);
    void OnActivated(bool on);
    void OnAction();

private:
    friend class VLButtonsContainerPrivate;
    VLButtonsContainerPrivate* d;
};
