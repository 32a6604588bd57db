/*
 * Tests a curves widget at three levels: the stream record of its parameters, the editing of
 * points, and the colour pickers. Record tests go through CurvesBytes and ReadCurves, while
 * editing tests send mouse and key events straight to the curve scene and then read GetValue, the
 * node list and the signal counts. Picker tests either call the static functions directly or drag
 * on the scene of a document view, where the average colour is computed by a job on the global
 * thread pool. PoolHold blocks that pool to make the timing repeatable. Every widget built here
 * with true ends its test with WaitForProcessingFinished(true).
 */
#include "TuningTestSupport.h"
#include "VLTestSupport.h"

#include <ControlNode.h>
#include <KTCommonComboBox.h>
#include <KTCurvesWidget.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QThreadPool>
#include <VLDocumentView.h>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using TuningTest::Bytes;
using TuningTest::Child;
using TuningTest::LogCapture;
using TuningTest::Picture;
using CurvesParams = KTCurvesWidget::Params;

// Reads a record into parameters that already hold other values, so the result shows what the read
// itself sets.
CurvesParams ReadCurves(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    CurvesParams params;
    // Channel 2 and a changed curve 1 are put in before the read. A failed read that merely
    // stopped would leave them behind and would not equal the defaults that the damage test
    // expects.
    params.channel = 2;
    params.curves[1] = {QPoint(0, 10), QPoint(255, 200)};
    stream >> params;
    return params;
}

QByteArray CurvesBytes(const CurvesParams& params)
{
    return Bytes([&](QDataStream& s) { s << params; });
}

// A scene press or move at a scene position with the left button.
void SceneMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at)
{
    // The event carries no changed button for a move but still reports the left one as held, as Qt
    // does while dragging. sendEvent delivers it before returning, so a test may check the widget
    // on its next line.
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
}

// Makes node i current as a press on it does.
void PressNode(KTCurvesWidget& widget, int index)
{
    // value() gives a null pointer for an index out of range, which the assertion catches. A
    // failing ASSERT returns from this helper alone; the calling test runs on.
    ControlNode* node = widget.Nodes().value(index);
    ASSERT_NE(node, nullptr);
    emit node->mousePressed(node, Qt::LeftButton);
}

// Takes curve coordinates, whose output grows upwards, and flips them for the scene, whose y grows
// downwards: the point (110, 130) is sent as scene (110, 125). A node has to be current first,
// through PressNode or a press on the curve.
void DragCurrentTo(KTCurvesWidget& widget, int x, int y)
{
    SceneMouse(widget.GetCurveScene(), QEvent::GraphicsSceneMouseMove, QPointF(x, 255 - y));
}

} // namespace

TEST(CurvesRecordTest, DefaultAndThreePointRecordsAreWrittenByteForByte)
{
    // The layout is 16 bytes of text, 4 for the channel, then four curves of 20 bytes: a
    // big-endian count of 2 and two points of two 4-byte numbers. That makes 16 + 4 + 4 * 20 =
    // 100. The length 20 is passed explicitly because the literal contains zero bytes, at which a
    // plain conversion would stop.
    QByteArray expected("VLCurves 1.00000");
    expected += QByteArray(4, '\0');
    for (int i = 0; i < 4; ++i)
        expected += QByteArray("\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\x00\x00\x00\xFF", 20);
    EXPECT_EQ(CurvesBytes(CurvesParams()), expected);
    EXPECT_EQ(expected.size(), 100);

    CurvesParams three;
    three.curves[2] = {QPoint(0, 0), QPoint(100, 140), QPoint(255, 255)};
    const QByteArray bytes = CurvesBytes(three);
    // One more point adds two 4-byte numbers, so 100 becomes 108.
    EXPECT_EQ(bytes.size(), 108);
    EXPECT_EQ(ReadCurves(bytes), three);
}

