/*
 * Keeps one list of child node items per subpath index and translates between these items and path
 * elements. ShowNodes builds the items from elements, and RemoveNode retires one item and reads
 * the elements back from those that remain. A closed subpath repeats its first point as its last
 * element, but has a single item for both; ShowNodes drops the duplicate and RemoveNode adds the
 * closing element again. Items leave the lists before or together with being retired, so the lists
 * hold no item that awaits deletion.
 */
#include "PathNodesCreator.h"

#include "PathElement.h"
#include "PathItemGeometry.h"

#include <ControlNode.h>


PathNodesCreator::PathNodesCreator(QGraphicsItem* parent) : QGraphicsObject(parent) {}

PathNodesCreator::~PathNodesCreator()
{
    RemoveNodes();
}

QRectF PathNodesCreator::boundingRect() const
{
    // This item draws nothing itself; the child nodes have their own bounding rectangles.
    return QRectF();
}

void PathNodesCreator::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

void PathNodesCreator::ShowNodes(const QList<KTPathElement>& elements, int index)
{
    if (index < 0)
        return;
    QList<PathElement*> nodes;
    for (const KTPathElement& element : elements) {
        auto* node = new PathElement(this, element.GetType());
        node->SetDefualtMoveEventProcess(false);
        node->setZValue(20);
        // Elements hold scene coordinates, while a child's position is relative to this item.
        node->setPos(mapFromScene(element.GetCenterPoint()));
        node->SetInGuidline(element.GetInPoint());
        node->SetOutGuidline(element.GetOutPoint());
        node->SetBrokenFlag(element.GetBrokenFlag());
        node->SetActive(element.IsActive());
        node->setVisible(true);
        nodes.append(node);
    }
    // Elements A B C A leave the nodes A B C. The size check keeps a subpath of one point, whose
    // first and last node are the same item.
    if (nodes.size() > 1 && nodes.first()->scenePos() == nodes.last()->scenePos())
        PathItemGeometry::RetireNode(nodes.takeLast());
    const QList<PathElement*> replaced = m_subPaths.value(index);
    m_subPaths[index] = nodes;
    for (PathElement* node : replaced)
        PathItemGeometry::RetireNode(node);
}

void PathNodesCreator::RemoveNodes()
{
    for (const QList<PathElement*>& nodes : m_subPaths)
        for (PathElement* node : nodes)
            PathItemGeometry::RetireNode(node);
    m_subPaths.clear();
}

QList<PathElement*> PathNodesCreator::GetNodes(int index) const
{
    return m_subPaths.value(index);
}

// The three outputs are written only when true is returned; otherwise they keep the caller's
// values.
bool PathNodesCreator::IsPathNode(const QGraphicsItem* item, int& subpath, int& node, int& count) const
{
    const ControlNode* control = qgraphicsitem_cast<const ControlNode*>(item);
    if (!control)
        return false;
    int k = 0;
    for (const QList<PathElement*>& nodes : m_subPaths) {
        for (int i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->IsElementNode(control)) {
                subpath = k;
                node = i;
                count = m_subPaths.value(k).size();
                return true;
            }
        }
        ++k;
    }
    return false;
}

QList<KTPathElement> PathNodesCreator::RemoveNode(ControlNode* node, const QList<KTPathElement>& elements, int index)
{
    // The check for empty elements also protects the first() and last() calls further down.
    if (index < 0 || !node || elements.isEmpty())
        return {};
    bool found = false;
    for (QList<PathElement*>& nodes : m_subPaths) {
        // Once takeAt has shortened the list, found ends this loop and then the outer one, so at
        // most one node is removed.
        for (int i = 0; i < nodes.size() && !found; ++i) {
            if (nodes[i]->IsElementNode(node)) {
                PathItemGeometry::RetireNode(nodes.takeAt(i));
                found = true;
            }
        }
        if (found)
            break;
    }
    if (!found)
        return {};
    QList<KTPathElement> result;
    const QList<PathElement*>& remaining = m_subPaths[index];
    for (const PathElement* element : remaining)
        result.append(PathItemGeometry::ElementOf(element));
    // Closedness has to come from the caller's elements, since the node list no longer shows the
    // repeated point. With A B C A, removing B leaves the nodes A C and returns A C A.
    const bool closed = elements.first().GetCenterPoint() == elements.last().GetCenterPoint();
    if (closed && !remaining.isEmpty()) {
        KTPathElement closing = PathItemGeometry::ElementOf(remaining.first());
        // The closing element is a copy of the first node's, so its type must be chosen anew:
        // after a first MoveTo, it is a line if the last element is a line or a move, else a
        // curve.
        closing.SetType(PathItemGeometry::ClosingType(remaining.first()->GetElementType(), result.last().GetType()));
        result.append(closing);
    }
    return result;
}

int PathNodesCreator::InsertNode(const QPointF& point, QList<KTPathElement>& elements)
{
    return InsertPoint(point, elements);
}
