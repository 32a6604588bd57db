/*
 * Lets the user lay a ruler over the document, shows its ends, angle and length in the toolbar,
 * and can rotate and crop the document by the measured angle. Each document has at most one
 * RulerRecord in m_records, held in canvas pixels; it outlives the scene items, which ShowRuler
 * builds from it and RemoveItems takes away. Pointer moves change the items and the record
 * together, then RebuildLine and UpdateToolbar bring the line and the numbers up to date.
 * Straightening runs from MeasuredAngle through StraightenAngle and ComputeStraightenCrop to one
 * crop command, after which the ruler is cleared.
 */
#include "Ruler_p.h"

#include "ChangeCommandHelper.h"
#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "PathStrokeItem.h"
#include "TransformGeometry.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLColorPickerTool.h"
#include "VLDiagnostics.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLRulerToolbar.h"
#include "VLStringHelper.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QLineF>
#include <QMainWindow>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QSignalBlocker>

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace {

const char kRulerHistoryIcon[] = "VLRulerTool:icon";

constexpr double kStraightenEpsilon = 2.220446049250313e-16;

// The t at which t * direction lies on the line through a and b; the
// largest double when the line runs parallel to the direction.
double StraightenMeeting(const QPointF& a, const QPointF& b, const QPointF& direction)
{
    // The point t * direction is on the line when the cross product of edge with (t * direction -
    // a) is 0, which gives t as the quotient of two cross products. For a = (2, 0), b = (2, 5) and
    // direction (1, 1): edge is (0, 5), across is -5, the numerator is -10, so t = 2 and the
    // meeting point is (2, 2).
    const QPointF edge = b - a;
    const double across = edge.x() * direction.y() - edge.y() * direction.x();
    if (across == 0)
        return std::numeric_limits<double>::max();
    return (edge.x() * a.y() - edge.y() * a.x()) / across;
}

} // namespace

RulerPrivate::RulerPrivate() : KTViewToolBase(nullptr, 0)
{
    connect(this, &KTViewToolBase::OnActivate, this, &RulerPrivate::ActivateSlot);
    connect(this, &KTViewToolBase::OnDocumentViewChanged, this, &RulerPrivate::DocumentViewChangedSlot);
}

RulerPrivate::~RulerPrivate()
{
    RemoveItems();
    m_records.clear();
}

// ---------------------------------------------------------------------------
// Rules

QPointF RulerPrivate::MarkerPosition(const QPoint& point)
{
    // No pixel ratio is applied, because the record's points are canvas pixels already.
    return VLColorPickerTool::PixelCentre(point);
}

// Expects degrees from -180 to 180, counter-clockwise, and gives the nearest of eight directions
// in scene coordinates, where y grows downwards: 50 lies between 22.5 and 67.5 and gives (1, -1),
// up and to the right. The diagonals are not of unit length, so the result is good as a direction
// and not as a step.
QPointF RulerPrivate::SnapDirection(double a)
{
    if (a > -22.5 && a < 22.5)
        return QPointF(1, 0);
    if (a >= 22.5 && a < 67.5)
        return QPointF(1, -1);
    if (a >= 67.5 && a < 112.5)
        return QPointF(0, -1);
    if (a >= 112.5 && a < 157.5)
        return QPointF(-1, -1);
    if (a >= 157.5 || a <= -157.5)
        return QPointF(-1, 0);
    if (a > -157.5 && a <= -112.5)
        return QPointF(-1, 1);
    if (a > -112.5 && a <= -67.5)
        return QPointF(0, 1);
    // What remains is above -67.5 and up to and including -22.5.
    return QPointF(1, 1);
}

// Gives the clockwise turn, from 0 to 360, that brings a line at angle a to the nearest axis,
// never by more than 45 degrees either way. A line at 10 gets 10 and becomes level; one at 80 gets
// 350, which is 10 back, and becomes upright; one at 100 gets 10, and one at 170 gets 350.
double RulerPrivate::StraightenAngle(double a)
{
    // Folded to -180..180, so that size is the distance from the direction pointing right: 280
    // becomes -80 and then yields 10.
    const double h = a > 180 ? a - 360 : a;
    const double size = std::abs(h);
    if (size <= 45)
        return a;
    if (size <= 90)
        return h > 0 ? 270 + h : h + 90;
    if (size < 135)
        return h > 0 ? h - 90 : 450 + h;
    return h + 180;
}

