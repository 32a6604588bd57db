#pragma once

// The crop tool's option bar while no crop frame exists: a width and a height
// in pixels (0 to 10000, " px") that fix the size of the frame about to be
// dragged, a swap button, "Clear" and "From Image". Both values at least 1
// mean a frame of exactly that size; 0 in either means a free frame.
//
// How the crop tool drives it: it creates the bar without a parent, adds it
// to VLToolBarManager, reads GetWidth() and GetHeight() when a frame starts,
// enables "From Image" (EnableFromImage) while a document is open and answers
// FromImage() by SetWidth and SetHeight with the image's size.
//
// WidthChanged and HeightChanged come whenever a value really changes, by
// typing, SetWidth/SetHeight, Clear or Swap; Swap reports the width first.

#include <QWidget>

class QLabel;
class QToolButton;
class VLSpinBoxWithSlider;

class VLCropToolbarStart : public QWidget
{
    Q_OBJECT

public:
    explicit VLCropToolbarStart(QWidget* parent = nullptr);
    ~VLCropToolbarStart() override;

    int GetWidth() const;
    int GetHeight() const;

signals:
    void FromImage();
    void WidthChanged(int width);
    void HeightChanged(int height);

public slots:
    // Negative values as 0; the field caps at 10000.
    void SetWidth(int width);
    void SetHeight(int height);
    void EnableFromImage(bool enable);
    void Clear();
    void Swap();

private:
    void BuildForm();

    QLabel* m_pPictureLabelMain = nullptr;
    VLSpinBoxWithSlider* m_pWidth = nullptr;
    VLSpinBoxWithSlider* m_pHeight = nullptr;
    QToolButton* m_pSwap = nullptr;
    QToolButton* m_pClear = nullptr;
    QToolButton* m_pFromImage = nullptr;
};
