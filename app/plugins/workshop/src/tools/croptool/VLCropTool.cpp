/*
 * Runs cropping as a small state machine: a left press in Idle starts a Band, its release lays out
 * a Frame, and a press inside the frame switches to Moving until the release. The frame is kept as
 * an upright rectangle, m_frame, plus an angle that turns it about the scene origin, so pointer
 * positions are turned back by the angle before they are compared with it. Pointer, keys and
 * toolbar all change these two values and then call UpdateFrame, which rebuilds the drawn items.
 * BeginFrame locks the document and connects the bar; EndCrop undoes both and clears the state, so
 * whatever a crop needs must be read before it is called.
 */
#include "VLCropTool.h"

#include "ChangeCommandHelper.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLCenterTransformItem.h"
#include "VLCropToolbarMain.h"
#include "VLCropToolbarStart.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLThemeCursor.h"
#include "VLToolBarManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLineF>
#include <QMainWindow>
#include <QPen>

#include <cmath>

#include <algorithm>

namespace {

// The handles' half extent in view pixels, also their grip.
const double kHandleSize = 6.0;
// How near (view pixels) a moved frame's corner snaps to a layer's edge.
const double kSnapDistance = 10.0;

const QColor kFrameColour(0x7D, 0x85, 0xFF);
// The centre item's half extent and the distance it snaps back within
// (view pixels).
const double kCentreSize = 5.0;

// A turn about the origin; half turns either way are one exact map.
QTransform Turned(double degrees)
{
    // Qt's positive angles turn clockwise on screen, as the y axis points down. The map has no
    // offset, so it can turn differences between points as well as points.
    return QTransform().rotate(std::abs(degrees) == 180.0 ? 180.0 : degrees);
}

// The anchor control's place (0 to 9) as a handle; -1 the centre item.
int AnchorHandle(int anchor)
{
    // Anchors 1 to 9 run in reading order, while handles run clockwise from the top left, corners
    // even and side middles odd. Anchor 4, the left middle, is therefore handle 7, and anchor 9,
    // the bottom right, is handle 4.
    static const int kHandles[10] = {-1, 0, 1, 2, 7, -1, 3, 6, 5, 4};
    return anchor >= 0 && anchor <= 9 ? kHandles[anchor] : -1;
}

QString CropText(const char* text)
{
    return QCoreApplication::translate("VLCropTool", text);
}

// A stored switch: "true"/"1" or "false"/"0" (as the settings file writes
// them), anything else the default.
bool StoredCropBool(const char* key, bool def)
{
    // A variant that already holds a bool is returned as it is; other values go through their
    // text, trimmed and lower-cased, so " TRUE " reads as true.
    const QVariant value = VLApplication::GetUserValue(QLatin1String(key));
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return def;
}

} // namespace

VLCropTool::VLCropTool(QObject* parent)
    : VLUserInteractionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000013}"), QStringLiteral("Crop tool"),
                            QString(), 1, parent)
{
}

VLCropTool::~VLCropTool()
{
    // EndCrop comes first because it still uses the main bar and unlocks the document if a frame
    // is up. The main bar was added to the manager by Initialize, so it is taken out again before
    // it is deleted.
    EndCrop();
    delete m_contextMenu;
    if (m_mainBar) {
        VLToolBarManager::Remove(m_mainBar);
        delete m_mainBar.data();
    }
}

