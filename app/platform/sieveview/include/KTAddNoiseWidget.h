/*
 * The controls themselves hold the settings: GetValue reads them, SetValue and Reset write them,
 * and MakeKernel copies them into the processing function.
 */
#pragma once

// The settings of Add noise: amount, distribution, monochromatic, seed.

#include "KTFilterWidgetBase.h"

#include <KTAddNoiseProcessing.h>

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

class KTAddNoiseWidget : public KTFilterWidget
{
    Q_OBJECT

public:
    explicit KTAddNoiseWidget(Form form, QWidget* parent = nullptr);
    ~KTAddNoiseWidget() override;

    KTAddNoiseProcessing::Params GetValue() const;
    void SetValue(const KTAddNoiseProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private slots:
    void OnControlChanged();

private:
    QSlider* m_amountSlider = nullptr;
    QSpinBox* m_amount = nullptr;
    QComboBox* m_distribution = nullptr;
    QCheckBox* m_monochromatic = nullptr;
    QSpinBox* m_seed = nullptr;
    // True while SetValue or Reset writes the controls, so OnControlChanged does not report those
    // writes as the user's edits.
    bool m_loading = false;
};
