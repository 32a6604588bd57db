// The frames of the free transform tool (TransformationToolPrivate): the free
// frame with its centre item, the path targets, the warp grid and the option
// bar's values that follow them.

#include "TransformationTool_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "TransformationThread.h"
#include "TransformationToolSupport.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLMath.h"
#include "VLTransformToolbar.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <set>

namespace {

const QColor kFrameColor(0x7D, 0x85, 0xFF);

// A cosmetic pen of width 0 draws one device pixel wide at any zoom, so the frame line does not
// thicken when the view is scaled.
QPen FramePen()
{
    QPen pen(kFrameColor, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// The node of the option bar's reference point (state 0: none).
int ReferenceNode(int state)
{
    // States 1 to 9 run row by row over a 3 by 3 grid, while the frame's nodes run clockwise from
    // the top left corner with the centre last. State 4, the middle of the left side, therefore
    // gives node 7, and state 9, the bottom right corner, gives node 4.
    static const int nodes[10] = {-1, 0, 1, 2, 7, 8, 3, 6, 5, 4};
    return state >= 0 && state <= 9 ? nodes[state] : -1;
}

} // namespace

// ---- the centre item -------------------------------------------------------

CenterTransformItem::CenterTransformItem(const QColor& fill, const QColor& outline, bool, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_fill(fill), m_outline(outline)
{
}

QRectF CenterTransformItem::boundingRect() const
{
    return QRectF(-3.5, -3.5, 7, 7);
}

void CenterTransformItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Qt reports the sunken state while the item holds the mouse grab, so the square shows the
    // outline colour at rest and the fill colour while it is held.
    painter->setBrush(option->state & QStyle::State_Sunken ? m_fill : m_outline);
    QPen pen(m_outline, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawRect(QRectF(-3.5, -3.5, 7, 7));
}

void CenterTransformItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Set before the base class sees the event, so that a position change during the drag already
    // counts as the user's in itemChange.
    m_pressed = true;
    QGraphicsItem::mousePressEvent(event);
    emit MousePressed();
    update();
}

void CenterTransformItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    QGraphicsItem::mouseReleaseEvent(event);
    emit MouseReleased();
    update();
}

// Tells a drag by the user from a setPos in code. Without the m_pressed test,
// ChangeTransformationCenter would come back through CenterTransformMoved and reset the reference
// point the user picked in the option bar.
QVariant CenterTransformItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && m_pressed)
        emit PositionChangedByUser(value.toPointF());
    return QGraphicsItem::itemChange(change, value);
}

// ---- frames ------------------------------------------------------------------------------

QList<ControlNode*> TransformationToolPrivate::GetNodes() const
{
    // For a free frame the list also holds the hidden centre node, as its ninth entry.
    QList<ControlNode*> nodes;
    for (ControlPoint* point : m_controlPoints)
        nodes << point->node;
    return nodes;
}