TEST(CurvesRecordTest, BadRecordsGiveTheDefaults)
{
    QByteArray changed = CurvesBytes(CurvesParams());
    changed[2] = 'X';
    // A count of a billion in the 20 bytes that follow the text.
    QByteArray huge("VLCurves 1.00000");
    // The first four bytes are the channel and 0x3B9ACA00 is the count, 1,000,000,000. Twelve
    // bytes follow, far too few for it, so a reader must not reserve room on the strength of the
    // count alone.
    huge += QByteArray("\x00\x00\x00\x00\x3B\x9A\xCA\x00", 8) + QByteArray(12, '\0');
    // The cut at 90 bytes falls within the last curve, 10 bytes short of the end. The cut at 20
    // keeps the text and the channel and stops before the first count.
    const QByteArray cases[] = {changed, CurvesBytes(CurvesParams()).left(90), huge,
                                CurvesBytes(CurvesParams()).left(20)};
    for (const QByteArray& bytes : cases) {
        // A new capture for each record, so a message logged for an earlier one cannot satisfy the
        // check for this one.
        LogCapture log;
        EXPECT_EQ(ReadCurves(bytes), CurvesParams());
        EXPECT_TRUE(log.Has(QStringLiteral("Read curves data error.")));
    }
}

TEST(CurvesRecordTest, ReadableValuesAreBroughtWithinLimits)
{
    // Unlike a damaged record, this one can be read to its end, so it is corrected value by value
    // instead of being dropped. Channel 9 becomes 3, and the curves with one point and with none
    // become the default curve.
    CurvesParams hostile;
    hostile.channel = 9;
    hostile.curves[0] = {QPoint(30, 40)};
    hostile.curves[1] = {QPoint(200, 10), QPoint(-5, 300), QPoint(100, 50), QPoint(100, 60)};
    hostile.curves[2].clear();
    const CurvesParams read = ReadCurves(CurvesBytes(hostile));
    EXPECT_EQ(read.channel, 3);
    EXPECT_EQ(read.curves[0], CurvesParams().curves[0]);
    // (-5, 300) is clamped to (0, 255), then the points are sorted by input. The two at input 100
    // are both kept and stay in their stored order, 50 before 60.
    const QVector<QPoint> sorted{QPoint(0, 255), QPoint(100, 50), QPoint(100, 60), QPoint(200, 10)};
    EXPECT_EQ(read.curves[1], sorted);
    EXPECT_EQ(read.curves[2], CurvesParams().curves[2]);

    // The widget shows, edits and applies such curves within their points.
    KTCurvesWidget widget(false);
    // The widget has to show curve 1 for its four points to appear as nodes. The values reach
    // SetValue without passing through the stream, so the limits must hold on this path too.
    hostile.channel = 1;
    widget.SetValue(hostile);
    EXPECT_EQ(widget.GetValue().curves[1], sorted);
    EXPECT_EQ(widget.Nodes().size(), 4);
    // Node 2 is (100, 60), which shares its input with node 1. No result is checked for the drag
    // and the conversion; they have to get through a pair of points with no distance between them.
    PressNode(widget, 2);
    DragCurrentTo(widget, 150, 20);
    VLImageRGBA32 image = Picture(8, 4, false);
    widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
}

TEST(CurvesWidgetTest, ChannelChangesAnnounceNoDataChangeAndSetValueNothing)
{
    KTCurvesWidget widget(true);
    QSignalSpy value(&widget, &KTCurvesWidget::ValueChanged);
    QSignalSpy data(&widget, &KTAdjustmentWidget::DataChanged);
    // Choosing a channel alters which curve is shown but no pixel of the result, so ValueChanged
    // is emitted and DataChanged is not.
    Child<KTCommonComboBox>(&widget, "m_pChannel")->setCurrentIndex(2);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(widget.GetValue().channel, 2);

    CurvesParams params;
    params.channel = 1;
    params.curves[1] = {QPoint(10, 0), QPoint(128, 200), QPoint(240, 255)};
    widget.SetValue(params);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(data.count(), 0);
    auto* slider = Child<KestCustomSlider>(&widget, "m_pInputSlider");
    EXPECT_EQ(slider->GetValue(0), 10);
    EXPECT_EQ(slider->GetValue(1), 240);
    // The handles stand for the end points and must stay 4 away from the inner point at 128: the
    // left one goes up to 128 - 4 = 124, the right one down to 128 + 4 = 132.
    EXPECT_EQ(slider->GetControlMax(0), 124);
    EXPECT_EQ(slider->GetControlMin(1), 132);
    EXPECT_EQ(Child<QLineEdit>(&widget, "m_pInputSpin")->text(), QStringLiteral("10"));
    widget.OnReset();
    EXPECT_EQ(widget.GetValue(), CurvesParams());
    EXPECT_EQ(data.count(), 1);
    widget.WaitForProcessingFinished(true);
}

