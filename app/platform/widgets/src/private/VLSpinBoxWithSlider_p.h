/*
 * Ties a spin box to a slider in a drop-down frame: the frame and the private part each point back
 * to their owner, and the private part also reaches the button and the frame.
 */
#pragma once

#include "VLSpinBoxWithSlider.h"

#include <QFrame>

class QToolButton;
class VLSlider;

// The drop-down of the field: a frameless pop-up window holding the slider.
class VLSpinBoxSliderPopup : public QFrame
{
    Q_OBJECT

public:
    explicit VLSpinBoxSliderPopup(VLSpinBoxWithSlider* owner);

    VLSlider* Slider() const { return m_slider; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    VLSpinBoxWithSlider* m_owner;
    VLSlider* m_slider;
};

class VLSpinBoxWithSliderPrivate
{
public:
    explicit VLSpinBoxWithSliderPrivate(VLSpinBoxWithSlider* owner);

    static VLSpinBoxWithSliderPrivate* Get(VLSpinBoxWithSlider* owner);

    void LayOutButton();
    void SyncSlider();
    void OnSliderMoved(int position);

    VLSpinBoxWithSlider* q;
    // This pointer and the popup start null, so code that can run before they are assigned must
    // test them.
    QToolButton* button = nullptr;
    VLSpinBoxSliderPopup* popup = nullptr;
    bool brushFlag = false;
    bool ignoreWheel = false;
    int sliderStep = 1;
    bool layingOut = false;
};