// Picks the target in a fixed order: the selection itself, then a path, then the layers of the
// selected rows. It measures the target in image pixels and builds the frame at the scene origin;
// the caller moves it to its place afterwards. When nothing can be measured it returns without
// creating nodes, so callers can meet an empty m_controlPoints.
void TransformationToolPrivate::BuildFreeFrame()
{
    KTDocumentInterface* document = Document();
    if (!m_view || !m_view->GetScene() || !document)
        return;
    m_initialRect = QRect();
    m_target = TransformTarget::Layer;
    bool exact = false;
    QRectF exactRect;
    if (m_selectionTarget) {
        m_target = TransformTarget::Selection;
        m_initialRect = document->GetSelectionGeometry();
        exact = true;
        exactRect = m_initialRect;
    } else if (MeasurePathTarget(document, &exactRect)) {
        // A part of a path without extent gets no frame: the beginning
        // refuses it.
        if (exactRect.isEmpty() || exactRect.isNull())
            return;
        exact = true;
    } else {
        VLDocumentView* view = m_view->GetView();
        KTDocumentModel* model = view ? view->GetModel() : nullptr;
        const std::set<int> layers = CollectSelectedLayers(document, model, SelectedRows());
        if (layers.empty())
            return;
        m_severalLayers = layers.size() > 1;
        if (!m_severalLayers) {
            m_target = TransformTarget::Layer;
            const int row = *layers.begin();
            const uint index = uint(row + 1);
            // Document layer indexes start at 1 and model rows at 0. A selected mask is measured
            // instead of its layer, and an existing selection then overrides both, except on a
            // text layer, which keeps its own rectangle.
            m_initialRect = model->GetMaskSelected(row) ? document->GetMaskRect(index) : document->GetLayerRect(index);
            if (document->HasSelection() && document->GetLayerType(index) != KTDocumentInterface::TextLayer)
                m_initialRect = document->GetSelectionGeometry();
        } else {
            m_target = TransformTarget::SeveralLayers;
            for (int row : layers) {
                const uint index = uint(row + 1);
                // Adjustment layers add nothing to the united rectangle; if the chosen rows hold
                // no other kind, it stays empty and no frame is built.
                if (document->GetLayerType(index) != KTDocumentInterface::AdjustmentLayer)
                    m_initialRect |= document->GetLayerRect(index);
            }
        }
    }
    // A path is let through because its true extent was checked above: one a fraction of a pixel
    // wide can round to an empty integer rectangle and still be a valid target.
    if (m_initialRect.isEmpty() && !IsPathTarget())
        return;
    // Frame sizes are in scene units, image pixels divided by m_ratio. With a ratio of 2, a
    // selection 301 pixels wide gives a frame of 150.5, while a layer of that width is rounded to
    // 151.
    if (exact) {
        m_frameWidth = exactRect.width() / m_ratio;
        m_frameHeight = exactRect.height() / m_ratio;
    } else {
        m_frameWidth = qRound(m_initialRect.width() / m_ratio);
        m_frameHeight = qRound(m_initialRect.height() / m_ratio);
    }
    delete m_frameItem;
    m_frameItem = new QGraphicsPathItem;
    QPainterPath path;
    path.addRect(QRectF(0, 0, m_frameWidth, m_frameHeight));
    m_frameItem->setPath(path);
    m_frameItem->setPen(FramePen());
    // Above the canvas item (z 0), below the centre point (z 2): below the
    // canvas the outline vanished wherever it crossed the picture.
    m_frameItem->setZValue(1);
    CreateFrameNodes();
    if (m_target == TransformTarget::PathPoints)
        CreatePointNodes();
}

bool TransformationToolPrivate::IsPathTarget() const
{
    return m_target == TransformTarget::Path || m_target == TransformTarget::PathPoints;
}

// The path target of a free frame: the current path of the paths panel, when
// the transformation was neither started by a press nor follows a placing.
// Measures the selected sub-paths (all of them for a whole path without a
// selected one) and keeps the path copy.
bool TransformationToolPrivate::MeasurePathTarget(KTDocumentInterface* document, QRectF* measured)
{
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    KTPathsListModel* paths = document->GetPathListModel();
    const int row = TransformedPathRow(selection);
    // Nothing has been changed up to here, so on false the caller can go on to the layers with its
    // own state intact.
    if (m_embedded || m_startedByMouse || !paths || row < 0)
        return false;
    const KTPath path = paths->GetPath(row);
    const QList<int> subpaths = selection->CurrentSubpaths();
    // In points mode an empty sub-path selection does not mean the whole path: nothing is
    // measured, the rectangle stays null and BuildFreeFrame gives up.
    const bool whole = !m_pointsMode && subpaths.isEmpty();
    QRectF united;
    for (int i = 0; i < path.size(); ++i)
        if (whole || subpaths.contains(i))
            united |= ConvertFrom(path[i].first).boundingRect();
    m_target = m_pointsMode ? TransformTarget::PathPoints : TransformTarget::Path;
    m_pathRow = row;
    m_severalLayers = false;
    *measured = united;
    m_initialRect = united.toRect();
    // The copy is taken from the frame's offset, the origin the thread's
    // command moves the stored path from, so the preview and the committed
    // path agree to the last bit.
    const QTransform toOrigin = QTransform::fromTranslate(-m_initialRect.left(), -m_initialRect.top());
    m_pathCopy = path;
    for (KTSubPath& sub : m_pathCopy) {
        if (m_pointsMode)
            TransformPoints(sub.first, toOrigin);
        else
            TransformPath(sub.first, toOrigin);
    }
    return true;
}

