#pragma once

// The drop-down of the move tool bar: a small frameless window with the
// fourteen align and distribute buttons and the "Align To:" choice (canvas
// or selection). Every button only emits its signal; the move tool does the
// work and sets the button states for the number of selected layers.

#include <QWidget>

class VLMenuAlignmentWidgetForm;
class QToolButton;

class VLMenuAlignmentWidget : public QWidget
{
    Q_OBJECT

public:
    enum AlignmentType { AT_CANVAS = 0, AT_SELECTION = 1 };

    explicit VLMenuAlignmentWidget(QWidget* parent = nullptr);
    ~VLMenuAlignmentWidget() override;

    int GetAlignmentType() const;

    void DisableAllAlignment();
    void SetOneRowAlignment(bool alignEnabled);
    void SetTwoRowsAlignment();
    void SetMultiPointsAlignment();
    void SetMultiRowsAlignment();

    // The button with that object name ("m_pLeftEdges", ...), or null.
    QToolButton* GetButton(const QString& objectName) const;

signals:
    void RightAlignmentClicked();
    void LeftAlignmentClicked();
    void TopAlignmentClicked();
    void BottomAlignmentClicked();
    void HorizontalAlignmentClicked();
    void VerticalAlignmentClicked();
    void RightDistributeClicked();
    void LeftDistributeClicked();
    void TopDistributeClicked();
    void BottomDistributeClicked();
    void HorizontalDistributeClicked();
    void VerticalDistributeClicked();
    void HorizontalDistributeSpacingClicked();
    void VerticalDistributeSpacingClicked();
    void AlignmentTypeChanged();

private:
    // Align, edge distribute, centre distribute, spacing.
    void SetStates(bool align, bool edges, bool centres, bool spacing);

    VLMenuAlignmentWidgetForm* m_pForm;
};
