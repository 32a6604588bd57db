#pragma once

// The program's slider: a QSlider that can report the Left and Right keys as
// a signed step instead of moving, and that records whether the user is
// moving it at the moment.
//
// The brush panels link a brush-size slider to a spin box through the
// brush-size positions (VLBrushSizeConverter): the slider's positions stand
// for sizes, so the spin box follows the slider only for the user's own
// moves, and the Left and Right keys change the size by pixels, not by
// positions. For that the slider has three public flags, read and set
// directly or through the setters:
//   m_brushFlag    the positions are brush sizes: while the user moves the
//                  slider a tool tip shows the size in pixels;
//   m_keyStepFlag  Left and Right emit KeyLeftOrRightPressed(-1 or +1, ten
//                  times that with Shift) and do not move the slider;
//   m_userChange   true while the user moves the slider: from a mouse press
//                  to its release (drags, clicks and their repeats), and
//                  during a wheel turn or a key that moves it; false inside
//                  setValue, also when a slot calls it during the user's
//                  move (a linked spin box setting the slider back).
// setValue hides QSlider's to lower the flag; call it through VLSlider (or
// connect to "setValue(int)" by name) for that to hold.

#include <QSlider>

class VLSlider : public QSlider
{
    Q_OBJECT

public:
    explicit VLSlider(QWidget* parent = nullptr);
    explicit VLSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void SetBrushFlag(bool on);
    bool GetBrushFlag() const { return m_brushFlag; }
    void SetKeyStepFlag(bool on);
    bool GetKeyStepFlag() const { return m_keyStepFlag; }
    bool IsUserChange() const { return m_userChange; }

    bool m_brushFlag = false;
    bool m_keyStepFlag = false;
    bool m_userChange = false;

public slots:
    void setValue(int value);

signals:
    void KeyLeftOrRightPressed(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnValueChanged(int value);

    int m_heldButtons = 0;
};
