#pragma once

// The free transform and warp tool: one process-wide object registered as
// the basic tool "Transform tool". It frames the target (a layer or its
// mask, several layers, or the selection mask), streams every change of the
// frame to the transformation thread for the live preview and commits or
// cancels through it; outside a transformation its rotation and flip entries
// change the document in one step. The implementation lives in
// TransformationToolPrivate.

#include "IDocumentViewTool.h"
#include "ITool.h"

#include <QObject>

class QGraphicsSceneMouseEvent;
class TransformationToolPrivate;

class TransformationTool : public QObject, public ITool, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool)

public:
    // The single tool, made with no parent on first use; whoever registers
    // it owns it (the plug-in wrapper), and the next call after its deletion
    // makes a new one.
    static TransformationTool* Instance();
    ~TransformationTool() override;

    // Starts a free transform when the target can be transformed: with the
    // press that asked for it (the move tool) or, for an embedded image just
    // placed, with no event and embedded true.
    void BeginFreeTransform(QGraphicsSceneMouseEvent* pEvent, bool embedded);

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

    TransformationToolPrivate* GetPrivate() const { return d; }

private:
    TransformationTool();
    TransformationToolPrivate* d;
};