TEST(CurveEditorTest, TheDefaultCurveIsTheDiagonalAndAPressOnItInsertsAPoint)
{
    KTCurvesWidget widget(true);
    const QPainterPath path = widget.GetCurveItem()->path();
    // Input 0 with output 0 lies at the bottom left of the scene, hence (0, 255), and the white
    // end at the top right, (255, 0).
    EXPECT_EQ(path.elementAt(0), QPointF(0, 255));
    EXPECT_EQ(path.currentPosition(), QPointF(255, 0));
    EXPECT_TRUE(path.controlPointRect() == QRectF(0, 0, 255, 255));

    QSignalSpy value(&widget, &KTCurvesWidget::ValueChanged);
    // Scene (100, 155) is input 100, output 255 - 155 = 100, exactly on the diagonal. The new
    // point leaves the curve's shape as it was, and ValueChanged stays silent until the point is
    // moved.
    SceneMouse(widget.GetCurveScene(), QEvent::GraphicsSceneMousePress, QPointF(100, 155));
    const QVector<QPoint> inserted{QPoint(0, 0), QPoint(100, 100), QPoint(255, 255)};
    EXPECT_EQ(widget.GetValue().curves[0], inserted);
    EXPECT_EQ(widget.CurrentNodeIndex(), 1);
    EXPECT_EQ(value.count(), 0);
    EXPECT_TRUE(Child<QToolButton>(&widget, "m_pDeletePoint2")->isEnabled());

    // Dragging on moves it and announces.
    DragCurrentTo(widget, 110, 130);
    EXPECT_EQ(widget.GetValue().curves[0][1], QPoint(110, 130));
    EXPECT_EQ(value.count(), 1);

    // A press beside the curve clears the current node.
    SceneMouse(widget.GetCurveScene(), QEvent::GraphicsSceneMousePress, QPointF(200, 200));
    EXPECT_EQ(widget.CurrentNodeIndex(), -1);
    EXPECT_FALSE(Child<QToolButton>(&widget, "m_pDeletePoint2")->isEnabled());
    EXPECT_EQ(widget.GetValue().curves[0].size(), 3);
    widget.WaitForProcessingFinished(true);
}

TEST(CurveEditorTest, PointsKeepTheirSpacing)
{
    KTCurvesWidget widget(false);
    CurvesParams params;
    params.curves[0] = {QPoint(0, 0), QPoint(50, 50), QPoint(255, 255)};
    widget.SetValue(params);

    // Insertion more than 4 from both neighbours only.
    SceneMouse(widget.GetCurveScene(), QEvent::GraphicsSceneMousePress,
               QPointF(54, 255 - SplineValue(BuildSplineParts(params.curves[0]), 54)));
    EXPECT_EQ(widget.GetValue().curves[0].size(), 3);
    SceneMouse(widget.GetCurveScene(), QEvent::GraphicsSceneMousePress,
               QPointF(55, 255 - SplineValue(BuildSplineParts(params.curves[0]), 55)));
    EXPECT_EQ(widget.GetValue().curves[0].size(), 4);
    EXPECT_EQ(widget.GetValue().curves[0][2].x(), 55);

    // A move within 4 of its neighbours: 4 and 251 taken, 3 and 252 refused.
    widget.SetValue(params);
    PressNode(widget, 1);
    // Each pair holds the input tried and the input expected afterwards. A refused move leaves the
    // point where the previous one put it, so the order matters: 3 leaves 50, 4 is taken, 252
    // leaves 4, 251 is taken.
    const std::pair<int, int> moves[] = {{3, 50}, {4, 4}, {252, 4}, {251, 251}};
    for (const auto& [x, expected] : moves) {
        DragCurrentTo(widget, x, 50);
        EXPECT_EQ(widget.GetValue().curves[0][1].x(), expected) << x;
    }

    // The black handle stops at the second point minus 4.
    widget.SetValue(params);
    auto* slider = Child<KestCustomSlider>(&widget, "m_pInputSlider");
    // Asking for 90 gives 50 - 4 = 46: a handle is stopped at the limit, while a dragged node is
    // refused beyond it. The output stays 0, and moving the handle makes its end point current.
    // The white handle likewise stops at 50 + 4 = 54.
    slider->ChangeValue(0, 90);
    EXPECT_EQ(widget.GetValue().curves[0][0], QPoint(46, 0));
    EXPECT_EQ(widget.CurrentNodeIndex(), 0);
    slider->ChangeValue(1, 30);
    EXPECT_EQ(widget.GetValue().curves[0][2], QPoint(54, 255));
}

