/*
 * Keeps the editable nodes of several subpaths, filed by index, and converts between them and
 * lists of path elements. CreateNodes turns elements into child nodes and connects their signals,
 * and GetPath reads them back, adding the closing element that a closed subpath holds only as a
 * flag. Node signals drive the rest: a selection moves m_current and the shown handles, a drag in
 * multiselect mode moves the active nodes together, and edits go out as PathsChanged and
 * PathsReleased. m_current must be cleared whenever its node is retired.
 */
#include "PathGeometryEditor.h"

#include "PathElement.h"
#include "PathItemGeometry.h"

#include <ControlNode.h>

#include <QSet>

PathGeometryEditor::PathGeometryEditor(QGraphicsItem* parent) : QGraphicsObject(parent) {}

PathGeometryEditor::~PathGeometryEditor()
{
    Release();
}

QRectF PathGeometryEditor::boundingRect() const
{
    // Empty because the item draws nothing itself; its child nodes bring rectangles of their own.
    return QRectF();
}

void PathGeometryEditor::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// ---- showing and reading -------------------------------------------------------

void PathGeometryEditor::AddNewPath(const QList<KTPathElement>& elements, int index, int activeIndex)
{
    CreateNodes(elements, index, [activeIndex](int i, const KTPathElement&, const QPointF&) { return i == activeIndex; });
}

QList<PathElement*> PathGeometryEditor::MakeFromPath(const QList<KTPathElement>& elements, int index,
                                                     const QRectF& rect, bool keepActive)
{
    return CreateNodes(elements, index, [&](int, const KTPathElement& element, const QPointF& position) {
        // With keepActive or an empty rectangle the element's own flag decides, otherwise the
        // nodes inside the rectangle become active. The position has already been mapped, so rect
        // must be in this item's coordinates.
        return keepActive || rect.isEmpty() ? element.IsActive() : rect.contains(position);
    });
}

QList<PathElement*> PathGeometryEditor::CreateNodes(
    const QList<KTPathElement>& elements, int index,
    const std::function<bool(int, const KTPathElement&, const QPointF&)>& active)
{
    QList<PathElement*> nodes;
    for (int i = 0; i < elements.size(); ++i) {
        const KTPathElement& element = elements[i];
        auto* node = new PathElement(this, element.GetType());
        const QPointF position = mapFromScene(element.GetCenterPoint());
        node->SetActive(active(i, element, position));
        node->SetVisible(true);
        node->setZValue(20);
        // Has to come before the handles are set, because their setters map scene points through
        // the node's current position.
        node->setPos(position);
        node->SetStartPos(position);
        node->SetInGuidline(element.GetInPoint());
        node->SetOutGuidline(element.GetOutPoint());
        node->SetBrokenFlag(element.GetBrokenFlag());
        // IgnoreSceneEvents reaches just the nodes that exist when it is called, so later ones
        // pick up the mode here.
        node->IgnoreSceneEvents(m_ignore);
        nodes.append(node);
    }
    if (nodes.size() > 1) {
        // A closed subpath repeats its first point at the end, and the repeat keeps no node:
        // elements A, B, C, A leave three nodes and a true flag. The repeat's in handle shapes the
        // closing segment, so it is handed to the first node before the repeat is retired.
        const bool closed = nodes.first()->scenePos() == nodes.last()->scenePos();
        m_closed[index] = closed;
        if (closed) {
            nodes.first()->SetInGuidline(nodes.last()->GetInGuidline());
            PathItemGeometry::RetireNode(nodes.takeLast());
        }
    }
    for (PathElement* node : nodes) {
        connect(node, &PathElement::PathElementPositionChanged, this, &PathGeometryEditor::ChangePathElementPosition);
        connect(node, &PathElement::GuidlinesChanged, this, &PathGeometryEditor::PathsChanged);
        connect(node, qOverload<PathElement*, bool>(&PathElement::Selected), this,
                &PathGeometryEditor::ElementSelectedChange);
        connect(node, &PathElement::Released, this, &PathGeometryEditor::PathsReleased);
    }
    Store(index, nodes);
    return nodes;
}

