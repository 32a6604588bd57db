/*
 * Lets a container switch a basic tool on and off, hand it the shared interface objects and have
 * its settings saved or loaded, without knowing its class.
 */
#pragma once

// The interface through which the essentials container drives a basic tool.

#include <QtPlugin>

class KToolBoxWidget;
class LayersWidget;
class VLActivateAction;
class VLToolBarManager;
class VLToolWidgetManager;

class ITool
{
public:
    virtual ~ITool() = default;

    virtual void Activate(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual VLActivateAction* GetActivateAction() const = 0;
    virtual void SetToolBoxWidget(KToolBoxWidget* toolBox) = 0;
    virtual void RegisterToolBar(VLToolBarManager* manager) = 0;
    virtual void RegisterToolWidget(VLToolWidgetManager* manager) = 0;
    virtual void SetLayersWidget(LayersWidget* layers) = 0;
    virtual void SaveSettings() = 0;
    virtual void LoadSettings() = 0;
    virtual void OnUIReady() = 0;
};

#define ITool_iid "ITool/1.0"
// Makes qobject_cast to ITool work for QObject classes that list it in Q_INTERFACES.
Q_DECLARE_INTERFACE(ITool, ITool_iid)
