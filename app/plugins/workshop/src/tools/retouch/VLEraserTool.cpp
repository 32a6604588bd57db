/*
 * Supplies the eraser's identity, bar and paint function, and sets that function up for a stroke.
 * The choice of what erasing means for the layer at hand is left to the base's ConfigureEraser;
 * this class adds the bar's opacity and the preset's transfer switch. It has no settings of its
 * own to load or save.
 */
#include "VLEraserTool.h"

#include "IBrush.h"
#include "IBrushTransfer.h"
#include "VLEraserToolbar.h"

#include <QCoreApplication>

namespace {

VLRetouchTool::Identity EraserIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000006}");
    identity.name = QStringLiteral("Eraser Tool");
    identity.icon = QStringLiteral("theme:eraser.png");
    identity.displayName = QCoreApplication::translate("VLEraserTool", "Eraser tool");
    identity.commandText = QCoreApplication::translate("VLEraserTool", "Eraser tool");
    identity.commandIconKey = QStringLiteral("VLEraserTool:brush");
    identity.presetFile = QStringLiteral("erasertool_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:eraser_24.png");
    identity.position = 10;
    identity.shortcut = QKeySequence(Qt::Key_E);
    return identity;
}

} // namespace

VLEraserTool::VLEraserTool(QObject* parent) : VLRetouchTool(EraserIdentity(), parent) {}

VLEraserTool::~VLEraserTool()
{
    ReleasePainter();
}

VLBrushToolbarWidget* VLEraserTool::CreateToolBar()
{
    return new VLEraserToolbar;
}

VLBrushTraceProcessor* VLEraserTool::CreateTraceProcessor()
{
    return MakeProcessor(m_function);
}

void VLEraserTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

bool VLEraserTool::PreparePaintFunction(const QPointF&)
{
    if (!m_function)
        return false;
    // Called before SetOpacity, so the bar's opacity has the last word.
    ConfigureEraser(m_function.get());
    auto* bar = qobject_cast<VLEraserToolbar*>(GetBrushToolBar());
    m_function->SetOpacity(bar ? bar->GetOpacity() : 100);
    IBrush* brush = GetCurrentPreset();
    if (!brush)
        return false;
    // A preset without the transfer interface leaves the function's switch as it was.
    if (auto* transfer = dynamic_cast<IBrushTransfer*>(brush))
        m_function->SetTransferEnabled(transfer->IsEnabled());
    return true;
}
