/*
 * Turns mouse gestures into one of four marquee shapes and hands the resulting path to ApplyShape.
 * The toolbox menu's actions set m_type; a press reads it, begins the matching gesture state and
 * shows an outline item, moves reshape that item, and FinishShape builds the path from it.
 * Rectangles and ellipses finish on release, while columns and rows first wait out the
 * double-click interval, tracked by m_clickFlags and m_clickTimer. A press that BeginMove accepts
 * takes the moving path instead and ends in FinishMove. No new left press starts anything until
 * m_state is idle again.
 */
#include "VLSelectionTool.h"

#include "GeometryItem.h"
#include "KTDocumentInterface.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "RectangleItem.h"
#include "RoundedPolygonPath.h"
#include "VLActivateAction.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLSelectionToolbar.h"
#include "VLStringHelper.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>

namespace {

// Holds what differs between the shapes. Rows are reached both as type - 1 and as m_state -
// StateRect, so the row order, the type numbers and the shape states must change together.
struct MarqueeShape
{
    // Only marked for translation in the table; tr() runs at the point of use, so the static table
    // does not depend on a translator being installed.
    const char* actionText;
    const char* picture;
    const char* modeName;
    const char* historyText;
    // A key rather than a file name: Initialize registers historyImage under it, and FinishShape
    // passes the same string in the options.
    const char* historyIcon;
    const char* historyImage;
};

// By type 1 to 4.
const MarqueeShape kShapes[4] = {
    {QT_TRANSLATE_NOOP("VLSelectionTool", "Rectangle selection tool"), "theme:rect_sel.png", "Rectangle",
     QT_TRANSLATE_NOOP("VLSelectionTool", "Rectangle selection"), "VLSelectionTool:rect", "theme:rect_sel_24.png"},
    {QT_TRANSLATE_NOOP("VLSelectionTool", "Ellipse selection tool"), "theme:ellipse_sel.png", "Ellipse",
     QT_TRANSLATE_NOOP("VLSelectionTool", "Ellipse selection"), "VLSelectionTool:ellipse", "theme:ellipse_sel_24.png"},
    {QT_TRANSLATE_NOOP("VLSelectionTool", "Vertical selection tool"), "theme:vertical_line_sel.png", "Vertical",
     QT_TRANSLATE_NOOP("VLSelectionTool", "Vertical line selection"), "VLSelectionTool:vertical",
     "theme:vertical_line_sel_24.png"},
    {QT_TRANSLATE_NOOP("VLSelectionTool", "Horizontal selection tool"), "theme:horizontal_line_sel.png", "Horizontal",
     QT_TRANSLATE_NOOP("VLSelectionTool", "Horizontal line selection"), "VLSelectionTool:horizontal",
     "theme:horizontal_line_sel_24.png"},
};

} // namespace

VLSelectionTool::VLSelectionTool()
    : VLUserInteractionSelectionTool(QStringLiteral("{00000000-0000-0000-0000-000000000004}"),
                                     QStringLiteral("Selection Tool"), QString(), 1)
{
    m_movingState = StateMoving;
    m_clickTimer.setParent(this);
    // Matches the interval Qt uses to recognise a double click. The timer is not made single-shot
    // here; OnClickTimeout stops it.
    m_clickTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_clickTimer, &QTimer::timeout, this, &VLSelectionTool::OnClickTimeout);
}

VLSelectionTool::~VLSelectionTool() = default;

void VLSelectionTool::Initialize()
{
    VLUserInteractionSelectionTool::Initialize();
    KToolBoxButton* button = GetToolBoxButton();
    if (button) {
        auto* menu = new QMenu(button);
        button->setMenu(menu);
        connect(menu, &QMenu::triggered, button, [this, button](QAction* action) {
            button->setDefaultAction(action);
            // The button shows whether the tool is in effect, not the shape.
            button->setChecked(GetActivateAction() && GetActivateAction()->IsChecked());
        });
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        void (VLSelectionTool::*handlers[4])(bool) = {&VLSelectionTool::OnRect, &VLSelectionTool::OnEllipse,
                                                   &VLSelectionTool::OnVertical, &VLSelectionTool::OnHorizontal};
        for (int i = 0; i < 4; ++i) {
            // The tool owns the actions; the menu and the group only refer to them.
            auto* action = new QAction(tr(kShapes[i].actionText), this);
            action->setCheckable(true);
            action->setIconVisibleInMenu(true);
            action->setIcon(VLIconHelper::DisabledIcon(QString::fromLatin1(kShapes[i].picture)));
            menu->addAction(action);
            group->addAction(action);
            connect(action, &QAction::toggled, this, handlers[i]);
            m_actions[i] = action;
        }
        button->setDefaultAction(m_actions[0]);
        button->setChecked(false);
        button->SetShortcut(QKeySequence(Qt::Key_M));
        button->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_M));
        connect(button, &KToolBoxButton::AltenativeTrigger, this, &VLSelectionTool::OnRectangeEnable);
    }
    CreateSelectionBar();
    for (const MarqueeShape& shape : kShapes)
        KestCommand::SetIcon(QString::fromLatin1(shape.historyIcon),
                             QImage(VLStringHelper::DPIAdjustImageName(QString::fromLatin1(shape.historyImage))));
}

