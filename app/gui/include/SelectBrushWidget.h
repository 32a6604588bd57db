#pragma once

// The brush picker a brush tool pops up at the pointer: a thumbnail grid
// of the tool's brushes under size and hardness controls for the brush
// picked. A pick makes that brush current; the controls change the current
// brush directly. Showing a brush writes nothing back to it. Escape closes
// the picker, losing activation hides it.

#include <KTWidget.h>

class BrushView;
class IBrush;
class SelectBrushWidgetForm;

class SelectBrushWidget : public KTWidget
{
    Q_OBJECT

public:
    enum Property { Hardness };

    explicit SelectBrushWidget(QWidget* parent = nullptr);
    SelectBrushWidget(const QString& title, QWidget* parent);
    ~SelectBrushWidget() override;

    void ShowProperty(SelectBrushWidget::Property property, bool visible);
    void UpdateCurrentBrushParams();
    void AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    void Clear();
    IBrush* CurrentBrush() const { return m_brush; }
    void Popup(const QPoint& globalPos);
    BrushView* View() const { return m_view; }

public slots:
    void SetCurrentBrush(IBrush* brush);
    void UpdateCurrentBrush(IBrush* brush);
    void SetHardnessValue(int hardness);
    void SetSizeValue(int size);
    void SetSpacing(int spacing);

signals:
    void BrushChangeParams(IBrush* brush);
    void BrushChangeSize(IBrush* brush);
    void BrushChangeSize(int size);
    void BrushChangeHardness(IBrush* brush);
    void BrushChangeHardness(int hardness);
    void BrushChanged(IBrush* brush);

private slots:
    void BrushSelect(IBrush* brush);
    void SetSliderValue(int size);
    void SetSpinBoxValue(int position);
    void SetSpinBoxValueFromSliderPress(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void WindowDeactivated(QEvent* event) override;

private:
    void Build();
    void ConnectWrites();
    void DisconnectWrites();
    void SyncCurrBrushState();

    SelectBrushWidgetForm* m_form = nullptr;
    BrushView* m_view = nullptr;
    IBrush* m_brush = nullptr;
};