bool RulerPrivate::IsSmooth(double g)
{
    // Tells whether g is something other than a multiple of 90. For 180, q is 2 and the rest is 0,
    // so false; for 10, q is 0 and the rest is 10, so true. The small addend keeps a quotient just
    // under a whole number from being cut down to the one before.
    const double q = std::trunc(g / 90 + kStraightenEpsilon);
    return std::abs(g - 90 * q) >= kStraightenEpsilon;
}

// Finds the largest rectangle with the document's proportions, centred on it, that fits inside the
// document turned by g, and the transform that maps the turned area onto it. An empty size in the
// result means there is no usable crop, and the caller has to test for it.
RulerPrivate::StraightenCrop RulerPrivate::ComputeStraightenCrop(double g, const QSize& size)
{
    StraightenCrop crop;
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0)
        return crop;
    QTransform turn;
    turn.rotate(g);
    // The corners are taken around the centre as origin: q1 lower right, q2 lower left, q3 upper
    // left, q4 upper right before the turn. The rays tested below can then start at (0, 0).
    const QPointF q1 = turn.map(QPointF(w / 2, h / 2));
    const QPointF q2 = turn.map(QPointF(-w / 2, h / 2));
    const QPointF q3 = turn.map(QPointF(-w / 2, -h / 2));
    const QPointF q4 = turn.map(QPointF(w / 2, -h / 2));
    const double r = w / h;
    double s1 = 0;
    double s2 = 0;
    // Half diagonals of the crop, towards its lower right and lower left corner. With 1 as their
    // height, the factor found along them is half the crop's height. The other two corners mirror
    // these, so they need no test.
    const QPointF d1(r, 1);
    const QPointF d2(-r, 1);
    // Which edge a diagonal hits first depends on the quarter the turn falls in. 360 is the same
    // as 0 and belongs to the first quarter, not to the last.
    if (g < 90 || g == 360) {
        s1 = StraightenMeeting(q1, q4, d1);
        s2 = StraightenMeeting(q1, q2, d2);
    } else if (g < 180) {
        s1 = StraightenMeeting(q4, q3, d1);
        s2 = StraightenMeeting(q1, q4, d2);
    } else if (g < 270) {
        s1 = StraightenMeeting(q2, q3, d1);
        s2 = StraightenMeeting(q3, q4, d2);
    } else {
        s1 = StraightenMeeting(q1, q2, d1);
        s2 = StraightenMeeting(q2, q3, d2);
    }
    // The nearer meeting limits the size; taking the farther one would push a corner out of the
    // turned document.
    const double k = s1 < s2 ? s1 : s2;
    // Written as a negation so that a NaN is refused too. The upper limit catches the huge value
    // returned for parallel lines before it is converted to int, where it would overflow.
    if (!(k > 0) || k > 1e9)
        return crop;
    // A document of 100 x 100 turned by 45 gives k = 35.36 and r = 1: W is 2 * int(35.86) = 70 and
    // H is int(70.71) = 70. W is even by construction; H is rounded down.
    const int W = 2 * static_cast<int>(k * r + 0.5);
    const int H = static_cast<int>(2 * k);
    crop.size = QSize(W, H);
    // Turns by -g about the document's centre, which carries the corners of the upright crop back
    // to where they lie in the document as it is now.
    QTransform back;
    back.translate(w / 2, h / 2);
    back.rotate(-g);
    back.translate(-w / 2, -h / 2);
    QPolygonF source;
    source << back.map(QPointF(w / 2 + W / 2.0, h / 2 + H / 2.0)) << back.map(QPointF(w / 2 - W / 2.0, h / 2 + H / 2.0))
           << back.map(QPointF(w / 2 - W / 2.0, h / 2 - H / 2.0)) << back.map(QPointF(w / 2 + W / 2.0, h / 2 - H / 2.0));
    // The corners must come in the same order as in source, from lower right by lower left and
    // upper left to upper right; another order would mirror or twist the result.
    QPolygonF target;
    target << QPointF(W, H) << QPointF(0, H) << QPointF(0, 0) << QPointF(W, 0);
    // Without a valid mapping the size is emptied, so the caller's one test covers this failure as
    // well.
    if (!QTransform::quadToQuad(source, target, crop.transform))
        crop.size = QSize();
    return crop;
}

