#pragma once

// The option bar of the red-eye tool: its picture and the correction level
// (0.01 to 10 in steps of 0.1, 1 at first), which the tool reads.

#include <QWidget>

class QDoubleSpinBox;

class VLRedEyeToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLRedEyeToolbar(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLRedEyeToolbar() override;

    double GetIntensity() const;
    // Kept within 0.01 to 10.
    void SetIntensity(double level);

private:
    QDoubleSpinBox* m_pIntensity = nullptr;
};