TEST(CurveEditorTest, DeleteRemovesOnlyInnerPoints)
{
    KTCurvesWidget widget(true);
    CurvesParams params;
    params.curves[0] = {QPoint(0, 0), QPoint(50, 80), QPoint(255, 255)};
    widget.SetValue(params);
    QSignalSpy data(&widget, &KTAdjustmentWidget::DataChanged);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Indexes 0 and 2 are the end points. The key is sent to the scene directly, so it does not
    // depend on the disabled button to be ignored.
    for (int end : {0, 2}) {
        PressNode(widget, end);
        EXPECT_FALSE(Child<QToolButton>(&widget, "m_pDeletePoint2")->isEnabled());
        QCoreApplication::sendEvent(widget.GetCurveScene(), &key);
        EXPECT_EQ(widget.GetValue().curves[0].size(), 3);
    }
    EXPECT_EQ(data.count(), 0);
    PressNode(widget, 1);
    EXPECT_TRUE(Child<QToolButton>(&widget, "m_pDeletePoint2")->isEnabled());
    QCoreApplication::sendEvent(widget.GetCurveScene(), &key);
    // Without its inner point the curve is the default one again. Nothing is current after the
    // deletion, which is why both delete buttons are off.
    EXPECT_EQ(widget.GetValue().curves[0], CurvesParams().curves[0]);
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(widget.Nodes().size(), 2);
    EXPECT_FALSE(Child<QToolButton>(&widget, "m_pDeletePoint2")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(&widget, "m_pDeletePoint1")->isEnabled());
    widget.WaitForProcessingFinished(true);
}

// The Input and Output fields take typed numbers for the point they show,
// which stays the selected one; Enter ends the field's edit and never
// reaches the dialog's default button. A value past a neighbour stops at
// the spacing, and what is no number shows the point again.
TEST(CurveEditorTest, TypedInputAndOutputMoveTheShownPointAndEnterStaysInTheField)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* widget = new KTCurvesWidget(true, &dialog);
    layout->addWidget(widget);
    auto* apply = new QPushButton(QStringLiteral("OK"), &dialog);
    // As the default button, it would be clicked by any Enter that a field lets through to the
    // dialog; the spy below counts such clicks.
    apply->setDefault(true);
    layout->addWidget(apply);
    QSignalSpy applied(apply, &QPushButton::clicked);
    dialog.show();
    // Keyboard focus needs a window that is shown and active. Without it hasFocus could not hold,
    // and leaving a field would not end its edit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    CurvesParams params;
    params.curves[0] = {QPoint(0, 0), QPoint(50, 80), QPoint(255, 255)};
    widget->SetValue(params);
    QSignalSpy value(widget, &KTCurvesWidget::ValueChanged);
    PressNode(*widget, 1);
    auto* input = Child<QLineEdit>(widget, "m_pInputSpin");
    auto* output = Child<QLineEdit>(widget, "m_pOutputSpin");
    // Selecting everything first makes the typed digits replace the number shown instead of being
    // added to it.
    const auto type = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };

    type(output, QStringLiteral("120"));
    EXPECT_EQ(widget->GetValue().curves[0][1], QPoint(50, 120));
    type(input, QStringLiteral("70"));
    EXPECT_EQ(widget->GetValue().curves[0][1], QPoint(70, 120));
    EXPECT_EQ(widget->CurrentNodeIndex(), 1) << "the point stays selected";
    EXPECT_EQ(value.count(), 2);
    EXPECT_EQ(applied.count(), 0) << "Enter ends the field's edit, not the dialog";
    EXPECT_TRUE(input->hasFocus());

    // The white point is at 255, so 254 is cut to 255 - 4 = 251. The field must then show the
    // value taken, not the one typed.
    type(input, QStringLiteral("254"));
    EXPECT_EQ(widget->GetValue().curves[0][1], QPoint(251, 120)) << "kept 4 from the white point";
    EXPECT_EQ(input->text(), QStringLiteral("251"));
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->text(), QStringLiteral("251")) << "an empty field shows the point again";
    EXPECT_EQ(widget->GetValue().curves[0][1], QPoint(251, 120));

    // Focus leaving the field takes the value too; the end points as well.
    PressNode(*widget, 0);
    output->setFocus();
    output->selectAll();
    QTest::keyClicks(output, QStringLiteral("30"));
    // No Enter is sent here; the loss of focus alone commits the 30. Focusing the button does not
    // click it, so the count of clicks stays at 0.
    apply->setFocus();
    EXPECT_EQ(widget->GetValue().curves[0][0], QPoint(0, 30));
    EXPECT_EQ(applied.count(), 0);
    widget->WaitForProcessingFinished(true);
}