// ---------------------------------------------------------------------------
// The tool's parts

void RulerPrivate::SaveSettings()
{
    if (VLActivateAction* action = GetActivateAction())
        VLApplication::SetUserValue(QStringLiteral("Ruler/Active"), action->IsChecked());
}

void RulerPrivate::LoadSettings()
{
    VLActivateAction* action = GetActivateAction();
    if (!action)
        return;
    const bool active = VLApplication::GetUserValue(QStringLiteral("Ruler/Active"), false).toBool();
    // Set ahead of the connection below, so restoring the state at the first load sends no
    // statistics event. The toolbox button, if there is one, is brought to the same state.
    action->SetChecked(active);
    if (m_button)
        m_button->setChecked(active);
    connect(action, &VLActivateAction::Toggled, this,
            [](bool checked) {
                if (checked)
                    VLApplication::SendStatisticsEvent(QStringLiteral("tool_ruler"));
            },
            Qt::UniqueConnection);
}

QWidget* RulerPrivate::GetToolBar() const
{
    return m_bar;
}

KToolBoxButton* RulerPrivate::GetToolBoxButton() const
{
    return m_button;
}

QWidget* RulerPrivate::CreateToolBar()
{
    m_bar = new VLRulerToolbar;
    m_bar->setWindowTitle(tr("Ruler toolbar"));
    connect(m_bar.data(), &VLRulerToolbar::Clear, this, &RulerPrivate::ClearBtnPressed);
    connect(m_bar.data(), &VLRulerToolbar::Straighten, this, &RulerPrivate::StraightenBtnPressed);
    return m_bar;
}

