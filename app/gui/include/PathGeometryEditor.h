#pragma once

// The node editor of existing paths: an invisible item whose children are
// the PathElement nodes of the sub-paths it was given, grouped by sub-path
// index. The user selects nodes (the selected one shows the four control
// points of the two segments that meet at it), drags nodes and handles,
// moves several active nodes together in multi-select mode, inserts nodes on
// segments and deletes nodes; GetPath reads a sub-path back into an element
// list. PathsChanged announces every change, PathsReleased the end of each
// edit step.
//
// Showing a sub-path under an index that already holds one retires the nodes
// it replaces (disconnected, hidden and deleted through the event loop), so
// no stale node stays on the scene to be pressed or dragged.
//
// Positions are scene positions; the owner places the item in the scene.

#include <KTPathElement.h>

#include <QGraphicsObject>
#include <QList>
#include <QMap>

#include <functional>

class ControlNode;
class PathElement;

class PathGeometryEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit PathGeometryEditor(QGraphicsItem* parent = nullptr);
    ~PathGeometryEditor() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Shows a sub-path; node i is active exactly when i is activeIndex.
    void AddNewPath(const QList<KTPathElement>& elements, int index, int activeIndex);
    // Shows a sub-path; a node is active as its element says when keepActive
    // is set or the rectangle is empty, else when the rectangle (item
    // coordinates) holds it. Returns the stored nodes.
    QList<PathElement*> MakeFromPath(const QList<KTPathElement>& elements, int index, const QRectF& rect,
                                     bool keepActive);
    // The sub-path as elements, with its closing element when it is closed.
    QList<KTPathElement> GetPath(int index) const;
    void SavePath(const QList<PathElement*>& nodes, int index, int unused);
    void Release();

    bool ContainsPath(int index) const;
    int ElementCount() const;
    int GetCurrentEditNodeIndex() const;
    PathElement* GetCurrentElement() const;
    QList<PathElement*> GetNodes(int index) const;
    bool IsClosed(int index) const;

    PathElement* CentralNodeOf(const ControlNode* node) const;
    int GetMainEditorItemIndex(const QGraphicsItem* item) const;
    bool IsMainEditorItem(const QGraphicsItem* item) const;
    bool IsInOutEditorItem(const QGraphicsItem* item) const;
    bool IsMainEditorItemActive(const QGraphicsItem* item) const;
    void SetActivePoint(const QGraphicsItem* item);
    void SetActivePoint(const QList<KTPathElement>& elements, int i);
    void ReleaseActivePoints();
    void UpdateStartPositions();
    void MoveActivePoints(const QPointF& offset);
    bool SetSelected(int node, int index);
    void IgnoreSceneEvents(bool ignore);
    void SetMultiselect(bool multiselect);
    bool IsMultiselect() const;

    bool InsertNode(const QPointF& point, int index);
    bool MultiselectInsertNode(const QPointF& point, int index);
    void DeleteCurrentNode();
    bool DeleteNode(PathElement* element);

signals:
    void PathsChanged();
    void PathsReleased();

private slots:
    void ElementSelectedChange(PathElement* element, bool selected);
    void NodeSelected(PathElement* element, bool show);
    void ChangePathElementPosition(QPointF offset);

private:
    QList<PathElement*> CreateNodes(const QList<KTPathElement>& elements, int index,
                                    const std::function<bool(int, const KTPathElement&, const QPointF&)>& active);
    void Store(int index, const QList<PathElement*>& nodes);
    void Retire(PathElement* node);
    QList<PathElement*> AllNodes() const;

    QMap<int, QList<PathElement*>> m_subPaths;
    QMap<int, bool> m_closed;
    PathElement* m_current = nullptr;
    bool m_ignore = false;
    bool m_multiselect = false;
};