QAction* VLSelectionTool::GetShapeAction(int type) const
{
    return type >= 1 && type <= 4 ? m_actions[type - 1] : nullptr;
}

QString VLSelectionTool::GetModeName() const
{
    return m_type >= 1 && m_type <= 4 ? QString::fromLatin1(kShapes[m_type - 1].modeName) : QString();
}

// The type must be 1 to 4, because it indexes the table unchecked; the bar may not exist yet.
void VLSelectionTool::SetType(int type)
{
    m_type = type;
    if (m_bar)
        m_bar->SetIcon(QString::fromLatin1(kShapes[type - 1].picture));
}

// The exclusive group also sends toggled(false) to the shape being left, so here and in the three
// handlers below only the newly checked action may set the type.
void VLSelectionTool::OnRect(bool on)
{
    if (on)
        SetType(1);
}

void VLSelectionTool::OnEllipse(bool on)
{
    if (on)
        SetType(2);
}

void VLSelectionTool::OnVertical(bool on)
{
    if (on)
        SetType(3);
}

void VLSelectionTool::OnHorizontal(bool on)
{
    if (on)
        SetType(4);
}

void VLSelectionTool::OnRectangeEnable()
{
    if (m_actions[0])
        m_actions[0]->activate(QAction::Trigger);
}

// Zero stands for the rectangle. A stored 3 activates the Vertical action, whose toggled signal
// runs SetType(3); a stored 7 has no action and is kept as it is, so GetModeName returns an empty
// string and OnMousePress starts no shape.
void VLSelectionTool::RestoreShapeType(int type)
{
    QAction* action = GetShapeAction(type == 0 ? 1 : type);
    if (action) {
        action->activate(QAction::Trigger);
        // Already checked: the toggle does not come again.
        m_type = type == 0 ? 1 : type;
    } else {
        // A damaged value: the press does nothing until a shape is chosen.
        m_type = type;
    }
}

// Null when there is no outline or it is not a RectangleItem, so callers check before use.
RectangleItem* VLSelectionTool::Item() const
{
    return qobject_cast<RectangleItem*>(GetOutline());
}

// Limits a scene point to the document's area, edges included. With bounds from 0 to 800 across,
// an x of 950 becomes 800 and -20 becomes 0.
QPointF VLSelectionTool::ClampToCanvas(const QPointF& point) const
{
    KTDocumentInterface* document = GetDocument();
    const QSize size = document ? document->GetDocumentSize() : QSize();
    const QRectF bounds = VLPixelRatioRound::MapToCanvas(QRectF(0, 0, size.width(), size.height()));
    return QPointF(qBound(bounds.left(), point.x(), bounds.right()), qBound(bounds.top(), point.y(), bounds.bottom()));
}

// ---- gestures ---------------------------------------------------------------

void VLSelectionTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                   const Tablet::TabletProperties&)
{
    if (button != Qt::LeftButton || m_state != StateIdle)
        return;
    m_pressPoint = pos;
    // Moving is tried before the type check, so it does not depend on a valid shape being chosen.
    if (BeginMove(pos, StateMoving))
        return;
    if (m_type < 1 || m_type > 4)
        return;
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return;
    // Types 1 to 4 become states 2 to 5; FinishShape relies on these being StateRect to StateRow
    // in table order.
    BeginShapeGesture(m_type + 1);
    // The item made for kind 3, the ellipse, is handled through RectangleItem as well, so the
    // factory must return a type derived from it.
    auto* item = static_cast<RectangleItem*>(GeometryItem::ItemFactory(m_type == 2 ? 3 : 2));
    const QPointF clamped = ClampToCanvas(pos);
    const QSize size = document->GetDocumentSize();
    if (m_type <= 2) {
        item->setRect(QRectF(clamped, QSizeF(0, 0)));
        // The drag points keep the raw position, while the first rectangle shown uses the clamped
        // one.
        m_dragStart = pos;
        m_dragEnd = pos;
    } else if (m_type == 3) {
        // The band is laid out in document units, one wide and the full height, and then mapped
        // back, so its width follows the document rather than the view's units.
        const double x = VLPixelRatioRound::MapFromCanvas(clamped).x();
        m_band = VLPixelRatioRound::MapToCanvas(QRectF(x, 0, 1, size.height()));
        item->setRect(m_band);
    } else {
        const double y = VLPixelRatioRound::MapFromCanvas(clamped).y();
        m_band = VLPixelRatioRound::MapToCanvas(QRectF(0, y, size.width(), 1));
        item->setRect(m_band);
    }
    ShowOutline(item);
    if (m_type >= 3 && m_clickFlags == 0)
        m_clickFlags = ClickPending | ClickButtonDown;
}

void VLSelectionTool::OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                                  const Tablet::TabletProperties&)
{
    UpdateCursor(pos);
    // An exact comparison: hovering updates only the cursor, and so does a drag with a second
    // button held.
    if (buttons != Qt::LeftButton)
        return;
    switch (m_state) {
    case StateRect:
    case StateEllipse:
        UpdateDragRect(pos, lastPos);
        break;
    case StateColumn:
    case StateRow:
        if (m_clickFlags & ClickPending)
            UpdateBand(pos, lastPos);
        break;
    case StateMoving:
        FollowMove(pos);
        break;
    default:
        break;
    }
}

void VLSelectionTool::UpdateDragRect(const QPointF& pos, const QPointF& lastPos)
{
    // With Space held both corners shift by the pointer's step, so the size stays: (10,10)-(50,40)
    // moved by (5,0) becomes (15,10)-(55,40). Otherwise only the end corner follows the pointer.
    if (KestAppKeyHook::KeyState(Qt::Key_Space)) {
        const QPointF delta = pos - lastPos;
        m_dragStart += delta;
        m_dragEnd += delta;
    } else {
        m_dragEnd = pos;
    }
    if (RectangleItem* item = Item())
        item->setRect(ConstrainedDragRect(m_dragStart, m_dragEnd));
}

// Space slides the band; without it only the right or bottom edge follows. A column from 40 to 41
// with a step of 5 becomes 45 to 46 with Space and 40 to 46 without.
void VLSelectionTool::UpdateBand(const QPointF& pos, const QPointF& lastPos)
{
    const QPointF delta = pos - lastPos;
    const bool space = KestAppKeyHook::KeyState(Qt::Key_Space);
    if (m_state == StateColumn) {
        if (space)
            m_band.moveTo(m_band.left() + delta.x(), m_band.top());
        else
            m_band.setBottomRight(QPointF(m_band.right() + delta.x(), m_band.bottom()));
    } else {
        if (space)
            m_band.moveTo(m_band.left(), m_band.top() + delta.y());
        else
            m_band.setBottomRight(QPointF(m_band.right(), m_band.bottom() + delta.y()));
    }
    // Only the displayed rectangle is clamped. m_band keeps its unclamped position, so steps past
    // the canvas edge are not lost when the pointer comes back.
    if (RectangleItem* item = Item())
        item->setRect(QRectF(ClampToCanvas(m_band.topLeft()), ClampToCanvas(m_band.bottomRight())));
}

void VLSelectionTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button == Qt::RightButton) {
        if (m_state == StateIdle && HasSelection())
            OpenContextMenu(pos);
    } else if (button == Qt::LeftButton) {
        switch (m_state) {
        case StateRect:
        case StateEllipse:
            FinishShape();
            break;
        case StateColumn:
        case StateRow:
            // The first release turns pending plus button-down into pending plus waiting and
            // starts the timer. A later release finds button-down cleared and does not start it
            // again.
            if ((m_clickFlags & ClickPending) && (m_clickFlags & ClickButtonDown)) {
                m_clickFlags = (m_clickFlags & ~ClickButtonDown) | ClickWaiting;
                m_clickTimer.start();
            }
            break;
        case StateMoving:
            FinishMove(pos);
            break;
        default:
            break;
        }
    }
    // Clears the mark a double click leaves when no column or row was open, so that the next press
    // finds the flags at zero.
    if (m_clickFlags == ClickDouble)
        m_clickFlags = 0;
}