KToolBoxButton* RulerPrivate::CreateToolBoxButton()
{
    m_button = new KToolBoxButton;
    m_button->setObjectName(QStringLiteral("Ruler tool"));
    connect(m_button.data(), &KToolBoxButton::RMousePressed, this, &KTViewToolBase::ToolBoxButtonPressed);
    m_button->SetShortcut(QKeySequence(Qt::Key_R));
    auto* action = new QAction(VLIconHelper::DisabledIcon(QStringLiteral("theme:ruler.png")), tr("Ruler tool"), m_button);
    action->setCheckable(true);
    action->setChecked(true);
    m_button->setDefaultAction(action);
    m_button->setCheckable(true);
    // The button starts unchecked although its default action is checked; LoadSettings sets the
    // stored state later.
    m_button->setChecked(false);
    KestCommand::SetIcon(QLatin1String(kRulerHistoryIcon),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:ruler_24.png"))));
    return m_button;
}

QCursor RulerPrivate::GetCursor() const
{
    return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:ruler_cursor.png"))), 7, 7);
}

// ---------------------------------------------------------------------------
// Records

RulerRecord* RulerPrivate::Record(bool create)
{
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return nullptr;
    // The returned pointer leads into m_records: writing through it changes the document's record
    // directly, and it must not be used once that entry is removed. A null result without create
    // simply means the document has no ruler.
    auto found = m_records.find(document);
    if (found != m_records.end())
        return &found.value();
    if (!create)
        return nullptr;
    // The record goes with its document: a later document at the same
    // address starts without a ruler.
    connect(document, &KTDocumentInterface::AboutToClose, this, &RulerPrivate::OnDocumentAboutToClose,
            Qt::UniqueConnection);
    return &m_records.insert(document, RulerRecord()).value();
}

bool RulerPrivate::GetRecord(RulerRecord& record) const
{
    const auto found = m_records.constFind(GetDocument());
    if (!GetDocument() || found == m_records.constEnd())
        return false;
    // Hands out a copy, which stays valid when the entry is removed. On false the caller's record
    // is left as it was.
    record = found.value();
    return true;
}

bool RulerPrivate::HasRecord(const KTDocumentInterface* document) const
{
    // The cast only fits the key type of the map; the document itself is not touched.
    return m_records.contains(const_cast<KTDocumentInterface*>(document));
}

void RulerPrivate::OnDocumentAboutToClose(KTDocumentInterface* document)
{
    m_records.remove(document);
}

// ---------------------------------------------------------------------------
// Items

ControlNode* RulerPrivate::MakeEndNode(const QString& label, const QPoint& at)
{
    // Needs m_itemsScene to be set. The node is placed before the caller connects its signals, so
    // creating it doesn't run NodeMoved.
    auto* node = new ControlNode;
    QPainterPath cross;
    cross.moveTo(-5, 0);
    cross.lineTo(5, 0);
    cross.moveTo(0, -5);
    cross.lineTo(0, 5);
    node->setShape(cross);
    QFont font;
    font.setPointSize(8);
    node->setLabel(label, QPointF(3, 11), font);
    node->useInverseColor(true);
    node->useShapeAsBoundRect(true);
    m_itemsScene->addItem(node);
    node->setPos(MarkerPosition(at));
    return node;
}

PathStrokeItem* RulerPrivate::MakeVertexItem(const QPointF& at)
{
    QPainterPath circle;
    // The radius of 3 matches the distance at which NodeReleased lets an end fall back into the
    // vertex; the two belong together.
    circle.addEllipse(QPointF(0, 0), 3, 3);
    auto* item = new PathStrokeItem(circle);
    item->useInverseColor(true);
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    m_itemsScene->addItem(item);
    item->setPos(at);
    item->setZValue(0);
    return item;
}

void RulerPrivate::RebuildLine()
{
    if (!m_itemsScene || !m_line || !m_node1 || !m_node2)
        return;
    // Runs from end 1 through the vertex, if any, to end 2. The points are scene coordinates, so
    // the item itself has to stand at (0, 0) or the line would be shifted against its nodes.
    QPainterPath path(m_node1->scenePos());
    if (m_vertexItem)
        path.lineTo(m_vertexItem->scenePos());
    path.lineTo(m_node2->scenePos());
    m_line->setPath(path);
    m_line->setPos(0, 0);
}

void RulerPrivate::ShowRuler()
{
    RemoveItems();
    QGraphicsScene* scene = GetScene();
    const RulerRecord* record = Record();
    if (!GetDocumentView() || !scene || !record)
        return;
    // Set before the first item is made, since MakeEndNode and MakeVertexItem add to this scene.
    m_itemsScene = scene;
    m_node1 = MakeEndNode(QStringLiteral("1"), record->p1);
    connect(m_node1.data(), &ControlNode::positionChanged, this, &RulerPrivate::Node1Moved);
    connect(m_node1.data(), qOverload<ControlNode*>(&ControlNode::mouseReleased), this, &RulerPrivate::Node1Released);
    m_node2 = MakeEndNode(QStringLiteral("2"), record->p2);
    connect(m_node2.data(), &ControlNode::positionChanged, this, &RulerPrivate::Node2Moved);
    connect(m_node2.data(), qOverload<ControlNode*>(&ControlNode::mouseReleased), this, &RulerPrivate::Node2Released);
    if (record->hasVertex)
        m_vertexItem = MakeVertexItem(MarkerPosition(record->vertex));
    m_line = new PathStrokeItem;
    m_line->useInverseColor(true);
    scene->addItem(m_line);
    // Below the vertex marker's 0, so the line is not painted over it.
    m_line->setZValue(-1);
    RebuildLine();
    if (m_bar) {
        m_bar->SetClearEnabled(true);
        m_bar->SetStraightenEnabled(true);
    }
}

// Takes the ruler off the scene but keeps its record, so that ShowRuler can build the same ruler
// again after a change of view or tool. Callers who want it gone for good also remove the record,
// as ClearBtnPressed does.
void RulerPrivate::RemoveItems()
{
    for (ControlNode* node : {m_node1.data(), m_node2.data()}) {
        if (!node)
            continue;
        // A node lives on until the event loop deletes it; cut off here, it can no longer write
        // its position into a record. The deletion is put off because this may run inside the
        // node's own mouseReleased signal, by way of NodeReleased and ClearBtnPressed.
        disconnect(node, &ControlNode::positionChanged, this, nullptr);
        if (node->scene())
            node->scene()->removeItem(node);
        node->deleteLater();
    }
    m_node1 = nullptr;
    m_node2 = nullptr;
    // A scene that went away took its items with it.
    if (m_itemsScene) {
        delete m_vertexItem;
        delete m_line;
    }
    m_vertexItem = nullptr;
    m_line = nullptr;
    m_itemsScene = nullptr;
    if (m_bar) {
        m_bar->SetClearEnabled(false);
        m_bar->SetStraightenEnabled(false);
    }
}

void RulerPrivate::ClearToolbar()
{
    if (!m_bar)
        return;
    for (void (VLRulerToolbar::*set)(const QString&) :
         {&VLRulerToolbar::SetX1, &VLRulerToolbar::SetY1, &VLRulerToolbar::SetX2, &VLRulerToolbar::SetY2,
          &VLRulerToolbar::SetAngle, &VLRulerToolbar::SetLength})
        (m_bar->*set)(QString());
}

// Without a vertex this is the slope from end 1 to end 2, counter-clockwise from the right. With
// one it is the angle from the arm of end 1 to the arm of end 2: at ratio 1, vertex (0, 0), p1
// (10, 0) and p2 (0, -10) give 90.
double RulerPrivate::MeasuredAngle(const RulerRecord& record) const
{
    const QPointF p1 = VLPixelRatioRound::MapFromCanvas(QPointF(record.p1));
    const QPointF p2 = VLPixelRatioRound::MapFromCanvas(QPointF(record.p2));
    if (record.hasVertex) {
        const QPointF vertex = VLPixelRatioRound::MapFromCanvas(QPointF(record.vertex));
        return QLineF(vertex, p1).angleTo(QLineF(vertex, p2));
    }
    return QLineF(p1, p2).angle();
}

void RulerPrivate::UpdateToolbar()
{
    const RulerRecord* record = Record();
    if (!GetDocumentView() || !record) {
        ClearToolbar();
        return;
    }
    if (!m_bar)
        return;
    // Read in document pixels, the units of the document's size.
    const QPointF p1 = VLPixelRatioRound::MapFromCanvas(QPointF(record->p1));
    const QPointF p2 = VLPixelRatioRound::MapFromCanvas(QPointF(record->p2));
    // The coordinates are cut to whole pixels for display, while length and angle below use the
    // unrounded values.
    m_bar->SetX1(QStringLiteral("%1").arg(static_cast<int>(p1.x())));
    m_bar->SetY1(QStringLiteral("%1").arg(static_cast<int>(p1.y())));
    m_bar->SetX2(QStringLiteral("%1").arg(static_cast<int>(p2.x())));
    m_bar->SetY2(QStringLiteral("%1").arg(static_cast<int>(p2.y())));
    double length = QLineF(p1, p2).length();
    // With a vertex the length is that of both arms together, not the direct distance between the
    // ends.
    if (record->hasVertex) {
        const QPointF vertex = VLPixelRatioRound::MapFromCanvas(QPointF(record->vertex));
        length = QLineF(vertex, p2).length() + QLineF(vertex, p1).length();
    }
    double a = MeasuredAngle(*record);
    if (a > 180)
        a -= 360;
    else if (a < -180)
        a += 360;
    // Shown with the sign reversed, so clockwise is positive: a measured 30 reads -30.00, and 350,
    // folded to -10, reads 10.00. Adding 0.0 turns a negative zero into a plain one, which would
    // otherwise print as -0.00.
    m_bar->SetAngle(QStringLiteral("%1 %2").arg(-a + 0.0, 0, 'f', 2).arg(QChar(0x00B0)));
    m_bar->SetLength(QStringLiteral("%1").arg(length, 0, 'f', 2));
}

// ---------------------------------------------------------------------------
// The pointer

void RulerPrivate::OnMousePress(QGraphicsSceneMouseEvent* event)
{
    KTViewToolBase::OnMousePress(event);
    m_dragging = false;
    IDocumentView* view = GetDocumentView();
    if (!view || !GetScene())
        return;
    const QList<QGraphicsItem*> items = view->ItemsAt(QPointF(view->MapFromScene(event->scenePos())), 3, 3);
    const bool on1 = m_node1 && items.contains(m_node1.data());
    const bool on2 = m_node2 && items.contains(m_node2.data());
    const bool onLine = m_line && items.contains(m_line);
    // The ends win over the line, which passes through them as well. Only a press on the line
    // alone drags the ruler as a whole.
    if (!on1 && !on2 && onLine) {
        m_dragging = true;
        // The starting positions are kept so that each move is reckoned from the press; adding up
        // single steps would add up their rounding too.
        m_dragPress = event->scenePos();
        m_dragNode1 = m_node1 ? m_node1->scenePos() : QPointF();
        m_dragNode2 = m_node2 ? m_node2->scenePos() : QPointF();
        m_dragVertex = m_vertexItem ? m_vertexItem->scenePos() : QPointF();
        LockDocument();
        DisableShortcuts();
        return;
    }
    if (!on1 && !on2) {
        // If the lock is refused, the press ends here and an existing ruler stays as it was.
        if (!LockDocument())
            return;
        DisableShortcuts();
        RulerRecord* record = Record(true);
        // Both ends start on the pressed pixel and replace the previous ruler, vertex included. If
        // the ends are still together when a node is released, NodeReleased removes the ruler
        // again, so a mere click leaves none.
        const QPoint pixel = VLColorPickerTool::PixelOf(event->scenePos());
        *record = RulerRecord{pixel, pixel, QPoint(), false};
        ShowRuler();
        UpdateToolbar();
        return;
    }
    // When both ends are hit, as on a very short ruler, end 1 is taken.
    ControlNode* node = on1 ? m_node1.data() : m_node2.data();
    RulerRecord* record = Record();
    if (m_node1->scenePos() != m_node2->scenePos() && event->modifiers() == Qt::AltModifier && record &&
        !record->hasVertex) {
        // Alt alone on an end plants the vertex right under it, so dragging that end away draws
        // out a second arm. It takes a ruler whose ends are apart and which has no vertex yet.
        record->hasVertex = true;
        record->vertex = VLColorPickerTool::PixelOf(node->scenePos());
        if (!m_vertexItem && m_itemsScene)
            m_vertexItem = MakeVertexItem(node->scenePos());
        if (m_vertexItem)
            m_vertexItem->setPos(node->scenePos());
    }
    LockDocument();
    DisableShortcuts();
}

void RulerPrivate::OnMouseMove(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging || !m_node1 || !m_node2)
        return;
    // The way from the press in whole pixels, so that points which stood at pixel centres stay
    // there.
    const QPoint offset = VLColorPickerTool::PixelOf(event->scenePos() - m_dragPress);
    if (offset.isNull())
        return;
    for (auto [node, start] : {std::make_pair(m_node1.data(), m_dragNode1), std::make_pair(m_node2.data(), m_dragNode2)}) {
        // Without this, setPos would run NodeMoved for each node, which could snap it under Shift
        // and would redraw the line while only one end has moved.
        const QSignalBlocker quiet(node);
        node->setPos(start + offset);
    }
    if (m_vertexItem)
        m_vertexItem->setPos(m_dragVertex + offset);
    RebuildLine();
    if (GetDocumentView() && GetDocument()) {
        RulerRecord* record = Record(true);
        record->p1 = VLColorPickerTool::PixelOf(m_node1->scenePos());
        record->p2 = VLColorPickerTool::PixelOf(m_node2->scenePos());
        if (m_vertexItem) {
            record->vertex = VLColorPickerTool::PixelOf(m_vertexItem->scenePos());
            record->hasVertex = true;
        }
    }
    UpdateToolbar();
}