TEST(CurveEditorTest, TheDrawnCurveIsTheSplineApplied)
{
    const QVector<QPoint> curve{QPoint(20, 0), QPoint(128, 200), QPoint(230, 255)};
    const QPainterPath path = KTCurvesWidget::BuildSpline(curve);
    const QVector<KTSplinePart> parts = BuildSplineParts(curve);
    EXPECT_EQ(path.elementAt(0), QPointF(0, 255));
    EXPECT_EQ(path.elementAt(1), QPointF(20, 255));
    // The path drops the line to (20, 255), where it already stands.
    for (int x = 21; x <= 230; ++x) {
        // Element 0 is the start and element 1 is (20, 255), so input x is found at 1 + x - 20: 21
        // at element 2, 230 at element 211. Past the last point the path runs level to (255, 0).
        const QPointF at = path.elementAt(1 + x - 20);
        EXPECT_EQ(at.x(), x);
        EXPECT_DOUBLE_EQ(at.y(), 255 - std::clamp(SplineValue(parts, x), 0.0, 255.0));
    }
    EXPECT_EQ(path.currentPosition(), QPointF(255, 0));
    // Equal inputs do not break it.
    EXPECT_FALSE(KTCurvesWidget::BuildSpline({QPoint(0, 0), QPoint(90, 10), QPoint(90, 200), QPoint(255, 255)})
                     .isEmpty());
}

TEST(CurvesWidgetTest, ConvertImageGivesTheEnginesBytes)
{
    CurvesParams params;
    // Curve 0 is bent and curve 2 falls from 255 to 0, so leaving out either one, or mixing up
    // their indexes, changes the pixels.
    params.curves[0] = {QPoint(0, 20), QPoint(128, 160), QPoint(255, 240)};
    params.curves[2] = {QPoint(10, 255), QPoint(245, 0)};
    KTCurvesWidget widget(false);
    widget.SetValue(params);
    const KTCurvesTransformation engine(params.curves, 100);
    for (bool tiled : {false, true}) {
        const VLImageRGBA32 source = Picture(300, 140, tiled);
        VLImageRGBA32 image = source;
        // The conversion works in place on image. The expected values are computed from source,
        // which therefore has to keep the pixels as they were before.
        widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
        // Every seventh row is compared over its whole width: 20 rows of 300 pixels for each
        // picture.
        for (int y = 0; y < source.Height(); y += 7)
            for (int x = 0; x < source.Width(); ++x) {
                KTRGBA32i expected = source.GetPixel(x, y);
                engine.Apply(expected);
                ASSERT_EQ(image.GetPixel(x, y).value, expected.value) << x << "," << y << " tiled " << tiled;
            }
    }
}