// One mark on every selected point of the selected sub-paths; the marks
// take no presses and follow the frame (UpdatePathPreview).
void TransformationToolPrivate::CreatePointNodes()
{
    DeletePointNodes();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    if (!selection || !m_view->GetScene())
        return;
    const QPointF offset = m_initialRect.topLeft();
    for (int sub : selection->CurrentSubpaths()) {
        // The selection's indexes are checked against the copy, since the two are separate lists
        // and the index is used directly below.
        if (sub < 0 || sub >= m_pathCopy.size())
            continue;
        for (const KTPathElement& element : m_pathCopy[sub].first) {
            if (!element.IsActive())
                continue;
            auto* node = new ControlNode;
            node->useShapeAsBoundRect(true);
            node->setRect(QRectF(-2.5, -2.5, 5, 5));
            node->setNodeColors(kFrameColor, kFrameColor, kFrameColor);
            node->setFlag(QGraphicsItem::ItemIsMovable, false);
            node->setFlag(QGraphicsItem::ItemIsSelectable, false);
            node->setAcceptedMouseButtons(Qt::NoButton);
            node->setZValue(1);
            node->setPos((element.GetCenterPoint() + offset) / m_ratio);
            m_view->GetScene()->addItem(node);
            // The base of a point mark is in image pixels relative to the frame's corner, unlike
            // the bases in m_controlPoints, which are in scene units. UpdatePathPreview relies on
            // this when it maps the base first and divides by m_ratio afterwards.
            m_pointNodes.append(ControlPoint{node, element.GetCenterPoint()});
        }
    }
}

void TransformationToolPrivate::DeletePointNodes()
{
    for (ControlPoint& point : m_pointNodes)
        delete point.node;
    m_pointNodes.clear();
}

QList<ControlNode*> TransformationToolPrivate::GetPointNodes() const
{
    QList<ControlNode*> nodes;
    for (const ControlPoint& point : m_pointNodes)
        nodes << point.node;
    return nodes;
}

// The path as the frame shows it now: the copy through the frame's transform,
// written into the paths model sub-path by sub-path (the view redraws each).
void TransformationToolPrivate::UpdatePathPreview()
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTPathSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    KTPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    if (!selection || !paths || m_pathRow < 0)
        return;
    const bool points = m_target == TransformTarget::PathPoints;
    const QList<int> subpaths = selection->CurrentSubpaths();
    // Each preview starts again from the untouched copy, because m_transform describes the whole
    // change since the start. Transforming the last preview instead would apply earlier steps
    // twice.
    KTPath moved = m_pathCopy;
    for (int i = 0; i < moved.size(); ++i) {
        // The same choice as in MeasurePathTarget: the selected sub-paths, or all of them for a
        // whole path without a selected one. The others are not written to the model.
        if (!(subpaths.contains(i) || (!points && subpaths.isEmpty())))
            continue;
        if (points)
            TransformPoints(moved[i].first, m_transform);
        else
            TransformPath(moved[i].first, m_transform);
        paths->SetSubPath(m_pathRow, i, moved[i].first, false);
    }
    for (ControlPoint& point : m_pointNodes)
        point.node->setPos(m_transform.map(point.base) / m_ratio);
}

