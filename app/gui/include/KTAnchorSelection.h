#pragma once

// Picks the anchor of the canvas size dialog, the part of the image that
// stays in place: nine cells in three rows; the cells around the chosen
// anchor show arrows pointing away from it (inward when the dialog shrinks
// the canvas in that direction). A new selection is anchored in the centre.

#include <QList>
#include <QWidget>

class KTAnchorLabel;
class QGridLayout;

class KTAnchorSelection : public QWidget
{
    Q_OBJECT

public:
    // The nine anchors counted from 0 in reading order.
    enum State {
        AS_LEFT_TOP = 0,
        AS_CENTER_TOP = 1,
        AS_RIGHT_TOP = 2,
        AS_LEFT_CENTER = 3,
        AS_CENTER_CENTER = 4,
        AS_RIGHT_CENTER = 5,
        AS_LEFT_BOTTOM = 6,
        AS_CENTER_BOTTOM = 7,
        AS_RIGHT_BOTTOM = 8
    };
    Q_ENUM(State)

    explicit KTAnchorSelection(QWidget* parent = nullptr);
    ~KTAnchorSelection() override;

    State GetState() const;
    void SetState(State state);

    // Set when the new width (height) is smaller than the current one.
    void ShrinkHorizontal(bool shrink);
    void ShrinkVertical(bool shrink);

    // The nine cells in reading order.
    QList<KTAnchorLabel*> GetCells() const;

signals:
    void StateChanged(int state);

private slots:
    void OnLeftTop();
    void OnCenterTop();
    void OnRightTop();
    void OnLeftCenter();
    void OnCenterCenter();
    void OnRightCenter();
    void OnLeftBottom();
    void OnCenterBottom();
    void OnRightBottom();
    void OnStateChanged(int state);

private:
    void LeftTopState();
    void CenterTopState();
    void RightTopState();
    void LeftCenterState();
    void CenterCenterState();
    void RightCenterState();
    void LeftBottomState();
    void CenterBottomState();
    void RightBottomState();
    // Arrows away from the anchor cell at (column, row) in its neighbours,
    // none elsewhere.
    void ApplyArrows(int column, int row);

    KTAnchorLabel* m_pLeftTop = nullptr;
    KTAnchorLabel* m_pCenterTop = nullptr;
    KTAnchorLabel* m_pRightTop = nullptr;
    KTAnchorLabel* m_pLeftCenter = nullptr;
    KTAnchorLabel* m_pCenterCenter = nullptr;
    KTAnchorLabel* m_pRightCenter = nullptr;
    KTAnchorLabel* m_pLeftBottom = nullptr;
    KTAnchorLabel* m_pCenterBottom = nullptr;
    KTAnchorLabel* m_pRightBottom = nullptr;
    QList<KTAnchorLabel*> m_cells;
    QGridLayout* m_pLayout = nullptr;
    State m_state = AS_LEFT_TOP;
    bool m_shrinkHorizontal = false;
    bool m_shrinkVertical = false;
};
