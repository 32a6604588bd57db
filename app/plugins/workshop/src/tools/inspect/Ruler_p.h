#pragma once

// The ruler (tool box place 18, key R): a line dragged from end 1 to end 2
// measures the length and the angle, read out in the bar in document
// pixels; an end Alt-clicked turns the ruler into a protractor whose vertex
// stays where the end was, and the bar then reads the angle between the
// arms and the sum of their lengths. Shift snaps a dragged end to multiples
// of 45 degrees. Straighten turns the whole document so that the measured
// line becomes level or plumb, whichever is nearer, and takes the largest
// centred rectangle of the document's proportions, as one history row
// "Straighten". Each document keeps its own ruler while the tool lives; a
// document's ruler goes with the document (on its AboutToClose), so a
// later document never shows it.

#include "KTViewToolBase.h"

#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QTransform>

#include "ControlNode.h"
class KTDocumentInterface;
class PathStrokeItem;
class QGraphicsScene;
#include "VLRulerToolbar.h"

struct RulerRecord
{
    QPoint p1;
    QPoint p2;
    QPoint vertex;
    bool hasVertex = false;
};

class RulerPrivate : public KTViewToolBase
{
    Q_OBJECT

public:
    struct StraightenCrop
    {
        QSize size;       // the new canvas, empty when nothing fits
        QTransform transform;
    };

    RulerPrivate();
    ~RulerPrivate() override;

    void SaveSettings() override;
    void LoadSettings() override;
    void OnEnter() override {}
    void OnLeave() override {}
    void OnMouseMove(QGraphicsSceneMouseEvent* event) override;
    void OnMousePress(QGraphicsSceneMouseEvent* event) override;
    void OnMouseRelease(QGraphicsSceneMouseEvent* event) override;
    QWidget* GetToolWidget() const override { return nullptr; }
    QWidget* GetToolBar() const override;
    KToolBoxButton* GetToolBoxButton() const override;
    int GetToolBoxPosition() const override { return 18; }
    QWidget* CreateToolBar() override;
    KToolBoxButton* CreateToolBoxButton() override;
    QWidget* CreateToolWidget() override { return nullptr; }
    QCursor GetCursor() const override;

    VLRulerToolbar* GetRulerBar() const { return m_bar; }
    // The current document's record; false without one.
    bool GetRecord(RulerRecord& record) const;
    bool HasRecord(const KTDocumentInterface* document) const;
    int RecordCount() const { return m_records.size(); }
    ControlNode* GetNode1() const { return m_node1; }
    ControlNode* GetNode2() const { return m_node2; }
    PathStrokeItem* GetVertexItem() const { return m_vertexItem; }
    PathStrokeItem* GetLineItem() const { return m_line; }

    // The marker position of a pixel.
    static QPointF MarkerPosition(const QPoint& point);
    // The direction of a 45-degree step nearest an angle in (-180, 180].
    static QPointF SnapDirection(double angle);
    // The rotation that makes a line of this angle (degrees in [0, 360))
    // level or plumb, in (0, 360].
    static double StraightenAngle(double angle);
    // False for a multiple of 90 degrees (nearest-neighbour resampling).
    static bool IsSmooth(double rotation);
    static StraightenCrop ComputeStraightenCrop(double rotation, const QSize& size);

public slots:
    void Node1Moved(ControlNode* node, QPointF pos);
    void Node2Moved(ControlNode* node, QPointF pos);
    void Node1Released(ControlNode* node);
    void Node2Released(ControlNode* node);
    void ClearBtnPressed();
    void StraightenBtnPressed();

private slots:
    void ActivateSlot(bool active);
    void DocumentViewChangedSlot(IDocumentView* previous, IDocumentView* current);
    void OnDocumentAboutToClose(KTDocumentInterface* document);

private:
    RulerRecord* Record(bool create = false);
    void ShowRuler();
    void RemoveItems();
    void ClearToolbar();
    void UpdateToolbar();
    void RebuildLine();
    ControlNode* MakeEndNode(const QString& label, const QPoint& at);
    PathStrokeItem* MakeVertexItem(const QPointF& at);
    void NodeMoved(ControlNode* node, QPointF pos, bool first);
    void NodeReleased(ControlNode* node);
    double MeasuredAngle(const RulerRecord& record) const;
    void Straighten(KTDocumentInterface* document, const RulerRecord& record);

    QPointer<KToolBoxButton> m_button;
    QPointer<VLRulerToolbar> m_bar;
    QHash<KTDocumentInterface*, RulerRecord> m_records;
    // The shown ruler's items; the plain items count only while the scene
    // that holds them lives (it deletes them with itself).
    QPointer<QGraphicsScene> m_itemsScene;
    QPointer<ControlNode> m_node1;
    QPointer<ControlNode> m_node2;
    PathStrokeItem* m_vertexItem = nullptr;
    PathStrokeItem* m_line = nullptr;
    bool m_dragging = false;
    QPointF m_dragPress;
    QPointF m_dragNode1;
    QPointF m_dragNode2;
    QPointF m_dragVertex;
};
