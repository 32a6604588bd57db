/*
 * Drives brush strokes through a real document window and reads back the pixels they leave. SetUp
 * loads the tools and picks the test tool; WhiteDocument then opens the canvas and sets
 * `document`, which the pointer helpers and pixel readers rely on, so it has to run before them.
 * Stroke points are scene coordinates, mapped to viewport pixels and sent there as Qt mouse or
 * tablet events. Release, Stroke and PenStroke end in WaitForCommit, which follows the tool in
 * `painting`; the other senders return at once and leave the waiting to the test.
 */
#include "VLBrushToolTestSupport.h"

#include "KTInputLine.h"
#include "VLTestSupport.h"
#include "VLHistoryWaits.h"

#include "IBrushFactory.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLBrushSettings.h"
#include "VLBrushToolManager.h"
#include "VLBrushToolbar.h"
#include "VLBrushTracePaintProcessor.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLPluginLoader.h"
#include "VLUID.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTest>

namespace VLBrushToolTest {

// The static loader limits loading to one attempt: if the plug-in gives no factory, later calls
// return null again instead of loading twice. The loader is kept until the process ends.
IBrushFactory* Factory()
{
    static VLPluginLoader* loader = nullptr;
    if (!loader && !VLApplication::GetBrushFactory()) {
        loader = new VLPluginLoader(QCoreApplication::applicationDirPath(), QString());
        loader->LoadPlugins(QStringList{QStringLiteral(VL_BRISTLES_FILE)});
    }
    return VLApplication::GetBrushFactory();
}

// Null when there is no factory or it cannot make a round brush, so a test has to check the result
// before use.
IBrush* MakePreset(int size, int hardness, int spacing)
{
    IBrushFactory* factory = Factory();
    IBrush* brush = factory ? factory->CreateBrush(VLUID::BRUSH_ROUND) : nullptr;
    if (!brush)
        return nullptr;
    brush->SetSize(size);
    brush->SetHardness(hardness);
    brush->SetSpacing(spacing);
    return brush;
}

TestBrushTool::TestBrushTool()
    : VLBrushToolGeneral(QStringLiteral("{test-brush-tool}"), QStringLiteral("Test Brush Tool"), QString(),
                         QStringLiteral("Test brush"), QStringLiteral("Test stroke"), QStringLiteral("test_stroke"),
                         QStringLiteral("testtool_brushes.pre"))
{
}

TestBrushTool::~TestBrushTool()
{
    // Released here because virtual calls still reach this class during its own destructor; from
    // the base destructor, DeletePaintFunction would no longer resolve to the override that knows
    // m_function.
    ReleasePainter();
}

VLBrushToolbarWidget* TestBrushTool::CreateToolBar()
{
    return new VLBrushToolbar;
}

VLBrushTraceProcessor* TestBrushTool::CreateTraceProcessor()
{
    ++created;
    // One function object is shared by the base tool, the processor and m_function, so settings
    // made in PreparePaintFunction reach the strokes this processor paints.
    m_function = new VLBrushPaintFunction;
    SetPaintFunction(m_function);
    return new VLBrushTracePaintProcessor<VLBrushPaintFunction>(m_function);
}

void TestBrushTool::DeletePaintFunction()
{
    // The base lets go of the pointer before the object is deleted, so it never holds a dangling
    // one. With m_function null afterwards, a second call deletes nothing.
    SetPaintFunction(nullptr);
    delete m_function;
    m_function = nullptr;
}

// Needs the function made by CreateTraceProcessor. The step is recorded first and onPrepare runs
// last, so a refused or throwing preparation still shows in `steps`, and the hook sees a function
// that is fully set up.
bool TestBrushTool::PreparePaintFunction(const QPointF&)
{
    steps << QStringLiteral("prepare");
    VLDocumentView* view = GetDocumentView();
    auto* bar = qobject_cast<VLBrushToolbar*>(GetBrushToolBar());
    m_function->SetDocument(view->GetModel()->GetDocument());
    m_function->SetLayerIndex(GetCurrentLayerIndex());
    m_function->SetMaskSelected(IsMaskSelected());
    m_function->SetBlendMode(0);
    // Opacity and flow fall back to 100 when the tool's bar is not a VLBrushToolbar.
    m_function->SetOpacity(bar ? bar->GetOpacity() : 100);
    m_function->SetFlow(bar ? bar->GetFlow() : 100);
    m_function->SetForegroundColor(colour);
    return !onPrepare || onPrepare();
}

void TestBrushTool::OnPaintCompleted()
{
    steps << QStringLiteral("completed");
}

std::vector<VLGeneralToolRow> BrushToolTest::ToolRows() const
{
    FixtureSetup other;
    other.name = QStringLiteral("Other");
    other.id = QStringLiteral("{brush-test-other}");
    other.position = 5;
    return {{"test brush", []() -> VLGeneralTool* { return new TestBrushTool; }}, Row(other)};
}

void BrushToolTest::SetUp()
{
    WorkshopTest::SetUp();
    // A fatal failure here leaves SetUp before any tool is loaded; GoogleTest then skips the test
    // body but still calls TearDown.
    ASSERT_NE(Factory(), nullptr);
    // The manager has to exist before Load, which runs the functions that create the tools.
    VLBrushToolManager::InitInstance();
    Load(ToolRows());
    for (VLGeneralTool* general : workshop->GetTools())
        if (auto* brushTool = qobject_cast<TestBrushTool*>(general))
            tool = brushTool;
    // Both pointers stay null when an overridden ToolRows has no TestBrushTool; such a fixture
    // sets `painting` to its own tool if strokes are to be waited for.
    painting = tool;
}

void BrushToolTest::TearDown()
{
    WorkshopTest::TearDown();
}

KTDocumentInterface* BrushToolTest::WhiteDocument(const QSize& size)
{
    KTDocumentInterface* made = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    made->SetDocumentSize(size);
    VLImageRGBA32 white(size.width(), size.height());
    white.Fill(KTRGBA32i(0xFFFFFFFFu));
    made->InsertLayerWithImage(QStringLiteral("Background"), white, QPoint(0, 0), 0, 1.0, 1);
    made->SetDocumentName(QStringLiteral("White"));
    // EXPECT, since a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(main->AddDocument(made, QString(), QByteArray()));
    // Set before View() is called, because the view is found through this document's window.
    document = made;
    VLDocumentView* view = View();
    view->resize(size.width() + 100, size.height() + 100);
    view->SetFactor(1.0, QPointF(0, 0));
    // What the window's layout does on the next turn of the event loop is
    // done now, so the points a test sends its strokes to stay on the
    // canvas while a press waits in the program's line.
    QCoreApplication::sendPostedEvents();
    // The layout that just ran may have changed zoom or origin, so both are set again.
    view->SetFactor(1.0, QPointF(0, 0));
    QItemSelectionModel* selection = view->GetLayerSelection();
    selection->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return made;
}

VLDocumentView* BrushToolTest::View() const
{
    VLDocumentWidget* window = WindowOf(document);
    return window ? window->GetView() : nullptr;
}

QWidget* BrushToolTest::Viewport() const
{
    return View()->viewport();
}

void BrushToolTest::GivePresets(const QList<IBrush*>& presets)
{
    tool->SetPresets(presets);
    if (VLBrushToolbarWidget* bar = tool->GetBrushToolBar())
        bar->SetCurrentBrushIndex(0);
}

QPoint BrushToolTest::ViewportPoint(const QPointF& scene) const
{
    return View()->mapFromScene(scene);
}

QPointF BrushToolTest::ScenePoint(const QPoint& viewport) const
{
    return View()->mapToScene(viewport);
}

void BrushToolTest::Press(const QPointF& point)
{
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, ViewportPoint(point));
}