// Stores the nodes under the index and retires those of the list they
// replace.
void PathGeometryEditor::Store(int index, const QList<PathElement*>& nodes)
{
    // This copy must be taken before the overwrite; an unknown index gives an empty list. Nodes
    // found in both lists are spared, since they are still in use.
    const QList<PathElement*> replaced = m_subPaths.value(index);
    m_subPaths[index] = nodes;
    const QSet<PathElement*> kept(nodes.begin(), nodes.end());
    for (PathElement* node : replaced)
        if (!kept.contains(node))
            Retire(node);
}

// Without the reset m_current would go on pointing to a node that has left the editor.
void PathGeometryEditor::Retire(PathElement* node)
{
    if (node == m_current)
        m_current = nullptr;
    PathItemGeometry::RetireNode(node);
}

// A closed subpath reads its first node twice, so three nodes give four elements again. The repeat
// ends a segment instead of starting the subpath, so its type is worked out from the types of the
// first and last nodes. An unknown index gives an empty list.
QList<KTPathElement> PathGeometryEditor::GetPath(int index) const
{
    QList<KTPathElement> elements;
    const QList<PathElement*> nodes = m_subPaths.value(index);
    for (const PathElement* node : nodes)
        elements.append(PathItemGeometry::ElementOf(node));
    if (m_closed.value(index) && !nodes.isEmpty()) {
        KTPathElement closing = PathItemGeometry::ElementOf(nodes.first());
        closing.SetType(PathItemGeometry::ClosingType(nodes.first()->GetElementType(), elements.last().GetType()));
        elements.append(closing);
    }
    return elements;
}

// Unlike Store, this does not retire the nodes it replaces, so the caller has to see to them. An
// index of -1 stores nothing.
void PathGeometryEditor::SavePath(const QList<PathElement*>& nodes, int index, int)
{
    if (index == -1)
        return;
    m_subPaths[index] = nodes;
}

// The closed flags go along with the nodes, so call GetPath first if the elements are still
// needed.
void PathGeometryEditor::Release()
{
    for (PathElement* node : AllNodes())
        PathItemGeometry::RetireNode(node);
    m_subPaths.clear();
    m_closed.clear();
    m_current = nullptr;
}

// ---- queries -------------------------------------------------------------------

QList<PathElement*> PathGeometryEditor::AllNodes() const
{
    // The result is a separate list, so callers can change m_subPaths while walking through it.
    QList<PathElement*> all;
    for (const QList<PathElement*>& nodes : m_subPaths)
        all += nodes;
    return all;
}

bool PathGeometryEditor::ContainsPath(int index) const
{
    return m_subPaths.contains(index);
}

int PathGeometryEditor::ElementCount() const
{
    return AllNodes().size();
}

// Counts within the subpath that holds the node and does not tell which subpath that is. Without a
// current node the result is -1.
int PathGeometryEditor::GetCurrentEditNodeIndex() const
{
    for (const QList<PathElement*>& nodes : m_subPaths) {
        const int i = nodes.indexOf(m_current);
        if (m_current && i >= 0)
            return i;
    }
    return -1;
}

PathElement* PathGeometryEditor::GetCurrentElement() const
{
    return m_current;
}

QList<PathElement*> PathGeometryEditor::GetNodes(int index) const
{
    return m_subPaths.value(index);
}

bool PathGeometryEditor::IsClosed(int index) const
{
    return m_closed.value(index);
}

// A null node matches no element, so callers can hand over the result of a failed cast unchecked.
PathElement* PathGeometryEditor::CentralNodeOf(const ControlNode* node) const
{
    for (PathElement* element : AllNodes())
        if (element->IsMainElementNode(node))
            return element;
    return nullptr;
}

// The number is again a place within one subpath, so the second node of any subpath gives 1.
int PathGeometryEditor::GetMainEditorItemIndex(const QGraphicsItem* item) const
{
    const ControlNode* node = qgraphicsitem_cast<const ControlNode*>(item);
    if (!node)
        return -1;
    for (const QList<PathElement*>& nodes : m_subPaths)
        for (int i = 0; i < nodes.size(); ++i)
            if (nodes[i]->IsMainElementNode(node))
                return i;
    return -1;
}

