#pragma once

// The "Brush Tip Shape" page: the grid of the tool's brushes and the basic
// tip settings of the current brush (flips, angle, roundness, size,
// spacing, opacity, hardness). Each change of a control is written into the
// brush at once and announced; reading a brush writes nothing back. The page
// also carries the brush stepping and the size steps of the shortcuts.

#include <QWidget>

class BrushRoundnessControl;
class BrushView;
class IBrush;
struct VLBrushTipShapeForm;

class VLBrushTipShape : public QWidget
{
    Q_OBJECT

public:
    explicit VLBrushTipShape(QWidget* parent = nullptr);
    ~VLBrushTipShape() override;

    bool AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    void Clear();
    void SetCurrentBrush(IBrush* brush);
    IBrush* GetCurrentBrush() const { return m_brush; }
    void ReadBrushData(IBrush* brush);
    void SetOnlySelection(IBrush* brush);

    void SetSize(int size);
    void SetHardness(int hardness);
    void SetSpacing(int spacing);
    void SetOpacity(int opacity);
    void SetRoundness(int roundness);
    void SetAngle(int angle);
    void SetAntialiasing(bool on);

    void SetHardnessVisibility(bool visible);
    void SetSpacingVisibility(bool visible);
    void SetOpacityVisibility(bool visible);
    void SetOpacityLabelText(const QString& text);

    void NextBrush();
    void PreviousBrush();
    void FirstBrush();
    void LastBrush();
    void IncreaseBrush();
    void ShrinkBrush();
    void Increase25Brush();
    void Shrink25Brush();

    BrushView* GetBrushView() const;
    BrushRoundnessControl* GetRoundnessControl() const { return m_roundness; }

signals:
    void BrushParameterChanged(IBrush* brush);
    void SignalSetCurrentBrush(IBrush* brush);
    void OpacityChanged(int opacity);
    void SizeChanged(int size);
    void SpacingChanged(int spacing);
    void HardnessChanged(int hardness);
    void RoundnessChanged(int roundness);
    void AngleChanged(int angle);
    void HardnessEnabled(bool enabled);

private slots:
    void SetSliderValue(int size);
    void SetSpinBoxValue(int position);
    void SetSpinBoxValueFromSliderPress(int step);
    void OnSizeChanged(int value);
    void OnHardnessChanged(int value);
    void OnSpacingChanged(int value);
    void OnFlipXChanged(bool on);
    void OnFlipYChanged(bool on);
    void OnRoundnessChanged(int value);
    void OnAngleChanged(int value);
    void OnOpacityChanged(int value);

private:
    void ConnectWrites();
    void CutWrites();
    void ConnectHardnessWrite();
    void CutHardnessWrite();
    // The size row's new value, clamped by the spin box.
    int CurrentSize() const;

    VLBrushTipShapeForm* m_form;
    BrushRoundnessControl* m_roundness;
    IBrush* m_brush = nullptr;
};
