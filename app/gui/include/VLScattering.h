#pragma once

// The "Scattering" page: how far the dabs are thrown off the stroke and what
// drives it, edited straight in the brush's scattering.

#include "VLBrushPage.h"

struct VLScatteringForm;

class VLScattering : public VLBrushPage
{
    Q_OBJECT

public:
    explicit VLScattering(QWidget* parent = nullptr);
    ~VLScattering() override;

    void ReadBrushData(IBrush* brush) override;
    void SetEnabled(bool enabled) override;

private slots:
    void OnScatterChanged(int value);
    void OnControlScatterChanged(int index);

private:
    void ConnectData();
    void DisconnectData();

    VLScatteringForm* m_form;
};
