// The painter and the tracer's threads, queues, hand-over and completion,
// with a recording tracer and brush.

#include "VLBrushStrokeTestSupport.h"
#include "VLTestSupport.h"

#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLLogCapture.h"
#include "VLUID.h"

#include <QRegularExpression>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace VLStrokeTest;

namespace {

QString CaptureLog(const std::function<void()>& action)
{
    VLTest::LogCapture log;
    action();
    QString text;
    for (const QString& line : log.Lines())
        text += line + '\n';
    return text;
}

} // namespace

TEST(VLBrushPainter, AnEmptyStrokeBeginsOnceNeverHandsOverAndFinishesOnce)
{
    RecordingBrush brush;
    for (bool withPath : {false, true}) {
        PainterRig<PaintingTracer> rig(&brush);
        rig.painter.Begin();
        if (withPath)
            rig.painter.Path(QPainterPath());
        ASSERT_TRUE(rig.Finish());
        rig.tracer->Barrier();
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.finished.count(), 1) << withPath;
        EXPECT_EQ(rig.tracer->beginStrokes, 1);
        EXPECT_NE(rig.tracer->beginThread, QThread::currentThread());
        EXPECT_TRUE(rig.tracer->Dabs().isEmpty());
        EXPECT_TRUE(rig.tracer->HandOvers().isEmpty());
        EXPECT_EQ(rig.painter.GetState(), VLBrushPainter::Idle);
    }
}

TEST(VLBrushPainter, DabsArePaintedOnPoolThreadsAndHandedOverInTheirArea)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(20, 0), Pen());
    ASSERT_TRUE(rig.Finish());
    const QList<DabCall> dabs = rig.tracer->Dabs();
    ASSERT_EQ(dabs.size(), 3);
    QRect painted;
    for (const DabCall& dab : dabs) {
        EXPECT_EQ(dab.brush, &brush);
        EXPECT_NE(dab.thread, QThread::currentThread());
        EXPECT_NE(dab.thread, rig.tracer->beginThread);
        painted |= QRect(qRound(dab.point.x()) - 2, qRound(dab.point.y()) - 2, 4, 4);
    }
    QRect handedOver;
    // A job the tracer waits for may run on its own thread; never on the
    // caller's.
    for (const HandOver& handOver : rig.tracer->HandOvers()) {
        EXPECT_NE(handOver.thread, QThread::currentThread());
        handedOver |= handOver.area;
    }
    EXPECT_EQ(handedOver, painted);
}

TEST(VLBrushPainter, ALineToTheCurrentPointAddsNothingAndStartsNoPass)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(5, 5), Pen(0.5));
    rig.painter.LineTo(QPointF(5, 5), Pen(0.9));
    ASSERT_TRUE(rig.Finish());
    EXPECT_EQ(rig.tracer->StrokePath().elementCount(), 1);
    ASSERT_EQ(rig.tracer->Samples().size(), 1);
    EXPECT_DOUBLE_EQ(rig.tracer->Samples()[0].pressure, 0.5);
    EXPECT_EQ(rig.tracer->Dabs().size(), 1);
}

TEST(VLBrushPainter, EndWhileAPassRunsCompletesAfterThatPassTheNextAndTheLastHandOver)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    rig.tracer->paintGate.closed = true;
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.tracer->paintGate.entered.acquire();  // the first pass is held in its dab
    rig.painter.LineTo(QPointF(75, 0), Pen());
    rig.painter.End();
    rig.tracer->Barrier();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.finished.count(), 0);
    EXPECT_EQ(rig.painter.GetState(), VLBrushPainter::Finishing);

    rig.tracer->paintGate.Release();
    ASSERT_TRUE(rig.finished.wait(VLTest::Scaled(10000)));
    // The pass requested meanwhile painted the line, and every dab's area
    // was handed over before the stroke completed.
    const QList<DabCall> dabs = rig.tracer->Dabs();
    EXPECT_EQ(dabs.size(), 11);
    QRect painted, handedOver;
    for (const DabCall& dab : dabs)
        painted |= QRect(qRound(dab.point.x()) - 2, qRound(dab.point.y()) - 2, 4, 4);
    for (const HandOver& handOver : rig.tracer->HandOvers())
        handedOver |= handOver.area;
    EXPECT_EQ(handedOver, painted);
}