// Measures the selection or a single layer and lays a grid of 4 by 4 nodes over it, starting at
// the scene origin. No outline is made here: the caller shifts the nodes to the content and then
// calls UpdateFrameItem, which creates it.
void TransformationToolPrivate::BuildWarpFrame()
{
    KTDocumentInterface* document = Document();
    if (!m_view || !m_view->GetScene() || !document)
        return;
    m_initialRect = QRect();
    if (m_selectionTarget) {
        m_target = TransformTarget::Selection;
        m_initialRect = document->GetSelectionGeometry();
        m_frameWidth = m_initialRect.width() / m_ratio;
        m_frameHeight = m_initialRect.height() / m_ratio;
    } else {
        const QList<int> rows = SelectedRows();
        if (rows.size() != 1)
            return;
        m_target = TransformTarget::Layer;
        const uint index = uint(rows[0] + 1);
        KTDocumentModel* model = m_view->GetView()->GetModel();
        m_initialRect = model->GetMaskSelected(rows[0]) ? document->GetMaskRect(index) : document->GetLayerRect(index);
        if (document->HasSelection() && document->GetLayerType(index) != KTDocumentInterface::TextLayer)
            m_initialRect = document->GetSelectionGeometry();
        m_frameWidth = qRound(m_initialRect.width() / m_ratio);
        m_frameHeight = qRound(m_initialRect.height() / m_ratio);
    }
    if (m_initialRect.isEmpty())
        return;
    CreateWarpNodes(3, 3);
}

// Needs a view with a scene. The square is centred on the item's own origin, so the position given
// is the middle of the handle. Qt does not drag the node itself; a press is passed to NodePressed.
ControlNode* TransformationToolPrivate::MakeNode(const QPointF& at)
{
    auto* node = new ControlNode;
    node->useShapeAsBoundRect(true);
    node->setRect(QRectF(-3.5, -3.5, 7, 7));
    node->setNodeColors(Qt::white, kFrameColor, kFrameColor);
    node->setFlag(QGraphicsItem::ItemIsMovable, false);
    node->setFlag(QGraphicsItem::ItemIsSelectable, true);
    node->setPos(at);
    connect(node, qOverload<ControlNode*>(&ControlNode::mousePressed), this, &TransformationToolPrivate::NodePressed);
    m_view->GetScene()->addItem(node);
    return node;
}

// The list owns both the entries and their nodes. Deleting a graphics item also takes it out of
// its scene, so no separate removal is needed.
void TransformationToolPrivate::DeleteControlPoints()
{
    for (ControlPoint* point : m_controlPoints) {
        delete point->node;
        delete point;
    }
    m_controlPoints.clear();
}

void TransformationToolPrivate::CreateFrameNodes()
{
    DeleteControlPoints();
    const double w = m_frameWidth, h = m_frameHeight;
    // Clockwise from the top left: even indexes are corners, odd ones the middles of the sides.
    // UpdateEdgeNodes, CalculateTransform, ChangeTransform and the table in ReferenceNode depend
    // on this order.
    const QPointF bases[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (const QPointF& base : bases)
        m_controlPoints << new ControlPoint{MakeNode(base), base};
    // Node 8 marks the middle of the frame and is not shown. As a child of the frame item it
    // enters the scene together with it, and its position is in the frame item's coordinates, not
    // the scene's.
    auto* hidden = new ControlNode(m_frameItem);
    hidden->setVisible(false);
    hidden->setPos(w / 2, h / 2);
    m_controlPoints << new ControlPoint{hidden, QPointF(w / 2, h / 2)};

    m_centerItem = new CenterTransformItem(Qt::white, QColor(0x32, 0x7B, 0xF5), false);
    m_centerItem->setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    m_centerItem->setFlag(QGraphicsItem::ItemIsMovable, true);
    // Without this flag Qt does not report ItemPositionHasChanged, and dragging the centre would
    // not reach CenterTransformMoved.
    m_centerItem->setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    m_centerItem->setZValue(2);
    m_center = QPointF(w / 2, h / 2);
    m_centerItem->setPos(m_center);
    connect(m_centerItem, &CenterTransformItem::PositionChangedByUser, this, &TransformationToolPrivate::CenterTransformMoved);
    connect(m_centerItem, &CenterTransformItem::MousePressed, this,
            &TransformationToolPrivate::CenterTransformationMousePressed);
    connect(m_centerItem, &CenterTransformItem::MouseReleased, this,
            &TransformationToolPrivate::CenterTransformationMouseReleased);
    m_view->GetScene()->addItem(m_frameItem);
    m_view->GetScene()->addItem(m_centerItem);
}

// m and n are the degrees of the Bezier surface down and across, one less than the rows and
// columns of nodes. Nodes are stored row by row, so row i, column j is entry i * m_warpColumns +
// j, while m_warpOffsets is indexed by column first.
void TransformationToolPrivate::CreateWarpNodes(int m, int n)
{
    m_warpRows = m + 1;
    m_warpColumns = n + 1;
    m_warpOffsets = VLWarpGrid(m_warpColumns, QVector<QPointF>(m_warpRows));
    DeleteControlPoints();
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            const QPointF base(j * m_frameWidth / n, i * m_frameHeight / m);
            m_controlPoints << new ControlPoint{MakeNode(base), base};
            // Offsets are image pixels from the frame's corner and stay so when callers shift the
            // nodes. With a frame 300 wide, a ratio of 2 and n = 3, column 1 has its node at 100
            // and its offset at 200.
            m_warpOffsets[j][i] = base * m_ratio;
        }
}

