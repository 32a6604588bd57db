#pragma once

// The "Dual Brush" page: the second tip (picked in a grid of the tool's
// brushes), the mode that combines it with the main tip, and the second
// tip's size, spacing, scatter and flips. The on/off flag and the second tip
// are the page's own state, given to every brush that becomes current; the
// second tip's settings live in the second tip brush itself.
//
// While the active tool does not offer the page (SetOffered(false)), no
// brush is given the flag or the tip and the current brush's dual part is
// switched off; the page keeps its flag and tip for the tool that offers it.

#include <QWidget>

class BrushView;
class IBrush;
struct VLDualBrushForm;

class VLDualBrush : public QWidget
{
    Q_OBJECT

public:
    explicit VLDualBrush(QWidget* parent = nullptr);
    ~VLDualBrush() override;

    bool AddBrush(IBrush* brush);
    void Clear();
    void RemoveBrush(IBrush* brush);
    void SetCurrentBrush(IBrush* brush);
    void ReadBrushData(IBrush* brush);
    void SetEnabled(bool on);
    void LoadDualBrushSettings(bool on, int index);
    void SetOnlySelection(IBrush* brush);
    void SetOffered(bool offered);
    bool IsOffered() const { return m_offered; }

    IBrush* GetCurrentBrush() const { return m_brush; }
    IBrush* GetDualBrush() const { return m_tip; }
    bool IsDualBrushOn() const { return m_on; }
    BrushView* GetBrushView() const;

signals:
    void EnabledDynamics(bool enabled);
    void BrushParameterChanged(IBrush* brush);
    void DualBrushEnableChanged(bool on);
    void DualBrushPatternChanged(int index);

private slots:
    void SetSliderValue(int size);
    void SetSpinBoxValue(int position);
    void SetSpinBoxValueFromSliderPress(int step);
    void OnSizeChanged(int value);
    void OnSpacingChanged(int value);
    void OnScatterChanged(int value);
    void OnFlipXChanged(bool on);
    void OnFlipYChanged(bool on);
    void OnBlendModeChanged(int index);
    void OnDualBrushPatternChanged(IBrush* tip);

private:
    void ConnectData();
    void DisconnectData();
    void ShowTipSettings(IBrush* tip);
    // The flag and the tip into the brush (when offered), announced.
    bool GiveDualBrush(IBrush* brush, bool announce);

    VLDualBrushForm* m_form;
    IBrush* m_brush = nullptr;
    IBrush* m_tip = nullptr;
    bool m_on = false;
    bool m_offered = true;
};