namespace {

// Holds every thread of the global pool until released, so a picker job
// stays queued (running, for the widget) meanwhile.
struct PoolHold
{
    // Counts the pool threads that have entered their blocking job.
    QSemaphore started;
    // Starts with no permits, so the blocking jobs wait here until Release.
    QSemaphore gate;
    int threads = QThreadPool::globalInstance()->maxThreadCount();
    PoolHold()
    {
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([this] {
                started.release();
                gate.acquire();
            });
        // Returns once all the threads are occupied. A job started afterwards has no thread to run
        // on and must queue.
        started.acquire(threads);
    }
    // May be called more than once, as the destructor calls it again. With 8 threads the second
    // call leaves 8 permits that nobody takes.
    void Release() { gate.release(threads); }
    ~PoolHold()
    {
        // The blocking jobs use the semaphores through this, so they must have ended before the
        // members are destroyed. Releasing first also keeps a test that leaves early from waiting
        // for ever.
        Release();
        QThreadPool::globalInstance()->waitForDone();
    }
};

// A click-drag on the view's scene from a to b.
void Drag(QGraphicsScene* scene, const QPoint& a, const QPoint& b)
{
    // Press and release without a move between them; equal points make a plain click.
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, a);
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, b);
}

void WaitForPick(KTCurvesWidget& widget, int picker)
{
    QFutureWatcher<KTRGBA32i>* watcher = widget.PickerWatcher(picker);
    QSignalSpy finished(watcher, &QFutureWatcherBase::finished);
    // A finished job reports through the event loop, so the wait runs one. The spy is connected
    // before the state is checked, which leaves no gap where the signal could be missed.
    if (watcher->isRunning() || !watcher->isFinished()) {
        ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    }
    // Delivers events that the handling of the result may have posted, so the caller sees the
    // curves in their final state.
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(CurvesPickerTest, BlackGreyAndWhiteRules)
{
    struct Case
    {
        // Curve 1 follows the red component, and the table checks that curve alone. Black moves
        // the dark end to (red, 0), white the bright end to (red, 255), and grey sets the inner
        // point to (red, 128), so (50, 80) turns into (100, 128).
        int picker;
        KTRGBA32i color;
        QVector<QPoint> red;
        QVector<QPoint> redAfter;
    };
    const QVector<QPoint> identity = CurvesParams().curves[1];
    const Case cases[] = {
        {KTCurvesWidget::BlackPicker, KTRGBA32i(30, 60, 90), identity, {QPoint(30, 0), QPoint(255, 255)}},
        {KTCurvesWidget::WhitePicker, KTRGBA32i(200, 210, 220), identity, {QPoint(0, 0), QPoint(200, 255)}},
        {KTCurvesWidget::GrayPicker, KTRGBA32i(100, 128, 150), {QPoint(0, 0), QPoint(50, 80), QPoint(255, 255)},
         {QPoint(0, 0), QPoint(100, 128), QPoint(255, 255)}},
        // An inverted curve: its last point is the darker end.
        {KTCurvesWidget::BlackPicker, KTRGBA32i(30, 60, 90), {QPoint(0, 255), QPoint(255, 0)},
         {QPoint(0, 255), QPoint(30, 0)}},
    };
    for (const Case& c : cases) {
        CurvesParams params;
        params.curves[1] = c.red;
        KTCurvesWidget::ApplyPick(params, c.picker, c.color);
        EXPECT_EQ(params.curves[1], c.redAfter) << c.picker;
        // Curve 0 must come through every pick untouched, since a pick writes to curves 1 to 3.
        EXPECT_EQ(params.curves[0], identity);
    }
    CurvesParams black;
    KTCurvesWidget::ApplyPick(black, KTCurvesWidget::BlackPicker, KTRGBA32i(30, 60, 90));
    // Green 60 and blue 90 go to curves 2 and 3 in the same way.
    EXPECT_EQ(black.curves[2], (QVector<QPoint>{QPoint(60, 0), QPoint(255, 255)}));
    EXPECT_EQ(black.curves[3], (QVector<QPoint>{QPoint(90, 0), QPoint(255, 255)}));
    CurvesParams white;
    KTCurvesWidget::ApplyPick(white, KTCurvesWidget::WhitePicker, KTRGBA32i(200, 210, 220));
    EXPECT_EQ(white.curves[3], (QVector<QPoint>{QPoint(0, 0), QPoint(220, 255)}));
}

TEST(CurvesPickerTest, AveragesAreExactOnLargeAndTiledImages)
{
    const KTRGBA32i fallback(1, 2, 3);
    // The sum of one component, 20,000,000 pixels * 250 = 5,000,000,000, does not fit in 32 bits.
    // A narrower sum would wrap and give a wrong average.
    VLImageRGBA32 image(5000, 4000);
    image.Fill(KTRGBA32i(250, 251, 252).value);
    EXPECT_EQ(KTCurvesWidget::CalcAvgColor(image, image.GetImageRect(), fallback).value,
              KTRGBA32i(250, 251, 252).value);
    // With no pixel to average, from an empty rectangle or one starting at x 6000 in an image 5000
    // wide, the fallback comes back instead of a division by zero.
    EXPECT_EQ(KTCurvesWidget::CalcAvgColor(image, QRect(), fallback).value, fallback.value);
    EXPECT_EQ(KTCurvesWidget::CalcAvgColor(image, QRect(6000, 0, 5, 5), fallback).value, fallback.value);

    const VLImageRGBA32 tiled = Picture(300, 200, true);
    const QRect rect(120, 100, 150, 90);
    quint64 sums[3] = {};
    // right() and bottom() of a QRect are its last column and row, 269 and 189 here, so the loops
    // include them. That covers 150 * 90 = 13,500 pixels, and the averages are rounded down.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const quint32 v = tiled.GetPixel(x, y).value;
            sums[0] += (v >> 16) & 0xFF;
            sums[1] += (v >> 8) & 0xFF;
            sums[2] += v & 0xFF;
        }
    const quint64 n = quint64(rect.width()) * quint64(rect.height());
    EXPECT_EQ(KTCurvesWidget::CalcAvgColor(tiled, rect, fallback).value,
              KTRGBA32i(int(sums[0] / n), int(sums[1] / n), int(sums[2] / n)).value);
}

