#pragma once

// A menu tool (KTMenuModalToolBase) as a plug-in object under a name and
// an id; the facade owns the tool, hands it the current view and answers
// its menu entries.

#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"
#include "VLPlugin.h"

#include <QPointer>

class KTMenuModalToolBase;

class KTMenuModalTool : public VLPlugin, public IDocumentViewTool, public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool IMainMenuActionList)

public:
    KTMenuModalTool(KTMenuModalToolBase* tool, const QString& name, const QString& id, QObject* parent = nullptr);
    ~KTMenuModalTool() override;

    QString GetPluginName() const override;
    QString GetPluginID() const override;
    KTMenuModalToolBase* GetTool() const;

    void SetDocumentView(IDocumentView* view) override;
    QList<QAction*> GetMainMenuActions() const override;
    QList<QMenu*> GetMainMenus() const override;
    QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const override;

private:
    QPointer<KTMenuModalToolBase> m_tool;
    QString m_name;
    QString m_id;
};