void VLCropTool::Initialize()
{
    VLUserInteractionTool::Initialize();
    if (KToolBoxButton* button = GetToolBoxButton()) {
        // The button shows its action: without one the tool box draws an
        // empty place.
        auto* action = new QAction(VLIconHelper::DisabledIcon(QStringLiteral("theme:crop_tool.png")),
                                   CropText("Crop tool"), button);
        // setChecked has no effect on an action that is not checkable, so the link from the
        // activate action below depends on this.
        action->setCheckable(true);
        if (VLActivateAction* activate = GetActivateAction())
            connect(activate, &VLActivateAction::Toggled, action, &QAction::setChecked);
        button->setDefaultAction(action);
        button->setChecked(false);
        button->SetShortcut(QKeySequence(Qt::Key_C));
    }
    // The indices are the values CursorAt returns: 0 crop, 1 move, 2 turn. Its value 3 has no
    // entry here and means the plain arrow.
    m_cursors[0] = VLThemeCursor("theme:crop_tool_cursor.png", 7, 7);
    m_cursors[1] = VLThemeCursor("theme:move_tool_cursor.png", 0, 0);
    m_cursors[2] = VLThemeCursor("theme:rotate_cursor.png", 0, 0);
    m_startBar = new VLCropToolbarStart;
    m_startBar->setWindowTitle(CropText("Crop toolbar"));
    RegisterToolUI(m_startBar, nullptr);
    connect(m_startBar, &VLCropToolbarStart::FromImage, this, &VLCropTool::OnFromImage);
    m_mainBar = new VLCropToolbarMain;
    m_mainBar->setWindowTitle(CropText("Crop toolbar"));
    VLToolBarManager::Add(m_mainBar, QStringLiteral("VLCropToolbarMain"));
    // These connections last as long as the tool, so their slots must cope with there being no
    // frame. The size, preset and anchor signals are connected only while a frame is up.
    connect(m_mainBar, &VLCropToolbarMain::ShieldEnabled, this, &VLCropTool::OnSheildEnabled);
    connect(m_mainBar, &VLCropToolbarMain::ShieldColorChanged, this, &VLCropTool::OnShieldColor);
    connect(m_mainBar, &VLCropToolbarMain::ShieldOpacityChanged, this, &VLCropTool::OnShieldOpacity);
    connect(m_mainBar, &VLCropToolbarMain::Commit, this, &VLCropTool::OnApply);
    connect(m_mainBar, &VLCropToolbarMain::Cancel, this, &VLCropTool::OnCancel);
    connect(m_mainBar, &VLCropToolbarMain::NewDocument, this, &VLCropTool::OnNewDocument);
    connect(m_mainBar, &VLCropToolbarMain::GuideOverlayChanged, this, &VLCropTool::OnOverlayType);
    connect(m_mainBar, &VLCropToolbarMain::AngleChanged, this, &VLCropTool::OnAngleChanged);
    m_contextMenu = new QMenu;
    connect(m_contextMenu->addAction(CropText("Crop")), &QAction::triggered, this, &VLCropTool::OnApply);
    connect(m_contextMenu->addAction(CropText("Cancel")), &QAction::triggered, this, &VLCropTool::OnCancel);
    // The same name is handed to MakeCropCommand in OnApply; the two must stay equal for the
    // command to find its icon.
    KestCommand::SetIcon(QStringLiteral("VLCropTool:crop"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:crop_tool_24.png"))));
}

void VLCropTool::LoadSettings()
{
    // The values go straight into the main bar, so this has an effect only after Initialize has
    // created it. A shield laid out later takes its look from the bar in BeginFrame.
    if (!m_mainBar)
        return;
    m_mainBar->SetShieldEnabled(StoredCropBool("CropTool/Shield", true));
    // Missing: black; a stored text that names no colour: an invalid colour.
    const QVariant colour = VLApplication::GetUserValue(QStringLiteral("CropTool/Shield/Color"));
    if (colour.type() == QVariant::Color)
        m_mainBar->SetShieldColor(colour.value<QColor>());
    else if (!colour.isValid() || colour.toString().isEmpty())
        m_mainBar->SetShieldColor(QColor(Qt::black));
    else
        m_mainBar->SetShieldColor(QColor(colour.toString()));
    m_mainBar->SetShieldOpacity(ReadIntSetting(QStringLiteral("CropTool/Shield/Opacity"), 50));
    m_mainBar->SetDeleteArea(StoredCropBool("CropTool/Area", true));
    m_mainBar->SetGuideOverlayType(ReadIntSetting(QStringLiteral("CropTool/GroupGide"), 0));
    if (VLActivateAction* action = GetActivateAction()) {
        const bool active = StoredCropBool("CropTool/Active", false);
        action->SetChecked(active);
        if (GetToolBoxButton())
            GetToolBoxButton()->setChecked(active);
    }
}

void VLCropTool::SaveSettings()
{
    // The active switch does not depend on the main bar, so it is stored before the check for one.
    if (VLActivateAction* action = GetActivateAction())
        VLApplication::SetUserValue(QStringLiteral("CropTool/Active"), action->IsChecked());
    if (!m_mainBar)
        return;
    VLApplication::SetUserValue(QStringLiteral("CropTool/Shield"), m_mainBar->IsShieldEnabled());
    // Stored as a colour value; LoadSettings takes either that or a colour's name as text.
    VLApplication::SetUserValue(QStringLiteral("CropTool/Shield/Color"), m_mainBar->GetShieldColor());
    VLApplication::SetUserValue(QStringLiteral("CropTool/Shield/Opacity"), m_mainBar->GetShieldOpacity());
    VLApplication::SetUserValue(QStringLiteral("CropTool/Area"), m_mainBar->IsDeleteArea());
    VLApplication::SetUserValue(QStringLiteral("CropTool/GroupGide"), m_mainBar->GetGuideOverlayType());
}

void VLCropTool::UpdateState() {}

QRectF VLCropTool::GetFrameRect() const
{
    // This is the upright rectangle before the turn; GetFramePolygon gives the same frame as it
    // lies in the scene. Both are empty while no frame is up.
    return m_state == Frame || m_state == Moving ? m_frame : QRectF();
}

QTransform VLCropTool::Turn() const
{
    // The turn is about the scene origin, not the frame's centre. Changing m_angle alone would
    // swing the frame across the scene, which is why RotateFrame also moves m_frame.
    return Turned(m_angle);
}

QPolygonF VLCropTool::GetFramePolygon() const
{
    if (m_state != Frame && m_state != Moving)
        return QPolygonF();
    const QTransform turn = Turn();
    // Clockwise from the top left, four points without a repeated first one; UpdateFrame closes
    // the path itself.
    return QPolygonF({turn.map(m_frame.topLeft()), turn.map(m_frame.topRight()), turn.map(m_frame.bottomRight()),
                      turn.map(m_frame.bottomLeft())});
}

QPointF VLCropTool::FrameCentre() const
{
    return Turn().map(m_frame.center());
}

QPointF VLCropTool::GetAnchorPoint() const
{
    // Without a bar the anchor counts as 5, the centre. For the centre the item's own position is
    // used, which may lie away from the frame's middle once the user has dragged it there.
    const int anchor = m_mainBar ? m_mainBar->GetAnchor() : 5;
    if (anchor > 9)
        return QPointF(0, 0);
    const int handle = AnchorHandle(anchor);
    if (handle >= 0)
        return Turn().map(HandlePoint(m_frame, handle));
    return m_centre ? m_centre->pos() : FrameCentre();
}

void VLCropTool::PlaceCentre()
{
    // Once the user has dragged the item away from the middle m_centreFollows is false, and the
    // item then keeps its scene position while the frame moves, turns or is resized by a handle.
    if (m_centre && m_centreFollows)
        m_centre->setPos(FrameCentre());
}

QRectF VLCropTool::CanvasRect() const
{
    // The view held since the press comes before the current one, so a frame is measured against
    // its own document. With no document the rectangle is empty, which callers must expect.
    VLDocumentView* view = m_view ? m_view.data() : GetDocumentView();
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    if (!document)
        return QRectF();
    return VLPixelRatioRound::MapToCanvas(QRectF(QPointF(0, 0), QSizeF(document->GetDocumentSize())));
}

// ---- the pointer -------------------------------------------------------------

void VLCropTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                              const Tablet::TabletProperties& /*tablet*/)
{
    // The menu needs the right button alone to be down and a frame laid out; otherwise a press of
    // a button other than the left is ignored.
    if (button == Qt::RightButton && buttons == Qt::RightButton && m_state == Frame && m_view && m_contextMenu) {
        m_contextMenu->popup(m_view->viewport()->mapToGlobal(m_view->mapFromScene(pos)));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // The press point stays fixed for the whole gesture as the base for bands, moves and turns.
    // The last point follows the pointer, so that a modifier key can redraw the band without a
    // pointer event.
    m_pressPoint = m_lastPoint = pos;
    VLDocumentView* view = GetDocumentView();
    if (m_state == Idle && view && view->scene() && view->GetModel() && view->GetModel()->GetDocument()) {
        KTDocumentInterface* document = view->GetModel()->GetDocument();
        // With a selection the click only deselects (on the release).
        if (document->GetLockState() || document->HasSelection())
            return;
        // View and document are kept from the press on, so later steps do not depend on which view
        // is current. EndCrop clears them.
        m_view = view;
        m_document = document;
        m_state = Band;
        // In free size the band has no extent yet, so BandFor answers with the whole canvas and
        // the dashed line first appears around it.
        m_band = new QGraphicsRectItem(BandFor(pos));
        QPen pen(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        m_band->setPen(pen);
        view->scene()->addItem(m_band);
    } else if (m_state == Frame) {
        // Frame and angle are remembered so that each move is worked out from the press rather
        // than from the previous move; rounding and snapping then do not add up.
        m_pressFrame = m_frame;
        m_pressAngle = m_angle;
        m_handle = -1;
        m_turning = false;
        // Tested before the handles and the inside, because the centre usually lies within the
        // frame, where the press would otherwise start a move.
        if (OnCentreItem(pos)) {
            m_centrePress = m_centre->pos();
            // SetPressed emits MousePressed, which reaches OnTransformationCenterPressed and sets
            // m_centreDragged; OnMouseMove goes by that flag.
            m_centre->SetPressed(true);
            return;
        }
        // Turned back into the frame's own axes, the pointer can be tested against an upright
        // rectangle. A handle wins over the inside, and a press outside both starts a turn.
        const QPointF local = Turned(-m_angle).map(pos);
        m_handle = HandleAt(m_frame, local, HandleRadius());
        if (m_handle < 0 && m_frame.contains(local))
            m_state = Moving;
        else if (m_handle < 0)
            m_turning = true;
    }
}

bool VLCropTool::OnCentreItem(const QPointF& pos) const
{
    if (!m_centre || !m_view)
        return false;
    // The drawn disc.
    return QLineF(m_view->mapFromScene(pos), m_view->mapFromScene(m_centre->pos())).length() < kCentreSize;
}

void VLCropTool::OnMouseMove(const QPointF& pos, const QPointF& /*lastPos*/, Qt::MouseButtons buttons,
                             const Tablet::TabletProperties& /*tablet*/)
{
    // Without the left button a move just updates the cursor, and in Idle not even that.
    if (!(buttons & Qt::LeftButton)) {
        if (m_state != Idle)
            UpdateCursor(pos);
        return;
    }
    if (m_state == Band && m_band) {
        m_band->setRect(BandFor(pos));
    } else if (m_state == Moving) {
        // m_frame is rebuilt from the press frame here, so the pointer may go back and forth
        // without drift.
        MoveFrameTo(pos);
    } else if (m_state == Frame && m_centreDragged) {
        if (m_centre)
            m_centre->MoveByUser(m_centrePress + (pos - m_pressPoint));
    } else if (m_state == Frame && m_handle >= 0) {
        // Read anew on each move, so pressing or letting go of Shift or Alt during a drag counts
        // from the next move on.
        const Qt::KeyboardModifiers modifiers = KestAppKeyHook::keyboardModifiers();
        const double ratio = m_pressFrame.height() > 0 ? m_pressFrame.width() / m_pressFrame.height() : 1.0;
        // The pointer in the frame's own axes.
        const QRectF frame = DragHandle(m_pressFrame, m_handle, Turned(-m_angle).map(pos),
                                        modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier, ratio,
                                        1.0 / VLPixelRatioRound::GetPixelRatio());
        // A null rectangle means that the drag was refused, for instance because a side would be
        // under one document pixel. The last accepted frame then stays.
        if (!frame.isNull()) {
            m_frame = frame;
            PlaceCentre();
            UpdateFrame();
            ShowFrameSize();
        }
    } else if (m_state == Frame && m_turning) {
        RotateByPointer(pos);
    }
    m_lastPoint = pos;
}

void VLCropTool::MoveFrameTo(const QPointF& pos)
{
    QList<QRectF> edges;
    // Without a document there are no edges to snap to, and the frame moves in whole scene steps.
    if (m_document) {
        // Entry 0 is the composite, whose rectangle is the canvas.
        for (uint index = 0; index < m_document->GetLayerCount(); ++index)
            edges.append(VLPixelRatioRound::MapToCanvas(QRectF(m_document->GetLayerRect(index))));
    }
    // Turns the snap distance from view pixels into scene units: at a scale of 2 the frame snaps
    // within 5 units instead of 10, which looks equally far on screen.
    const double scale = m_view ? m_view->GetScale() : 1.0;
    const QTransform turn = Turn();
    const QPolygonF corners({turn.map(m_pressFrame.topLeft()), turn.map(m_pressFrame.topRight()),
                             turn.map(m_pressFrame.bottomRight()), turn.map(m_pressFrame.bottomLeft())});
    const QPointF snapped = SnapPointer(pos, m_pressPoint, corners, edges, kSnapDistance / (scale > 0 ? scale : 1.0));
    // The scene's move in the frame's own axes.
    m_frame = m_pressFrame.translated(Turned(-m_angle).map(snapped - m_pressPoint));
    PlaceCentre();
    UpdateFrame();
}

// Returns the pointer adjusted so that a corner lands on an edge. Pressed at x 100 with a corner
// at 20, a pointer at 133 puts that corner at 133 + 20 - 100 = 53; an edge at 50 within the
// tolerance gives 133 - 53 + 50 = 130, which moves the corner by 30 onto 50.
QPointF VLCropTool::SnapPointer(const QPointF& pointer, const QPointF& press, const QPolygonF& pressCorners,
                                const QList<QRectF>& edges, double tolerance)
{
    // A closed polygon repeats its first corner.
    const QPolygonF corners = pressCorners.mid(0, 4);
    // The first edge a corner comes within the tolerance of, per axis; the
    // right and bottom edges are the last column and row.
    auto snap = [&](double at, double pressAt, bool horizontal) {
        // The order of the list decides, not the distance: a nearer edge further on loses to an
        // earlier one within the tolerance.
        for (const QRectF& rect : edges) {
            const QRect whole = rect.toRect();
            const double low = horizontal ? whole.left() : whole.top();
            const double high = horizontal ? whole.right() : whole.bottom();
            for (const QPointF& corner : corners) {
                const double b = at + (horizontal ? corner.x() : corner.y()) - pressAt;
                if (std::abs(b - low) <= tolerance)
                    return at - b + low;
                if (std::abs(b - high) <= tolerance)
                    return at - b + high;
            }
        }
        return at;
    };
    const double x = snap(pointer.x(), press.x(), true);
    const double y = snap(pointer.y(), press.y(), false);
    // Rounded even when nothing snapped. Both axes are settled on their own, so x may snap to one
    // layer and y to another.
    return QPointF(std::round(x), std::round(y));
}

double VLCropTool::HandleRadius() const
{
    // The grip reaches 6 view pixels to each side of a handle, which is 3 scene units at a zoom of
    // 2. UpdateFrame draws the squares half as large, so they are easier to hit than they look.
    const double scale = m_view ? m_view->transform().m11() : 1.0;
    return kHandleSize / (scale > 0 ? scale : 1.0);
}

void VLCropTool::ShowFrameSize()
{
    if (!m_mainBar)
        return;
    // The bar shows the size without the tool hearing its own change.
    ConnectFrameBar(false);
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    // Handles 0 to 2 and 2 to 4: the own axes' width and height.
    m_mainBar->SetWidth(int(std::floor(m_frame.width() * ratio + 0.5)));
    m_mainBar->SetHeight(int(std::floor(m_frame.height() * ratio + 0.5)));
    ConnectFrameBar(true);
}

QPointF VLCropTool::HandlePoint(const QRectF& frame, int handle)
{
    // Even handles are corners, clockwise from the top left. An odd one is the middle between its
    // corner and the next: handle 3 lies between corners 1 and 2, on the right side, and handle 7
    // wraps round from corner 3 to corner 0.
    const QPointF corners[4] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    if (handle % 2 == 0)
        return corners[(handle / 2) % 4];
    return (corners[(handle / 2) % 4] + corners[(handle / 2 + 1) % 4]) / 2;
}

int VLCropTool::HandleAt(const QRectF& frame, const QPointF& pos, double radius)
{
    // An empty frame offers no handle. Where the grips of a small frame overlap, the lowest number
    // wins.
    if (frame.isEmpty())
        return -1;
    for (int handle = 0; handle < 8; ++handle) {
        const QPointF d = pos - HandlePoint(frame, handle);
        if (std::abs(d.x()) <= radius && std::abs(d.y()) <= radius)
            return handle;
    }
    return -1;
}

// Works out the frame for a handle dragged to q, starting from the frame at the press, with
// everything in the frame's own axes. Shift keeps the ratio r of width to height and Alt keeps the
// centre in place. A null result means that the drag is refused.
QRectF VLCropTool::DragHandle(const QRectF& press, int handle, const QPointF& q, bool shift, bool alt, double r,
                              double smallest)
{
    if (handle < 0 || handle > 7 || r <= 0)
        return QRectF();
    const QPointF R[4] = {press.topLeft(), press.topRight(), press.bottomRight(), press.bottomLeft()};
    QPointF A, B;
    auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    if (handle % 2 == 1) {
        // Handles 1 and 5 move the top or bottom side, 3 and 7 the right or left. B is the corner
        // that goes with the pointer and A the opposite one, which stays unless Alt or Shift moves
        // it.
        const bool movingY = handle == 1 || handle == 5;
        A = (handle == 1 || handle == 7) ? R[2] : R[0];
        B = (handle == 1 || handle == 7) ? R[0] : R[2];
        if (movingY) {
            const double k = (A.y() + B.y()) / 2;
            const double m = (A.x() + B.x()) / 2;
            B.setY(q.y());
            // Alt mirrors the dragged side about the middle, so the opposite side moves just as
            // far the other way.
            if (alt)
                A.setY(k - (q.y() - k));
            if (shift) {
                // Half the new width, laid out to both sides of the middle. A 200 x 100 frame at
                // the origin with its bottom dragged to 150 gives 150 * 2 / 2 = 150, so x runs
                // from -50 to 250: 300 wide and 150 high. With Alt, q.y() - k is already half the
                // height, so it is not halved again.
                const double h = alt ? (q.y() - k) * r : (q.y() - A.y()) * r / 2;
                A.setX(m - h);
                B.setX(m + h);
            }
        } else {
            const double k = (A.x() + B.x()) / 2;
            const double m = (A.y() + B.y()) / 2;
            B.setX(q.x());
            if (alt)
                A.setX(k - (q.x() - k));
            if (shift) {
                // The same for the left and right sides, with the height following from the width.
                const double h = alt ? (q.x() - k) / r : (q.x() - A.x()) / r / 2;
                A.setY(m - h);
                B.setY(m + h);
            }
        }
    } else {
        const QPointF K = R[(handle / 2) % 4];
        const QPointF O = R[(handle / 2 + 2) % 4];
        // M is the point that stays put: the opposite corner, or the frame's centre with Alt. The
        // signed distances u and v from it to the pointer describe the new frame.
        const QPointF M = alt ? (O + K) / 2 : O;
        double u = q.x() - M.x();
        double v = q.y() - M.y();
        // Close to M on either axis the frame would be almost flat, and the ratio below would
        // divide by nearly zero.
        if (std::abs(u) < 0.5 || std::abs(v) < 0.5)
            return QRectF();
        // The longer side is cut back, so the frame stays within the box the pointer spans. With r
        // = 2, u = 300 and v = 100, the ratio 3 is too wide and u becomes 200.
        if (shift && !alt) {
            if (r <= std::abs(u) / std::abs(v))
                u = sign(u) * std::abs(v) * r;
            else
                v = sign(v) * std::abs(u) / r;
        } else if (shift) {
            const double au = std::abs(u), av = std::abs(v);
            // The right-hand difference is r times the left-hand one, so this holds for frames
            // taller than wide: their width follows the height. Otherwise the height follows the
            // width: with r = 2, u = 100 and v = 80 it compares 30 with 60 and sets v to 50.
            if (std::abs(au / r - av) > std::abs(av * r - au)) {
                u = sign(u) * av * r;
            } else {
                v = sign(v) * au / r;
            }
        }
        // With Alt the dragged corner is mirrored through the centre, which keeps that centre
        // fixed.
        A = alt ? M - QPointF(u, v) : O;
        B = M + QPointF(u, v);
    }
    // Dragged across the opposite edge, the frame turns over.
    const QRectF frame = QRectF(A, B).normalized();
    // Checked after normalising, as a frame that was turned over had negative sides before.
    if (frame.width() < smallest || frame.height() < smallest)
        return QRectF();
    return frame;
}

void VLCropTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons /*buttons*/)
{
    if (button != Qt::LeftButton)
        return;
    switch (m_state) {
    // The rectangle is computed before the band item goes, and BeginFrame then sets the next state
    // itself: Frame, or Idle when the view or document is gone.
    case Band: {
        // A click in free size lays the frame over the whole canvas.
        const QRectF rect = BandFor(pos);
        delete m_band;
        m_band = nullptr;
        BeginFrame(rect);
        break;
    }
    case Moving:
        // The move is worked out once more for the release point, since that may differ from the
        // last move event.
        MoveFrameTo(pos);
        m_state = Frame;
        break;
    case Frame:
        // SetPressed emits MouseReleased, which settles whether the centre follows the frame and
        // clears m_centreDragged. A handle drag needs no last step; the frame from the last move
        // stands.
        if (m_centreDragged && m_centre)
            m_centre->SetPressed(false);
        else if (m_turning)
            RotateByPointer(pos);
        m_handle = -1;
        m_turning = false;
        break;
    // The button let go after Escape merely ends the cancelled gesture; treated as Idle it would
    // also drop a selection.
    case BandCancelled:
        m_state = Idle;
        break;
    // A press over a selection leaves the state at Idle, so its release arrives here and
    // deselects.
    case Idle:
        Deselect();
        break;
    default:
        break;
    }
    m_lastPoint = pos;
    UpdateCursor(pos);
}

QRectF VLCropTool::BandFor(const QPointF& pointer) const
{
    const QRectF canvas = CanvasRect();
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    const int width = m_startBar ? m_startBar->GetWidth() : 0;
    const int height = m_startBar ? m_startBar->GetHeight() : 0;
    // With both fields of the start bar filled, the band has that pixel size centred on the
    // pointer: 300 pixels at a pixel ratio of 2 are 150 scene units. If either is below 1, the
    // band is drawn freely from the press point.
    if (width >= 1 && height >= 1) {
        const QSizeF size(width / ratio, height / ratio);
        return FitRectInSize(QRectF(pointer - QPointF(size.width() / 2, size.height() / 2), size), canvas.size());
    }
    const Qt::KeyboardModifiers modifiers = KestAppKeyHook::keyboardModifiers();
    const QRectF band = GetBandRect(m_pressPoint, pointer, canvas.size(), modifiers & Qt::ShiftModifier,
                                    modifiers & Qt::AltModifier);
    // Also covers a drag that is thin in one direction, not just a click.
    return band.width() < 1 || band.height() < 1 ? canvas : band;
}

// Builds the free band inside the canvas. Shift makes it a square on the shorter side, and Alt
// takes the start as the centre.
QRectF VLCropTool::GetBandRect(QPointF start, QPointF end, const QSizeF& canvas, bool shift, bool alt)
{
    auto clamped = [&](const QPointF& p) {
        return QPointF(qBound(0.0, p.x(), canvas.width()), qBound(0.0, p.y(), canvas.height()));
    };
    auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    start = clamped(start);
    end = clamped(end);
    // Each round keeps the band inside or shrinks it; a few rounds settle it.
    for (int round = 0; round < 16; ++round) {
        QPointF d = end - start;
        if (shift) {
            if (std::abs(d.x()) > std::abs(d.y()))
                d.setX(sign(d.x()) * std::abs(d.y()));
            else
                d.setY(sign(d.y()) * std::abs(d.x()));
            end = start + d;
        }
        if (!alt)
            break;
        // With Alt the start is the centre and the mirrored end becomes the other corner. On a 100
        // x 100 canvas, start (20, 50) and end (60, 70) mirror to (-20, 30), outside. The clamped
        // (0, 30) becomes the end, the next round mirrors it to (40, 70), and the band runs from
        // (0, 30) to (40, 70), still centred on the start.
        const QPointF mirrored = start - d;
        const QPointF inside = clamped(mirrored);
        if (inside == mirrored) {
            start = mirrored;
            break;
        }
        end = inside;
    }
    return QRectF(start, end).normalized();
}

QRectF VLCropTool::FitRectInSize(QRectF rect, const QSizeF& size)
{
    // Shrinking has to come before moving. Once the rectangle is no larger than the canvas,
    // pushing it in from one side cannot drive it out at the other: 50 wide at left 80 on a canvas
    // of 100 moves to left 50.
    if (rect.width() > size.width())
        rect.setWidth(size.width());
    if (rect.height() > size.height())
        rect.setHeight(size.height());
    if (rect.left() < 0)
        rect.moveLeft(0);
    if (rect.top() < 0)
        rect.moveTop(0);
    if (rect.right() > size.width())
        rect.moveLeft(size.width() - rect.width());
    if (rect.bottom() > size.height())
        rect.moveTop(size.height() - rect.height());
    return rect;
}

int VLCropTool::CursorAt(const QPointF& scenePos) const
{
    // While a band is drawn m_frame is still empty, so the crop cursor stays. With a frame the
    // result is 3 over a handle or the centre, 1 inside and 2 outside, matching what a press there
    // would do.
    if (m_state == Idle || m_frame.isEmpty())
        return 0;
    const QPointF local = Turned(-m_angle).map(scenePos);
    if (OnCentreItem(scenePos) || HandleAt(m_frame, local, HandleRadius()) >= 0)
        return 3;
    return m_frame.contains(local) ? 1 : 2;
}

void VLCropTool::UpdateCursor(const QPointF& scenePos)
{
    VLDocumentView* view = m_view ? m_view.data() : GetDocumentView();
    // During a band or a move the cursor stays as it was when the gesture began.
    if (!view || (m_state != Idle && m_state != Frame))
        return;
    const int cursor = CursorAt(scenePos);
    view->SetOverrideCursor(cursor < 3 ? m_cursors[cursor] : QCursor(Qt::ArrowCursor));
}

void VLCropTool::OnKeyPressed(int key)
{
    // Keeps Escape and Enter from ending or applying the crop in the middle of a drag or behind a
    // modal window. Escape on a band is exempt, because the button is held down then.
    const bool noButton = QApplication::mouseButtons() == Qt::NoButton && !QApplication::activeModalWidget();
    if (m_state == Band && key == Qt::Key_Escape) {
        Cancel();
    } else if (m_state == Band && m_band && (key == Qt::Key_Shift || key == Qt::Key_Alt)) {
        // A key event brings no position, so the band is redrawn from the last pointer point with
        // the new modifiers.
        m_band->setRect(BandFor(m_lastPoint));
    } else if (m_state == Frame && noButton) {
        if (key == Qt::Key_Escape)
            EndCrop();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            OnApply();
    }
}

void VLCropTool::OnKeyReleased(int key)
{
    // Shift and Alt take effect on the band without a pointer move.
    if (m_state == Band && m_band && (key == Qt::Key_Shift || key == Qt::Key_Alt))
        m_band->setRect(BandFor(m_lastPoint));
}

void VLCropTool::Cancel()
{
    if (m_state != Band)
        return;
    delete m_band;
    m_band = nullptr;
    // Not Idle yet: the button is still down, and its release must neither lay out a frame nor
    // deselect. OnMouseRelease then goes on to Idle.
    m_state = BandCancelled;
}

// ---- the frame ---------------------------------------------------------------

void VLCropTool::BeginFrame(const QRectF& rect)
{
    // Takes over from the band on release and needs the view and document kept at the press.
    if (!m_view || !m_view->scene() || !m_document) {
        m_state = Idle;
        return;
    }
    m_frame = rect;
    m_angle = 0;
    m_pressAngle = 0;
    m_handle = -1;
    m_turning = false;
    m_centreDragged = false;
    m_centreFollows = true;
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    // The bar is filled before its size and anchor signals are connected and while the state is
    // not yet Frame, so a signal from these setters cannot resize or turn the new frame.
    if (m_mainBar) {
        m_mainBar->SetWidth(int(rect.width() * ratio));
        m_mainBar->SetHeight(int(rect.height() * ratio));
        m_mainBar->SetAngle(0);
        m_mainBar->SetupDefaultResolution();
        m_mainBar->SetAnchor(5);
    }
    // The z values stack the items: shield at the bottom, outline above it, then the guide overlay
    // at the default 0 and the centre disc on top at 2.
    m_shield = new QGraphicsPathItem;
    m_shield->setPen(Qt::NoPen);
    m_shield->setZValue(-2);
    m_outline = new QGraphicsPathItem;
    QPen pen(kFrameColour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    m_outline->setPen(pen);
    m_outline->setZValue(-1);
    m_overlay = new QGraphicsPathItem;
    m_overlay->setPen(pen);
    m_overlay->setBrush(Qt::NoBrush);
    m_overlay->setOpacity(0.5);
    m_view->scene()->addItem(m_shield);
    m_view->scene()->addItem(m_outline);
    m_view->scene()->addItem(m_overlay);
    m_centre = new VLCenterTransformItem;
    m_centre->setPos(rect.center());
    m_centre->SetAnchored(true);
    m_anchorHandle = -1;
    connect(m_centre, &VLCenterTransformItem::MousePressed, this, &VLCropTool::OnTransformationCenterPressed);
    connect(m_centre, &VLCenterTransformItem::MouseReleased, this, &VLCropTool::OnTransformationCenterReleased);
    connect(m_centre, &VLCenterTransformItem::PositionChangedByUser, this,
            &VLCropTool::OnTransformationCenterChanged);
    m_view->scene()->addItem(m_centre);
    // Must come before UpdateFrame: GetFramePolygon is empty in other states, and the shield would
    // then cover the whole canvas.
    m_state = Frame;
    if (m_mainBar) {
        // The shield slots do nothing while there is no shield, so the bar's present settings are
        // applied to the new item here.
        OnShieldColor(m_mainBar->GetShieldColor());
        OnShieldOpacity(m_mainBar->GetShieldOpacity());
        OnSheildEnabled(m_mainBar->IsShieldEnabled());
        VLToolBarManager::Activate(m_mainBar);
    }
    UpdateFrame();
    ConnectFrameBar(true);
    if (m_mainBar)
        connect(m_mainBar, &VLCropToolbarMain::AnchorChanged, this, &VLCropTool::OnAnchor, Qt::UniqueConnection);
    // Held as long as the frame is up; EndCrop unlocks it. While locked, the document cannot start
    // another band or be deselected by this tool.
    m_document->Lock();
    VL_LOG(QStringLiteral("Crop tool: a frame of %1 x %2 pixels.")
               .arg(int(rect.width() * ratio))
               .arg(int(rect.height() * ratio)));
    // Lets a closing document ask about the open frame first. The connection lasts as long as the
    // frame; EndCrop removes it.
    connect(m_document, &KTDocumentInterface::WantToClose, this, &VLCropTool::OnDocumentAboutClose,
            Qt::UniqueConnection);
}

// Rebuilds the paths of the drawn items from m_frame and m_angle. It is to be called after each
// change to either, or the screen shows the old frame.
void VLCropTool::UpdateFrame()
{
    if (!m_outline || !m_shield)
        return;
    const QTransform turn = Turn();
    QPainterPath frame;
    frame.addPolygon(GetFramePolygon());
    frame.closeSubpath();
    // Copied before the handles are added, because the shield needs the bare frame as its hole.
    QPainterPath outline = frame;
    // The handles stay upright squares on screen; the anchor's has a
    // second square inside.
    const double half = HandleRadius() / 2;
    for (int handle = 0; handle < 8; ++handle) {
        const QPointF at = turn.map(HandlePoint(m_frame, handle));
        outline.addRect(QRectF(at - QPointF(half, half), QSizeF(2 * half, 2 * half)));
        if (handle == m_anchorHandle)
            outline.addRect(QRectF(at - QPointF(half / 2, half / 2), QSizeF(half, half)));
    }
    m_outline->setPath(outline);
    QPainterPath canvas;
    canvas.addRect(CanvasRect());
    // The shield covers the canvas outside the frame. Parts of the frame beyond the canvas cut
    // nothing out.
    m_shield->setPath(canvas.subtracted(frame));
    if (m_overlay) {
        // Drawn in the frame's own axes, turned with it.
        m_overlay->setPath(OverlayPath(m_mainBar ? m_mainBar->GetGuideOverlayType() : 0, m_frame));
        m_overlay->setTransform(turn);
    }
}

QPainterPath VLCropTool::OverlayPath(int type, const QRectF& frame)
{
    QPainterPath path;
    if (type == 1) {
        // The rule of thirds: two lines across each way.
        const double dx = frame.width() / 3;
        const double dy = frame.height() / 3;
        for (int i = 1; i <= 2; ++i) {
            path.moveTo(frame.left() + i * dx, frame.top());
            path.lineTo(frame.left() + i * dx, frame.bottom());
            path.moveTo(frame.left(), frame.top() + i * dy);
            path.lineTo(frame.right(), frame.top() + i * dy);
        }
    } else if (type == 2) {
        // A grid of 100 scene units centred on the frame; a side shorter
        // than 200 units draws no line across it.
        const QPointF centre = frame.center();
        // Counts the lines on each side of the centre line: a width of 450 gives 2, so lines stand
        // at -200, -100, 0, 100 and 200 from the centre, inside the half width of 225.
        const int across = int(std::floor(frame.width() / 200));
        const int down = int(std::floor(frame.height() / 200));
        // With a count of 0 the loop starts at 1 and does not run, so even the centre line is left
        // out.
        for (int i = across > 0 ? -across : 1; i <= across; ++i) {
            path.moveTo(centre.x() + i * 100.0, frame.top());
            path.lineTo(centre.x() + i * 100.0, frame.bottom());
        }
        for (int i = down > 0 ? -down : 1; i <= down; ++i) {
            path.moveTo(frame.left(), centre.y() + i * 100.0);
            path.lineTo(frame.right(), centre.y() + i * 100.0);
        }
    }
    return path;
}

void VLCropTool::OnOverlayType(int /*type*/)
{
    // The type is not passed on, because UpdateFrame reads it from the bar.
    UpdateFrame();
}

void VLCropTool::EndCrop()
{
    // Returns the tool to Idle from whatever state it is in; calling it again without a frame does
    // no harm. Deleting a graphics item also takes it out of its scene.
    delete m_band;
    m_band = nullptr;
    delete m_outline;
    m_outline = nullptr;
    delete m_shield;
    m_shield = nullptr;
    delete m_overlay;
    m_overlay = nullptr;
    delete m_centre;
    m_centre = nullptr;
    m_centreDragged = false;
    m_turning = false;
    m_anchorHandle = -1;
    // Remembered before the state is reset. The bar, the lock and the cursor were changed only for
    // a laid-out frame, so a mere band must not undo them.
    const bool shown = m_state == Frame || m_state == Moving;
    if (shown) {
        ConnectFrameBar(false);
        if (m_mainBar)
            disconnect(m_mainBar, &VLCropToolbarMain::AnchorChanged, this, &VLCropTool::OnAnchor);
    }
    m_state = Idle;
    m_handle = -1;
    m_frame = QRectF();
    m_angle = 0;
    if (m_document) {
        disconnect(m_document, &KTDocumentInterface::WantToClose, this, &VLCropTool::OnDocumentAboutClose);
        // A band takes no lock, so unlocking without this test could release one held by somebody
        // else.
        if (shown && m_document->GetLockState())
            m_document->Unlock();
    }
    // m_view is cleared next, yet the cursor still has to be set on this view below.
    VLDocumentView* view = m_view;
    m_document = nullptr;
    m_view = nullptr;
    // A tool that is being left must not bring its own bar or cursor back.
    if (shown && m_startBar && IsActive())
        VLToolBarManager::Activate(m_startBar);
    // Back to the crop cursor.
    if (shown && view && IsActive())
        view->SetOverrideCursor(m_cursors[0]);
}

void VLCropTool::OnApply()
{
    if (m_state != Frame || !m_document || !m_view) {
        EndCrop();
        return;
    }
    // Everything the command needs is copied out first, since EndCrop resets the frame and angle
    // and clears the view and document.
    KTDocumentInterface* document = m_document;
    KestUndoStack* stack = m_view->GetHistory();
    QTransform transform;
    QSize size;
    const bool made = GetCropTransform(transform, size);
    const bool keep = m_mainBar ? !m_mainBar->IsDeleteArea() : false;
    // Quarter turns map pixels onto whole pixels, so smoothing is asked for at other angles only.
    const bool smooth = !IsRightAngle(m_angle);
    const double angle = m_angle;
    // The document leaves the frame's hold before the command changes it.
    EndCrop();
    if (!made)
        return;
    try {
        if (ChangeCommandHelper::MakeCropCommand(document, CropText("Crop tool"), transform, size, keep, smooth, stack,
                                                 QStringLiteral("VLCropTool:crop")))
            VL_LOG(QStringLiteral("Crop tool: the canvas cropped to %1 x %2 pixels, turned %3 degrees.")
                       .arg(document->GetDocumentSize().width())
                       .arg(document->GetDocumentSize().height())
                       .arg(angle, 0, 'f', 2));
    } catch (const std::exception& error) {
        // The frame is already gone by now, so after a failure the user has to start the crop
        // again.
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), CropText("Operation error"),
                              CropText("Cannot crop. Unexpected error occurred."), KTMessageBox::Close,
                              KTMessageBox::Close);
    }
}

bool VLCropTool::IsRightAngle(double degrees)
{
    // Measured on the magnitude: truncated toward zero, -90 / 90 plus the
    // epsilon would give 0 turns.
    const double epsilon = 2.220446049250313e-16;
    const double magnitude = std::abs(degrees);
    // Counts the whole quarter turns, and the epsilon keeps a product a hair under a whole number
    // from losing one. For 90 the count is 1 and the rest 0, so it holds; for 45 the count is 0
    // and the rest 45, so it does not. An angle of 0 counts as right.
    const double n = std::trunc(magnitude * 0.011111111111111112 + epsilon);
    return std::abs(magnitude - 90 * n) < epsilon;
}

bool VLCropTool::GetCropTransform(QTransform& transform, QSize& size) const
{
    if (m_state != Frame && m_state != Moving)
        return false;
    // The frame's own axes in document pixels: the canvas is this rectangle
    // with the document turned back by the angle.
    const QRectF pixels = VLPixelRatioRound::MapFromCanvas(m_frame);
    // Written as a negated comparison so that a size that is not a number is refused too.
    if (!(pixels.width() > 0) || !(pixels.height() > 0))
        return false;
    QPointF origin = pixels.topLeft();
    if (IsRightAngle(m_angle)) {
        // Whole pixels, as the frame was laid on them (a hair below a whole
        // number is that number).
        const double hair = 1e-6;
        // A left edge of 2.9999999 becomes 3 instead of 2; without the hair the crop could shift
        // or lose a pixel through rounding in the scene mapping.
        origin = QPointF(std::floor(origin.x() + hair), std::floor(origin.y() + hair));
        size = QSize(int(pixels.width() + hair), int(pixels.height() + hair));
    } else {
        // Going through float rounds 299.9999999 up to 300 before the fraction is cut off.
        size = QSize(int(float(pixels.width())), int(float(pixels.height())));
    }
    // Qt applies the left factor first: the document is turned back, then shifted so that the
    // frame's top left corner lands on the origin. An unturned frame at (10, 20) gives a shift of
    // (-10, -20).
    transform = Turned(-m_angle) * QTransform::fromTranslate(-origin.x(), -origin.y());
    return size.width() >= 1 && size.height() >= 1;
}

void VLCropTool::OnNewDocument()
{
    if (m_state != Frame || !m_document || !m_view) {
        EndCrop();
        return;
    }
    KTDocumentFactory* factory = KTDocumentFactory::Instance();
    // The crop is made on a copy, so the source merely loses its frame and lock. Until the manager
    // accepts the copy it belongs to this method, and each failing path below releases it.
    KTDocumentInterface* source = m_document;
    KTDocumentInterface* copy = factory ? factory->Copy(source) : nullptr;
    if (!copy) {
        EndCrop();
        return;
    }
    QTransform transform;
    QSize size;
    // Has to run before EndCrop, which clears the frame it reads.
    if (!GetCropTransform(transform, size)) {
        factory->Release(copy);
        EndCrop();
        return;
    }
    const bool keep = m_mainBar ? !m_mainBar->IsDeleteArea() : false;
    const bool smooth = !IsRightAngle(m_angle);
    try {
        copy->SetDocumentName(KTMdiArea::MakeDefaultCopyName(source));
        // The copy takes the crop at once: a new document has no history.
        ChangeCommandHelper::MakeCropCommand(copy, CropText("Crop"), transform, size, keep, smooth, nullptr,
                                             QStringLiteral("default"));
        // One unsaved change, whatever the crop counted.
        copy->SetDocumentState(1);
    } catch (const std::exception& error) {
        factory->Release(copy);
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), CropText("Operation error"),
                              CropText("Cannot crop. Unexpected error occurred."), KTMessageBox::Close,
                              KTMessageBox::Close);
        EndCrop();
        return;
    }
    EndCrop();
    KTDocumentManager* manager = KTDocumentManager::Instance();
    // Either no manager or a refused document means that nobody else takes the copy, so it is
    // released here.
    if (!manager || !manager->AddDocument(copy, QString(), QByteArray())) {
        factory->Release(copy);
        return;
    }
    copy->BlendRect(QRect());
}