TEST(CurvesPickerTest, PicksOnTheDocumentViewMapToTheSource)
{
    KTCurvesWidget widget(true);
    VLDocumentView view;
    widget.SetView(&view);
    QGraphicsScene* scene = view.scene();
    ASSERT_NE(scene, nullptr);
    auto* black = Child<QToolButton>(&widget, "m_pBlack");
    auto* gray = Child<QToolButton>(&widget, "m_pGray");

    // No picker checked: the view's presses do not reach the widget.
    VLImageRGBA32 source(40, 30);
    source.Fill(KTRGBA32i(30, 60, 90).value);
    // One pixel unlike the rest shows whether a click is mapped to exactly the right place; a miss
    // would give 30 for red instead of 200.
    source.SetPixel(10, 5, KTRGBA32i(200, 0, 0));
    widget.SetImage(source.Clone(true), VLImageRGBA32(), QPoint(), QRect());
    Drag(scene, QPoint(3, 3), QPoint(4, 4));
    EXPECT_FALSE(widget.PickerWatcher(KTCurvesWidget::BlackPicker)->isRunning());
    EXPECT_EQ(widget.GetValue(), CurvesParams());

    // A layer at (100, 50) of a tiled source: the pixel under the pointer.
    widget.SetSourceGeometry(QPoint(100, 50), 1.0);
    black->setChecked(true);
    QSignalSpy data(&widget, &KTAdjustmentWidget::DataChanged);
    // Canvas (110, 55) less the layer's origin (100, 50) is source pixel (10, 5).
    Drag(scene, QPoint(110, 55), QPoint(110, 55));
    WaitForPick(widget, KTCurvesWidget::BlackPicker);
    EXPECT_EQ(widget.GetValue().curves[1][0], QPoint(200, 0));
    EXPECT_EQ(widget.GetValue().curves[2][0], QPoint(0, 0));
    EXPECT_EQ(data.count(), 1);

    // Its copy reduced to half: canvas (120, 60) is source (10, 5).
    widget.OnReset();
    widget.SetSourceGeometry(QPoint(100, 50), 0.5);
    // (120 - 100) * 0.5 = 10 and (60 - 50) * 0.5 = 5. The second corner falls within the same
    // source pixel, so the average must still be exactly 200.
    Drag(scene, QPoint(120, 60), QPoint(121, 61));
    WaitForPick(widget, KTCurvesWidget::BlackPicker);
    EXPECT_EQ(widget.GetValue().curves[1][0], QPoint(200, 0));

    // Grey checked while black is: black unchecks, the filter stays.
    gray->setChecked(true);
    EXPECT_FALSE(black->isChecked());
    widget.SetSourceGeometry(QPoint(), 1.0);
    Drag(scene, QPoint(20, 20), QPoint(22, 22));
    WaitForPick(widget, KTCurvesWidget::GrayPicker);
    // Blue is 90 in the plain area, and curve 3 had just its two ends, so the grey point is new
    // and stands between them at index 1.
    EXPECT_EQ(widget.GetValue().curves[3][1], QPoint(90, 128));
    gray->setChecked(false);
    Drag(scene, QPoint(10, 5), QPoint(10, 5));
    EXPECT_FALSE(widget.PickerWatcher(KTCurvesWidget::GrayPicker)->isRunning());
    widget.WaitForProcessingFinished(true);
}