TEST(VLBrushPainter, AreasReportedWhileAHandOverIsHeldArriveAsOneRectangle)
{
    // The held hand-over keeps a thread of the pool; the pass that reports
    // the areas meanwhile needs another (on a pool of one thread it runs
    // after the hand-over, and no area comes while one is held).
    const VLTest::PoolThreads two(std::max(2, QThreadPool::globalInstance()->maxThreadCount()));
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    rig.tracer->handOverGate.closed = true;
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.tracer->handOverGate.entered.acquire();
    rig.painter.LineTo(QPointF(30, 0), Pen());  // four more dabs at 7.5 px
    rig.tracer->invalidated.acquire(5);
    rig.tracer->Barrier();
    rig.tracer->handOverGate.Release();
    ASSERT_TRUE(rig.Finish());
    const QList<HandOver> handOvers = rig.tracer->HandOvers();
    ASSERT_EQ(handOvers.size(), 2);
    EXPECT_EQ(handOvers[0].area, QRect(-2, -2, 4, 4));
    EXPECT_EQ(handOvers[1].area, QRect(6, -2, 26, 4));
}

TEST(VLBrushPainter, WaitForFinishedTakesTheCompletionAndTheQueuedOneEmitsNothing)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    for (int stroke = 0; stroke < 2; ++stroke) {
        rig.painter.Begin();
        rig.painter.MoveTo(QPointF(stroke, 0), Pen());
        rig.painter.LineTo(QPointF(40, 0), Pen());
        rig.painter.End();
        rig.painter.WaitForFinished();
        EXPECT_EQ(rig.painter.GetState(), VLBrushPainter::Idle);
        EXPECT_EQ(rig.finished.count(), stroke + 1);
    }
    // A second stroke begun before the first's queued completion arrived
    // is not finished by it.
    rig.painter.Begin();
    rig.tracer->Barrier();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.painter.GetState(), VLBrushPainter::Painting);
    EXPECT_EQ(rig.finished.count(), 2);
    ASSERT_TRUE(rig.Finish());
    EXPECT_EQ(rig.finished.count(), 3);
}

// A tracer replaced once WaitForFinished took its stroke's completion still
// has that completion queued for the painter (disconnected, it arrives
// without a sender). It finishes no stroke of the new tracer: neither one
// that still paints nor, once the new tracer's first completion was taken
// by WaitForFinished too, the stroke after it. Each finishes only once its
// own tracer has painted it.
TEST(VLBrushPainter, ACompletionQueuedByAReplacedTracerFinishesNoStrokeOfTheNewOne)
{
    RecordingBrush brush;
    for (bool firstWaitedFor : {false, true}) {
        SCOPED_TRACE(firstWaitedFor ? "the new tracer's first stroke waited for" : "the new tracer's first stroke");
        PainterRig<PaintingTracer> rig(&brush);
        auto paint = [&](const QPointF& point) {
            rig.painter.Begin();
            rig.painter.MoveTo(point, Pen());
            rig.painter.End();
        };
        paint(QPointF(0, 0));
        rig.painter.WaitForFinished();
        ASSERT_EQ(rig.finished.count(), 1);

        auto* replacement = new PaintingTracer;
        rig.painter.SetTraceProcessor(replacement);
        ASSERT_EQ(rig.painter.GetTraceProcessor(), replacement);
        emit rig.painter.InternalBrush(&brush);
        if (firstWaitedFor) {
            paint(QPointF(1, 1));
            rig.painter.WaitForFinished();
            ASSERT_EQ(rig.finished.count(), 2);
        }
        const int before = rig.finished.count();
        replacement->paintGate.closed = true;
        paint(QPointF(2, 2));
        replacement->paintGate.entered.acquire(); // its only dab is held
        QCoreApplication::processEvents();         // every completion queued so far
        EXPECT_EQ(rig.painter.GetState(), VLBrushPainter::Finishing);
        EXPECT_EQ(rig.finished.count(), before);
        replacement->paintGate.Release();
        EXPECT_TRUE(rig.finished.count() > before || rig.finished.wait(VLTest::Scaled(10000)));
        EXPECT_EQ(rig.finished.count(), before + 1);
        EXPECT_EQ(rig.painter.GetState(), VLBrushPainter::Idle);
        EXPECT_TRUE(replacement->DabPoints().contains(QPointF(2, 2)));
    }
}

