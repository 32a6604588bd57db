#pragma once

// The eraser tool (tool box 10, key E): takes pixels away along the stroke,
// paints the background colour where transparent pixels are locked and the
// mask background into a mask, at the eraser bar's opacity. The pen's
// eraser end paints as its tip does while this tool is active.

#include "VLBrushPaintFunction.h"
#include "VLRetouchTool.h"

class VLEraserTool : public VLRetouchTool
{
    Q_OBJECT

public:
    explicit VLEraserTool(QObject* parent = nullptr);
    ~VLEraserTool() override;

    bool HandlesEraserAsPointer() const override { return true; }
    VLBrushToolbarWidget* CreateToolBar() override;
    bool PreparePaintFunction(const QPointF& point) override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;

    VLEraserPaintFunction* GetEraserPaintFunction() const { return m_function.get(); }

private:
    std::unique_ptr<VLEraserPaintFunction> m_function;
};