void VLSelectionTool::OnDoubleClick(const QPointF&, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton)
        return;
    m_clickFlags = ClickDouble;
    if (m_state == StateColumn || m_state == StateRow) {
        // A double click applies the column or row at once instead of waiting for the timeout.
        m_clickTimer.stop();
        FinishShape();
    }
}

void VLSelectionTool::OnClickTimeout()
{
    // Decided before the flags are cleared, since it reads them; a timeout that finds another
    // state only resets the click tracking.
    const bool apply = (m_clickFlags & ClickPending) && (m_clickFlags & ClickWaiting) &&
                       (m_state == StateColumn || m_state == StateRow);
    m_clickTimer.stop();
    m_clickFlags = 0;
    if (apply)
        FinishShape();
}

QPainterPath VLSelectionTool::BuildShapePath() const
{
    RectangleItem* item = Item();
    if (!item)
        return QPainterPath();
    QPainterPath path;
    if (m_state == StateRect) {
        const QRectF scene = item->mapRectToScene(item->rect());
        // Corners are rounded to whole scene units, so an edge at 10.4 goes to 10 and one at 20.6
        // to 21. The other shapes keep the item's own path unrounded.
        const QPointF topLeft = QPointF(scene.topLeft().toPoint());
        const QPointF bottomRight = QPointF(scene.bottomRight().toPoint());
        const QRectF whole(topLeft, bottomRight);
        const int radius = m_bar ? m_bar->GetRadius() : 0;
        if (radius != 0) {
            const QPolygonF corners(
                QVector<QPointF>{whole.bottomLeft(), whole.topLeft(), whole.topRight(), whole.bottomRight()});
            path = RoundedPolygonPath(corners, radius);
        } else {
            path.addRect(whole);
        }
    } else {
        path = item->mapToScene(item->path());
    }
    return item->mapToScene(item->mapFromScene(path));
}

void VLSelectionTool::FinishShape()
{
    if (m_state < StateRect || m_state > StateRow)
        return;
    // Must come before ReturnToIdle, because the path depends on both m_state and the outline
    // item.
    const QPainterPath path = BuildShapePath();
    ApplyOptions options;
    const MarqueeShape& shape = kShapes[m_state - StateRect];
    options.text = tr(shape.historyText);
    options.icon = QString::fromLatin1(shape.historyIcon);
    options.memoryCheck = true;
    options.copyUndoForSubtract = true;
    options.logSource = "src\\VLSelectionTool";
    options.logLine = 1082;
    options.logUnknownLine = 1107;
    // Stopped before applying, so a timeout still pending cannot act on a later gesture.
    m_clickTimer.stop();
    m_clickFlags = 0;
    ApplyShape(path, options);
    EndGesture();
    ReturnToIdle();
}

// Drops an open shape without applying it.
void VLSelectionTool::Cancel()
{
    if (m_state == StateMoving) {
        // Ends the move at the point where it was pressed, rather than where the pointer is now.
        FinishMove(m_pressPoint);
        return;
    }
    if (m_state < StateRect || m_state > StateRow)
        return;
    DropOutline();
    m_clickTimer.stop();
    m_clickFlags = 0;
    m_state = StateIdle;
    EndGesture();
}

// Completes whatever is open without a mouse release: a shape is applied as it stands, including a
// column or row still waiting, and a move ends at the current pointer position.
void VLSelectionTool::Finish()
{
    if (m_state >= StateRect && m_state <= StateRow)
        FinishShape();
    else if (m_state == StateMoving)
        FinishMove(PointerScenePos());
}

// Recomputes the rectangle from the stored drag points, so a changed constraint shows without
// waiting for the next mouse move. Columns and rows do not use those points.
void VLSelectionTool::OnConstraintKey()
{
    if (m_state == StateRect || m_state == StateEllipse) {
        if (RectangleItem* item = Item())
            item->setRect(ConstrainedDragRect(m_dragStart, m_dragEnd));
    }
}

void VLSelectionTool::OnKeyPressed(int key)
{
    HandleSelectionKey(key, true);
}

void VLSelectionTool::OnKeyReleased(int key)
{
    HandleSelectionKey(key, false);
}