// The event names no changed button but the left one as held, which is how Qt describes a drag.
// sendEvent returns after the viewport has handled it.
void BrushToolTest::MoveTo(const QPointF& point)
{
    const QPoint at = ViewportPoint(point);
    QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Viewport(), &move);
}

bool BrushToolTest::Release(const QPointF& point)
{
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(point));
    return WaitForCommit();
}

bool BrushToolTest::WaitForCommit()
{
    if (painting && painting->GetPaintState() != VLBrushToolGeneral::Idle) {
        QSignalSpy finished(painting->GetPainter(), &VLBrushPainter::PaintFinished);
        // The state is read again once the spy is connected: a stroke that finished just before
        // has already sent its signal, and waiting for it would run into the timeout.
        if (painting->GetPaintState() != VLBrushToolGeneral::Idle && !finished.wait(VLTest::Scaled(30000)))
            return false;
    }
    // Steps asked of the history while the stroke finished waited for its
    // step; they are carried out on a later turn of the event loop.
    if (VLDocumentView* view = document ? View() : nullptr)
        if (!VLTest::WaitUntilHistoryIdle(view->GetHistory()))
            return false;
    // Waiting on the history can run the event loop, where a held press may begin another stroke,
    // so the state is checked once more.
    return !painting || painting->GetPaintState() == VLBrushToolGeneral::Idle;
}