void TransformationToolPrivate::DeleteFrameItems()
{
    // Goes before the frame item is deleted: the hidden centre node is the frame item's child and
    // would be destroyed with it, leaving a dangling pointer in the list.
    DeleteControlPoints();
    if (m_centerItem) {
        // Taken off the scene at once but destroyed from the event loop, so the item outlives a
        // handler of its own that may still be running.
        if (m_centerItem->scene())
            m_centerItem->scene()->removeItem(m_centerItem);
        m_centerItem->deleteLater();
        m_centerItem = nullptr;
    }
    delete m_frameItem;
    m_frameItem = nullptr;
    m_changed = false;
    m_pressedNode = -1;
}

void TransformationToolPrivate::SwitchToFreeFrame()
{
    DeleteFrameItems();
    // DeleteFrameItems has just cleared this flag, so it has to be set after that call.
    m_changed = true;
    m_warpChanged = false;
    BuildFreeFrame();
    // The frame was built at the origin; this brings it to the content's top left corner, rounded
    // to whole scene units. A left edge at 101 image pixels with a ratio of 2 lands on 51.
    MoveNodes(QPointF(0, 0), QPointF(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio)));
    ResetToolBarValues();
    BlockKeyHook(false);
    StoreBaseCorners();
    m_toolBar->SetVisibilityComponents(true);
    m_thread->SetWarp(false);
    m_thread->SwitchToFreeTransform();
}

void TransformationToolPrivate::SwitchToWarpFrame()
{
    DeleteFrameItems();
    m_changed = true;
    m_warpChanged = false;
    BuildWarpFrame();
    const QPointF offset(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio));
    // Base and node move together, so later differences between them show only the user's change.
    // The offsets in m_warpOffsets are relative to the corner and need no shift.
    for (ControlPoint* point : m_controlPoints) {
        point->base += offset;
        point->node->setPos(point->node->pos() + offset);
    }
    UpdateFrameItem();
    m_toolBar->SetVisibilityComponents(false);
    m_thread->SetWarp(true);
    m_thread->SwitchToWarp();
}

// Builds the free frame in the same order as SwitchToFreeFrame, but leaves the option bar's values
// and visible fields and the key hook as they are.
void TransformationToolPrivate::LeaveWarpFrame()
{
    DeleteFrameItems();
    m_changed = true;
    m_warpChanged = false;
    BuildFreeFrame();
    MoveNodes(QPointF(0, 0), QPointF(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio)));
    StoreBaseCorners();
    m_thread->SetWarp(false);
    m_thread->SwitchToFreeTransform();
}

void TransformationToolPrivate::SetWarpGridSize(int rows, int columns)
{
    // The grid can be changed only until a node has been moved: new nodes start from an even grid,
    // which would discard the user's warp.
    if (m_mode != Warp || m_warpChanged)
        return;
    DeleteControlPoints();
    m_warpOffsets.clear();
    // The arguments count cells, not nodes: 2 rows and 4 columns give 3 by 5 nodes.
    CreateWarpNodes(rows, columns);
    const QPointF offset(qRound(m_initialRect.left() / m_ratio), qRound(m_initialRect.top() / m_ratio));
    for (ControlPoint* point : m_controlPoints) {
        point->base += offset;
        point->node->setPos(point->node->pos() + offset);
    }
    UpdateFrameItem();
}

