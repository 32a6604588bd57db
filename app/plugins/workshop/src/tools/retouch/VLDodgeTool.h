#pragma once

// The dodge tool (the O group at 13, first place): lightens the current
// raster layer under the brush in the bar's tonal range by its exposure.
// Never into a mask or a layer that is not raster. The burn tool
// (VLBurnTool.h) is its twin with the darkening correction.

#include "VLDodgePaintFunction.h"
#include "VLRetouchTool.h"

class VLDodgeTool : public VLRetouchTool
{
    Q_OBJECT

public:
    explicit VLDodgeTool(QObject* parent = nullptr);
    ~VLDodgeTool() override;

    void LoadSettings() override;
    void SaveSettings() override;
    VLBrushToolbarWidget* CreateToolBar() override;
    bool CanPaint(const QPointF& point) override;
    bool PreparePaintFunction(const QPointF& point) override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;

    VLDodgePaintFunction* GetDodgePaintFunction() const { return m_function.get(); }

protected:
    VLDodgeTool(const Identity& identity, bool burn, QObject* parent);

private:
    bool m_burn = false;
    std::unique_ptr<VLDodgePaintFunction> m_function;
};
