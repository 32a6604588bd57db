// The frame of the text tool (TextToolPrivate): its outline and handles, and
// the resizing of the text area.

#include "TextTool_p.h"

#include "ControlNode.h"
#include "KTDocumentInterface.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by handle number, which runs row by row: 0 to 2 along the top, 3 left, 4 right, 5 to 7
// along the bottom. CreateFrameHandles, ResizeTextArea and FitAreaToFont count the same way, so a
// change of order has to be made in all of them.
const Qt::CursorShape kHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                           Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                           Qt::SizeVerCursor,   Qt::SizeFDiagCursor};

} // namespace

// ---- the frame -----------------------------------------------------------------------------

QTransform TextToolPrivate::StretchedTransform(int layer) const
{
    KTDocumentInterface* document = GetDocument();
    const bool text = IsTextLayer(layer);
    const double hs = text ? document->GetHorizontalStretch(uint(layer)) * 0.01 : 1.0;
    const double vs = text ? document->GetVerticalStretch(uint(layer)) * 0.01 : 1.0;
    // Stretch values are percentages, so 200 becomes a factor of 2. Qt applies the left factor
    // first: the area is stretched in its own coordinates and only then placed by the text's
    // transform.
    return QTransform::fromScale(hs, vs) * m_helper.GetTransform().toTransform();
}

void TextToolPrivate::DrawTextFrame(bool clearFirst, bool skipOutline)
{
    if (clearFirst)
        ClearOverlays();
    if (!GetScene())
        return;
    const int layer = GetCurrentLayerIndex();
    // Drawing can change m_area: while editing it is first brought up to the font's minimum size,
    // so outline and handles show the corrected rectangle.
    if (m_editing && IsTextLayer(layer))
        m_area = FitAreaToFont(GetDocument()->GetLayerFont(uint(layer)), m_area);
    QTransform t = m_helper.GetTransform().toTransform();
    const bool warped = m_editing && m_helper.GetStyle() != 0;
    if (!skipOutline) {
        QPainterPath outline;
        if (m_editing || (m_dragStart.isNull() && m_dragEnd.isNull())) {
            QRect r = m_area;
            if (m_handleUnderPointer < 0)
                r.moveTopLeft(QPoint(0, 0));
            outline = m_helper.GetTextArea(m_area.topLeft(), r);
        } else {
            // While a new area is being dragged out, it is rebuilt from the two drag points in
            // whichever direction they lie. From (80, 60) to (20, 10) gives the corner (20, 10)
            // and a size of 60 by 50.
            m_area = QRect(std::min(m_dragStart.x(), m_dragEnd.x()), std::min(m_dragStart.y(), m_dragEnd.y()),
                           std::abs(m_dragEnd.x() - m_dragStart.x()), std::abs(m_dragEnd.y() - m_dragStart.y()));
            outline.addRect(m_area);
            t = QTransform();
        }
        AddOverlay(outline, warped ? 1 : 3);
    }
    // Handles belong only to unwarped text that is being edited.
    if (warped || !m_editing)
        return;
    DrawFrameHandles(StretchedTransform(layer));
}

void TextToolPrivate::DrawFrameHandles(const QTransform& transform)
{
    // The old handles go first, even without a scene, so repeated drawing does not pile them up.
    ClearFrameHandles();
    QGraphicsScene* scene = GetScene();
    if (!scene)
        return;
    for (ControlNode* node : CreateFrameHandles(m_area, m_pixelRatio, transform, m_helper.IsTextOutsideArea())) {
        m_handleItems.append(node);
        scene->addItem(node);
    }
}

QList<ControlNode*> TextToolPrivate::CreateFrameHandles(const QRect& rect, double ratio, const QTransform& transform,
                                                        bool overflow) const
{
    // Uses x + w, not QRect::right(), which is one less. A rectangle at (10, 20) of 100 by 40 has
    // handle 4 at (110, 40).
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QPointF points[8] = {{x, y},         {x + w * 0.5, y},     {x + w, y},         {x, y + h * 0.5},
                               {x + w, y + h * 0.5}, {x, y + h}, {x + w * 0.5, y + h}, {x + w, y + h}};
    QList<ControlNode*> nodes;
    for (int position = 0; position < 8; ++position) {
        auto* node = new ControlNode;
        // When text runs out of the area, the bottom right handle becomes a larger overflow mark.
        // Its rectangle starts at the corner, while the others are centred on their point.
        if (position == 7 && overflow) {
            node->setRect(QRectF(0, 0, 11, 11));
            node->setOverflowMark(true);
        } else {
            node->setRect(QRectF(-3.5, -3.5, 7, 7));
        }
        node->useShapeAsBoundRect(true);
        node->setNodeColors(Qt::white, Qt::white, Qt::white);
        node->useInverseColor(true);
        // Only the position goes through the transform, so handles keep their size when the text
        // is stretched or scaled.
        node->setPos(transform.map(points[position]) / ratio);
        node->setFlag(QGraphicsItem::ItemIsMovable, false);
        node->setFlag(QGraphicsItem::ItemIsSelectable, false);
        // UpdateHandleHover reads this number back to learn which handle it has found.
        node->setProperty("nodePosition", position);
        nodes.append(node);
    }
    return nodes;
}

