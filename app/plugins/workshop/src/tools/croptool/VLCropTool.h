#pragma once

// The crop tool of the tool box (position 8, key C): a drag over the current
// document lays a rubber band, its release a frame over the canvas with the
// shield darkening what lies outside; a drag inside the frame moves it, a
// drag on a handle resizes it, a drag outside turns it about the anchor (the
// bar's anchor control; the centre item, which the user may drag elsewhere).
// Enter (or the bar's commit) applies the frame as one undo step through the
// crop command factory, Escape (or the bar's cancel) ends it. While a frame
// is shown its document is locked, so menus and other tools leave it alone;
// the frame belongs to its view and document: a change of the current view
// ends it as Cancel does, and Apply acts on that document only. Leaving the
// tool or closing the document with a frame shown asks first.

#include "KTDocumentInterface.h"
#include "VLCropToolbarMain.h"
#include "VLCropToolbarStart.h"
#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

class QGraphicsPathItem;
class QGraphicsRectItem;
class QMenu;
class VLCenterTransformItem;
class VLDocumentView;

class VLCropTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    // 0 idle, 1 drawing the band, 2 frame shown, 3 moving the frame, 5 band
    // cancelled (its release still to come).
    enum State
    {
        Idle = 0,
        Band = 1,
        Frame = 2,
        Moving = 3,
        BandCancelled = 5
    };

    explicit VLCropTool(QObject* parent = nullptr);
    ~VLCropTool() override;

    void Initialize() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateState() override;
    bool IsAllowChange() override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnViewAttached(VLDocumentView* view) override;
    void Cancel() override;
    void ShowToolUI(bool show) override;
    int GetToolBoxPosition() const override { return 8; }
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    // Idle: the crop cursor. Over a shown frame: the arrow on a handle or the
    // centre item, the move cursor inside, the rotate cursor outside.
    void UpdateCursor(const QPointF& scenePos) override;
    // 0 crop, 1 move, 2 rotate, 3 the arrow: the cursor the frame shows at
    // a point (the crop cursor without a frame).
    int CursorAt(const QPointF& scenePos) const;

    int GetState() const { return m_state; }
    // The frame's rectangle in its own axes, scene units (empty without one):
    // the frame is this rectangle turned by GetAngle degrees about the scene
    // origin, so an unturned frame is the rectangle itself.
    QRectF GetFrameRect() const;
    // The frame's turn in degrees, -180 to 180, clockwise on screen.
    double GetAngle() const { return m_angle; }
    // The frame's corners in the scene: top-left, top-right, bottom-right,
    // bottom-left of its own axes (empty without a frame).
    QPolygonF GetFramePolygon() const;
    // The point the frame turns and scales about: the handle or the centre
    // item the bar's anchor names (0 and 5 the centre item, above 9 the
    // scene origin).
    QPointF GetAnchorPoint() const;
    VLCenterTransformItem* GetCentreItem() const { return m_centre; }
    // What applying the frame does to the document: the map of document
    // pixels onto the new canvas and its size. Unturned and quarter-turned
    // frames start at whole pixels, so their crop moves whole pixels.
    bool GetCropTransform(QTransform& transform, QSize& size) const;
    // Whether an angle is a whole multiple of 90 degrees (then the crop
    // takes the nearest pixels, otherwise it resamples smoothly).
    static bool IsRightAngle(double degrees);
    VLCropToolbarStart* GetStartBar() const { return m_startBar; }
    VLCropToolbarMain* GetMainBar() const { return m_mainBar; }
    // "Crop" and "Cancel", popped up by a right click on a shown frame.
    QMenu* GetContextMenu() const { return m_contextMenu; }
    // The document the shown frame belongs to (null without one).
    KTDocumentInterface* GetCropDocument() const { return m_document; }
    // The guide overlay's path (scene units) over an upright frame.
    static QPainterPath OverlayPath(int type, const QRectF& frame);
    QGraphicsPathItem* GetOverlayItem() const { return m_overlay; }
    // The eight handles of an upright frame: 0 top-left, then clockwise, the
    // odd ones at the sides' middles.
    static QPointF HandlePoint(const QRectF& frame, int handle);
    // The handle whose grip (radius scene units each way) holds the point; -1.
    static int HandleAt(const QRectF& frame, const QPointF& pos, double radius);
    // The frame pressed as press with the handle dragged to the pointer: Shift
    // keeps the ratio r (width / height), Alt mirrors the opposite edge about
    // the centre; a null rectangle when a side would be shorter than
    // smallest (one document pixel) or a corner comes within half a unit.
    // The pointer of a frame drag snapped so that a corner of the frame at
    // press lands on the nearest listed rectangle's edge within the
    // tolerance (scene units), rounded to whole units.
    // pressCorners: the frame's four corners at press (scene units).
    static QPointF SnapPointer(const QPointF& pointer, const QPointF& press, const QPolygonF& pressCorners,
                               const QList<QRectF>& edges, double tolerance);
    // The band of a free-size drag inside the canvas (0, 0, width, height):
    // both points clamped into it; Shift cuts the longer side to the
    // shorter, Alt grows the band from the start point, shrinking it until
    // both corners lie inside.
    static QRectF GetBandRect(QPointF start, QPointF end, const QSizeF& canvas, bool shift, bool alt);
    // The rectangle shrunk to the size and moved inside (0, 0, width, height).
    static QRectF FitRectInSize(QRectF rect, const QSizeF& size);
    static QRectF DragHandle(const QRectF& press, int handle, const QPointF& pointer, bool shift, bool alt, double r,
                             double smallest);

