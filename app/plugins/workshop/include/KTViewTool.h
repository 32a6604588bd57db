#pragma once

// A view tool (KTViewToolBase) as a plug-in object under a name and an id;
// the facade owns the tool and forwards the basic-tool interfaces to it.

#include "IDocumentViewState.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"
#include "ITool.h"
#include "VLPlugin.h"

#include <QPointer>

class KTViewToolBase;

class KTViewTool : public VLPlugin, public ITool, public IDocumentViewTool, public IDocumentViewState,
                   public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool IDocumentViewState IMainMenuActionList)

public:
    KTViewTool(KTViewToolBase* tool, const QString& name, const QString& id, QObject* parent = nullptr);
    ~KTViewTool() override;

    QString GetPluginName() const override;
    QString GetPluginID() const override;

    // Initialises the tool (its action filed under the facade's id).
    void Initialize();
    KTViewToolBase* GetTool() const;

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
    bool CanChangeDocumentState() override;
    void DocumentStateChanged(int state) override;
    QList<QAction*> GetMainMenuActions() const override;
    QList<QMenu*> GetMainMenus() const override;
    QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const override;

private:
    QPointer<KTViewToolBase> m_tool;
    QString m_name;
    QString m_id;
};