void RulerPrivate::OnMouseRelease(QGraphicsSceneMouseEvent* event)
{
    KTViewToolBase::OnMouseRelease(event);
    m_dragging = false;
    // Shortcuts come back here only if the document was actually unlocked.
    if (UnlockDocument())
        EnableShortcuts();
}

void RulerPrivate::Node1Moved(ControlNode* node, QPointF pos)
{
    NodeMoved(node, pos, true);
}

void RulerPrivate::Node2Moved(ControlNode* node, QPointF pos)
{
    NodeMoved(node, pos, false);
}

void RulerPrivate::NodeMoved(ControlNode* node, QPointF pos, bool first)
{
    if (!node)
        return;
    QPoint moved = VLColorPickerTool::PixelOf(pos);
    RulerRecord* record = Record();
    if (GetDocumentView() && KestAppKeyHook::keyboardModifiers() == Qt::ShiftModifier && record) {
        // Shift turns the end around the vertex if there is one, since the arm starts there, and
        // otherwise around the opposite end.
        const QPoint pivot = record->hasVertex ? record->vertex : (first ? record->p2 : record->p1);
        // Measured in the ruler's own sense, from end 1 towards end 2, whichever end is being
        // moved.
        const double angle = first ? QLineF(moved, pivot).angle() : QLineF(pivot, moved).angle();
        // Brings 0..360 into the range SnapDirection expects: 350 becomes -10 and snaps to level.
        // End 2 at (20, -3) from a pivot at (0, 0) measures about 8.5 degrees, also snaps to level
        // and so lands in the pivot's row.
        const QPointF direction = SnapDirection(angle <= 180 ? angle : angle - 360);
        moved = VLColorPickerTool::PixelOf(ProjectPointOnLine(pos, direction, MarkerPosition(pivot)));
    }
    if (GetDocumentView() && GetDocument()) {
        RulerRecord* own = Record(true);
        (first ? own->p1 : own->p2) = moved;
    }
    {
        // The node is moved to the snapped pixel centre with its signals off; otherwise setPos
        // would call this method again from within itself.
        const QSignalBlocker quiet(node);
        node->setPos(MarkerPosition(moved));
    }
    RebuildLine();
    UpdateToolbar();
}

