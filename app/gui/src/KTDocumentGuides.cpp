/*
 * Keeps the guide lines of a document window: creates, picks, drags, snaps and removes them.
 * m_guides owns the placed guides under integer keys, by which undo steps refer to them; m_active
 * only points at the picked ones, and m_pending holds a guide still being dragged out of a ruler.
 * User actions change the guides first and then push a step, while the handlers that take keys or
 * recorded guides apply changes without pushing any. A drag picks guides, fixes their start lines,
 * moves them by a delta from there and then records the move.
 */
#include "KTDocumentGuides.h"

#include "ScaleSlider.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <GuideCommand.h>
#include <GuideCommandData.h>
#include <KestUndoStack.h>

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPainterPathStroker>
#include <QtConcurrentRun>

#include <cmath>
#include <memory>

namespace {

// A guide dragged out of a ruler before it is dropped.
const QColor kPendingColour(QStringLiteral("#e555ff"));
const QColor kActiveColour(QStringLiteral("#0000ff"));
// Snapping and picking reach this many screen pixels from a guide.
constexpr double kSnapDistance = 10.0;
// This is the full width of the picking stroke, so a hit reaches 3 pixels to either side of the
// line.
constexpr double kPickWidth = 6.0;

// Pushes a step on the view's undo stack. The guides have already changed,
// so the command's first redo only records it. Without a stack (no
// document) the step is dropped and false returned.
bool PushStep(VLDocumentView* view, std::unique_ptr<GuideCommandData> data, const QString& text)
{
    KestUndoStack* stack = view->GetHistory();
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    if (!stack || !document)
        return false;
    auto* command = new GuideCommand(document, false);
    // The command takes the data over only now; on the early return above, the unique_ptr still
    // frees it.
    command->SetCommandData(data.release());
    command->setText(text);
    stack->push(command);
    return true;
}

std::unique_ptr<GuideCommandData> NewStep(GuideCommandData::GuideActionType type)
{
    auto data = std::make_unique<GuideCommandData>();
    data->SetActionType(type);
    return data;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double RoundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

} // namespace

KTDocumentGuides::KTDocumentGuides(VLDocumentWidget* window)
    : QObject(window), m_window(window)
{
}

KTDocumentGuides::~KTDocumentGuides()
{
    delete m_pending;
    m_pending = nullptr;
    // The picked guides are also in m_guides, so this list is only cleared; deleting through it as
    // well would free them twice.
    m_active.clear();
    qDeleteAll(m_guides);
    m_guides.clear();
}

QPen KTDocumentGuides::NormalPen(const QColor& colour)
{
    return GuideItem::MakeGuidePen(colour);
}

QPen KTDocumentGuides::ActivePen()
{
    return GuideItem::MakeGuidePen(kActiveColour);
}

// ---- geometry --------------------------------------------------------------------

double KTDocumentGuides::Scale() const
{
    return m_window->GetView()->GetScale();
}

double KTDocumentGuides::PixelRatio() const
{
    return m_window->GetView()->GetPixelRatio();
}

KTDocumentGuides::VisibleArea KTDocumentGuides::Visible(bool wholeOffsets) const
{
    const double s = Scale();
    const QWidget* viewport = m_window->GetView()->viewport();
    double oh = m_window->GetHorizontalRuler()->getOffset();
    double ov = m_window->GetVerticalRuler()->getOffset();
    if (wholeOffsets) {
        oh = std::trunc(oh);
        ov = std::trunc(ov);
    }
    return {-oh / s, -ov / s, (viewport->width() - oh) / s, (viewport->height() - ov) / s};
}

// Builds a line at the given position that spans the visible area; its ends carry no meaning
// beyond that.
QLineF KTDocumentGuides::Across(Qt::Orientation orientation, double position, const VisibleArea& area)
{
    if (orientation == Qt::Horizontal)
        return QLineF(area.left, position, area.right, position);
    return QLineF(position, area.top, position, area.bottom);
}

// The reverse of Across: takes the one coordinate that defines the guide, y for a horizontal and x
// for a vertical one.
double KTDocumentGuides::Position(const GuideItem* guide, const QLineF& line)
{
    return guide->GetOrientation() == Qt::Horizontal ? line.y1() : line.x1();
}

// One past the highest key, so lower gaps are not filled: keys {0, 1, 5} give 6. Once the guide
// with the highest key is removed, that key can be given out again.
int KTDocumentGuides::NextKey() const
{
    return m_guides.isEmpty() ? 0 : m_guides.lastKey() + 1;
}

// Searches all guides by pointer and gives -1 for one not stored, such as the pending guide.
int KTDocumentGuides::KeyOf(const GuideItem* guide) const
{
    for (auto it = m_guides.constBegin(); it != m_guides.constEnd(); ++it) {
        if (it.value() == guide)
            return it.key();
    }
    return -1;
}

// Takes ownership of the guide. One already held under the key is deleted, and it leaves m_active
// first so that no dangling pointer stays among the picked guides.
GuideItem* KTDocumentGuides::Store(int key, GuideItem* guide)
{
    if (GuideItem* old = m_guides.value(key)) {
        m_active.removeAll(old);
        delete old;
    }
    m_guides.insert(key, guide);
    return guide;
}

void KTDocumentGuides::AddToScene(GuideItem* guide)
{
    if (QGraphicsScene* scene = m_window->GetView()->scene())
        scene->addItem(guide->GetLineItem());
}

// ---- a guide dragged out of a ruler ------------------------------------------------------

void KTDocumentGuides::CreateNewGuide(Qt::Orientation orientation)
{
    ReleaseActiveGuides();
    // Starting a new drag discards a guide left over from an unfinished one.
    delete m_pending;
    const VisibleArea area = Visible(false);
    // The guide starts at the top or left edge of the visible area and moves from there.
    const QLineF line = orientation == Qt::Horizontal ? QLineF(area.left, area.top, area.right, area.top)
                                                      : QLineF(area.left, area.top, area.left, area.bottom);
    // The active pen shows during the drag. kPendingColour becomes the guide's own colour and
    // appears when the drop switches to the normal pen.
    m_pending = new GuideItem(ActivePen(), kPendingColour, line, orientation);
    AddToScene(m_pending);
    m_hasGuides = true;
}

// Takes off the ruler's thickness and the scroll offset, divides by the scale and drops the
// fraction. With x = 231, a ruler 20 wide, offset 10 and scale 2, 201 / 2 = 100.5 becomes 100.
// Only the coordinate across the guide changes.
void KTDocumentGuides::MoveActiveGuide(const QPointF& point)
{
    if (!m_hasGuides || !m_pending)
        return;
    const double s = Scale();
    const QLineF line = m_pending->GetLine();
    if (m_pending->GetOrientation() == Qt::Vertical) {
        const double x = std::trunc(
            (point.x() - m_window->GetVerticalRuler()->width() - m_window->GetHorizontalRuler()->getOffset()) / s);
        m_pending->SetLine(QLineF(x, line.y1(), x, line.y2()));
    } else {
        const double y = std::trunc(
            (point.y() - m_window->GetHorizontalRuler()->height() - m_window->GetVerticalRuler()->getOffset()) / s);
        m_pending->SetLine(QLineF(line.x1(), y, line.x2(), y));
    }
}

// Ends the drag. A guide dropped within the view, edges included, is stored and recorded; one
// dropped outside is deleted without a step. At scale 1 and offset 0 in a view 800 wide, x = 800
// is kept and x = 801 is not.
void KTDocumentGuides::AddToHistoryStackActiveGuide()
{
    if (!m_pending)
        return;
    const double s = Scale();
    const VLDocumentView* view = m_window->GetView();
    const double oh = std::trunc(m_window->GetHorizontalRuler()->getOffset());
    const double ov = std::trunc(m_window->GetVerticalRuler()->getOffset());
    const QLineF line = m_pending->GetLine();
    const bool inside = m_pending->GetOrientation() == Qt::Vertical
                            ? -oh / s <= line.x1() && line.x1() <= (view->width() - oh) / s
                            : -ov / s <= line.y1() && line.y1() <= (view->height() - ov) / s;
    GuideItem* guide = m_pending;
    // Cleared before either outcome, because the guide is now deleted or owned by m_guides, and
    // the destructor deletes m_pending.
    m_pending = nullptr;
    if (!inside) {
        delete guide;
        if (m_guides.isEmpty())
            m_hasGuides = false;
        return;
    }
    // Start line and pen are set before the step records the guide, since OnInsertGuides rebuilds
    // guides from the recorded start line.
    guide->SetStartLine(line);
    guide->SetPen(NormalPen(guide->GetColor()));
    const int key = NextKey();
    Store(key, guide);
    auto step = NewStep(GuideCommandData::Insert);
    step->SetGuide(key, *guide);
    PushStep(m_window->GetView(), std::move(step), tr("New Guide"));
    emit GuidesInserted();
}

// ---- guides at a position ------------------------------------------------------------------

void KTDocumentGuides::CreateNewGuide(Qt::Orientation orientation, const QColor& colour, double position)
{
    // The position comes in device pixels: 300 at a pixel ratio of 2 puts the guide at 150.
    const double p = position / PixelRatio();
    auto* guide = new GuideItem(NormalPen(colour), colour, Across(orientation, p, Visible(false)), orientation);
    const int key = NextKey();
    Store(key, guide);
    AddToScene(guide);
    m_hasGuides = true;
    auto step = NewStep(GuideCommandData::Insert);
    step->SetGuide(key, *guide);
    PushStep(m_window->GetView(), std::move(step), tr("New Guide"));
    // A guide still being dragged out of a ruler is dropped.
    delete m_pending;
    m_pending = nullptr;
    emit GuidesInserted();
}

// Works like the positioned CreateNewGuide but pushes no step, so undo does not take this guide
// away.
void KTDocumentGuides::CreateGuideForNewDocument(Qt::Orientation orientation, const QColor& colour, double position)
{
    const double p = position / PixelRatio();
    auto* guide = new GuideItem(NormalPen(colour), colour, Across(orientation, p, Visible(false)), orientation);
    Store(NextKey(), guide);
    AddToScene(guide);
    m_hasGuides = true;
    delete m_pending;
    m_pending = nullptr;
    emit GuidesInserted();
}

// ---- picking ------------------------------------------------------------------------------

namespace {

// Tests the point against a stroked outline of the line. Dividing by the scale keeps the reach
// constant on screen: at scale 2 the stroke is 3 units wide.
bool Hits(const GuideItem* guide, const QPointF& point, double scale)
{
    QPainterPath path(guide->GetLine().p1());
    path.lineTo(guide->GetLine().p2());
    QPainterPathStroker stroker;
    stroker.setWidth(kPickWidth / scale);
    return stroker.createStroke(path).contains(point);
}

} // namespace

// Only looks, without picking. The first hit in key order wins, and orientation is written only on
// a hit.
bool KTDocumentGuides::IsGuide(const QPointF& point, Qt::Orientation& orientation)
{
    if (m_locked)
        return false;
    const double s = Scale();
    for (GuideItem* guide : qAsConst(m_guides)) {
        if (Hits(guide, point, s)) {
            orientation = guide->GetOrientation();
            return true;
        }
    }
    return false;
}

// Also picks the guide it hits. With keep, the guide joins those already picked, and one picked
// before stays as it is; without keep, it replaces them. A miss leaves the picking unchanged.
bool KTDocumentGuides::IsGuide(const QPointF& point, Qt::Orientation& orientation, bool keep)
{
    if (m_locked)
        return false;
    const double s = Scale();
    for (GuideItem* guide : qAsConst(m_guides)) {
        if (!Hits(guide, point, s))
            continue;
        orientation = guide->GetOrientation();
        if (!(keep && m_active.contains(guide))) {
            if (!keep)
                ReleaseActiveGuides();
            guide->SetPen(ActivePen());
            m_active << guide;
        }
        return true;
    }
    return false;
}

void KTDocumentGuides::AddActiveGuide(GuideItem* guide, bool keep)
{
    if (!guide)
        return;
    // Releasing comes before the pen is set: if this guide was picked already, the release would
    // otherwise put its normal pen back.
    if (!keep)
        ReleaseActiveGuides();
    guide->SetPen(ActivePen());
    if (!m_active.contains(guide))
        m_active << guide;
}

bool KTDocumentGuides::HasActiveGuides() const
{
    return !m_active.isEmpty();
}

// Makes the current positions the start of the next drag, from which deltas are measured and to
// which undo returns.
void KTDocumentGuides::UpdateOriginalPositions()
{
    for (GuideItem* guide : qAsConst(m_active))
        guide->SetStartLine(guide->GetLine());
}

// The delta counts from the start line, not from the last call, so calls do not add up: a vertical
// guide starting at x = 40 and given deltas of 5 and then 8 ends at 48.
void KTDocumentGuides::MoveActiveGuidesByDelta(const QPointF& delta)
{
    for (GuideItem* guide : qAsConst(m_active)) {
        const QLineF start = guide->GetStartLine();
        guide->SetLine(guide->GetOrientation() == Qt::Vertical ? start.translated(delta.x(), 0)
                                                               : start.translated(0, delta.y()));
    }
}

void KTDocumentGuides::CreateMoveHistoryCommand()
{
    if (m_locked || m_active.isEmpty())
        return;
    auto step = NewStep(GuideCommandData::Move);
    // Key, old line and new line are added together for each guide, so entries at the same place
    // belong to the same guide, as OnMoveGuides expects.
    for (const GuideItem* guide : qAsConst(m_active)) {
        step->SetIndex(KeyOf(guide));
        step->SetUndoLine(guide->GetStartLine());
        step->SetRedoLine(guide->GetLine());
    }
    PushStep(m_window->GetView(), std::move(step), tr("Drag Guide"));
}

// Gives the picked guides their own colours back and makes their current lines the new start
// lines, so an unrecorded move stays in place.
void KTDocumentGuides::ReleaseActiveGuides()
{
    for (GuideItem* guide : qAsConst(m_active)) {
        guide->SetPen(NormalPen(guide->GetColor()));
        guide->SetStartLine(guide->GetLine());
    }
    m_active.clear();
}

// ---- removing and locking -------------------------------------------------------------------

bool KTDocumentGuides::RemoveActiveGuides()
{
    if (m_active.isEmpty())
        return false;
    auto step = NewStep(GuideCommandData::Clear);
    // Works on a copy, so m_active is already empty when the guides it pointed at are deleted.
    const QList<GuideItem*> active = m_active;
    m_active.clear();
    for (GuideItem* guide : active) {
        // The normal pen goes back on before the guide is recorded, and the recording must precede
        // the deletion.
        guide->SetPen(NormalPen(guide->GetColor()));
        const int key = KeyOf(guide);
        step->SetGuide(key, *guide);
        m_guides.remove(key);
        delete guide;
    }
    if (!PushStep(m_window->GetView(), std::move(step), tr("Clear Selected Guides")))
        return false;
    emit GuidesRemoved();
    return true;
}

void KTDocumentGuides::ClearAllGuides()
{
    if (m_locked || m_guides.isEmpty())
        return;
    // Every guide goes, so the picking ends first: the step records picked
    // guides with their own pens, not the picking blue that undo would
    // bring back on guides no longer picked.
    ReleaseActiveGuides();
    auto step = NewStep(GuideCommandData::Clear);
    // All guides go into one step, so a single undo covers them together.
    for (auto it = m_guides.constBegin(); it != m_guides.constEnd(); ++it)
        step->SetGuide(it.key(), *it.value());
    qDeleteAll(m_guides);
    m_guides.clear();
    m_active.clear();
    if (PushStep(m_window->GetView(), std::move(step), tr("Clear Guides")))
        emit GuidesRemoved();
}

// Toggles, so a second call unlocks. While locked, IsGuide finds nothing, moves are not recorded
// and ClearAllGuides does nothing.
void KTDocumentGuides::LockAllGuides()
{
    m_locked = !m_locked;
}

// Hands out the live map, not a copy; the guides in it still belong to this object.
QMap<int, GuideItem*>* KTDocumentGuides::GetGuides()
{
    return &m_guides;
}

int KTDocumentGuides::GetGuidesCount() const
{
    return m_guides.size();
}

// ---- undo and redo, re-stretching, opened documents --------------------------------------

void KTDocumentGuides::OnUpdateGuides()
{
    if (!m_hasGuides)
        return;
    // Refits each guide to the area visible now. A horizontal guide at y = 120 stays at 120 and
    // only its left and right ends change.
    const VisibleArea area = Visible(true);
    for (GuideItem* guide : qAsConst(m_guides)) {
        const QLineF line = Across(guide->GetOrientation(), Position(guide, guide->GetLine()), area);
        guide->SetLine(line);
        guide->SetStartLine(line);
    }
}

// Keys without a guide are skipped. The signal follows for any non-empty list, even if no key
// matched.
void KTDocumentGuides::OnRemoveGuides(const QList<int>& keys)
{
    if (keys.isEmpty())
        return;
    for (int key : keys) {
        GuideItem* guide = m_guides.take(key);
        if (!guide)
            continue;
        m_active.removeOne(guide);
        delete guide;
    }
    emit GuidesRemoved();
}

// The recorded guides are refitted in place, as the view may have scrolled or zoomed since they
// were recorded. Copies of them are then stored under their old keys, which keeps later steps that
// name those keys valid.
void KTDocumentGuides::OnInsertGuides(QMap<int, GuideItem>& guides)
{
    if (guides.isEmpty())
        return;
    const VisibleArea area = Visible(true);
    for (auto it = guides.begin(); it != guides.end(); ++it) {
        GuideItem& recorded = it.value();
        const QLineF line = Across(recorded.GetOrientation(), Position(&recorded, recorded.GetStartLine()), area);
        recorded.SetLine(line);
        recorded.SetStartLine(line);
        AddToScene(Store(it.key(), new GuideItem(recorded)));
    }
    m_hasGuides = true;
    emit GuidesInserted();
}

// Pairs keys and lines by place and stops at the shorter list. Only the position is taken from a
// recorded line; its ends come from the current view.
void KTDocumentGuides::OnMoveGuides(const QList<int>& keys, const QList<QLineF>& lines)
{
    const VisibleArea area = Visible(true);
    for (int i = 0; i < keys.size() && i < lines.size(); ++i) {
        GuideItem* guide = m_guides.value(keys.at(i));
        if (!guide)
            continue;
        const QLineF line = Across(guide->GetOrientation(), Position(guide, lines.at(i)), area);
        guide->SetLine(line);
        guide->SetStartLine(line);
    }
}

void KTDocumentGuides::OnCreateOpenDocumentGuides(const QList<GuideItem*>& guides)
{
    if (guides.isEmpty())
        return;
    const VisibleArea area = Visible(true);
    for (const GuideItem* opened : guides) {
        if (!opened)
            continue;
        // Stores a copy, so the caller's guides are neither taken over nor changed.
        auto* guide = new GuideItem(*opened);
        const QLineF line = Across(guide->GetOrientation(), Position(guide, opened->GetStartLine()), area);
        guide->SetLine(line);
        guide->SetStartLine(line);
        // The next free key: with keys {0, 2} held, the number of guides
        // would take 2 again and strand the guide stored there.
        AddToScene(Store(NextKey(), guide));
    }
    m_hasGuides = true;
    emit GuidesInserted();
}

// ---- snapping ------------------------------------------------------------------------------

void KTDocumentGuides::SetLayersGeomerty(const QList<QRect>& rects)
{
    // These rectangles are what the GetNearestGuide overload without a point list tries to align
    // with guides; it compares them in device pixels.
    m_layerRects = rects;
}

void KTDocumentGuides::AddLayerGeomerty(const QRect& rect)
{
    m_layerRects << rect;
}

void KTDocumentGuides::ClearLayersGeomerty()
{
    m_layerRects.clear();
}

// Shifts position so that one of the points, moved by offset, lands on a guide; x and y are
// settled separately. The tolerance is 10 screen pixels in guide units, so 5 at scale 2.
bool KTDocumentGuides::GetNearestGuide(const QList<QPointF>& points, const QPointF& position, const QPointF& offset,
                                       QPointF& result)
{
    const double tolerance = kSnapDistance / Scale();
    const QMap<int, GuideItem*>& guides = m_guides;
    // One scan per orientation, each ending at its first match in key order.
    auto scan = [&guides, &points, tolerance](Qt::Orientation orientation, double from, double shift) {
        const bool vertical = orientation == Qt::Vertical;
        for (const GuideItem* guide : guides) {
            if (guide->GetOrientation() != orientation)
                continue;
            const QLineF line = guide->GetLine();
            const double c = std::trunc(vertical ? line.x1() : line.y1());
            for (const QPointF& q : points) {
                const double d = shift + (vertical ? q.x() : q.y());
                // With a point at 90, a shift of 7 and a guide at 100, d is 97 and lies 3 away, so
                // a position of 50 becomes 53.
                if (std::fabs(d - c) <= tolerance)
                    return from - d + c;
            }
        }
        return from;
    };
    QFuture<double> x = QtConcurrent::run([&] { return scan(Qt::Vertical, position.x(), offset.x()); });
    QFuture<double> y = QtConcurrent::run([&] { return scan(Qt::Horizontal, position.y(), offset.y()); });
    // The scans hold references to locals and to the guide map. result() waits for both to finish,
    // so none of these goes away while a scan runs.
    result = QPointF(x.result(), y.result());
    // False also covers a point already exactly on a guide, as nothing moves then.
    return result != position;
}

// Does the same for the edges of the layer rectangles, but compares in device pixels: guide
// positions and tolerance are multiplied by the pixel ratio, and the correction is divided by it
// again.
bool KTDocumentGuides::GetNearestGuide(const QPointF& position, const QPointF& offset, QPointF& result)
{
    const double r = PixelRatio();
    const double tolerance = (kSnapDistance / Scale()) * r;
    // The offset is rounded before and after scaling, so it matches a whole-unit move: 3.4 at
    // ratio 2 gives 6, where rounding once would give 7.
    const double dx = RoundHalfUp(RoundHalfUp(offset.x()) * r);
    const double dy = RoundHalfUp(RoundHalfUp(offset.y()) * r);
    const QMap<int, GuideItem*>& guides = m_guides;
    const QList<QRect>& rects = m_layerRects;
    auto scan = [&guides, &rects, tolerance, r](Qt::Orientation orientation, double from, double shift) {
        const bool vertical = orientation == Qt::Vertical;
        for (const GuideItem* guide : guides) {
            if (guide->GetOrientation() != orientation)
                continue;
            const QLineF line = guide->GetLine();
            const double c = std::trunc(r * (vertical ? line.x1() : line.y1()));
            for (const QRect& rect : rects) {
                // The first and the last pixel column (row) inside the rectangle.
                const double first = (vertical ? rect.left() : rect.top()) + shift;
                const double last = (vertical ? rect.right() : rect.bottom()) + shift;
                // The first edge is tried before the last and wins if both are in reach. At ratio
                // 2, a guide at 50 lies at 100; an edge at 90 is 10 short, so the position moves
                // by 5.
                if (std::fabs(first - c) <= tolerance)
                    return from + (c - first) / r;
                if (std::fabs(last - c) <= tolerance)
                    return from + (c - last) / r;
            }
        }
        return from;
    };
    QFuture<double> x = QtConcurrent::run([&] { return scan(Qt::Vertical, position.x(), dx); });
    QFuture<double> y = QtConcurrent::run([&] { return scan(Qt::Horizontal, position.y(), dy); });
    result = QPointF(x.result(), y.result());
    return result != position;
}
