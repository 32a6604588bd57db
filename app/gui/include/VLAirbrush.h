#pragma once

// The "Airbrush" page: the airbrush intensity and what drives it, edited
// straight in the brush's airbrush.

#include "VLBrushPage.h"

struct VLAirbrushForm;

class VLAirbrush : public VLBrushPage
{
    Q_OBJECT

public:
    explicit VLAirbrush(QWidget* parent = nullptr);
    ~VLAirbrush() override;

    void ReadBrushData(IBrush* brush) override;
    void SetEnabled(bool enabled) override;

private slots:
    void OnAirbrushIntencityChanged(int value);
    void OnControlAirbrushChanged(int index);

private:
    void ConnectData();
    void DisconnectData();

    VLAirbrushForm* m_form;
};