void RulerPrivate::Node1Released(ControlNode* node)
{
    NodeReleased(node);
}

void RulerPrivate::Node2Released(ControlNode* node)
{
    NodeReleased(node);
}

void RulerPrivate::NodeReleased(ControlNode* node)
{
    IDocumentView* view = GetDocumentView();
    if (view && node && m_vertexItem) {
        // The vertex marker keeps its screen size: a circle of 3 view pixels.
        const QPoint at = view->MapFromScene(node->scenePos());
        const QPoint vertex = view->MapFromScene(m_vertexItem->scenePos());
        // Measured on screen, so the same gesture works at any zoom. An end dropped on the vertex
        // makes its arm vanish and turns the ruler back into a plain line.
        if (at == vertex || QLineF(at, vertex).length() < 3) {
            if (RulerRecord* record = Record())
                record->hasVertex = false;
            delete m_vertexItem;
            // Has to be null before RebuildLine, which takes a set pointer to mean that the line
            // bends at the vertex.
            m_vertexItem = nullptr;
            RebuildLine();
        }
    }
    // Ends that fall on one view pixel count as together even if their scene positions differ:
    // zoomed far out, a ruler too short to be seen is removed too.
    const bool together = m_node1 && m_node2 &&
                          (m_node1->scenePos() == m_node2->scenePos() ||
                           (view && view->MapFromScene(m_node1->scenePos()) == view->MapFromScene(m_node2->scenePos())));
    if (together)
        ClearBtnPressed();
    else
        UpdateToolbar();
}

