#pragma once

// The spot healing tool (the J group at 7, first place): a stroke shows as
// a half-transparent mark in the foreground colour; when it ends, the
// marked pixels are filled from their surroundings (SpotHealingJob) and the
// change is one history row. The mark never reaches the layer.

#include "VLBrushPaintFunction.h"
#include "VLImage.h"
#include "VLRetouchTool.h"

#include <QRect>

// One healing run over a painted area of a layer: the layer's pixels under
// the area grown by 3 (cut to the layer) are copied, inpainted three times
// where the mark lies, and kept only inside the selection when there is one.
class SpotHealingJob
{
public:
    SpotHealingJob(KTDocumentInterface* document, uint layer, const QRect& area);
    void Run();

    VLImageRGBA32 workImage;   // the healed pixels
    VLImageRGBA32 beforeImage; // the same pixels before healing
    QRect beforeRect;
    QRect workRect;
    QRect grownArea;           // canvas coordinates
    QRect layerRect;
    QRect area;

private:
    KTDocumentInterface* m_document;
    uint m_layer;
};

class VLSpotHealingTool : public VLRetouchTool
{
    Q_OBJECT

public:
    explicit VLSpotHealingTool(QObject* parent = nullptr);
    ~VLSpotHealingTool() override;

    QString GetModeName() const override { return QStringLiteral("Spot"); }
    VLBrushToolbarWidget* CreateToolBar() override;
    bool CanPaint(const QPointF& point) override;
    void CommitPaint(bool mask, int layer, bool flag = false) override;
    bool PreparePaintFunction(const QPointF& point) override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;

private:
    std::unique_ptr<VLBrushPaintFunction> m_function;
};