public slots:
    void OnApply();
    void OnCancel();
    // The frame applied to a copy of the document, opened as a new unsaved
    // document; the source is left as it was.
    void OnNewDocument();
    void OnFromImage();
    void OnSheildEnabled(bool enabled);
    void OnShieldColor(const QColor& color);
    void OnShieldOpacity(int opacity);
    // The bar's guide overlay: 0 none, 1 rule of thirds, 2 grid.
    void OnOverlayType(int type);
    void OnDocumentAboutClose(KTDocumentInterface* document);
    // The bar's fields while a frame is shown; a value below 1 (empty, 0,
    // negative) is ignored and the field keeps what was typed.
    void OnWidth(const QString& text);
    void OnHeight(const QString& text);
    void OnResolutionChanged();
    // The bar's swap (its two fields already exchanged): the frame takes them.
    void OnSwap();
    // The bar back on its "W x H" preset: the fields and the frame take the
    // canvas's size.
    void OnSetupDefaultResolution();
    // The bar's angle field: the frame turns about the anchor to it.
    void OnAngleChanged(double angle);
    // The bar's anchor control: the anchor's handle or centre item is marked.
    void OnAnchor(int anchor);
    void OnTransformationCenterPressed();
    void OnTransformationCenterReleased();
    // The centre item dragged: 5 view pixels or more from the frame's centre
    // it stays where it was put, nearer it goes back and follows the frame.
    void OnTransformationCenterChanged(const QPointF& pos);

protected:
    void OnCurrentDocumentChanged(KTDocumentViewAdapter* previous) override;

private:
    void BeginFrame(const QRectF& rect);
    // The band for the pointer: free size (the start bar's width or height
    // below 1) from the press, else the start bar's size centred on the
    // pointer; a free band thinner than one unit shows the whole canvas.
    QRectF BandFor(const QPointF& pointer) const;
    void EndCrop();
    void UpdateFrame();
    // A click with a selection in the document: "Deselect" as one step.
    void Deselect();
    void ConnectFrameBar(bool connect);
    // The frame scaled in its axes about the anchor.
    void ScaleFrame(double sx, double sy);
    // The frame turned about a scene point (clockwise on screen).
    void RotateFrame(const QPointF& centre, double degrees);
    // The frame turned by the pointer's turn about the anchor since the
    // press; Shift alone turns in steps of 15 degrees.
    void RotateByPointer(const QPointF& pointer);
    // The scene map of the frame's own axes.
    QTransform Turn() const;
    QPointF FrameCentre() const;
    // The centre item back on the frame's centre when it follows the frame.
    void PlaceCentre();
    // Whether the pointer is on the centre item (its disc, view pixels).
    bool OnCentreItem(const QPointF& pos) const;
    // Whether two scene points lie 5 view pixels or more apart.
    bool FarApartInView(const QPointF& a, const QPointF& b) const;
    // The largest frame of the width-to-height ratio that fits the canvas.
    void FitAspectRatio(double ratio);
    // The leave question; true when the frame is gone afterwards.
    bool AskToLeave(const QString& leaveText);
    QRectF CanvasRect() const;
    double HandleRadius() const;
    void MoveFrameTo(const QPointF& pos);
    void ShowFrameSize();

    int m_state = Idle;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QRectF m_frame;
    QRectF m_pressFrame;
    double m_angle = 0;
    double m_pressAngle = 0;
    // The handle being dragged, -1 when none.
    int m_handle = -1;
    // The handle the bar's anchor marks, -1 when none.
    int m_anchorHandle = -1;
    // A press outside the frame and its handles: the drag turns the frame.
    bool m_turning = false;
    bool m_centreDragged = false;
    bool m_centreFollows = true;
    QPointF m_centrePress;
    VLCenterTransformItem* m_centre = nullptr;
    // The crop, move and rotate cursors.
    QCursor m_cursors[3];
    QGraphicsRectItem* m_band = nullptr;
    QGraphicsPathItem* m_outline = nullptr;
    QGraphicsPathItem* m_shield = nullptr;
    QGraphicsPathItem* m_overlay = nullptr;
    QMenu* m_contextMenu = nullptr;
    QPointer<VLCropToolbarStart> m_startBar;
    QPointer<VLCropToolbarMain> m_mainBar;
    QPointer<VLDocumentView> m_view;
    QPointer<KTDocumentInterface> m_document;
};
