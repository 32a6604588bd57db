#pragma once

// A basic tool of the older kind (an object that implements ITool and
// IDocumentViewTool itself) as a plug-in object under a name and an id.
// The wrapper owns the tool and forwards both interfaces to it.

#include "IDocumentViewTool.h"
#include "ITool.h"
#include "VLPlugin.h"

#include <QPointer>

class VLOldPluginWrapper : public VLPlugin, public ITool, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool)

public:
    VLOldPluginWrapper(QObject* tool, const QString& name, const QString& id, QObject* parent = nullptr);
    ~VLOldPluginWrapper() override;

    QString GetPluginName() const override;
    QString GetPluginID() const override;

    void Activate(bool active) override;
    bool IsActive() const override;
    VLActivateAction* GetActivateAction() const override;
    void SetToolBoxWidget(KToolBoxWidget* toolBox) override;
    void RegisterToolBar(VLToolBarManager* manager) override;
    void RegisterToolWidget(VLToolWidgetManager* manager) override;
    void SetLayersWidget(LayersWidget* layers) override;
    void SaveSettings() override;
    void LoadSettings() override;
    void OnUIReady() override;
    void SetDocumentView(IDocumentView* view) override;

    QObject* GetTool() const;

private:
    QPointer<QObject> m_tool;
    ITool* m_itool = nullptr;
    IDocumentViewTool* m_viewTool = nullptr;
    QString m_name;
    QString m_id;
};
