#include "TuningTestSupport.h"

#include <ControlNode.h>
#include <KTCommonComboBox.h>
#include <KTCurvesWidget.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>

#include <QApplication>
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
using TuningTest::LogCatcher;
using TuningTest::Picture;
using CurvesParams = KTCurvesWidget::Params;

CurvesParams ReadCurves(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    CurvesParams params;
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
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
}

// Makes node i current as a press on it does.
void PressNode(KTCurvesWidget& widget, int index)
{
    ControlNode* node = widget.Nodes().value(index);
    ASSERT_NE(node, nullptr);
    emit node->mousePressed(node, Qt::LeftButton);
}

void DragCurrentTo(KTCurvesWidget& widget, int x, int y)
{
    SceneMouse(widget.GetCurveScene(), QEvent::GraphicsSceneMouseMove, QPointF(x, 255 - y));
}

} // namespace

TEST(CurvesRecordTest, DefaultAndThreePointRecordsAreWrittenByteForByte)
{
    QByteArray expected("VLCurves 1.00000");
    expected += QByteArray(4, '\0');
    for (int i = 0; i < 4; ++i)
        expected += QByteArray("\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\x00\x00\x00\xFF", 20);
    EXPECT_EQ(CurvesBytes(CurvesParams()), expected);
    EXPECT_EQ(expected.size(), 100);

    CurvesParams three;
    three.curves[2] = {QPoint(0, 0), QPoint(100, 140), QPoint(255, 255)};
    const QByteArray bytes = CurvesBytes(three);
    EXPECT_EQ(bytes.size(), 108);
    EXPECT_EQ(ReadCurves(bytes), three);
}

TEST(CurvesRecordTest, BadRecordsGiveTheDefaults)
{
    QByteArray changed = CurvesBytes(CurvesParams());
    changed[2] = 'X';
    // A count of a billion in the 20 bytes that follow the text.
    QByteArray huge("VLCurves 1.00000");
    huge += QByteArray("\x00\x00\x00\x00\x3B\x9A\xCA\x00", 8) + QByteArray(12, '\0');
    const QByteArray cases[] = {changed, CurvesBytes(CurvesParams()).left(90), huge,
                                CurvesBytes(CurvesParams()).left(20)};
    for (const QByteArray& bytes : cases) {
        LogCatcher log;
        EXPECT_EQ(ReadCurves(bytes), CurvesParams());
        EXPECT_TRUE(log.Saw(QStringLiteral("Read curves data error.")));
    }
}

TEST(CurvesRecordTest, ReadableValuesAreBroughtWithinLimits)
{
    CurvesParams hostile;
    hostile.channel = 9;
    hostile.curves[0] = {QPoint(30, 40)};
    hostile.curves[1] = {QPoint(200, 10), QPoint(-5, 300), QPoint(100, 50), QPoint(100, 60)};
    hostile.curves[2].clear();
    const CurvesParams read = ReadCurves(CurvesBytes(hostile));
    EXPECT_EQ(read.channel, 3);
    EXPECT_EQ(read.curves[0], CurvesParams().curves[0]);
    const QVector<QPoint> sorted{QPoint(0, 255), QPoint(100, 50), QPoint(100, 60), QPoint(200, 10)};
    EXPECT_EQ(read.curves[1], sorted);
    EXPECT_EQ(read.curves[2], CurvesParams().curves[2]);

    // The widget shows, edits and applies such curves within their points.
    KTCurvesWidget widget(false);
    hostile.channel = 1;
    widget.SetValue(hostile);
    EXPECT_EQ(widget.GetValue().curves[1], sorted);
    EXPECT_EQ(widget.Nodes().size(), 4);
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
    EXPECT_EQ(path.elementAt(0), QPointF(0, 255));
    EXPECT_EQ(path.currentPosition(), QPointF(255, 0));
    EXPECT_TRUE(path.controlPointRect() == QRectF(0, 0, 255, 255));

    QSignalSpy value(&widget, &KTCurvesWidget::ValueChanged);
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
    const std::pair<int, int> moves[] = {{3, 50}, {4, 4}, {252, 4}, {251, 251}};
    for (const auto& [x, expected] : moves) {
        DragCurrentTo(widget, x, 50);
        EXPECT_EQ(widget.GetValue().curves[0][1].x(), expected) << x;
    }

    // The black handle stops at the second point minus 4.
    widget.SetValue(params);
    auto* slider = Child<KestCustomSlider>(&widget, "m_pInputSlider");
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
    EXPECT_EQ(widget.GetValue().curves[0], CurvesParams().curves[0]);
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(widget.Nodes().size(), 2);
    EXPECT_FALSE(Child<QToolButton>(&widget, "m_pDeletePoint2")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(&widget, "m_pDeletePoint1")->isEnabled());
    widget.WaitForProcessingFinished(true);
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
    params.curves[0] = {QPoint(0, 20), QPoint(128, 160), QPoint(255, 240)};
    params.curves[2] = {QPoint(10, 255), QPoint(245, 0)};
    KTCurvesWidget widget(false);
    widget.SetValue(params);
    const KTCurvesTransformation engine(params.curves, 100);
    for (bool tiled : {false, true}) {
        const VLImageRGBA32 source = Picture(300, 140, tiled);
        VLImageRGBA32 image = source;
        widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
        for (int y = 0; y < source.Height(); y += 7)
            for (int x = 0; x < source.Width(); ++x) {
                KTRGBA32i expected = source.GetPixel(x, y);
                engine.Apply(expected);
                ASSERT_EQ(image.GetPixel(x, y).value, expected.value) << x << "," << y << " tiled " << tiled;
            }
    }
}