// A path still queued for the tracer when the painter goes is freed with its
// request (the address sanitizer's leak check reports a lost one). The
// tracer's thread is stopping while it holds the path back, so the request
// is never delivered.
TEST(VLBrushPainter, APathStillQueuedAtTheDestructionIsFreed)
{
    RecordingBrush brush;
    auto rig = std::make_unique<PainterRig<PaintingTracer>>(&brush);
    rig->painter.Begin();
    rig->tracer->Barrier();
    QSemaphore entered;
    QSemaphore open;
    QMetaObject::invokeMethod(
        rig->tracer,
        [&]() {
            QThread::currentThread()->quit();
            entered.release();
            open.acquire();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(entered.tryAcquire(1, VLTest::Scaled(10000)));

    QPainterPath path(QPointF(1, 1));
    path.lineTo(QPointF(30, 1));
    rig->painter.Path(path);
    QPointer<PaintingTracer> tracer(rig->tracer);
    open.release();
    rig.reset();
    EXPECT_TRUE(tracer.isNull());
}

TEST(VLBrushPainter, SmoothingParameters)
{
    struct Case
    {
        bool enabled;
        int value;
        bool on;
        float gain, damping;
    };
    const Case cases[] = {
        {true, 0, false, 0.0f, 0.0f},    {false, 50, false, 0.0f, 0.0f}, {true, 150, true, 0.02f, 0.20f},
        {true, 50, true, 0.06f, 0.475f}, {true, 100, true, 0.02f, 0.2f}, {true, -20, true, 0.10f, 0.75f},
    };
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    for (const Case& c : cases) {
        rig.painter.CalculateSmoothingParams(c.enabled, c.value);
        EXPECT_EQ(rig.tracer->IsSmoothingOn(), c.on) << c.value;
        EXPECT_FLOAT_EQ(rig.tracer->SmoothingGain(), c.gain) << c.value;
        EXPECT_FLOAT_EQ(rig.tracer->SmoothingDamping(), c.damping) << c.value;
    }
}

TEST(VLBrushPainter, SetTraceProcessorWithTheCurrentOneOrDuringAStrokeChangesNothing)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    QPointer<VLBrushTraceProcessor> first = rig.tracer;
    rig.painter.SetTraceProcessor(rig.tracer);
    EXPECT_EQ(rig.painter.GetTraceProcessor(), rig.tracer);

    rig.painter.Begin();
    auto* second = new PaintingTracer;
    rig.painter.SetTraceProcessor(second);
    EXPECT_EQ(rig.painter.GetTraceProcessor(), rig.tracer);
    ASSERT_TRUE(rig.Finish());
    EXPECT_EQ(rig.tracer->beginStrokes, 1);

    // Replacing it while idle: the painter deletes the old tracer once its
    // thread stopped, and strokes go to the new one.
    QPointer<PaintingTracer> replacement = second;
    rig.painter.SetTraceProcessor(second);
    EXPECT_TRUE(first.isNull());
    emit rig.painter.InternalBrush(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(1, 1), Pen());
    ASSERT_TRUE(rig.Finish());
    EXPECT_EQ(second->Dabs().size(), 1);

    // A null tracer stops and deletes the current one: no stroke opens.
    rig.painter.SetTraceProcessor(nullptr);
    EXPECT_TRUE(replacement.isNull());
    EXPECT_EQ(rig.painter.GetTraceProcessor(), nullptr);
}

TEST(VLBrushPainter, WithoutATracerBeginStaysIdleAndWaitingDoesNothing)
{
    VLBrushPainter painter;
    QSignalSpy finished(&painter, &VLBrushPainter::PaintFinished);
    painter.Begin();
    EXPECT_EQ(painter.GetState(), VLBrushPainter::Idle);
    painter.MoveTo(QPointF(1, 1), Pen());
    painter.End();
    painter.WaitForFinished();
    painter.CalculateSmoothingParams(true, 50);
    painter.SetTraceProcessor(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
}

// A tracer whose thread the system cannot make (the address space used up)
// leaves the painter without one, at once: the call waited for the thread
// to run, spinning for ever on the interface thread. A later tracer whose
// thread starts paints again.
TEST(VLBrushPainter, ATracerWhoseThreadCannotBeMadeLeavesThePainterWithoutOne)
{
    VLBrushPainter::SetThreadStartForTesting([](QThread*) {});
    struct Outcome
    {
        bool tracerGone = false;
        bool withoutTracer = false;
        bool idle = false;
        bool logged = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> returned = finished->get_future();
    // On a thread of its own, so a call that never returns fails the test.
    std::thread([outcome, finished] {
        VLBrushPainter painter;
        QPointer<PaintingTracer> tracer = new PaintingTracer;
        const QString log = CaptureLog([&] { painter.SetTraceProcessor(tracer); });
        outcome->tracerGone = tracer.isNull();
        outcome->withoutTracer = painter.GetTraceProcessor() == nullptr;
        painter.Begin();
        outcome->idle = painter.GetState() == VLBrushPainter::Idle;
        outcome->logged = log.contains("could not be started");
        finished->set_value();
    }).detach();
    const bool ended = returned.wait_for(std::chrono::milliseconds(VLTest::Scaled(10000))) == std::future_status::ready;
    VLBrushPainter::SetThreadStartForTesting(nullptr);
    ASSERT_TRUE(ended) << "the painter waits for a thread that was never made";
    EXPECT_TRUE(outcome->tracerGone);
    EXPECT_TRUE(outcome->withoutTracer);
    EXPECT_TRUE(outcome->idle);
    EXPECT_TRUE(outcome->logged);

    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    ASSERT_NE(rig.painter.GetTraceProcessor(), nullptr);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(1, 1), Pen());
    ASSERT_TRUE(rig.Finish());
    EXPECT_EQ(rig.tracer->Dabs().size(), 1);
}

TEST(VLBrushPainter, SetBrushCopiesThroughTheFactoryAndIsRefusedDuringAStroke)
{
    IBrushFactory* factory = LoadedBrushFactory();
    ASSERT_NE(factory, nullptr);
    IBrush* original = factory->CreateBrush(VLUID::BRUSH_ROUND);
    ASSERT_NE(original, nullptr);

    PainterRig<PaintingTracer> rig(nullptr);
    rig.painter.SetBrush(original);
    IBrush* copy = rig.painter.GetBrush();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(3, 3), Pen());
    const QString log = CaptureLog([&] { rig.painter.SetBrush(nullptr); });
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral("^\\[VLBrushPainter\\.cpp:\\d+\\] Unable to set brush while processing\\.\n$"))))
        << log.toStdString();
    EXPECT_EQ(rig.painter.GetBrush(), copy);
    ASSERT_TRUE(rig.Finish());
    ASSERT_EQ(rig.tracer->Dabs().size(), 1);
    EXPECT_EQ(rig.tracer->Dabs()[0].brush, copy);

    // Null while idle: the copy goes back to the factory, and the tracer
    // paints with no brush.
    rig.painter.SetBrush(nullptr);
    EXPECT_EQ(rig.painter.GetBrush(), nullptr);
    EXPECT_FALSE(factory->ReleaseBrush(copy));
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(3, 3), Pen());
    ASSERT_TRUE(rig.Finish());
    EXPECT_EQ(rig.tracer->Brush(), nullptr);
    EXPECT_EQ(rig.tracer->Dabs().size(), 1);
    factory->ReleaseBrush(original);
}