// Draws the warp grid in one of two ways. With an existing outline and m_changed set, each grid
// line is sampled from the Bezier surface; otherwise straight lines join the outer nodes, and the
// outline item is created if needed. The bases must already be shifted to the content, since the
// first one serves as the origin of the curves.
void TransformationToolPrivate::UpdateFrameItem()
{
    if (m_controlPoints.isEmpty() || m_warpColumns < 2 || m_warpRows < 2)
        return;
    QPainterPath path;
    if (m_changed && m_frameItem) {
        const QPointF origin(std::round(m_controlPoints[0]->base.x()), std::round(m_controlPoints[0]->base.y()));
        // One sample per scene unit. The lower limit of 1 keeps the divisions below valid for very
        // small frames.
        const int W = std::max(1, int(m_frameWidth - 1));
        const int H = std::max(1, int(m_frameHeight - 1));
        // These pointers lead into m_warpOffsets and hold only while it is not modified, which is
        // the case until the path is finished.
        QVector<const QPointF*> columns;
        for (const QVector<QPointF>& column : m_warpOffsets)
            columns << column.constData();
        auto point = [&](double u, double v) {
            return VLMath::GetPointByBezier(u, v, m_warpColumns - 1, m_warpRows - 1, columns.constData()) / m_ratio +
                   origin;
        };
        for (int j = 0; j < m_warpColumns; ++j) {
            int x = int(m_controlPoints[j]->base.x() - origin.x());
            // The last column is pulled in by one because W is the width less one. With a width of
            // 301 and four columns, x becomes 0, 100, 200 and 300 and W is 300, so u runs from 0
            // over thirds to exactly 1. Rows work the same way.
            if (j == m_warpColumns - 1)
                x -= 1;
            const double u = double(x) / W;
            for (int k = 0; k <= H; ++k) {
                const QPointF p = point(u, double(k) / H);
                // Each grid line starts with moveTo, so that it is not joined to the end of the
                // previous one.
                k == 0 ? path.moveTo(p) : path.lineTo(p);
            }
        }
        for (int i = 0; i < m_warpRows; ++i) {
            int y = int(m_controlPoints[i * m_warpColumns]->base.y() - origin.y());
            if (i == m_warpRows - 1)
                y -= 1;
            const double v = double(y) / H;
            for (int k = 0; k <= W; ++k) {
                const QPointF p = point(double(k) / W, v);
                k == 0 ? path.moveTo(p) : path.lineTo(p);
            }
        }
    } else {
        for (int i = 0; i < m_warpRows; ++i) {
            path.moveTo(m_controlPoints[i * m_warpColumns]->node->pos());
            path.lineTo(m_controlPoints[i * m_warpColumns + m_warpColumns - 1]->node->pos());
        }
        for (int j = 0; j < m_warpColumns; ++j) {
            path.moveTo(m_controlPoints[j]->node->pos());
            path.lineTo(m_controlPoints[(m_warpRows - 1) * m_warpColumns + j]->node->pos());
        }
        if (!m_frameItem) {
            m_frameItem = new QGraphicsPathItem;
            m_frameItem->setPen(FramePen());
            m_view->GetScene()->addItem(m_frameItem);
        }
    }
    m_frameItem->setPath(path);
}

