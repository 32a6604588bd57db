#pragma once

// The node display for picking: an invisible item that shows the nodes of
// sub-paths (by sub-path index) that can be picked but not dragged, tells
// which sub-path and node a scene item belongs to, removes a picked node and
// returns the sub-path's new element list, and inserts points into element
// lists. Showing a sub-path under an index that holds one retires the nodes
// it replaces.

#include <KTPathElement.h>

#include <QGraphicsObject>
#include <QList>
#include <QMap>

class ControlNode;
class PathElement;

class PathNodesCreator : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit PathNodesCreator(QGraphicsItem* parent = nullptr);
    ~PathNodesCreator() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void ShowNodes(const QList<KTPathElement>& elements, int index);
    void RemoveNodes();
    QList<PathElement*> GetNodes(int index) const;
    bool IsPathNode(const QGraphicsItem* item, int& subpath, int& node, int& count) const;
    QList<KTPathElement> RemoveNode(ControlNode* node, const QList<KTPathElement>& elements, int index);
    int InsertNode(const QPointF& point, QList<KTPathElement>& elements);

private:
    QMap<int, QList<PathElement*>> m_subPaths;
};