bool PathGeometryEditor::IsMainEditorItem(const QGraphicsItem* item) const
{
    return CentralNodeOf(qgraphicsitem_cast<const ControlNode*>(item)) != nullptr;
}

bool PathGeometryEditor::IsInOutEditorItem(const QGraphicsItem* item) const
{
    const ControlNode* node = qgraphicsitem_cast<const ControlNode*>(item);
    for (PathElement* element : AllNodes())
        if (element->IsInOutElementNode(node))
            return true;
    return false;
}

bool PathGeometryEditor::IsMainEditorItemActive(const QGraphicsItem* item) const
{
    const PathElement* element = CentralNodeOf(qgraphicsitem_cast<const ControlNode*>(item));
    return element && element->IsActive();
}

// ---- active nodes --------------------------------------------------------------

void PathGeometryEditor::SetActivePoint(const QGraphicsItem* item)
{
    const ControlNode* node = qgraphicsitem_cast<const ControlNode*>(item);
    if (!node)
        return;
    for (PathElement* element : AllNodes())
        if (element->IsMainElementNode(node))
            element->SetActive(true);
}

void PathGeometryEditor::SetActivePoint(const QList<KTPathElement>& elements, int i)
{
    if (i < 0 || i >= elements.size())
        return;
    // Elements are matched to nodes by position and not by index, because the closing element has
    // no node: for A, B, C, A, index 3 finds the node of A.
    const QPointF position = mapFromScene(elements[i].GetCenterPoint());
    for (const QList<PathElement*>& nodes : m_subPaths) {
        for (PathElement* node : nodes) {
            if (node->pos() == position) {
                node->SetActive(true);
                // Leaves just the inner loop, so a node at the same position in another subpath
                // becomes active too.
                break;
            }
        }
    }
}

void PathGeometryEditor::ReleaseActivePoints()
{
    for (PathElement* node : AllNodes())
        node->SetActive(false);
}

// Sets the origin from which a group drag counts. Call it before a drag if nodes have moved in
// another way, since SetPos would otherwise add the offset to an outdated position.
void PathGeometryEditor::UpdateStartPositions()
{
    for (PathElement* node : AllNodes())
        node->SetStartPos(node->pos());
}

// Every moved node emits GuidlinesChanged, so PathsChanged goes out once per active node and not
// once per call.
void PathGeometryEditor::MoveActivePoints(const QPointF& offset)
{
    for (PathElement* node : AllNodes())
        if (node->IsActive())
            node->MoveElement(offset);
}

bool PathGeometryEditor::SetSelected(int node, int index)
{
    // The contains test has to precede the access below, as operator[] would insert an empty list
    // for a missing index.
    if (index < 0 || index >= m_subPaths.size() || !m_subPaths.contains(index))
        return false;
    const QList<PathElement*>& nodes = m_subPaths[index];
    if (node < 0 || node >= nodes.size())
        return false;
    nodes[node]->SetSelected(true);
    return true;
}

void PathGeometryEditor::IgnoreSceneEvents(bool ignore)
{
    m_ignore = ignore;
    for (PathElement* node : AllNodes())
        node->IgnoreSceneEvents(ignore);
}

// While this is on, a drag moves the active nodes together, InsertNode hands over to
// MultiselectInsertNode and DeleteCurrentNode does nothing.
void PathGeometryEditor::SetMultiselect(bool multiselect)
{
    m_multiselect = multiselect;
}

bool PathGeometryEditor::IsMultiselect() const
{
    return m_multiselect;
}

// ---- editing -------------------------------------------------------------------

bool PathGeometryEditor::InsertNode(const QPointF& point, int index)
{
    if (m_multiselect)
        return MultiselectInsertNode(point, index);
    QList<KTPathElement> elements = GetPath(0);
    // A failed insertion returns while the existing nodes are still untouched.
    if (InsertPoint(point, elements) < 0)
        return false;
    // The elements were copied out beforehand, so the nodes can go. No node is current afterwards.
    Release();
    MakeFromPath(elements, index, QRectF(), false);
    emit PathsChanged();
    emit PathsReleased();
    return true;
}

