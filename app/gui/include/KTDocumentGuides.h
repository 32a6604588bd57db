#pragma once

// The guide lines of one document window. Each guide is a GuideItem on the
// scene of the window's view, horizontal or vertical, drawn across the
// visible part of the document and stretched again whenever the view
// scrolls, zooms or is resized. The object creates guides (dragged out of a
// ruler, at a given position, or carried over from an opened document),
// picks guides under the pointer (active guides, drawn blue), moves,
// removes and locks them, snaps points and layer rectangles to them, and
// records the user's changes as undo steps ("New Guide", "Clear Guides",
// "Clear Selected Guides", "Drag Guide") on the view's undo stack. Undo and
// redo come back as the document's guide signals, relayed by the view.
//
// Guides live in scene units of the view (document pixels divided by the
// view's pixel ratio, 2 on any screen denser than 1, also a fractional one;
// the screen's own ratio put a guide made at 1.5 a third off the pixel it
// names). Keys are never renumbered: a new guide takes the largest key plus
// one (0 on an empty map), an undone removal puts a guide back under its
// old key.
//
// The window owns the object; the document refers to its map (for its
// writer) from the moment a view shows it until the window goes.
//
// Interface thread, except the two GetNearestGuide, which tool workers call
// while the guides and layer rectangles stay unchanged (during a drag).

#include <GuideItem.h>

#include <QColor>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRect>

class VLDocumentWidget;

class KTDocumentGuides : public QObject
{
    Q_OBJECT

public:
    explicit KTDocumentGuides(VLDocumentWidget* window);
    ~KTDocumentGuides() override;

    // ---- a guide dragged out of a ruler -----------------------------------

    void CreateNewGuide(Qt::Orientation orientation);
    // The pointer in the coordinates of the ruler that was pressed.
    void MoveActiveGuide(const QPointF& point);
    // Keeps the dragged guide with an undo step, or drops it when it ended
    // outside the view.
    void AddToHistoryStackActiveGuide();

    // ---- guides at a position (document pixels) ---------------------------

    void CreateNewGuide(Qt::Orientation orientation, const QColor& colour, double position);
    // The same without an undo step, for a document being created.
    void CreateGuideForNewDocument(Qt::Orientation orientation, const QColor& colour, double position);

    // ---- picking and moving -----------------------------------------------

    bool IsGuide(const QPointF& point, Qt::Orientation& orientation);
    // Also makes the hit guide active; keep adds it to the active ones.
    bool IsGuide(const QPointF& point, Qt::Orientation& orientation, bool keep);
    void AddActiveGuide(GuideItem* guide, bool keep);
    bool HasActiveGuides() const;
    void UpdateOriginalPositions();
    // Moves the active guides by delta from where the drag began.
    void MoveActiveGuidesByDelta(const QPointF& delta);
    void CreateMoveHistoryCommand();
    void ReleaseActiveGuides();
    bool RemoveActiveGuides();
    void ClearAllGuides();
    // Toggles the lock.
    void LockAllGuides();
    bool IsLocked() const { return m_locked; }

    QMap<int, GuideItem*>* GetGuides();
    int GetGuidesCount() const;
    // The guide being dragged out of a ruler, null when none.
    const GuideItem* GetPendingGuide() const { return m_pending; }
    QList<GuideItem*> GetActiveGuides() const { return m_active; }

    // ---- snapping -----------------------------------------------------------

    void SetLayersGeomerty(const QList<QRect>& rects);
    void AddLayerGeomerty(const QRect& rect);
    void ClearLayersGeomerty();
    // Snaps a set of points (moved by offset) to the first guide in key
    // order within 10 screen pixels; result is position moved by the snap.
    // True when it snapped.
    bool GetNearestGuide(const QList<QPointF>& points, const QPointF& position, const QPointF& offset,
                         QPointF& result);
    // The same for the layer rectangles' edges (document pixels).
    bool GetNearestGuide(const QPointF& position, const QPointF& offset, QPointF& result);

    // The pens of a guide at rest and of an active or dragged guide.
    static QPen NormalPen(const QColor& colour);
    static QPen ActivePen();

signals:
    void GuidesRemoved();
    void GuidesInserted();

public slots:
    void OnUpdateGuides();
    void OnRemoveGuides(const QList<int>& keys);
    void OnInsertGuides(QMap<int, GuideItem>& guides);
    void OnMoveGuides(const QList<int>& keys, const QList<QLineF>& lines);
    void OnCreateOpenDocumentGuides(const QList<GuideItem*>& guides);

private:
    struct VisibleArea
    {
        double left, top, right, bottom;
    };
    VisibleArea Visible(bool wholeOffsets) const;
    // The line across the visible area at a position.
    static QLineF Across(Qt::Orientation orientation, double position, const VisibleArea& area);
    static double Position(const GuideItem* guide, const QLineF& line);
    int NextKey() const;
    int KeyOf(const GuideItem* guide) const;
    GuideItem* Store(int key, GuideItem* guide);
    void AddToScene(GuideItem* guide);
    double Scale() const;
    // Document pixels per scene unit: the view's own ratio, which is whole
    // (the screen's ratio may be fractional).
    double PixelRatio() const;

    VLDocumentWidget* m_window;
    GuideItem* m_pending = nullptr;
    QList<QRect> m_layerRects;
    QMap<int, GuideItem*> m_guides;
    QList<GuideItem*> m_active;
    bool m_hasGuides = false;
    bool m_locked = false;
};