// Takes the nodes' scene positions by value, as the odd entries are overwritten: the side nodes
// are derived from the corners. Anything but eight positions is ignored, as is a frame without its
// nine nodes.
void TransformationToolPrivate::UpdateEdgeNodes(QVector<QPointF> n)
{
    if (n.size() != 8 || m_controlPoints.size() < 9)
        return;
    // Each side node is set halfway between its neighbouring corners; the remainder lets node 7
    // use corners 6 and 0. Corners at (0, 0) and (100, 0) put node 1 at (50, 0).
    for (int i = 1; i < 8; i += 2)
        n[i] = (n[i - 1] + n[(i + 1) % 8]) / 2;
    for (int i = 0; i < 8; ++i)
        m_controlPoints[i]->node->setPos(n[i]);
    // The middle of the top and bottom side nodes is the mean of the four corners. It is converted
    // because the hidden node lives in the frame item's coordinates.
    m_controlPoints[8]->node->setPos(m_frameItem ? m_frameItem->mapFromScene((n[1] + n[5]) / 2) : (n[1] + n[5]) / 2);
}

QVector<QPointF> TransformationToolPrivate::NodePositions() const
{
    QVector<QPointF> n;
    for (int i = 0; i < 8 && i < m_controlPoints.size(); ++i)
        n << m_controlPoints[i]->node->scenePos();
    return n;
}

// Returns the projective transform, in image pixels, that takes the base corners to the four given
// ones. These are scene positions and must come in the nodes' order: top left, top right, bottom
// right, bottom left.
QTransform TransformationToolPrivate::CalculateTransform(const QPointF& c0, const QPointF& c1, const QPointF& c2,
                                                         const QPointF& c3) const
{
    if (m_controlPoints.size() < 7)
        return QTransform();
    const QPolygonF base(QVector<QPointF>{m_controlPoints[0]->base * m_ratio, m_controlPoints[2]->base * m_ratio,
                                          m_controlPoints[4]->base * m_ratio, m_controlPoints[6]->base * m_ratio});
    const QPolygonF now(QVector<QPointF>{c0 * m_ratio, c1 * m_ratio, c2 * m_ratio, c3 * m_ratio});
    QTransform t;
    // No such transform exists for some degenerate shapes, such as corners collapsed onto one
    // line. The identity is returned then, so callers cannot tell a failure from an unchanged
    // frame by the result alone.
    if (!QTransform::quadToQuad(base, now, t)) {
        VL_LOG(QStringLiteral("Transformation error."));
        return QTransform();
    }
    return t;
}

// Splits the transform into the option bar's fields by mapping the frame's top and left edges. The
// direction of the top edge gives the rotation, the lengths of the edges give the percentages, and
// what the left edge still leans after the rotation is undone is the horizontal skew.
void TransformationToolPrivate::UpdateToolBarValues(const QTransform& t)
{
    // X and Y are image pixels already: the translation is not scaled again.
    m_toolBar->SetX(Number(t.dx()));
    m_toolBar->SetY(Number(t.dy()));
    const double w = m_ratio * m_frameWidth, h = m_ratio * m_frameHeight;
    const QPointF p0 = t.map(QPointF(0, 0));
    const QLineF top(p0, t.map(QPointF(w, 0)));
    QLineF left(p0, t.map(QPointF(0, h)));
    // QLineF measures counter-clockwise from 0 to 360. A frame turned 30 degrees clockwise gives
    // 330, which becomes -30 and, with the sign changed, an angle of 30 in the option bar.
    double a = QLineF(0, 0, 1, 0).angleTo(top);
    if (a > 180)
        a -= 360;
    m_angle = -a;
    m_widthPercent = w > 0 ? top.length() * 100 / w : 100;
    // Takes the rotation out of the left edge, so that a purely rotated frame points straight down
    // again and shows no skew.
    left.setAngle(left.angle() - a);
    double s = QLineF(0, 0, 0, 1).angleTo(left);
    if (s > 180)
        s -= 360;
    // A left edge pointing upwards belongs to a frame flipped vertically. Folding the angle keeps
    // the flip out of the skew: 180 becomes 0 and 170 becomes 10.
    if (s > 90)
        s = 180 - s;
    else if (s < -90)
        s = -180 - s;
    m_hSkew = s;
    m_heightPercent = h > 0 ? left.length() * 100 / h : 100;
    // Any tilt of the top edge has already been counted as rotation, so nothing is left for a
    // vertical skew.
    m_vSkew = 0;
    m_toolBar->SetAngle(Number(m_angle));
    m_toolBar->SetWidth(Number(m_widthPercent));
    m_toolBar->SetHorizontalSkew(Number(m_hSkew));
    m_toolBar->SetHeight(Number(m_heightPercent));
    m_toolBar->SetVerticalSkew(Number(m_vSkew));
}