bool PathGeometryEditor::MultiselectInsertNode(const QPointF& point, int index)
{
    if (index == -1)
        return false;
    QList<KTPathElement> elements = GetPath(index);
    const int inserted = InsertPoint(point, elements);
    if (inserted < 0)
        return false;
    SavePath(MakeFromPath(elements, index, QRectF(), false), index, 0);
    emit PathsChanged();
    emit PathsReleased();
    // Has to wait until the new nodes are stored, since SetSelected looks the node up by its
    // subpath and its place there.
    SetSelected(inserted, index);
    return true;
}

void PathGeometryEditor::DeleteCurrentNode()
{
    // A pressed node is still taking part in mouse handling, so it is not deleted.
    if (!m_current || m_multiselect || m_current->IsUnderMousePressed())
        return;
    PathElement* element = m_current;
    // The neighbours are found through the element's place in its list, so their handles must be
    // hidden before the element is removed.
    NodeSelected(element, false);
    for (QList<PathElement*>& nodes : m_subPaths)
        if (nodes.removeOne(element))
            break;
    Retire(element);
    emit PathsChanged();
    emit PathsReleased();
}

// Works in multiselect mode too and takes any node of the editor. False means that the element was
// null, pressed or not in any subpath, and in the first two cases nothing has changed.
bool PathGeometryEditor::DeleteNode(PathElement* element)
{
    if (!element || element->IsUnderMousePressed())
        return false;
    if (element == m_current) {
        NodeSelected(element, false);
        m_current = nullptr;
    }
    for (QList<PathElement*>& nodes : m_subPaths) {
        if (nodes.removeOne(element)) {
            Retire(element);
            emit PathsChanged();
            emit PathsReleased();
            return true;
        }
    }
    return false;
}

// ---- selection -----------------------------------------------------------------

void PathGeometryEditor::ElementSelectedChange(PathElement* element, bool selected)
{
    if (element == m_current) {
        if (!selected) {
            NodeSelected(element, false);
            m_current = nullptr;
        }
        return;
    }
    if (!selected)
        return;
    // This emits Selected, which enters this slot again at the branch above, hides the old handles
    // and clears m_current. It must come before the new handles are shown, as neighbours share
    // some: going from node 1 to node 2, hiding last would take away node 2's in handle.
    if (m_current)
        m_current->SetSelected(false);
    m_current = element;
    NodeSelected(element, true);
}

// A segment is shaped by the out handle at its start and the in handle at its end, so the facing
// handles of both neighbours are switched along with the element's own. A closed subpath wraps
// around: of three nodes, node 2 has node 1 before it and node 0 after it. An open one has no
// neighbour beyond its ends.
void PathGeometryEditor::NodeSelected(PathElement* element, bool show)
{
    element->ShowInGuidline(show);
    element->ShowOutGuidline(show);
    for (auto it = m_subPaths.cbegin(); it != m_subPaths.cend(); ++it) {
        const QList<PathElement*>& nodes = it.value();
        const int k = nodes.indexOf(element);
        if (k < 0)
            continue;
        const int n = nodes.size();
        if (n > 1) {
            const bool closed = m_closed.value(it.key());
            if (k + 1 < n)
                nodes[k + 1]->ShowInGuidline(show);
            else if (closed)
                nodes[0]->ShowInGuidline(show);
            if (k > 0)
                nodes[k - 1]->ShowOutGuidline(show);
            else if (closed)
                nodes[n - 1]->ShowOutGuidline(show);
        }
        return;
    }
}

void PathGeometryEditor::ChangePathElementPosition(QPointF offset)
{
    // The offset counts from the dragged node's start, and each active node adds it to its own
    // start, so the group keeps its shape. An offset of (5, 0) takes nodes that started at (0, 0)
    // and (20, 10) to (5, 0) and (25, 10). SetPos does not emit the signal connected here, so the
    // slot is not entered again.
    if (!m_multiselect)
        return;
    for (PathElement* node : AllNodes())
        if (node->IsActive())
            node->SetPos(offset);
}