// A round may start a stroke that was held in the line; the next round waits for it. After 16
// rounds without rest the answer is false, so a line that never empties cannot hang the test.
bool BrushToolTest::WaitForLine()
{
    for (int round = 0; round < 16; ++round) {
        if (!WaitForCommit())
            return false;
        QCoreApplication::processEvents();
        // Called outside an event loop, processEvents leaves deferred deletions undone, so they
        // are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!KTInputLine::IsBusy() && (!painting || painting->GetPaintState() == VLBrushToolGeneral::Idle))
            return true;
    }
    return false;
}

bool BrushToolTest::Stroke(const QList<QPointF>& points, Qt::MouseButton button)
{
    if (points.isEmpty())
        return false;
    // Other buttons get a press at the first point and a release at the last; points between them
    // are not sent.
    if (button != Qt::LeftButton) {
        QTest::mousePress(Viewport(), button, {}, ViewportPoint(points.first()));
        QTest::mouseRelease(Viewport(), button, {}, ViewportPoint(points.last()));
        return WaitForCommit();
    }
    Press(points.first());
    // The last point is sent as a move and again as the release: three points give a press at 0,
    // moves to 1 and 2, and a release at 2.
    for (int i = 1; i < points.size(); ++i)
        MoveTo(points.at(i));
    return Release(points.last());
}

void BrushToolTest::StrokeThenQuickHistory(const QList<QPointF>& points, int pairs)
{
    KestUndoStack* history = View()->GetHistory();
    Press(points.first());
    for (int i = 1; i < points.size(); ++i)
        MoveTo(points.at(i));
    // Sent directly, because Release would wait for the commit and the undo below is meant to come
    // before that. With two pairs the history is asked for undo, redo, undo, redo, undo, so the
    // stroke ends undone.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, ViewportPoint(points.last()));
    history->undo();
    for (int i = 0; i < pairs; ++i) {
        history->redo();
        history->undo();
    }
}

bool BrushToolTest::PenStroke(const QList<QPointF>& points, const QList<double>& pressures, bool eraser)
{
    SendPenStroke(points, pressures, eraser);
    return WaitForCommit();
}

// Needs at least one point. Missing pressures count as 1.0: three points with pressures {0.5} give
// a press at 0.5, two moves at 1.0 and a release at 0.
void BrushToolTest::SendPenStroke(const QList<QPointF>& points, const QList<double>& pressures, bool eraser)
{
    const QTabletEvent::PointerType pointer = eraser ? QTabletEvent::Eraser : QTabletEvent::Pen;
    auto send = [&](QEvent::Type type, const QPointF& scene, double pressure, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        const QPoint at = ViewportPoint(scene);
        QTabletEvent pen(type, QPointF(at), QPointF(Viewport()->mapToGlobal(at)), QTabletEvent::Stylus, pointer,
                         pressure, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1, button, buttons);
        QCoreApplication::sendEvent(Viewport(), &pen);
    };
    send(QEvent::TabletPress, points.first(), pressures.value(0, 1.0), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < points.size(); ++i)
        send(QEvent::TabletMove, points.at(i), pressures.value(i, 1.0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::TabletRelease, points.last(), 0.0, Qt::LeftButton, Qt::NoButton);
}

VLImageRGBA32 BrushToolTest::Layer(uint index) const
{
    // The returned image is made before the locker is destroyed, so the layer is read under the
    // lock.
    KTDocumentLayerLockerForRead locker(document, index);
    const VLImageRGBA32* image = document->GetLayerImage(index);
    return image ? *image : VLImageRGBA32();
}

quint32 BrushToolTest::Pixel(int x, int y) const
{
    const QRect rect = document->GetLayerRect(1);
    const VLImageRGBA32 image = Layer(1);
    // Canvas coordinates become image coordinates: with the layer's left edge at 10, canvas x 12
    // reads image x 2. The point has to lie inside the layer.
    return image.GetPixel(x - rect.left(), y - rect.top()).value;
}

VLImageRGBA32 BrushToolTest::SettledComposite() const
{
    const QSize size = document->GetDocumentSize();
    const QRect marker(size.width() - 1, size.height() - 1, 1, 1);
    // Connected before the marker is asked for, so its signal cannot be missed.
    QSignalSpy composed(document, &KTDocumentInterface::CompositionChanged);
    document->BlendRect(marker);
    // `seen` lives across the waits, so signals that arrive together are each looked at once. The
    // time limit starts anew with each wait.
    for (int seen = 0;;) {
        for (; seen < composed.size(); ++seen)
            if (composed.at(seen).at(0).toRect().contains(marker)) {
                KTDocumentLayerLockerForRead locker(document, 0);
                const VLImageRGBA32* image = document->GetLayerImage(0);
                return image ? *image : VLImageRGBA32();
            }
        if (!composed.wait(VLTest::Scaled(30000)))
            return VLImageRGBA32();
    }
}

} // namespace VLBrushToolTest