// Removes items, numbers and the record, so nothing brings this ruler back. It serves the toolbar
// button, a ruler released with its ends together, and the end of straightening.
void RulerPrivate::ClearBtnPressed()
{
    RemoveItems();
    ClearToolbar();
    if (KTDocumentInterface* document = GetDocument())
        m_records.remove(document);
}

// ---------------------------------------------------------------------------
// Straighten

void RulerPrivate::StraightenBtnPressed()
{
    KTDocumentInterface* document = GetDocument();
    // A local copy is straightened, so it doesn't depend on the entry in m_records staying there
    // while the document changes.
    RulerRecord record;
    if (GetDocumentView() && document && GetRecord(record)) {
        try {
            Straighten(document, record);
        } catch (const std::exception& error) {
            VL_LOG(QStringLiteral("[%1:%2] Unexpected exception %3")
                       .arg(QStringLiteral("src\\essentials\\colorpickerprivate\\Ruler_p"))
                       .arg(__LINE__)
                       .arg(QString::fromLocal8Bit(error.what())));
            // Cleared before the message appears, so the ruler is not left standing while the user
            // reads it.
            ClearBtnPressed();
            KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                                  tr("Cannot straighten the image. Unexpected error occurred."), KTMessageBox::Close);
            return;
        } catch (...) {
            VL_LOG(QStringLiteral("[%1:%2] Unexpected unknown exception")
                       .arg(QStringLiteral("src\\essentials\\colorpickerprivate\\Ruler_p"))
                       .arg(__LINE__));
            ClearBtnPressed();
            KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                                  tr("Cannot straighten the image. Unexpected error occurred.\nApplication will stop!"),
                                  KTMessageBox::Close);
            // An exception of unknown type is reported and then passed on to the caller, whereas
            // one derived from std::exception ends here.
            throw;
        }
    }
    // Also reached when there was nothing to straighten: pressing the button uses up the ruler in
    // any case.
    ClearBtnPressed();
}