void TextToolPrivate::ClearFrameHandles()
{
    for (QGraphicsItem* item : qAsConst(m_handleItems)) {
        // An item in a scene belongs to that scene, so it is taken out before being deleted here.
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    m_handleItems.clear();
}

void TextToolPrivate::UpdateHandleHover(const QPointF& scenePos)
{
    if (!IsTextLayer(GetCurrentLayerIndex()) || !GetScene())
        return;
    ControlNode* node = nullptr;
    for (QGraphicsItem* item : GetScene()->items(scenePos)) {
        node = dynamic_cast<ControlNode*>(item);
        if (node && m_handleItems.contains(item))
            break;
        // Reset on every miss, so that another tool's node or a plain item is not taken for a
        // handle when the loop runs out.
        node = nullptr;
    }
    if (node) {
        const int position = node->property("nodePosition").toInt();
        const Qt::CursorShape shape = position >= 0 && position < 8 ? kHandleCursors[position] : Qt::ArrowCursor;
        const QCursor* present = QGuiApplication::overrideCursor();
        if (!present || present->shape() != shape) {
            // Override cursors form a stack. Changing the top one instead of adding another lets a
            // single restore end the hover.
            if (present)
                QGuiApplication::changeOverrideCursor(QCursor(shape));
            else
                QGuiApplication::setOverrideCursor(QCursor(shape));
        }
        m_handleUnderPointer = position;
    } else {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        m_handleUnderPointer = -1;
    }
}

void TextToolPrivate::ResizeTextArea(const QPoint& point)
{
    const int layer = GetCurrentLayerIndex();
    if (!GetDocument() || !IsTextLayer(layer))
        return;
    bool invertible = false;
    const QTransform inverse = StretchedTransform(layer).inverted(&invertible);
    // A stretch of 0 cannot be undone, so the pointer has no place in the area's coordinates and
    // the area stays.
    if (!invertible)
        return;
    // Takes the pointer back into unstretched coordinates: at 200 percent and with no other
    // transform, x = 100 becomes 50.
    const QPoint q = inverse.map(QPointF(point)).toPoint();
    // Kept for FitAreaToFont, which needs to know the dragged side after the drag step.
    m_resizedHandle = m_handleUnderPointer;
    // These setters move the named edges and leave the opposite ones, so width or height can turn
    // negative until FitAreaToFont corrects them.
    switch (m_resizedHandle) {
    case 0: m_area.setTopLeft(q); break;
    case 1: m_area.setTop(q.y()); break;
    case 2: m_area.setTopRight(q); break;
    case 3: m_area.setLeft(q.x()); break;
    case 4: m_area.setRight(q.x()); break;
    case 5: m_area.setBottomLeft(q); break;
    case 6: m_area.setBottom(q.y()); break;
    case 7: m_area.setBottomRight(q); break;
    default: break;
    }
    m_debouncer->Trigger();
    UpdateCaret(m_wrappedCaret);
}

QRect TextToolPrivate::FitAreaToFont(const QFont& font, QRect rect) const
{
    // The least size is one W wide and one ascent high. The edge opposite the handle stays put:
    // with a W of 12 and the left edge dragged to 100 past a right edge at 95, left becomes 95 -
    // 12 = 83. For other handles the left edge stays and the width is set.
    const QFontMetrics metrics(font);
    const int a = metrics.horizontalAdvance(QLatin1Char('W'));
    const int b = metrics.ascent();
    const bool left = m_resizedHandle == 0 || m_resizedHandle == 3 || m_resizedHandle == 5;
    const bool top = m_resizedHandle == 0 || m_resizedHandle == 1 || m_resizedHandle == 2;
    // A handle dragged past the opposite edge turns the rectangle over.
    if (rect.width() < a) {
        if (left)
            rect.setLeft(rect.right() - a);
        else
            rect.setWidth(a);
    }
    if (rect.height() < b) {
        if (top)
            rect.setTop(rect.bottom() - b);
        else
            rect.setHeight(b);
    }
    return rect;
}

void TextToolPrivate::NormalizeTextArea()
{
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (m_area.isEmpty() || !IsTextLayer(layer))
        return;
    const QRect stored = document->GetTextArea(uint(layer));
    if (stored.isEmpty() || stored == m_area)
        return;
    const QTransform t = m_helper.GetTransform().toTransform();
    const double hs = document->GetHorizontalStretch(uint(layer)) * 0.01;
    const double vs = document->GetVerticalStretch(uint(layer)) * 0.01;
    const QTransform m = QTransform::fromScale(hs, vs) * t;
    const QTransform l(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), 0, 0, t.m33());
    // Finds the translation that keeps the bottom right corner in place once the area starts at
    // (0, 0). With a shift of (100, 50), no stretch and an area at (10, 5) of 200 by 80, p1 is
    // (310, 135), p2 is (200, 80), and the new shift is (110, 55).
    const QPointF p1 = m.map(QPointF(m_area.x() + m_area.width(), m_area.y() + m_area.height()));
    const QPointF p2 = l.map(QPointF(m_area.width() * hs, m_area.height() * vs));
    const QPointF o = p1 - p2;
    const QTransform moved(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), o.x(), o.y(), t.m33());
    const QPoint origin(int(o.x()), int(o.y()));
    m_textOrigin = QRectF(origin, QSizeF(0, 0));
    m_helper.SetTransform(QMatrix4x4(moved));
    // Must come after p1 was computed from the old corner and before the area is stored in the
    // document.
    m_area.moveTopLeft(QPoint(0, 0));
    document->SuspendBlending(true, false);
    document->SetTextTransformation(uint(layer), QMatrix4x4(moved));
    document->SetLayerPosition(uint(layer), origin);
    document->SetTextPosition(uint(layer), origin);
    document->SuspendBlending(false, false);
    document->SetTextArea(uint(layer), m_area);
    RenderTextLayer();
}

void TextToolPrivate::OnScaleChanged()
{
    // Leaves the overlays and builds just the handles again, as their positions depend on the
    // pixel ratio.
    if (!m_area.isEmpty())
        DrawTextFrame(false, true);
}
