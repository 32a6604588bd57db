/*
 * Offers nine clickable cells in a 3 x 3 grid for choosing an anchor position. A click reaches a
 * handler that calls SetState, SetState emits StateChanged, and this object's own OnStateChanged
 * turns the state into a column and row for ApplyArrows, which points the neighbouring cells away
 * from the chosen one. Cells are kept row by row, and the arrow layout relies on that order.
 */
#include "KTAnchorSelection.h"

#include "KTAnchorLabel.h"

#include <QGridLayout>

KTAnchorSelection::KTAnchorSelection(QWidget* parent) : QWidget(parent), m_pLayout(new QGridLayout(this))
{
    m_pLayout->setSpacing(1);
    m_pLayout->setContentsMargins(2, 2, 2, 2);
    // Members and handlers are listed row by row in the same order; index i picks member, handler
    // and grid place, so 5 is row 1, column 2, the right centre. Reordering one array alone would
    // connect a cell to a wrong state.
    KTAnchorLabel** members[] = {&m_pLeftTop,    &m_pCenterTop,    &m_pRightTop,
                                 &m_pLeftCenter, &m_pCenterCenter, &m_pRightCenter,
                                 &m_pLeftBottom, &m_pCenterBottom, &m_pRightBottom};
    void (KTAnchorSelection::*handlers[])() = {
        &KTAnchorSelection::OnLeftTop,    &KTAnchorSelection::OnCenterTop,    &KTAnchorSelection::OnRightTop,
        &KTAnchorSelection::OnLeftCenter, &KTAnchorSelection::OnCenterCenter, &KTAnchorSelection::OnRightCenter,
        &KTAnchorSelection::OnLeftBottom, &KTAnchorSelection::OnCenterBottom, &KTAnchorSelection::OnRightBottom};
    for (int i = 0; i < 9; ++i) {
        auto* cell = new KTAnchorLabel(this);
        *members[i] = cell;
        m_cells.append(cell);
        m_pLayout->addWidget(cell, i / 3, i % 3);
        connect(cell, &KTAnchorLabel::MouseClicked, this, handlers[i]);
    }
    // Connected before the first SetState, so that call can already lay out the arrows. As the
    // first connection it also runs before outside listeners are told.
    connect(this, &KTAnchorSelection::StateChanged, this, &KTAnchorSelection::OnStateChanged);
    // SetState ignores an unchanged value, so this has an effect only if m_state starts out
    // different from AS_CENTER_CENTER.
    SetState(AS_CENTER_CENTER);
}

KTAnchorSelection::~KTAnchorSelection() = default;

KTAnchorSelection::State KTAnchorSelection::GetState() const
{
    return m_state;
}

void KTAnchorSelection::SetState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit StateChanged(state);
}

void KTAnchorSelection::ShrinkHorizontal(bool shrink)
{
    if (shrink == m_shrinkHorizontal)
        return;
    m_shrinkHorizontal = shrink;
    // The cells turn their own arrows round; the kinds set by ApplyArrows stay the same.
    for (KTAnchorLabel* cell : qAsConst(m_cells))
        cell->SetShrinkHorizontal(shrink);
}

void KTAnchorSelection::ShrinkVertical(bool shrink)
{
    if (shrink == m_shrinkVertical)
        return;
    m_shrinkVertical = shrink;
    for (KTAnchorLabel* cell : qAsConst(m_cells))
        cell->SetShrinkVertical(shrink);
}

// The list is a copy, but the cells belong to this widget and mustn't be deleted by the caller.
// Index 0 is the left top, 8 the right bottom.
QList<KTAnchorLabel*> KTAnchorSelection::GetCells() const
{
    return m_cells;
}

// Clicking the cell that is already chosen emits nothing, since SetState returns early.
void KTAnchorSelection::OnLeftTop() { SetState(AS_LEFT_TOP); }
void KTAnchorSelection::OnCenterTop() { SetState(AS_CENTER_TOP); }
void KTAnchorSelection::OnRightTop() { SetState(AS_RIGHT_TOP); }
void KTAnchorSelection::OnLeftCenter() { SetState(AS_LEFT_CENTER); }
void KTAnchorSelection::OnCenterCenter() { SetState(AS_CENTER_CENTER); }
void KTAnchorSelection::OnRightCenter() { SetState(AS_RIGHT_CENTER); }
void KTAnchorSelection::OnLeftBottom() { SetState(AS_LEFT_BOTTOM); }
void KTAnchorSelection::OnCenterBottom() { SetState(AS_CENTER_BOTTOM); }
void KTAnchorSelection::OnRightBottom() { SetState(AS_RIGHT_BOTTOM); }

void KTAnchorSelection::OnStateChanged(int state)
{
    switch (state) {
    case AS_LEFT_TOP: LeftTopState(); break;
    case AS_CENTER_TOP: CenterTopState(); break;
    case AS_RIGHT_TOP: RightTopState(); break;
    case AS_LEFT_CENTER: LeftCenterState(); break;
    case AS_CENTER_CENTER: CenterCenterState(); break;
    case AS_RIGHT_CENTER: RightCenterState(); break;
    case AS_LEFT_BOTTOM: LeftBottomState(); break;
    case AS_CENTER_BOTTOM: CenterBottomState(); break;
    case AS_RIGHT_BOTTOM: RightBottomState(); break;
    default: break;
    }
}

// Arguments are the column, then the row, both from 0 to 2.
void KTAnchorSelection::LeftTopState() { ApplyArrows(0, 0); }
void KTAnchorSelection::CenterTopState() { ApplyArrows(1, 0); }
void KTAnchorSelection::RightTopState() { ApplyArrows(2, 0); }
void KTAnchorSelection::LeftCenterState() { ApplyArrows(0, 1); }
void KTAnchorSelection::CenterCenterState() { ApplyArrows(1, 1); }
void KTAnchorSelection::RightCenterState() { ApplyArrows(2, 1); }
void KTAnchorSelection::LeftBottomState() { ApplyArrows(0, 2); }
void KTAnchorSelection::CenterBottomState() { ApplyArrows(1, 2); }
void KTAnchorSelection::RightBottomState() { ApplyArrows(2, 2); }

// For the left top state (0, 0), cell 4 has steps 1 and 1 and gets AT_DOWN_RIGHT, while the chosen
// cell has steps 0 and 0 and gets AT_NONE. Cell 2 is two columns away and gets AT_NONE too.
void KTAnchorSelection::ApplyArrows(int column, int row)
{
    // Arrow kind by direction (column step + 1, row step + 1).
    static const int kinds[3][3] = {
        {KTAnchorLabel::AT_UP_LEFT, KTAnchorLabel::AT_LEFT, KTAnchorLabel::AT_DOWN_LEFT},
        {KTAnchorLabel::AT_UP, KTAnchorLabel::AT_NONE, KTAnchorLabel::AT_DOWN},
        {KTAnchorLabel::AT_UP_RIGHT, KTAnchorLabel::AT_RIGHT, KTAnchorLabel::AT_DOWN_RIGHT}};
    for (int i = 0; i < m_cells.size(); ++i) {
        const int dc = i % 3 - column;
        const int dr = i / 3 - row;
        const bool touches = qAbs(dc) <= 1 && qAbs(dr) <= 1;
        // The touches test also keeps both table indices within 0 to 2.
        m_cells[i]->SetArrowType(touches ? kinds[dc + 1][dr + 1] : KTAnchorLabel::AT_NONE);
    }
}