TEST(CurvesPickerTest, DragsDuringARunningJobStartOneRerunOverTheNewest)
{
    KTCurvesWidget widget(true);
    VLDocumentView view;
    widget.SetView(&view);
    VLImageRGBA32 source(40, 30);
    source.Fill(KTRGBA32i(10, 10, 10).value);
    source.SetPixel(30, 20, KTRGBA32i(70, 80, 90));
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    // Work that SetImage may have begun has to finish before the pool is blocked, as it could not
    // go on while PoolHold occupies the threads.
    widget.WaitForProcessingFinished(true);
    Child<QToolButton>(&widget, "m_pBlack")->setChecked(true);
    QFutureWatcher<KTRGBA32i>* watcher = widget.PickerWatcher(KTCurvesWidget::BlackPicker);
    QSignalSpy finished(watcher, &QFutureWatcherBase::finished);
    {
        PoolHold hold;
        // The first drag queues a job. The other two arrive while it counts as running and are
        // merged into one rerun, for which the newest rectangle is used.
        Drag(view.scene(), QPoint(1, 1), QPoint(1, 1));
        Drag(view.scene(), QPoint(2, 2), QPoint(2, 2));
        Drag(view.scene(), QPoint(30, 20), QPoint(30, 20));
        hold.Release();
        ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
        // Both signals may arrive during the first wait. Waiting again regardless would then time
        // out on a third that never comes.
        if (finished.count() < 2) {
            ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
        }
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(finished.count(), 2);
    // Red 70 comes from the pixel of the third drag; the first two lie on the fill and would have
    // given 10.
    EXPECT_EQ(widget.GetValue().curves[1][0], QPoint(70, 0));
    EXPECT_EQ(widget.GetValue().curves[3][0], QPoint(90, 0));
    widget.WaitForProcessingFinished(true);
}

TEST(CurvesPickerTest, ResetCancelsARunningPickAndItsRerun)
{
    KTCurvesWidget widget(true);
    VLDocumentView view;
    widget.SetView(&view);
    VLImageRGBA32 source(20, 20);
    source.Fill(KTRGBA32i(40, 50, 60).value);
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    widget.WaitForProcessingFinished(true);
    Child<QToolButton>(&widget, "m_pWhite")->setChecked(true);
    QFutureWatcher<KTRGBA32i>* watcher = widget.PickerWatcher(KTCurvesWidget::WhitePicker);
    QSignalSpy finished(watcher, &QFutureWatcherBase::finished);
    {
        PoolHold hold;
        Drag(view.scene(), QPoint(1, 1), QPoint(3, 3));
        Drag(view.scene(), QPoint(4, 4), QPoint(5, 5));
        // Called while the job is still queued and a rerun is pending, so both must be dropped.
        // Had the pick been applied, the last point of curve 1 would be (40, 255).
        widget.OnReset();
        hold.Release();
        // All worker threads are done before any event is delivered, so a late result would
        // already be waiting when the events are processed below.
        QThreadPool::globalInstance()->waitForDone();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The cancelled job may still report its end once; a second signal would mean that the rerun
    // was started.
    EXPECT_LE(finished.count(), 1);
    EXPECT_FALSE(watcher->isRunning());
    EXPECT_EQ(widget.GetValue(), CurvesParams());
    widget.WaitForProcessingFinished(true);
}
