#pragma once

// The blur tool (tool box 9, key Y): softens the current layer or its mask
// under the brush; the bar's "Strength:" sets the kernel's reach and its
// painting mode the blend of the softened pixels.

#include "VLBlurPaintFunction.h"
#include "VLRetouchTool.h"

class VLBlurTool : public VLRetouchTool
{
    Q_OBJECT

public:
    explicit VLBlurTool(QObject* parent = nullptr);
    ~VLBlurTool() override;

    void LoadSettings() override;
    void SaveSettings() override;
    VLBrushToolbarWidget* CreateToolBar() override;
    bool PreparePaintFunction(const QPointF& point) override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;

    // The bar's percent to the paint function's strength (x 255 / 100).
    static int StrengthOf(int percent);
    VLBlurPaintFunction* GetBlurPaintFunction() const { return m_function.get(); }

private:
    std::unique_ptr<VLBlurPaintFunction> m_function;
};
