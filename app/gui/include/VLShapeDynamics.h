#pragma once

// The "Shape Dynamics" page: size, angle and roundness jitter, what drives
// each, and the minimum size and roundness, edited straight in the brush's
// shape dynamics.

#include "VLBrushPage.h"

struct VLShapeDynamicsForm;

class VLShapeDynamics : public VLBrushPage
{
    Q_OBJECT

public:
    explicit VLShapeDynamics(QWidget* parent = nullptr);
    ~VLShapeDynamics() override;

    void ReadBrushData(IBrush* brush) override;
    void SetEnabled(bool enabled) override;

private slots:
    void OnSizeJitterChanged(int value);
    void OnMinSizeChanged(int value);
    void OnAngleJitterChanged(int value);
    void OnRoundnessJitterChanged(int value);
    void OnMinRoundnessChanged(int value);
    void OnControlSizeChanged(int index);
    void OnControlAngleChanged(int index);
    void OnControlRoundnessChanged(int index);

private:
    void ConnectData();
    void DisconnectData();

    VLShapeDynamicsForm* m_form;
};
