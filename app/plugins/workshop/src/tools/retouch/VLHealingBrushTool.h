#pragma once

// The healing brush (the J group at 7, second place): picks its source as
// the clone stamp does (the pick key and a left click, in any open
// document); every stroke starts sampling at the source point and heals
// each dab against the pixels under it (VLHealingPaintFunction), one
// history row per stroke. The bar samples the current layer or all layers.

#include "VLStampTool.h"

class VLHealingBrushTool : public VLStampTool
{
    Q_OBJECT

public:
    explicit VLHealingBrushTool(QObject* parent = nullptr);
    ~VLHealingBrushTool() override;

    QString GetModeName() const override;
    void LoadSettings() override;
    void SaveSettings() override;
    VLBrushToolbarWidget* CreateToolBar() override;
    bool CheckSource() override;
    // A pick with two layers selected picks nothing.
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;

protected:
    bool AllLayers() const override;
    bool Aligned() const override { return false; }
    int BarBlendMode() const override;
    int BarOpacity() const override;
    VLStampPaintFunction* NewPaintFunction() const override;
};
