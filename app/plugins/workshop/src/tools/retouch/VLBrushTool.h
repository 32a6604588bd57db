#pragma once

// The brush tool (tool box 5, key B): paints the current preset in the
// foreground colour (the mask colours with a mask selected) at the bar's
// opacity, flow and blend mode into the current layer or its mask. Its
// plug-in wrapper is the main brush plug-in, with which the paths panel
// strokes a path.

#include "VLBrushPaintFunction.h"
#include "VLRetouchTool.h"

class VLBrushTool : public VLRetouchTool
{
    Q_OBJECT

public:
    explicit VLBrushTool(QObject* parent = nullptr);
    ~VLBrushTool() override;

    void LoadSettings() override;
    void SaveSettings() override;
    VLBrushToolbarWidget* CreateToolBar() override;
    bool PreparePaintFunction(const QPointF& point) override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;

    VLBrushPaintFunction* GetBrushPaintFunction() const { return m_function.get(); }

private:
    std::unique_ptr<VLBrushPaintFunction> m_function;
};