TEST(VLBrushPainter, ErrorsOfThePaintTargetAreRelayed)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    QSignalSpy errors(&rig.painter, &VLBrushPainter::ErrorPaint);
    emit rig.tracer->ErrorPaint(QStringLiteral("The layer is locked."));
    ASSERT_TRUE(errors.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("The layer is locked."));
}

TEST(VLBrushPainter, SettleAndDabRunInOrderWithTheElements)
{
    RecordingBrush brush;
    PainterRig<PaintingTracer> rig(&brush);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(10, 0), Pen());
    rig.painter.Dab(QPointF(100, 100), Pen());
    rig.painter.LineTo(QPointF(20, 0), Pen());
    rig.painter.Settle();  // smoothing off: nothing
    rig.painter.Dab(QPointF(200, 200), Pen());
    ASSERT_TRUE(rig.Finish());
    const QList<DabCall> dabs = rig.tracer->Dabs();
    const QList<QPointF> expected = {QPointF(0, 0), QPointF(7.5, 0), QPointF(100, 100), QPointF(15, 0),
                                     QPointF(200, 200)};
    ASSERT_EQ(rig.tracer->DabPoints(), expected);
    for (int i = 0; i < dabs.size(); ++i)
        EXPECT_EQ(dabs[i].index, i);
    // The carry was untouched by the dabs: the next step continues the line.
    EXPECT_DOUBLE_EQ(rig.tracer->TraceState().carry, 5.0);
}

TEST(VLBrushPainter, EndSettlesASmoothedStrokeAtItsLastPoint)
{
    RecordingBrush brush(100, 25.0);  // 25-px steps
    PainterRig<PaintingTracer> rig(&brush, true, 100);
    rig.painter.Begin();
    rig.painter.MoveTo(QPointF(0, 0), Pen());
    rig.painter.LineTo(QPointF(200, 0), Pen());
    ASSERT_TRUE(rig.Finish());
    // Without settling the smoothed pen would stop far behind; settled, the
    // last dab lies within a step of the release point, every dab a step
    // from the one before.
    const QList<QPointF> points = rig.tracer->DabPoints();
    ASSERT_GE(points.size(), 2);
    EXPECT_GT(points.last().x(), 175.0 - 1e-3);
    EXPECT_LE(points.last().x(), 200.0);
    for (int i = 1; i < points.size(); ++i)
        EXPECT_NEAR(QLineF(points[i - 1], points[i]).length(), 25.0, 1e-3) << i;
}
