#pragma once

// The gradient fill dialog of a gradient fill layer: the gradient (a
// picture on a button over a checkerboard; pressing it runs the gradient
// editor), style (Linear, Circular, Diamond, Angle), angle (a dial and a
// spin box, -180 to 180, -90 at first), scale (1 to 1000 %), Draw Outside
// and Reverse. The owner reads the values with the getters and follows the
// signals; the setters emit only for a value that differs from the shown
// one. The editor's preset list comes from the one preset store and goes
// back to it each time the editor closes; the editor itself belongs to the
// main window and outlives the dialog.

#include "KTDialog.h"

#include <QBrush>
#include <QColor>
#include <QPair>
#include <QPointer>
#include <QVector>

class BrushRoundnessControl;
class KTCommonComboBox;
class QCheckBox;
class QSpinBox;
class QToolButton;
class VLGradient;
#include "VLGradientEditor.h"

class VLGradientFillDialog : public KTDialog
{
    Q_OBJECT

public:
    enum GradientStyle { Linear = 0, Circular = 1, Diamond = 2, Angle = 3 };

    explicit VLGradientFillDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLGradientFillDialog() override;

    QVector<QPair<double, QColor>> GetGradient() const;
    int GetGradientStyle() const;
    int GetAngle() const;
    double GetScale() const;
    bool IsReverse() const;
    bool IsDrawOutside() const;

    void SetGradientStyle(int style);
    void SetAngle(int angle);
    void SetScale(int scale);
    void SetReverse(bool on);
    void SetDrawOutside(bool on);
    void SetCurrentIndex(int index);
    void SetUserGradient(const VLGradient& gradient);
    // The editor's list, index and gradient become its restore point.
    void UpdateStoredData();

    VLGradientEditor* GetEditor() const { return m_pEditor; }
    QToolButton* GetGradientButton() const { return m_pGradients; }
    BrushRoundnessControl* GetAngleControl() const { return m_pAngleControl; }

signals:
    void StyleChanged(int style);
    void AngleChanged(int angle);
    void ScaleChanged(int scale);
    void ReverseChanged(bool on);
    void DrawOutsideChanged(bool on);
    void GradientChanged();
    void GrdaientEditorRejected();
    void GrdaientEditorAccepted();

private slots:
    void OnGradientToggled(bool checked);
    void OnGradientChanged();
    void OnAccepted();
    void OnRejected();

private:
    void BuildForm();
    void FillStyleList();
    void CreateBackgroundBrush();
    void LoadGradients();
    void SaveGradients();

    QBrush m_backgroundBrush;
    QPointer<VLGradientEditor> m_pEditor;
    QToolButton* m_pGradients = nullptr;
    KTCommonComboBox* m_pStyleComboBox = nullptr;
    BrushRoundnessControl* m_pAngleControl = nullptr;
    QSpinBox* m_pAngleSpn = nullptr;
    QSpinBox* m_pScaleSpn = nullptr;
    QCheckBox* m_pDrawOutside = nullptr;
    QCheckBox* m_pReverse = nullptr;
};