void RulerPrivate::Straighten(KTDocumentInterface* document, const RulerRecord& record)
{
    // A ruler at 80 gives g = 350 and goes on; one at exactly 90 gives 360, is upright already and
    // stops at the test below.
    const double g = StraightenAngle(MeasuredAngle(record));
    // A whole turn, or none, straightens nothing (a ruler of length 0 lands
    // here too): no step, whatever the rounding of the size would give.
    if (std::fmod(g, 360.0) == 0)
        return;
    // The size is in document pixels, as are the points MeasuredAngle works with. An empty crop
    // pushes no command and leaves the document as it is.
    const StraightenCrop crop = ComputeStraightenCrop(g, document->GetDocumentSize());
    if (crop.size.isEmpty())
        return;
    ChangeCommandHelper::MakeCropCommand(document, tr("Straighten"), crop.transform, crop.size, true, IsSmooth(g),
                                         GetHistory(), QLatin1String(kRulerHistoryIcon));
}

// ---------------------------------------------------------------------------
// Activation and the current view

void RulerPrivate::ActivateSlot(bool active)
{
    if (active) {
        ShowRuler();
        UpdateToolbar();
        return;
    }
    // The record stays, so the ruler is back when the tool is activated again. Lock and shortcuts
    // are reset because the tool may be left in the middle of a drag, with no release to follow.
    RemoveItems();
    m_dragging = false;
    UnlockDocument();
    EnableShortcuts();
}

void RulerPrivate::DocumentViewChangedSlot(IDocumentView*, IDocumentView*)
{
    // The drag's starting positions belong to the previous view, so it is given up, even when the
    // tool is inactive. For an active tool the new document's own ruler is then shown, or the
    // fields are emptied if it has none.
    m_dragging = false;
    UnlockDocument();
    EnableShortcuts();
    if (!IsActive())
        return;
    RemoveItems();
    ShowRuler();
    UpdateToolbar();
}