void VLCropTool::OnCancel()
{
    EndCrop();
}

void VLCropTool::OnFromImage()
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    if (!document || !m_startBar)
        return;
    // BandFor reads these fields, so the next press offers a frame of the document's own size,
    // kept within the canvas.
    m_startBar->SetWidth(document->GetDocumentSize().width());
    m_startBar->SetHeight(document->GetDocumentSize().height());
}

void VLCropTool::OnSheildEnabled(bool enabled)
{
    // This slot and the next two change just an existing shield. Without a frame the value stays
    // in the bar until BeginFrame applies it.
    if (m_shield)
        m_shield->setVisible(enabled);
}

void VLCropTool::OnShieldColor(const QColor& color)
{
    if (m_shield)
        m_shield->setBrush(QBrush(color));
}

void VLCropTool::OnShieldOpacity(int opacity)
{
    // The bar counts in percent, the item from 0 to 1: 50 becomes 0.5.
    if (m_shield)
        m_shield->setOpacity(opacity / 100.0);
}

// ---- leaving -----------------------------------------------------------------

bool VLCropTool::AskToLeave(const QString& leaveText)
{
    // Returns whether the tool may be left. Idle may be left at once; a band or a move in progress
    // refuses without asking.
    if (m_state != Frame)
        return m_state == Idle;
    KTMessageBox box(KTMdiArea::MainWindow());
    box.setWindowTitle(QStringLiteral("Velmora"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(CropText("You are about to leave cropping without applying it.\nHow do you want to proceed?"));
    box.AddButton(CropText("Crop"), KTMessageBox::Yes);
    box.AddButton(leaveText, KTMessageBox::No);
    box.AddButton(CropText("Return back"), KTMessageBox::Cancel);
    box.SetDefaultButton(KTMessageBox::Yes);
    const int answer = box.Exec();
    // Cancel and an answer of 0 keep the frame. The other answers end it, through OnApply or
    // directly.
    if (answer == KTMessageBox::Yes)
        OnApply();
    else if (answer != KTMessageBox::Cancel && answer != 0)
        EndCrop();
    // OnApply ends the frame even when the crop fails, so leaving is then allowed as well.
    return m_state == Idle;
}

bool VLCropTool::IsAllowChange()
{
    return AskToLeave(CropText("Leave without cropping"));
}

void VLCropTool::OnDocumentAboutClose(KTDocumentInterface* document)
{
    if (document == m_document)
        AskToLeave(CropText("Do not crop"));
}

void VLCropTool::OnCurrentDocumentChanged(KTDocumentViewAdapter* previous)
{
    // The frame belongs to its view: another current view ends it.
    if (m_view && m_view != GetDocumentView())
        EndCrop();
    VLUserInteractionTool::OnCurrentDocumentChanged(previous);
}

void VLCropTool::OnViewAttached(VLDocumentView* view)
{
    VLUserInteractionTool::OnViewAttached(view);
    if (m_startBar)
        m_startBar->EnableFromImage(view != nullptr);
}

void VLCropTool::OnViewDetached(VLDocumentView* view)
{
    // The frame's items sit in this view's scene, so they are removed before the base class hears
    // of the detachment.
    if (view && view == m_view)
        EndCrop();
    VLUserInteractionTool::OnViewDetached(view);
    if (m_startBar)
        m_startBar->EnableFromImage(false);
}

void VLCropTool::ShowToolUI(bool show)
{
    // The start bar is the one registered for the tool, so with a frame up the main bar is
    // activated after the base class has done its part.
    VLUserInteractionTool::ShowToolUI(show);
    if (show && (m_state == Frame || m_state == Moving) && m_mainBar)
        VLToolBarManager::Activate(m_mainBar);
}

// ---- sizes and ratios from the bar ----------------------------------------------

void VLCropTool::ConnectFrameBar(bool on)
{
    // Switches the signals that resize the frame. Slots that write to the bar turn them off around
    // their writes, so the two lists must name the same signals; a unique connection makes a
    // second switching on harmless.
    if (!m_mainBar)
        return;
    if (on) {
        connect(m_mainBar, &VLCropToolbarMain::WidthChanged, this, &VLCropTool::OnWidth, Qt::UniqueConnection);
        connect(m_mainBar, &VLCropToolbarMain::HeightChanged, this, &VLCropTool::OnHeight, Qt::UniqueConnection);
        connect(m_mainBar, &VLCropToolbarMain::ResolutionChanged, this, &VLCropTool::OnResolutionChanged,
                Qt::UniqueConnection);
        connect(m_mainBar, &VLCropToolbarMain::Swap, this, &VLCropTool::OnSwap, Qt::UniqueConnection);
        connect(m_mainBar, &VLCropToolbarMain::EmitSetupDefaultResolution, this,
                &VLCropTool::OnSetupDefaultResolution, Qt::UniqueConnection);
    } else {
        disconnect(m_mainBar, &VLCropToolbarMain::WidthChanged, this, &VLCropTool::OnWidth);
        disconnect(m_mainBar, &VLCropToolbarMain::HeightChanged, this, &VLCropTool::OnHeight);
        disconnect(m_mainBar, &VLCropToolbarMain::ResolutionChanged, this, &VLCropTool::OnResolutionChanged);
        disconnect(m_mainBar, &VLCropToolbarMain::Swap, this, &VLCropTool::OnSwap);
        disconnect(m_mainBar, &VLCropToolbarMain::EmitSetupDefaultResolution, this,
                   &VLCropTool::OnSetupDefaultResolution);
    }
}

void VLCropTool::ScaleFrame(double sx, double sy)
{
    // A factor that is zero, negative or not a number would collapse or flip the frame, so it is
    // ignored.
    if (m_state != Frame || !(sx > 0) || !(sy > 0))
        return;
    // In the frame's own axes, about the anchor; the centre item keeps its
    // place in the frame.
    const QTransform back = Turned(-m_angle);
    // The anchor is a scene point and must be turned back before it can be compared with m_frame.
    // It stays in place: with the anchor at x 10 and a factor of 2, a right edge at 110 goes to 10
    // + 100 * 2 = 210.
    const QPointF a = back.map(GetAnchorPoint());
    auto scaled = [&](const QPointF& p) {
        return QPointF(a.x() + (p.x() - a.x()) * sx, a.y() + (p.y() - a.y()) * sy);
    };
    m_frame = QRectF(scaled(m_frame.topLeft()), scaled(m_frame.bottomRight()));
    if (m_centre)
        m_centre->setPos(Turn().map(scaled(back.map(m_centre->pos()))));
    UpdateFrame();
}

void VLCropTool::RotateFrame(const QPointF& centre, double degrees)
{
    if (m_state != Frame && m_state != Moving)
        return;
    // Turns about a given point by moving it to the origin, turning, and moving it back. Applied
    // to the frame's centre, this gives the place where the centre must end up.
    const QTransform about = QTransform::fromTranslate(-centre.x(), -centre.y()) * Turned(degrees) *
                             QTransform::fromTranslate(centre.x(), centre.y());
    const QPointF middle = about.map(FrameCentre());
    double angle = m_angle + degrees;
    // Keeps the angle from -180 to 180, both ends included: 190 becomes -170.
    while (angle < -180)
        angle += 360;
    while (angle > 180)
        angle -= 360;
    m_angle = angle;
    // The new angle turns about the origin, so the upright rectangle is moved until its turned
    // centre falls on that place. For a quarter turn about its own centre at (100, 0), the upright
    // centre goes to (0, -100), which the turn maps back to (100, 0).
    m_frame.moveCenter(Turned(-m_angle).map(middle));
    PlaceCentre();
    if (m_mainBar) {
        // Disconnected around the write, since OnAngleChanged would take the bar's new value as a
        // request to turn again.
        disconnect(m_mainBar, &VLCropToolbarMain::AngleChanged, this, &VLCropTool::OnAngleChanged);
        m_mainBar->SetAngle(m_angle);
        connect(m_mainBar, &VLCropToolbarMain::AngleChanged, this, &VLCropTool::OnAngleChanged);
    }
    UpdateFrame();
}

void VLCropTool::RotateByPointer(const QPointF& pointer)
{
    const QPointF anchor = GetAnchorPoint();
    const QLineF from(anchor, m_pressPoint);
    const QLineF to(anchor, pointer);
    // With the pointer or the press exactly on the anchor there is no direction to measure.
    if (from.isNull() || to.isNull())
        return;
    // Counter-clockwise on screen, 0 to 360.
    double turn = from.angleTo(to);
    // Shift alone, without other modifiers, rounds the turn down to steps of 15 degrees: 47
    // becomes 45.
    if (KestAppKeyHook::keyboardModifiers() == Qt::ShiftModifier)
        turn = int(turn) / 15 * 15;
    // The turn runs counter-clockwise while positive frame angles run clockwise, hence the minus.
    // RotateFrame adds to the present angle, so that is taken off: from 0 at the press, a turn of
    // 30 with the frame now at -10 passes -20 and ends at -30.
    RotateFrame(anchor, m_pressAngle - turn - m_angle);
}

void VLCropTool::OnAngleChanged(double angle)
{
    // The bar gives the angle to reach, RotateFrame takes the difference.
    if (m_state == Frame)
        RotateFrame(GetAnchorPoint(), angle - m_angle);
}

void VLCropTool::OnAnchor(int anchor)
{
    // Marks the new anchor, either by the ring in the disc or by the inner square that UpdateFrame
    // draws in a handle. The frame itself does not move.
    if (m_centre)
        m_centre->SetAnchored(anchor == 5);
    m_anchorHandle = anchor >= 1 && anchor <= 9 ? AnchorHandle(anchor) : -1;
    UpdateFrame();
}

bool VLCropTool::FarApartInView(const QPointF& a, const QPointF& b) const
{
    // Without a view nothing can be measured, and the points count as far apart.
    if (!m_view)
        return true;
    return QLineF(m_view->mapFromScene(a), m_view->mapFromScene(b)).length() >= kCentreSize;
}

void VLCropTool::OnTransformationCenterPressed()
{
    m_centreDragged = true;
}

void VLCropTool::OnTransformationCenterChanged(const QPointF& pos)
{
    if (!m_centre)
        return;
    // Dropped within 5 view pixels of the frame's middle, the item snaps back there and follows
    // the frame again; further away it stays on its own. PlaceCentre uses plain setPos, so this
    // slot is not called again.
    m_centreFollows = !FarApartInView(FrameCentre(), pos);
    PlaceCentre();
}

void VLCropTool::OnTransformationCenterReleased()
{
    if (m_centre)
        OnTransformationCenterChanged(m_centre->pos());
    // Cleared last, after the final position has decided whether the item follows.
    m_centreDragged = false;
}

void VLCropTool::FitAspectRatio(double x)
{
    const QRectF canvas = CanvasRect();
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    const double w = m_frame.width() * ratio;
    const double h = m_frame.height() * ratio;
    if (!(x > 0) || w <= 0 || h <= 0 || canvas.isEmpty())
        return;
    const double cw = canvas.width() * ratio;
    const double ch = canvas.height() * ratio;
    // Finds the largest size of ratio x that fits the canvas, whatever size the frame had. On 400
    // x 300 a ratio of 1 gives 300 x 300, and a ratio of 2 gives 400 x 200. The lower bound of 1
    // keeps an extreme ratio from losing a side.
    double tw = cw, th = ch;
    if (x < cw / ch)
        tw = std::max(std::min(ch * x, cw), 1.0);
    else
        th = std::max(std::min(cw / x, ch), 1.0);
    // Just the size is fitted. ScaleFrame lays it out about the anchor, so the frame may still
    // reach over the canvas.
    ScaleFrame(tw / w, th / h);
}

void VLCropTool::OnWidth(const QString& text)
{
    // Text that is no whole number converts to 0 and is ignored, so a half-typed or emptied field
    // leaves the frame alone.
    const int n = text.toInt();
    if (n < 1 || !m_mainBar || m_state != Frame)
        return;
    // With type 1 the field is a size in pixels and changes this side alone: 600 typed on a frame
    // 300 wide scales by 2. With another type the two fields form a ratio, which resizes both
    // sides.
    if (m_mainBar->GetResolution().type == 1) {
        const double w = m_frame.width() * VLPixelRatioRound::GetPixelRatio();
        if (w > 0)
            ScaleFrame(n / w, 1);
    } else if (m_mainBar->GetHight() >= 1) {
        FitAspectRatio(double(n) / m_mainBar->GetHight());
    }
}

void VLCropTool::OnHeight(const QString& text)
{
    const int n = text.toInt();
    if (n < 1 || !m_mainBar || m_state != Frame)
        return;
    // As in OnWidth, with the height in pixels or as the lower part of the ratio.
    if (m_mainBar->GetResolution().type == 1) {
        const double h = m_frame.height() * VLPixelRatioRound::GetPixelRatio();
        if (h > 0)
            ScaleFrame(1, n / h);
    } else if (m_mainBar->GetWidth() >= 1) {
        FitAspectRatio(double(m_mainBar->GetWidth()) / n);
    }
}

void VLCropTool::OnSwap()
{
    if (!m_mainBar || m_state != Frame)
        return;
    // Takes the two fields as they stand in the bar when the signal arrives and applies both
    // together.
    const int width = m_mainBar->GetWidth();
    const int height = m_mainBar->GetHight();
    // Values below 1 are ignored, as when typed.
    if (width < 1 || height < 1)
        return;
    if (m_mainBar->GetResolution().type == 1) {
        const double ratio = VLPixelRatioRound::GetPixelRatio();
        const double w = m_frame.width() * ratio;
        const double h = m_frame.height() * ratio;
        if (w > 0 && h > 0)
            ScaleFrame(width / w, height / h);
    } else {
        FitAspectRatio(double(width) / height);
    }
}

void VLCropTool::OnSetupDefaultResolution()
{
    if (!m_mainBar || m_state != Frame || !m_document)
        return;
    const QSize canvas = m_document->GetDocumentSize();
    // With the signals connected, each write could pass through OnWidth or OnHeight and scale the
    // frame by itself. Both sides are scaled in one step below instead.
    ConnectFrameBar(false);
    m_mainBar->SetWidth(canvas.width());
    m_mainBar->SetHeight(canvas.height());
    ConnectFrameBar(true);
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    const double w = m_frame.width() * ratio;
    const double h = m_frame.height() * ratio;
    // Resizes about the anchor and leaves the angle as it is, so a turned or moved frame does not
    // return to the canvas.
    if (w > 0 && h > 0 && !canvas.isEmpty())
        ScaleFrame(canvas.width() / w, canvas.height() / h);
}

void VLCropTool::OnResolutionChanged()
{
    if (!m_mainBar || m_state != Frame)
        return;
    const CropResolutionData preset = m_mainBar->GetResolution();
    switch (preset.id) {
    case 2:
        // The fixed presets pass width over height: 0.8 makes a frame four wide for every five
        // high.
        FitAspectRatio(1.0);
        break;
    case 3:
        FitAspectRatio(0.8);
        break;
    case 4:
        FitAspectRatio(0.7142857142857143);
        break;
    case 5:
        FitAspectRatio(0.6666666666666666);
        break;
    case 6:
        FitAspectRatio(1.7777777777777777);
        break;
    // This preset brings its own numbers, taken as pixels for type 1 and otherwise as a ratio. Ids
    // without a case leave the frame unchanged.
    case 7:
        if (preset.w < 1 || preset.h < 1)
            break;
        if (preset.type == 1) {
            const double ratio = VLPixelRatioRound::GetPixelRatio();
            const double w = m_frame.width() * ratio;
            const double h = m_frame.height() * ratio;
            if (w > 0 && h > 0)
                ScaleFrame(preset.w / w, preset.h / h);
        } else {
            FitAspectRatio(double(preset.w) / preset.h);
        }
        break;
    default:
        break;
    }
}

void VLCropTool::Deselect()
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    // Leaves early when there is nothing to deselect, so a plain click adds no entry to the
    // history; a locked document is left alone.
    if (!document || document->GetLockState() || !document->HasSelection() || !view->GetHistory())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* data = new SelectionCommandData;
    data->SetSelectionOp(SelectionCommandData::Replace);
    data->SetSelectionGeometry(QPainterPath());
    // The present mask and its offset are recorded before the command is pushed, together with an
    // empty path as the replacement.
    data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
    auto* command = new SelectionCommand(document);
    command->SetCommandData(data);
    command->setText(CropText("Deselect"));
    view->GetHistory()->push(command);
    // Qt stacks override cursors, so each one set needs its restore.
    QApplication::restoreOverrideCursor();
}
