#pragma once

// The option bar of the free transformation and the warp: the reference-point
// control, seven read-outs of the transformation (X and Y of the reference
// point, horizontal and vertical scale, angle, horizontal and vertical skew)
// and the buttons that apply or cancel it. It computes nothing: the tool
// writes the read-outs as texts and the bar shows them as given. The
// read-outs refuse typing; the two buttons never take the keyboard focus, so
// Return and Escape stay with the canvas.

#include <TransformationCenterPointControl.h>

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class VLTransformToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLTransformToolbar(QWidget* parent = nullptr);
    ~VLTransformToolbar() override;

    // The read-outs as point-decimal numbers; 0 for an empty text or one that
    // is not a number.
    double GetX() const;
    double GetY() const;
    double GetHScale() const;
    double GetVScale() const;
    double GetAngle() const;
    TransformationCenterPointControl::ControlState GetTransformationCenter() const;

    // Shows or hides everything but the two buttons, frame_5 and the gaps;
    // judged by what is on screen, so a hidden bar ignores a request to hide.
    void SetVisibilityComponents(bool visible);

signals:
    void Commit();
    void Cancel();
    void TransformationCenterChanged(TransformationCenterPointControl::ControlState state);

public slots:
    void SetX(const QString& text);
    void SetY(const QString& text);
    void SetWidth(const QString& text);
    void SetHeight(const QString& text);
    void SetAngle(const QString& text);
    void SetHorizontalSkew(const QString& text);
    void SetVerticalSkew(const QString& text);
    void SetTransformationCenter(TransformationCenterPointControl::ControlState state);

private:
    void BuildForm();

    TransformationCenterPointControl* m_pCenterTransform = nullptr;
    QLabel* m_pXReferenceLbl = nullptr;
    QLineEdit* m_pX = nullptr;
    QLabel* m_pYReferenceLbl = nullptr;
    QLineEdit* m_pY = nullptr;
    QLabel* m_pHScaleLbl = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QLabel* m_pVScaleLbl = nullptr;
    QLineEdit* m_pHeight = nullptr;
    QLabel* m_pAngleLbl = nullptr;
    QLineEdit* m_pAngle = nullptr;
    QLabel* m_pHSkewLbl = nullptr;
    QLineEdit* m_pHSkew = nullptr;
    QLabel* m_pVSkewLbl = nullptr;
    QLineEdit* m_pVSkew = nullptr;
    QFrame* m_separators[4] = {};
    QPushButton* m_pCommit = nullptr;
    QPushButton* m_pCancel = nullptr;
};
