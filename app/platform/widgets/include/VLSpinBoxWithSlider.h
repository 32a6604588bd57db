#pragma once

// An integer spin box with a drop-down slider: the small arrow at the right
// of the field opens a slider under it (also Alt+Down or F4 in the field).
// Everything else is QSpinBox: range, single step, value, suffix, button
// symbols and valueChanged(int), with QSpinBox's defaults (minimum 0,
// maximum 99, step 1, value 0).
//
// Decisions the callers rely on:
// - The open slider is a top-level pop-up window whose parent widget is the
//   spin box (GetSliderPopup()); key filters of the tools recognise an open
//   drop-down that way. It closes on a click outside, when it loses the
//   activation, and on Escape, Return or Enter.
// - SetBrushFlagForSlider(true): the slider's positions are brush-size
//   positions (VLBrushSizeConverter), so a field of 1 to 2500 px gets fine
//   steps for small brushes; the field keeps the exact size typed into it.
// - SetSliderStep(n): the slider moves in steps of n from the minimum
//   (a field of 10 to 50 with step 10 offers 10, 20, ... 50).
// - SetIgnoreWheelEvent(true): the wheel does not change the value; the
//   event goes on to the parent (a scrolling panel scrolls).
// - Only the user's moves of the slider change the value; the slider
//   follows every change of the value while it is open.

#include <QSpinBox>

#include <memory>

class VLSlider;
class VLSpinBoxWithSliderPrivate;

class VLSpinBoxWithSlider : public QSpinBox
{
    Q_OBJECT

public:
    explicit VLSpinBoxWithSlider(QWidget* parent = nullptr);
    ~VLSpinBoxWithSlider() override;

    void SetBrushFlagForSlider(bool on);
    bool GetBrushFlagForSlider() const;
    void SetIgnoreWheelEvent(bool on);
    bool GetIgnoreWheelEvent() const;
    void SetSliderStep(int step);
    int GetSliderStep() const;

    // The drop-down slider: shown under the field (above it when the screen
    // ends below), at least as wide as the field.
    void ShowSlider();
    void HideSlider();
    bool IsSliderVisible() const;
    QWidget* GetSliderPopup() const;
    VLSlider* GetSlider() const;

    // The slider position that stands for a value, and the value a position
    // gives (kept within the range).
    int SliderPositionForValue(int value) const;
    int ValueForSliderPosition(int position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class VLSpinBoxWithSliderPrivate;
    std::unique_ptr<VLSpinBoxWithSliderPrivate> d;
};
