/*
 * Forwards the tool interface to a TransformationToolPrivate, which holds the working state and is
 * created and deleted with the tool. Instance hands out the one object and makes it on demand,
 * while BeginFreeTransform asks the private object for permission before it starts anything. The
 * tool box, tool widget, layers and settings hooks are empty.
 */
#include "TransformationTool.h"

#include "TransformationTool_p.h"
#include "VLDiagnostics.h"
#include "VLToolBarManager.h"

#include <QPointer>

namespace {

// A QPointer turns null when the owner deletes the tool; with a plain pointer, Instance would go
// on handing out the deleted object.
QPointer<TransformationTool> g_instance;

} // namespace

TransformationTool* TransformationTool::Instance()
{
    if (!g_instance)
        g_instance = new TransformationTool;
    return g_instance;
}

TransformationTool::TransformationTool() : QObject(nullptr), d(new TransformationToolPrivate(this)) {}

TransformationTool::~TransformationTool()
{
    delete d;
    d = nullptr;
}

void TransformationTool::BeginFreeTransform(QGraphicsSceneMouseEvent* pEvent, bool embedded)
{
    if (d->CanBeginFreeTransform())
        d->FreeTransformActivated(pEvent, embedded);
}

void TransformationTool::Activate(bool active)
{
    d->Activate(active);
}

bool TransformationTool::IsActive() const
{
    return d->IsActive();
}

VLActivateAction* TransformationTool::GetActivateAction() const
{
    return d->GetActivateAction();
}

void TransformationTool::SetToolBoxWidget(KToolBoxWidget*) {}

void TransformationTool::RegisterToolBar(VLToolBarManager*)
{
    d->SetupToolBar();
}

void TransformationTool::RegisterToolWidget(VLToolWidgetManager*) {}
void TransformationTool::SetLayersWidget(LayersWidget*) {}
void TransformationTool::SaveSettings() {}
void TransformationTool::LoadSettings() {}
void TransformationTool::OnUIReady() {}

void TransformationTool::SetDocumentView(IDocumentView* view)
{
    d->SetDocumentView(view);
}