// Brings everything that follows the nodes up to date after they moved: the outline, the centre
// item, the path preview and the document's selection. It needs the nine nodes of a free frame.
void TransformationToolPrivate::ChangeTransform()
{
    if (m_controlPoints.size() < 9)
        return;
    if (m_frameItem && m_mode != Warp) {
        QPainterPath path;
        path.moveTo(m_controlPoints[0]->node->scenePos());
        for (int i : {2, 4, 6, 0})
            path.lineTo(m_controlPoints[i]->node->scenePos());
        m_frameItem->setPath(path);
    }
    // With a reference point chosen in the option bar, the centre stays attached to that node;
    // with none chosen, it stays where it was last put.
    const int reference = ReferenceNode(int(m_toolBar->GetTransformationCenter()));
    if (m_centerItem && reference >= 0)
        ChangeTransformationCenter(m_controlPoints[reference]->node->scenePos());
    KTDocumentInterface* document = Document();
    if (IsPathTarget() && !m_selectionTarget)
        UpdatePathPreview();
    // For several layers a move takes the selection along, while any other operation drops it.
    // Dropping waits for a call that finds m_changed already set, and clearing m_hasSelection
    // makes it happen once. That is why m_changed is set at the very end.
    if (m_target == TransformTarget::SeveralLayers && !m_selectionTarget && document && m_hasSelection) {
        if (m_operation == Move) {
            m_thread->SetSelectionFollows(true);
        } else if (m_changed) {
            m_thread->SetSelectionDropped(true);
            document->ClearSelection();
            m_hasSelection = false;
        }
    }
    m_changed = true;
}

// Takes a scene position and shows it in the option bar in image pixels. Moving the item here does
// not come back as a user's move, since the item is not pressed.
void TransformationToolPrivate::ChangeTransformationCenter(QPointF p)
{
    m_toolBar->SetX(Number(p.x() * m_ratio));
    m_toolBar->SetY(Number(p.y() * m_ratio));
    m_center = p;
    if (m_centerItem)
        m_centerItem->setPos(p);
}

void TransformationToolPrivate::CenterTransformMoved(QPointF p)
{
    m_toolBar->SetX(Number(p.x() * m_ratio));
    m_toolBar->SetY(Number(p.y() * m_ratio));
    m_center = p;
    // A centre dragged by hand belongs to no reference point any more; if the old one stayed
    // chosen, the next ChangeTransform would pull the centre back to its node.
    m_toolBar->SetTransformationCenter(TransformationCenterPointControl::CP_NONE);
}

void TransformationToolPrivate::CenterTransformationMousePressed()
{
    m_centerPressed = true;
}

void TransformationToolPrivate::CenterTransformationMouseReleased()
{
    m_centerPressed = false;
}

// Has an effect only with a free frame, as the centre item does not exist in a warp. A state
// without a node leaves the centre in place.
void TransformationToolPrivate::ChangeControlPointState(TransformationCenterPointControl::ControlState state)
{
    if (!m_centerItem)
        return;
    const int node = ReferenceNode(int(state));
    if (node >= 0 && node < m_controlPoints.size())
        ChangeTransformationCenter(m_controlPoints[node]->node->scenePos());
}

// Expects m_warpOffsets to hold the moved nodes already. m_changed is set before the redraw so
// that an existing outline is drawn curved, and m_warpChanged blocks SetWarpGridSize from now on.
void TransformationToolPrivate::ChangeWarpTransform()
{
    m_changed = true;
    m_warpChanged = true;
    UpdateFrameItem();
    m_thread->SetWarpGrid(m_warpOffsets);
    // The thread takes degrees, one less than the number of nodes in each direction: 3 and 3 for
    // the initial grid.
    m_thread->SetWarpDegrees(m_warpRows - 1, m_warpColumns - 1);
}
