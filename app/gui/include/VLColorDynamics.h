#pragma once

// The "Color Dynamics" page: random colour variation (foreground and
// background, hue, saturation, brightness) or steps along a gradient. Value
// edits reach the brush without an announcement; only the page's switch
// announces one.

#include "VLBrushPage.h"

struct VLColorDynamicsForm;

class VLColorDynamics : public VLBrushPage
{
    Q_OBJECT

public:
    explicit VLColorDynamics(QWidget* parent = nullptr);
    ~VLColorDynamics() override;

    void ReadBrushData(IBrush* brush) override;
    void SetEnabled(bool enabled) override;

private slots:
    void OnControlColorChanged(int index);
    void OnUseGradientChanged(bool on);
    void OnColorStepsChanged(int value);
    void OnApplyForTipChanged(bool on);
    void OnFBJitterChanged(int value);
    void OnHueJitterChanged(int value);
    void OnSaturationJitterChanged(int value);
    void OnBrightnessJitterChanged(int value);

private:
    void ConnectData();
    void DisconnectData();
    void SetDisableComponents(bool useGradient);

    VLColorDynamicsForm* m_form;
};
