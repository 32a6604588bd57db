// The free transform tool in the real main window on real documents: Ctrl+T
// and the keys through the real key hook, drags as scene events on the
// nodes, boxes answered through the kernel's seam, the pixels checked
// against OpenCV.

#include "VLWorkshopFixtures.h"

#include "VLHistoryWaits.h"

#include "ControlNode.h"
#include "GuideItem.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTPathElement.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "TransformGeometry.h"
#include "TransformationThread.h"
#include "TransformationTool.h"
#include "TransformationTool_p.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEssentials.h"
#include "VLOldPluginWrapper.h"
#include "VLPixelRatioRound.h"
#include "VLSelectionContextMenu.h"
#include "VLStatisticsService.h"
#include "VLToolGroupManager.h"
#include "VLMenuManager.h"
#include "VLDocumentIO.h"
#include "VLTransformToolbar.h"
#include "KToolBoxWidget.h"
#include "VLWorkshop.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QSemaphore>
#include <QShortcutEvent>
#include <QSignalSpy>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace {

// 7 and 5 are odd, so x * 7 and y * 5 give a different byte for each x and y below 256: within
// that size no two positions share a colour. (1, 0) gives 7, 0, 1 and (0, 1) gives 0, 5, 3, so a
// picture shifted, turned or flipped by a single step differs at once in an exact comparison.
quint32 ToolMarker(int x, int y)
{
    return KTRGBA32i((x * 7) & 0xFF, (y * 5) & 0xFF, (x + 3 * y) & 0xFF, 255).value;
}

// A smooth opaque picture: bilinear resamplers of any precision agree on it.
quint32 ToolSmooth(int x, int y)
{
    // The sums stay inside a byte for the pictures used here: at 101 x 51 the last pixel has red
    // 40 + 100 = 140 and green 30 + 100 = 130, and blue swings 40 around 128. A picture wider than
    // 216 or taller than 113 would leave the range of a channel.
    return KTRGBA32i(40 + x, 30 + 2 * y, 128 + int(40 * std::sin(x * 0.05 + y * 0.03)), 255).value;
}

// The colour comes from a plain function of the position, so a test can rebuild the same picture
// later or work out any pixel of it without keeping the image.
VLImageRGBA32 ToolPicture(const QSize& size, quint32 (*pixel)(int, int))
{
    VLImageRGBA32 image(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, pixel(x, y));
    return image;
}

// Copies the pixel values bit for bit into a four-channel matrix. The channel order is whatever
// the value has in memory, so results are compared with other matrices made by this function,
// channel by channel, and not with colours written out by hand.
cv::Mat ToolMat(const VLImageRGBA32& image)
{
    cv::Mat mat(image.Height(), image.Width(), CV_8UC4);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const quint32 v = image.GetPixel(x, y).value;
            // The row pointer is taken for each y, which respects the matrix's own row stride, and
            // memcpy moves the 32-bit value without changing its byte order.
            std::memcpy(mat.ptr<quint32>(y) + x, &v, 4);
        }
    return mat;
}

// Returns an empty string for equal images and otherwise the first differing position in row
// order. Tests compare the result with "", so a failure prints where the pictures part.
std::string ToolDifference(const VLImageRGBA32& a, const VLImageRGBA32& b)
{
    // This has to come first: the loops run over the size of a alone and would read outside a
    // smaller b.
    if (a.Size() != b.Size())
        return "sizes differ";
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y).value != b.GetPixel(x, y).value)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    // Two images without any pixels also end here and count as equal when their sizes match.
    return std::string();
}

// The first point becomes a move and each later one a line. The outline is not closed for the
// caller: a closed rectangle has to repeat its first corner as a fifth point, and a single point
// gives one move without extent.
QList<KTPathElement> Polyline(const QVector<QPointF>& points)
{
    QList<KTPathElement> elements;
    for (int i = 0; i < points.size(); ++i)
        elements << KTPathElement(points[i], i == 0 ? KTPathElement::MoveToElement : KTPathElement::LineToElement);
    return elements;
}

// The path as stored, every bit of it (flags included).
QByteArray PathBytes(const KTPath& path)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Tests compare these bytes after Escape and after undo, where the stored path must come back
    // exactly. After a drag they compare the paths with == against an expected path they build
    // themselves.
    WritePath(stream, path, KTPathElement::FullForm);
    return bytes;
}

// Lets a test read the usage events in portions: each call of Drain returns what was sent since
// the previous call, so an expectation covers one user action. The object must be installed as the
// statistics service first, or the sentinel does not reach its queue.
class ToolUsage : public RecordingUsageService
{
public:
    // Every event up to the sentinel sent now.
    QList<QJsonObject> Drain()
    {
        // The sentinel goes through the same sending function as the tool's events, so whatever
        // was sent before it stands ahead of it in the queue. Reading up to it separates those
        // events from later ones without guessing how many there are.
        VLApplication::SendStatisticsEvent(QStringLiteral("sentinel"));
        QList<QJsonObject> taken;
        // An empty event ends the loop as well, so a missing sentinel leads to a short list and a
        // failed size check instead of endless reading.
        for (QJsonObject event = Next(); !event.isEmpty(); event = Next()) {
            if (event.value("event").toString() == "sentinel")
                break;
            taken << event;
        }
        return taken;
    }
};

} // namespace

// Fixture that loads the transform tool as a plugin into the main window and gives the tests short
// ways to open a document, send keys and mouse events, and read back nodes, toolbar fields and
// pixels. Input goes through the hook and the scene, while state is read from the tool's private
// object d, which lives only between Load and Unload.
class TransformToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The ratio is set before the plugin loads, so the tool meets it from its first call. A
        // derived fixture changes the member ratio before it calls this SetUp.
        VLPixelRatioRound::SetPixelRatio(ratio);
        Load({}, {{"Transform tool", [] {
                       return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                                     QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
                   }}});
        // The instance is fetched after Load, once the plugin factory above has had its chance to
        // create it, and d is kept for the whole test.
        tool = TransformationTool::Instance();
        d = tool->GetPrivate();
    }
    void TearDown() override
    {
        // The plugin goes first, while the main window it is attached to still exists. One test
        // has already called Unload itself when it gets here, so Unload has to bear a second call.
        Unload();
        // The ratio is global state: without this reset a test that ran at 2.0 would change the
        // rounding in every test after it.
        VLPixelRatioRound::SetPixelRatio(1.0);
        WorkshopTest::TearDown();
    }

    // A document whose layer 1 holds the picture at the position, selected
    // in the layers panel.
    KTDocumentInterface* Open(const QSize& size, const QPoint& at, quint32 (*pixel)(int, int) = ToolMarker)
    {
        // The document is 400 x 300 whatever the size of the picture, so a test can place a small
        // layer and still drag far around it. Layers are addressed from 1 and panel rows from 0:
        // layer 1 is row 0 here.
        KTDocumentInterface* document = AddDocument(QStringLiteral("Photo"));
        document->SetDocumentSize(QSize(400, 300));
        document->SetLayerImage(1, ToolPicture(size, pixel));
        document->SetLayerPosition(1, at);
        SelectRow(document, 0);
        return document;
    }
    void SelectRow(KTDocumentInterface* document, int row)
    {
        // The old selection is cleared first, so exactly one row is selected afterwards. The tool
        // chooses its target from this selection, and a leftover row would change what Ctrl+T
        // frames.
        VLDocumentView* view = WindowOf(document)->GetView();
        view->GetLayerSelection()->clearSelection();
        view->GetLayerSelection()->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select);
    }
    VLImageRGBA32 LayerOf(KTDocumentInterface* document, uint index = 1) const
    {
        // The copy is made while the layer is held for reading, and the layer is released before
        // returning. The caller gets an image of its own that it can compare after later edits.
        document->LockLayerForRead(index);
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        // A layer without an image gives an empty image, which then differs in size from a real
        // picture instead of crashing the comparison.
        VLImageRGBA32 copy = image ? image->Clone(false) : VLImageRGBA32();
        document->UnlockLayer(index);
        return copy;
    }
    KestUndoStack* StackOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }
    KTPathSelectionModel* PathsOf(KTDocumentInterface* document) const
    {
        return WindowOf(document)->GetView()->GetPathSelection();
    }
    // Adds the path and makes it the paths panel's current, selected one.
    int AddPath(KTDocumentInterface* document, const KTPath& path)
    {
        // The path is appended, so its row is the last one. The returned row is what the tests
        // pass to GetPath, and it stays valid while no earlier path is removed.
        KTPathsListModel* paths = document->GetPathListModel();
        paths->PushBackPath(path, QStringLiteral("Path"));
        const int row = paths->rowCount() - 1;
        // Making the path current and selected is what turns Ctrl+T from the layer to the path.
        // ClearAndSelect drops the path that an earlier round of the same test left selected.
        PathsOf(document)->setCurrentIndex(paths->index(row, 0), QItemSelectionModel::ClearAndSelect);
        return row;
    }
    QGraphicsScene* SceneOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->scene(); }

    // Hands the key straight to the application's hook instead of a focused widget, so no window
    // needs the focus. The event carries no modifier flags: Shift or Alt is held by sending its
    // press and ends when the test sends its release.
    static void Key(int key, bool press = true)
    {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        KestAppKeyHook::instance()->eventFilter(qApp, &event);
    }
    static void Tap(int key)
    {
        Key(key, true);
        Key(key, false);
    }
    // Goes through the hook's shortcut entry rather than through a menu action, so the tests also
    // cover the way the shortcut is bound.
    void CtrlT() { KestAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::CTRL + Qt::Key_T)); }

    // Builds a scene event with the fields as Qt fills them: a move has no causing button but a
    // held one, a release has a causing button and none held. sendEvent returns when the scene has
    // handled the event, so the effect can be checked on the next line.
    void Mouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        QCoreApplication::sendEvent(scene, &event);
    }
    // Sends a press, evenly spaced moves and a release. The last move lands exactly on the goal
    // because i / steps is 1 there: from x 141 to 161 in four steps the moves go to 146, 151, 156
    // and 161. One step suits drags whose intermediate sizes are of no interest.
    void Drag(QGraphicsScene* scene, const QPointF& from, const QPointF& to, int steps = 4)
    {
        Mouse(scene, QEvent::GraphicsSceneMousePress, from);
        for (int i = 1; i <= steps; ++i)
            Mouse(scene, QEvent::GraphicsSceneMouseMove, from + (to - from) * double(i) / steps);
        Mouse(scene, QEvent::GraphicsSceneMouseRelease, to);
    }
    // A frame has nine nodes: 0 to 7 run clockwise from the top-left, so 2 is the top-right, 3 the
    // middle of the right edge and 4 the bottom-right, and 8 is the centre. A warp grid has its
    // own numbering, with 16 nodes in a 4 x 4 grid.
    QPointF NodeAt(int index) const { return d->GetNodes().at(index)->scenePos(); }
    QStringList BarValues() const
    {
        QStringList values;
        // The order of these names is the order of the values in the expected lists: angle, width,
        // height, horizontal skew, vertical skew.
        for (const char* name : {"Angle", "Width", "Height", "HSkew", "VSkew"})
            values << BarField(name);
        return values;
    }
    // Finds the field by a part of its object name, ignoring case, and returns the text of the
    // first match. When no field matches the result is an empty string, so a renamed field shows
    // up as a failed comparison.
    QString BarField(const char* name) const
    {
        const QString wanted = QString::fromLatin1(name);
        for (QLineEdit* edit : d->GetToolBar()->findChildren<QLineEdit*>())
            if (edit->objectName().contains(wanted, Qt::CaseInsensitive))
                return edit->text();
        return QString();
    }
    // Waits until the thread has rendered everything posted so far.
    void Settle()
    {
        // The order matters: Flush waits for the render thread, and only then are the events it
        // queued for this thread delivered. Delivered first, the answer of the last render would
        // still be waiting.
        d->GetThread()->Flush();
        QCoreApplication::sendPostedEvents();
    }

    // Device pixels per logical pixel, applied in SetUp. At 2.0 a layer of 101 pixels measures
    // 50.5 logical units.
    double ratio = 1.0;
    TransformationTool* tool = nullptr;
    TransformationToolPrivate* d = nullptr;
};

// Checks the pure geometry functions without a window. Mirrors and rotations take frame-local
// points, with 0, 0 as the frame's own top-left, and give scene points.
TEST(TransformGeometryTest, ProjectionsMirrorsAndRotationSteps)
{
    // The arguments are the point, the direction of the line and a point on it. The line through
    // 0, 0 along x takes 5, 5 to 5, 0.
    EXPECT_EQ(ProjectPointOnLine(QPointF(5, 5), QPointF(1, 0), QPointF(0, 0)), QPointF(5, 0));
    LogCapture log;
    // A zero direction describes no line. The function then returns the given point of the line
    // and logs an error, so it does not divide by the zero length.
    EXPECT_EQ(ProjectPointOnLine(QPointF(5, 5), QPointF(0, 0), QPointF(2, 3)), QPointF(2, 3));
    EXPECT_TRUE(log.Has(QStringLiteral("Arithmetic error.")));

    const QRectF r(10, 20, 30, 40);
    // The frame runs from x 10 to 40 and y 20 to 60. Mirrored horizontally, its local origin lands
    // on the right edge at 40, 20; mirrored vertically, on the bottom edge at 10, 60.
    EXPECT_EQ(MirrorHorizontal(r).map(QPointF(0, 0)), QPointF(40, 20));
    EXPECT_EQ(MirrorVertical(r).map(QPointF(0, 0)), QPointF(10, 60));
    // The centre is 25, 40, so the top-left lies at -15, -20 from it. With y pointing down, 90
    // degrees clockwise takes x, y to -y, x, which is 20, -15 and gives 45, 25.
    const QPointF turned = RotationTransform(r, 90).map(QPointF(0, 0));
    EXPECT_NEAR(turned.x(), 45, 1e-9);
    EXPECT_NEAR(turned.y(), 25, 1e-9);

    // Counter-clockwise sweeps need the full 15 degrees; a small clockwise
    // one (near 360) snaps at once.
    const std::pair<double, double> sweeps[] = {{14.9, 0}, {15.0, 15}, {44.0, 30}, {359.0, 345}, {0.0, 0}};
    // The sweep is rounded down to a multiple of 15: 44 gives 30 and 359 gives 345. One degree
    // clockwise counts as a sweep of 359, and 345 means a turn of 15 degrees clockwise.
    for (const auto& sweep : sweeps)
        EXPECT_EQ(SnappedRotationSweep(sweep.first), sweep.second) << sweep.first;
}

// Checks one step of a scale drag on a 100 x 50 frame. The arguments after the pointer are "keep
// the middle", "keep the aspect" and the aspect itself, here 100 / 50 = 2.0.
TEST(TransformGeometryTest, ScaleStepsAnchorMirrorAndRefuseDegenerateSides)
{
    // The four corners run clockwise from the top-left, while the dragged node counts edges too.
    // Node 4, the bottom-right, is therefore corners[2], and node 3 is the edge between corners[1]
    // and corners[2].
    const QVector<QPointF> base{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    QVector<QPointF> corners;
    // Corner 4 dragged out: the top-left stays.
    ASSERT_TRUE(ScaleFrameStep(base, base, 4, QPointF(150, 100), false, false, 2.0, &corners));
    EXPECT_EQ(corners, (QVector<QPointF>{{0, 0}, {150, 0}, {150, 100}, {0, 100}}));
    // Alt keeps the middle (50, 25).
    ASSERT_TRUE(ScaleFrameStep(base, base, 4, QPointF(110, 60), true, false, 2.0, &corners));
    EXPECT_EQ((corners[0] + corners[2]) / 2, QPointF(50, 25));
    // The pointer lies 60 and 35 from the middle, so the frame reaches just as far to the other
    // side and corners[0] becomes -10, -10.
    EXPECT_EQ(corners[2], QPointF(110, 60));
    // Shift on the right edge keeps the aspect, centred vertically.
    ASSERT_TRUE(ScaleFrameStep(base, base, 3, QPointF(200, 10), false, true, 2.0, &corners));
    // The right edge goes to x 200, so the width is 200 and the aspect of 2 asks for a height of
    // 100. Around the middle y of 25 that is -25 to 75; the pointer's own y of 10 plays no part.
    EXPECT_EQ(corners[2].x() - corners[0].x(), 200);
    EXPECT_DOUBLE_EQ(corners[2].y() - corners[0].y(), 100);
    EXPECT_DOUBLE_EQ((corners[0].y() + corners[2].y()) / 2, 25);
    // Past the opposite corner the frame mirrors; onto its line it is dropped.
    ASSERT_TRUE(ScaleFrameStep(base, base, 4, QPointF(-50, -20), false, false, 2.0, &corners));
    EXPECT_EQ(corners[2], QPointF(-50, -20));
    // A side of 0.05 is already refused, not just one of exactly 0: a transform from so thin a
    // frame could hardly be inverted. On false the step is dropped and the caller must not take
    // the corners from it.
    EXPECT_FALSE(ScaleFrameStep(base, base, 4, QPointF(0.05, 30), false, false, 2.0, &corners));
    EXPECT_FALSE(ScaleFrameStep(base, base, 4, QPointF(0, 30), false, false, 2.0, &corners));
}

// The menus are compared by exact text and order, since later tests reach their entries by index:
// the context entries skip the separators, and the mode entries begin at Scale, two places later.
TEST_F(TransformToolTest, RegistersUnderItsIdAndPlacesItsMenus)
{
    ASSERT_NE(VLToolGroupManager::GetActionByUID(QStringLiteral("{B0000000-0000-0000-0000-000000000017}")), nullptr);
    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{B0000000-0000-0000-0000-000000000017}")),
              d->GetActivateAction());
    // Entry 0 is the free transform and entry 1 the warp; the other tests trigger them by these
    // positions.
    ASSERT_EQ(d->GetEditEntries().size(), 2);
    EXPECT_FALSE(d->GetEditEntries()[0]->isEnabled()) << "no document yet";
    Open(QSize(10, 10), QPoint(0, 0));
    EXPECT_EQ(d->GetEditEntries()[0]->text(), QStringLiteral("Free Transform\tCtrl+T"));
    QStringList context;
    for (QAction* entry : d->GetContextMenu()->actions())
        context << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    // The spaces after the first two names belong to the text, so the comparison fails if they are
    // trimmed.
    EXPECT_EQ(context, (QStringList{"Free Transform ", "Warp Transform  ", "-", "Scale", "Rotate", "Skew", "Distort",
                                    "Perspective", "-", "Rotate 180", "Rotate 90 CW", "Rotate 90 CCW", "-",
                                    "Flip Horizontal", "Flip Vertical"}));
    // Only the last two actions are compared, which leaves the entries of other tools in the
    // shared selection menu out of the test.
    const QList<QAction*> tail = VLSelectionContextMenu::Instance()->GetMenu()->actions().mid(
        VLSelectionContextMenu::Instance()->GetMenu()->actions().size() - 2);
    EXPECT_EQ(tail, (QList<QAction*>{d->GetEditEntries()[0], d->GetSelectionEntries()[0]}));
}

// Follows one transformation from the shortcut to the undo. The smooth picture is used here
// because the result is compared with OpenCV's resampling, which a picture with hard steps would
// not survive within a small tolerance.
TEST_F(TransformToolTest, CtrlTFramesTheLayerAndACornerDragScalesAndReturnCommitsOneRow)
{
    KTDocumentInterface* document = Open(QSize(101, 51), QPoint(40, 30), ToolSmooth);
    const VLImageRGBA32 original = LayerOf(document);
    KestUndoStack* stack = StackOf(document);
    // The history index before the edit. Tests compare with this value and not with a fixed
    // number, since opening a document may itself leave rows.
    const int rows = stack->index();
    ASSERT_TRUE(d->GetEditEntries()[0]->isEnabled());
    CtrlT();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetMode(), FreeTransform);
    EXPECT_TRUE(document->GetLockState());
    ASSERT_EQ(d->GetNodes().size(), 9);
    EXPECT_EQ(NodeAt(0), QPointF(40, 30));
    // The node sits on the far edge of the last pixel: 40 + 101 and 30 + 51. The centre is half of
    // the size from the corner, at 90.5, 55.5.
    EXPECT_EQ(NodeAt(4), QPointF(141, 81));
    EXPECT_EQ(NodeAt(8), QPointF(90.5, 55.5));
    EXPECT_EQ(BarValues(), (QStringList{"0.00", "100.00", "100.00", "0.00", "0.00"}));

    QGraphicsScene* scene = SceneOf(document);
    Drag(scene, NodeAt(4), QPointF(161, 91));
    EXPECT_EQ(NodeAt(4), QPointF(161, 91));
    EXPECT_EQ(NodeAt(0), QPointF(40, 30));
    // The corner moved by 20 and 10 pixels, so the width is 121 of 101, or 119.80 percent, and the
    // height 61 of 51, or 119.61 percent. The field shows two decimals.
    EXPECT_EQ(BarField("Width"), QString::number(12100.0 / 101, 'f', 2));
    EXPECT_EQ(BarField("Height"), QString::number(6100.0 / 51, 'f', 2));
    EXPECT_TRUE(d->IsChanged());

    // The transform has to be read before Return, because committing ends the transformation this
    // state belongs to.
    const QTransform final = d->GetTransform();
    Settle();
    Tap(Qt::Key_Return);
    EXPECT_FALSE(d->IsActive());
    EXPECT_FALSE(document->GetLockState());
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform layer"));

    const QRectF box = final.mapRect(QRectF(0, 0, 101, 51));
    const QRect rect = document->GetLayerRect(1);
    // The transform gives document positions, while the stored layer image starts at the top-left
    // of its own rectangle. The shift by that corner makes both pictures count from the same
    // origin.
    const QTransform placed = final * QTransform::fromTranslate(-rect.left(), -rect.top());
    // Qt puts the centre of the first pixel at 0.5 and OpenCV at 0, so the map is wrapped in
    // half-pixel shifts. Under a plain doubling pixel 0 goes 0.5, 1, 0.5; without the shifts the
    // two pictures would lie half a pixel apart.
    const QTransform centred = QTransform::fromTranslate(0.5, 0.5) * placed * QTransform::fromTranslate(-0.5, -0.5);
    // Qt multiplies a row vector from the left and OpenCV a column vector from the right, so the
    // matrix is handed over transposed: m31 and m32, the translation, go into the last column.
    const cv::Matx33d m(centred.m11(), centred.m21(), centred.m31(), centred.m12(), centred.m22(), centred.m32(),
                        centred.m13(), centred.m23(), centred.m33());
    // The matrix starts transparent because BORDER_TRANSPARENT leaves the pixels it does not cover
    // as they were.
    cv::Mat expected = cv::Mat::zeros(rect.height(), rect.width(), CV_8UC4);
    cv::warpPerspective(ToolMat(original), expected, m, expected.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    const cv::Mat actual = ToolMat(LayerOf(document));
    int worst = 0;
    // Two pixels at each side are left out, since there the way a resampler treats the edge counts
    // more than the interpolation. Inside, each channel may differ by 2 for rounding.
    for (int y = 2; y < rect.height() - 2; ++y)
        for (int x = 2; x < rect.width() - 2; ++x)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(actual.at<cv::Vec4b>(y, x)[c]) - int(expected.at<cv::Vec4b>(y, x)[c])));
    EXPECT_LE(worst, 2) << "box " << box.width() << " x " << box.height();

    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(40, 30, 101, 51));
    EXPECT_EQ(ToolDifference(LayerOf(document), original), "");
}

// A warp's commit logs the size its mesh spans, as the frame's commit logs
// the frame's: one column of nodes is not the layer.
TEST_F(TransformToolTest, AWarpCommitLogsTheSizeItsMeshSpans)
{
    KTDocumentInterface* document = Open(QSize(101, 51), QPoint(40, 30), ToolSmooth);
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    const struct
    {
        const char* what;
        // Index into the 4 x 4 grid. Node 5 lies inside it, so moving it leaves the outline at 101
        // x 51. Node 15 is a corner: moved by 19 and 9 it widens the mesh to 120 x 60.
        int node;
        QPointF by;
        const char* logged;
    } cases[] = {
        {"an inner node moved inside the frame", 5, QPointF(6, 4), "Transformation applied: 101 x 51 pixels."},
        {"a corner pulled out", 15, QPointF(19, 9), "Transformation applied: 120 x 60 pixels."},
    };
    for (const auto& c : cases) {
        d->GetEditEntries()[1]->trigger();
        ASSERT_TRUE(d->IsActive()) << c.what;
        ASSERT_EQ(d->GetMode(), Warp) << c.what;
        ASSERT_EQ(d->GetNodes().size(), 16) << c.what;
        Drag(SceneOf(document), NodeAt(c.node), NodeAt(c.node) + c.by);
        Settle();
        // The capture starts after the drag, so what it holds comes from the commit alone.
        LogCapture log;
        Tap(Qt::Key_Return);
        EXPECT_FALSE(d->IsActive()) << c.what;
        const QStringList applied = log.Matching(QStringLiteral("Transformation applied"));
        // The failure message lists each line that begins to match, which shows the size that was
        // logged in place of the expected one.
        EXPECT_TRUE(log.Has(QString::fromLatin1(c.logged))) << c.what << ": " << applied.join(';').toStdString();
        // The undo puts the layer back to 101 x 51; the next row of the table counts from that
        // size.
        stack->undo();
        EXPECT_EQ(stack->index(), rows) << c.what;
    }
}

TEST_F(TransformToolTest, EscapeGivesTheLayerBackByteForByte)
{
    KTDocumentInterface* document = Open(QSize(80, 60), QPoint(10, 10));
    const VLImageRGBA32 original = LayerOf(document);
    const int rows = StackOf(document)->index();
    CtrlT();
    // Pulls the top-right node from 90, 10 to a place above the document, so the preview reaches
    // outside the canvas before it is dropped.
    Drag(SceneOf(document), NodeAt(2), QPointF(130, -20));
    // The preview is rendered to the end first. Escape then has a changed picture to take back,
    // not merely a request that has not run.
    Settle();
    Tap(Qt::Key_Escape);
    EXPECT_FALSE(d->IsActive());
    EXPECT_EQ(StackOf(document)->index(), rows);
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 80, 60));
    EXPECT_EQ(ToolDifference(LayerOf(document), original), "");
}

// Runs the same tool at two device pixels per logical pixel, where the odd sizes of 101 and 51
// show whether a frame was rounded.
class TransformToolRatioTest : public TransformToolTest
{
protected:
    void SetUp() override
    {
        // Must stand before the base SetUp, which reads ratio and passes it on before the plugin
        // loads.
        ratio = 2.0;
        TransformToolTest::SetUp();
    }
};

TEST_F(TransformToolRatioTest, FramesAreRoundedForLayersAndExactForSelections)
{
    KTDocumentInterface* document = Open(QSize(101, 51), QPoint(0, 0));
    CtrlT();
    ASSERT_TRUE(d->IsActive());
    // 101 / 2 is 50.5 and 51 / 2 is 25.5; a layer's frame rounds them up to 51 and 26. The
    // selection and the path below keep the halves.
    EXPECT_EQ(d->GetFrameWidth(), 51);
    EXPECT_EQ(d->GetFrameHeight(), 26);
    Tap(Qt::Key_Escape);

    VLImageRGBA32 mask(101, 51, false);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(mask, QPoint(0, 0));
    d->GetSelectionEntries()[0]->trigger();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetTarget(), TransformTarget::Selection);
    EXPECT_EQ(d->GetFrameWidth(), 50.5);
    EXPECT_EQ(d->GetFrameHeight(), 25.5);
    Tap(Qt::Key_Escape);

    // A path is measured exactly too.
    document->ClearSelection();
    // The three points span 101 x 51, the same box as the layer and the mask, so the three targets
    // can be compared directly.
    AddPath(document, {{Polyline({{0, 0}, {101, 0}, {101, 51}}), KTPathsListModel::Replace}});
    CtrlT();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetTarget(), TransformTarget::Path);
    EXPECT_EQ(d->GetFrameWidth(), 50.5);
    EXPECT_EQ(d->GetFrameHeight(), 25.5);
    Tap(Qt::Key_Escape);
}

// Each row drags in FreeTransform mode and checks where the frame went.
TEST_F(TransformToolTest, DragsScaleMoveRotateAndTheCentreMovesAlone)
{
    // The layer covers 100, 100 to 200, 150. The drags below build on each other, so each expected
    // position starts from the result of the previous step.
    KTDocumentInterface* document = Open(QSize(100, 50), QPoint(100, 100));
    QGraphicsScene* scene = SceneOf(document);
    CtrlT();
    ASSERT_TRUE(d->IsActive());

    // Inside the frame: a move.
    Drag(scene, QPointF(150, 110), QPointF(160, 130));
    // The drag went 10 right and 20 down, and both corners follow by exactly that much.
    EXPECT_EQ(NodeAt(0), QPointF(110, 120));
    EXPECT_EQ(NodeAt(4), QPointF(210, 170));

    // Outside: a rotation about the centre, 90 degrees clockwise on screen.
    const QPointF centre = d->GetCenter();
    // The centre travelled with the frame: 110 + 50 and 120 + 25.
    EXPECT_EQ(centre, QPointF(160, 145));
    // The press is 200 pixels right of the centre and the move ends 200 below it. With y pointing
    // down, that quarter turn is clockwise.
    Mouse(scene, QEvent::GraphicsSceneMousePress, centre + QPointF(200, 0));
    Mouse(scene, QEvent::GraphicsSceneMouseMove, centre + QPointF(0, 200));
    Mouse(scene, QEvent::GraphicsSceneMouseRelease, centre + QPointF(0, 200));
    // The top-left lay at -50, -25 from the centre; a quarter turn clockwise makes it 25, -50,
    // which is 185, 95. The rotation uses sines, so the check allows a tiny error.
    EXPECT_NEAR(NodeAt(0).x(), 185, 1e-6);
    EXPECT_NEAR(NodeAt(0).y(), 95, 1e-6);
    EXPECT_EQ(BarField("Angle"), QStringLiteral("90.00"));

    // Shift: nothing below 15 degrees counter-clockwise, a small clockwise
    // move already turns one step.
    Key(Qt::Key_Shift, true);
    const QPointF before = NodeAt(0);
    const QPointF arm = centre + QPointF(200, 0);
    Mouse(scene, QEvent::GraphicsSceneMousePress, arm);
    const QTransform ccw10 = QTransform().rotate(-10);
    // Ten degrees counter-clockwise stay below the first step of 15, so the frame must not stir
    // while the drag goes on.
    Mouse(scene, QEvent::GraphicsSceneMouseMove, centre + ccw10.map(QPointF(200, 0)));
    EXPECT_EQ(NodeAt(0), before);
    const QTransform cw2 = QTransform().rotate(2);
    // Two degrees clockwise are a sweep of 358, rounded down to 345, which is one step of 15
    // clockwise. Added to the 90 degrees from before, the field reads 105.
    Mouse(scene, QEvent::GraphicsSceneMouseMove, centre + cw2.map(QPointF(200, 0)));
    Mouse(scene, QEvent::GraphicsSceneMouseRelease, centre + cw2.map(QPointF(200, 0)));
    Key(Qt::Key_Shift, false);
    EXPECT_EQ(BarField("Angle"), QStringLiteral("105.00"));

    // The centre item moves only the reference point.
    const QPointF corner = NodeAt(0);
    // Calls the slot directly, in place of dragging the centre item. The toolbar's point control
    // then shows no choice, as the centre no longer sits on one of its points.
    d->CenterTransformMoved(QPointF(10, 10));
    EXPECT_EQ(d->GetCenter(), QPointF(10, 10));
    EXPECT_EQ(NodeAt(0), corner);
    EXPECT_EQ(d->GetToolBar()->GetTransformationCenter(), TransformationCenterPointControl::CP_NONE);
    Tap(Qt::Key_Escape);
}

TEST_F(TransformToolTest, AltKeepsTheMiddleAndPerspectiveMirrorsTheOppositeCorner)
{
    KTDocumentInterface* document = Open(QSize(100, 50), QPoint(100, 100));
    QGraphicsScene* scene = SceneOf(document);
    // Mode entry 0 is Scale. Triggering it both starts the transformation and sets its mode, so no
    // Ctrl+T comes first.
    d->GetModeEntries()[0]->trigger();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetMode(), Scale);
    // Alt is held by a press without a release. It has to be released after the drag, or the hook
    // would still count it as held in the perspective part below.
    Key(Qt::Key_Alt, true);
    Drag(scene, NodeAt(4), NodeAt(4) + QPointF(20, 10));
    Key(Qt::Key_Alt, false);
    // The corner went out by 20 and 10, so the opposite one goes out by the same amount: 100 - 20
    // and 100 - 10. The middle stays at 150, 125.
    EXPECT_EQ(NodeAt(0), QPointF(80, 90));
    EXPECT_EQ(NodeAt(4), QPointF(220, 160));
    Tap(Qt::Key_Escape);

    d->GetModeEntries()[4]->trigger();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetMode(), Perspective);
    Drag(scene, NodeAt(0), NodeAt(0) + QPointF(10, 0));
    // Moving the top-left 10 to the right moves the top-right 10 to the left, from 200 to 190. The
    // bottom corner stays, which turns the frame into a trapezium.
    EXPECT_EQ(NodeAt(0), QPointF(110, 100));
    EXPECT_EQ(NodeAt(2), QPointF(190, 100));
    EXPECT_EQ(NodeAt(4), QPointF(200, 150));
    Tap(Qt::Key_Escape);
}

// Each refusal has to show exactly one box, leave the tool inactive and use the exact text. The
// boxes are answered in advance because they would otherwise wait for a user.
TEST_F(TransformToolTest, RefusalsShowTheirBoxesAndStartNothing)
{
    KTDocumentInterface* document = Open(QSize(50, 50), QPoint(0, 0));
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString text;
    };
    const Case cases[] = {
        {"locked", [&] { document->SetLayerLocks(1, KTDocumentInterface::FlagLockPosition); },
         "Cannot transform. Layer is locked."},
        {"empty",
         [&] {
             document->InsertLayer(QStringLiteral("Empty"), 2);
             SelectRow(document, 1);
         },
         "Cannot transform. Initial bounding rectangle is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTKernelTesting::Reset();
        // With the seam enabled, message boxes are recorded and answered by the test instead of
        // being shown.
        KTKernelTesting::SetEnabled(true);
        c.arrange();
        // The answer has to be stored before the call: the box opens and closes inside
        // FreeTransformActivated, and no code of the test runs in between.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        d->FreeTransformActivated();
        EXPECT_FALSE(d->IsActive());
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, c.text);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
        // Takes back what the row arranged, so the next one starts with an unlocked layer 1 that
        // is selected.
        document->SetLayerLocks(1, 0);
        SelectRow(document, 0);
    }
    // Through the move tool's entry, a locked layer.
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    document->SetLayerLocks(1, KTDocumentInterface::FlagLockAll);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    // The null event means that no mouse press takes over as the start of a drag, and false marks
    // a transformation that is not part of a placing.
    tool->BeginFreeTransform(nullptr, false);
    EXPECT_FALSE(d->IsActive());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot transform. Layer is locked."));
}

// Tries both sides of the limit: a width of 90001 is refused when applied and 90000 still goes
// through. The limit is checked at apply, so the drag itself is allowed to go past it.
TEST_F(TransformToolTest, ResultsWiderThanNinetyThousandPixelsAreRefusedAtApply)
{
    KTDocumentInterface* document = Open(QSize(10, 10), QPoint(0, 0));
    for (int width : {90001, 90000}) {
        SCOPED_TRACE(width);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        const int rows = StackOf(document)->index();
        CtrlT();
        ASSERT_TRUE(d->IsActive());
        d->GetContextEntries()[2]->trigger();
        // Node 3 is the right edge, so only the width changes: from 10 to the wanted value while
        // the left edge stays at 0. A single step goes straight there.
        Drag(SceneOf(document), NodeAt(3), QPointF(width, 5), 1);
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        // The refusal ends the transformation as well as the success does, which is why the tool
        // has to be inactive in both rounds.
        d->ApplyClicked();
        EXPECT_FALSE(d->IsActive());
        if (width > 90000) {
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Operation incomplete"));
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text,
                      QStringLiteral("Cannot transform the image. Result of transformation is infinity"));
            // After the refusal neither the history nor the layer shows a trace of the frame.
            EXPECT_EQ(StackOf(document)->index(), rows);
            EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 10, 10));
        } else {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
            EXPECT_EQ(StackOf(document)->index(), rows + 1);
            EXPECT_EQ(document->GetLayerRect(1).width(), 90000);
            // Brings the layer back to its 10 pixels and frees the very wide result.
            StackOf(document)->undo();
        }
    }
}

// An undo that comes while the apply's refusal is shown (from its message
// box's loop) waits until the transformation is taken back: sent at once it
// undid the stroke under the transformation, and the taking back then wrote
// the stroke's pixels into the layer again while its row stood undone.
TEST_F(TransformToolTest, AnUndoWhileTheApplysRefusalIsShownWaitsForTheTakingBack)
{
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    KTDocumentInterface* document = Open(QSize(10, 10), QPoint(0, 0));
    KestUndoStack* stack = StackOf(document);
    const VLImageRGBA32 opened = LayerOf(document);
    VLImageRGBA32 stroked = opened.Clone(false);
    // Colours the 4 x 4 square from 2, 2 to 5, 5. It stands for a brush stroke that lies in the
    // history directly under the transformation.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            stroked.SetPixel(x, y, KTRGBA32i(0xFFFA1414u));
    auto* data = new LayerPaintCommandData;
    data->SetLayerID(1);
    // Both geometries are the present rectangle, as the stroke changes pixels but not the size or
    // the place of the layer.
    data->SetUndoGeometry(document->GetLayerRect(1));
    data->SetRedoGeometry(document->GetLayerRect(1));
    data->SetUndoImage(opened, QRect());
    data->SetRedoImage(stroked, QRect());
    auto* command = new LayerPaintCommand(document, true);
    command->SetCommandData(data);
    command->setText(QStringLiteral("Brush tool"));
    // From here the stack owns the command. Pushing runs its redo, and the assertion below makes
    // sure that the stroke is in the layer before the transformation starts.
    stack->push(command);
    const int rows = stack->index();
    ASSERT_TRUE(LayerOf(document) == stroked);

    CtrlT();
    ASSERT_TRUE(d->IsActive());
    d->GetContextEntries()[2]->trigger();
    Drag(SceneOf(document), NodeAt(3), QPointF(90001, 5), 1);
    bool waited = false;
    // This runs inside the box that ApplyClicked opens, so the undo comes while the refused
    // transformation is still being taken back. IsBusy read here tells whether the stack has put
    // it off.
    KTKernelTesting::AnswerMessageBox([&](const KTKernelTesting::MessageBoxCall&) {
        stack->undo();
        waited = stack->IsBusy();
        return int(KTMessageBox::Close);
    });
    d->ApplyClicked();
    EXPECT_FALSE(d->IsActive());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Operation incomplete"));
    EXPECT_TRUE(waited);
    // The delayed undo runs after ApplyClicked has returned, so the rows and pixels can be read
    // only when the history is idle.
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(stack));
    // Two rows now lie on the redo side, since the index is one below the old value and the count
    // one above it. The nearest of them is the stroke, and the redo below brings it back.
    EXPECT_EQ(stack->count(), rows + 1);
    EXPECT_EQ(stack->index(), rows - 1) << "the undo took the stroke back";
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 10, 10));
    EXPECT_TRUE(LayerOf(document) == opened);
    stack->redo();
    EXPECT_TRUE(LayerOf(document) == stroked);
}

TEST_F(TransformToolTest, LeavingAsksAndEachAnswerDoesWhatItSays)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
    const int rows = StackOf(document)->index();
    struct Case
    {
        int answer;
        bool staysActive;
        int newRows;
    };
    // The order matters. Return back keeps the frame open and the next row goes on with it, and
    // Apply comes last because it is the one that adds a row.
    const Case cases[] = {{KTMessageBox::Cancel, true, 0}, {KTMessageBox::No, false, 0}, {KTMessageBox::Yes, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        // After Return back the transformation still runs, so a new Ctrl+T is sent only when the
        // previous answer ended it.
        if (!d->IsActive())
            CtrlT();
        Drag(SceneOf(document), QPointF(10, 10), QPointF(15, 15));
        Settle();
        KTKernelTesting::AnswerMessageBox(c.answer);
        // IsAllowChange is more than a question: it shows the box, carries out the answer and
        // returns whether the tool may be left. The counts below therefore belong to this single
        // call.
        EXPECT_EQ(d->IsAllowChange(), !c.staysActive);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text,
                  QStringLiteral("Transformation has not been applied.\nHow do you want to proceed?"));
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].buttonTexts, (QStringList{"Apply", "Do not apply", "Return back"}));
        EXPECT_EQ(d->IsActive(), c.staysActive);
        EXPECT_EQ(StackOf(document)->index(), rows + c.newRows);
    }
}

TEST_F(TransformToolTest, TwoThreadErrorsGiveOneBoxAndOneReset)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
    const VLImageRGBA32 original = LayerOf(document);
    CtrlT();
    Drag(SceneOf(document), QPointF(10, 10), QPointF(20, 10));
    Settle();
    // The second error arrives while the box of the first is open. It is emitted and delivered
    // inside the answer, so a missing guard would open a second box from within the first.
    KTKernelTesting::AnswerMessageBox([this](const KTKernelTesting::MessageBoxCall&) {
        emit d->GetThread()->TransformationError(6);
        QCoreApplication::sendPostedEvents(d);
        return int(KTMessageBox::Close);
    });
    emit d->GetThread()->TransformationError(6);
    // The emitted error waits as a queued event for d, so it has to be delivered by hand; no event
    // loop runs in the test.
    QCoreApplication::sendPostedEvents(d);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_FALSE(d->IsActive());
    // The reset has to give back the untouched pixels although a moved preview had been rendered
    // before the error.
    EXPECT_EQ(ToolDifference(LayerOf(document), original), "");
}

// Covers two ways a transformation loses its document: another one becomes current, or its own
// announces that it wants to close. In both the frame ends without a question and the lock is
// lifted.
TEST_F(TransformToolTest, ClosingOrLeavingTheDocumentEndsTheTransformation)
{
    KTDocumentInterface* first = Open(QSize(60, 40), QPoint(0, 0));
    const VLImageRGBA32 original = LayerOf(first);
    CtrlT();
    Drag(SceneOf(first), QPointF(10, 10), QPointF(20, 10));
    Settle();
    // Another document becomes current: no exception, no window closed.
    KTDocumentInterface* second = Open(QSize(20, 20), QPoint(0, 0));
    ASSERT_EQ(CurrentWindow(), WindowOf(second));
    EXPECT_FALSE(d->IsActive());
    EXPECT_FALSE(first->GetLockState());
    // The change of document may end the transformation but must not close a window on the way.
    EXPECT_EQ(main->GetDocumentArea()->Documents().size(), 2);
    EXPECT_EQ(ToolDifference(LayerOf(first), original), "");

    CtrlT();
    ASSERT_TRUE(d->IsActive());
    // Emits just the announcement. The document stays open, so its lock can still be read
    // afterwards.
    emit second->WantToClose(second);
    EXPECT_FALSE(d->IsActive());
    EXPECT_FALSE(second->GetLockState());
}

TEST_F(TransformToolTest, CancellingAnEmbeddedPlacingTakesBackOnlyThePlacing)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
    KestUndoStack* stack = StackOf(document);
    // The user's earlier edit.
    d->Rotate180();
    // Counted after the earlier edit, so rows - 1 is the row of that edit. Cancelling must stop
    // exactly there and not undo it as well.
    const int rows = stack->index();
    ASSERT_EQ(stack->text(rows - 1), QStringLiteral("Transform"));
    for (bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        // Placing a picture opens a macro, inserts the layer and leaves the frame to the user. The
        // test does not close the macro itself: applying or cancelling has to bring the history
        // back into order.
        stack->beginMacro(QStringLiteral("Place"), QStringLiteral("default"));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Placed"), ToolPicture(QSize(10, 10), ToolMarker), QPoint(1, 1),
                                                   0, 1.0, 2));
        const int layers = int(document->GetLayerCount());
        SelectRow(document, 1);
        // The second argument marks the transformation as part of the placing; cancelling it then
        // takes back the inserted layer too, not just the frame.
        tool->BeginFreeTransform(nullptr, true);
        ASSERT_TRUE(d->IsActive());
        if (apply) {
            d->ApplyClicked();
            // Applied without a change to the frame, the placed layer has to stay.
            EXPECT_EQ(int(document->GetLayerCount()), layers);
        } else {
            d->ResetClicked();
            EXPECT_EQ(stack->index(), rows) << "the earlier edit keeps its row";
            EXPECT_EQ(stack->text(rows - 1), QStringLiteral("Transform"));
        }
        EXPECT_FALSE(d->IsActive());
    }
}

TEST_F(TransformToolTest, MenusEnableByTargetAndSendTheirEvents)
{
    auto usage = std::make_shared<ToolUsage>();
    // Installed before the document opens, since events sent earlier would miss this object. The
    // matching call with nullptr at the end restores the global service for later tests.
    VLStatisticsService::Install(usage);
    workshop->OnUIReady();
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
    EXPECT_TRUE(d->GetEditEntries()[0]->isEnabled());
    EXPECT_TRUE(d->GetEditEntries()[1]->isEnabled()) << "warp: one raster layer";
    EXPECT_TRUE(d->GetTransformMenu()->isEnabled());
    EXPECT_FALSE(d->GetSelectionMenu()->isEnabled()) << "no selection";
    // Throws away whatever opening the document sent, so the next portion holds the start event
    // alone.
    usage->Drain();

    d->GetModeEntries()[0]->trigger();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetMode(), Scale);
    // Context entry 2 is Scale as well: the context menu has the free and the warp transform in
    // front, so its indexes run two ahead of the mode entries.
    EXPECT_TRUE(d->GetContextEntries()[2]->isChecked());
    QList<QJsonObject> events = usage->Drain();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], (QJsonObject{{"event", "edit_transform_start"}, {"properties", QJsonObject{{"type", "Scale"}}}}));
    Tap(Qt::Key_Escape);
    usage->Drain();

    VLImageRGBA32 mask(20, 20, false);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(mask, QPoint(5, 5));
    EXPECT_TRUE(d->GetSelectionMenu()->isEnabled());
    d->GetSelectionEntries()[0]->trigger();
    ASSERT_TRUE(d->IsActive());
    EXPECT_FALSE(d->GetSelectionMenu()->isEnabled()) << "disabled while it runs";
    Tap(Qt::Key_Escape);
    events = usage->Drain();
    // Start and cancel of the same run, in this order. The selection has event names of its own
    // and sends no mode with them.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], (QJsonObject{{"event", "select_transform_start"}}));
    EXPECT_EQ(events[1], (QJsonObject{{"event", "select_transform_cancel"}}));
    document->ClearSelection();

    // Warp: "Grid 5x5" at once rebuilds 6 x 6 nodes; a dragged grid keeps its size.
    d->GetEditEntries()[1]->trigger();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetMode(), Warp);
    EXPECT_EQ(d->GetNodes().size(), 16);
    // A grid of 5 x 5 cells needs one more node than cells in each direction, so 6 x 6 = 36. The
    // starting grid of 16 nodes has 3 x 3 cells.
    d->GetWarpEntries()[3]->trigger();
    EXPECT_EQ(d->GetNodes().size(), 36);
    EXPECT_EQ(d->GetWarpRows(), 6);
    // In a 6 x 6 grid node 7 lies one row and one column inside the outline. Once it has moved, a
    // new grid size would lose the user's shape, so the entry below changes nothing.
    Drag(SceneOf(document), NodeAt(7), NodeAt(7) + QPointF(3, 4));
    d->GetWarpEntries()[1]->trigger();
    EXPECT_EQ(d->GetNodes().size(), 36) << "a dragged grid is never resized";
    // Rotating during a warp returns to a warp grid.
    d->GetContextEntries()[7]->trigger();
    EXPECT_EQ(d->GetMode(), Warp);
    EXPECT_EQ(d->GetNodes().size(), 16);
    Tap(Qt::Key_Escape);
    VLStatisticsService::Install(nullptr);
}

// Turns and flips in one step work without a frame, move whole pixels and must agree with OpenCV
// exactly, not within a tolerance.
TEST_F(TransformToolTest, OneStepRotationsAndFlipsMatchOpenCV)
{
    KTDocumentInterface* document = Open(QSize(40, 20), QPoint(30, 40));
    const VLImageRGBA32 original = LayerOf(document);
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    d->GetModeEntries()[6]->trigger(); // Rotate 90 CW
    EXPECT_FALSE(d->IsActive());
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform"));
    // The layer turns about its own centre at 50, 50: 40 x 20 at 30, 40 becomes 20 x 40 at 40, 30.
    EXPECT_EQ(document->GetLayerRect(1), QRect(40, 30, 20, 40));
    cv::Mat expected;
    cv::rotate(ToolMat(original), expected, cv::ROTATE_90_CLOCKWISE);
    const cv::Mat actual = ToolMat(LayerOf(document));
    // NORM_INF is the greatest difference of any channel, so 0 means that each byte is equal.
    EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0);
    stack->undo();
    EXPECT_EQ(ToolDifference(LayerOf(document), original), "");

    // A selected part flipped vertically: one row, cv::flip inside it.
    VLImageRGBA32 mask(10, 8, false);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    // The selection is given in document pixels. The layer starts at 30, 40, so 35, 45 is pixel 5,
    // 5 inside the layer, which is the corner of the rectangles below.
    document->SetSelectionMask(mask, QPoint(35, 45));
    d->GetModeEntries()[9]->trigger();
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform layer"));
    cv::Mat part = ToolMat(original)(cv::Rect(5, 5, 10, 8)).clone();
    // Flip code 0 swaps the rows, top to bottom, which is what the tool calls a vertical flip.
    cv::flip(part, part, 0);
    const cv::Mat flipped = ToolMat(LayerOf(document));
    EXPECT_EQ(cv::norm(flipped(cv::Rect(5, 5, 10, 8)), part, cv::NORM_INF), 0.0);
    // The first pixel lies outside the selected part, so it has to keep its value.
    EXPECT_EQ(flipped.at<quint32>(0, 0), original.GetPixel(0, 0).value) << "outside stays";
    stack->undo();
    EXPECT_EQ(ToolDifference(LayerOf(document), original), "");

    // Select > Transform > Flip Horizontal changes no pixel.
    d->GetSelectionEntries()[1]->trigger();
    // The flip of the selection takes a row although no pixel changes, because the outline itself
    // can be undone.
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform selection"));
    EXPECT_EQ(ToolDifference(LayerOf(document), original), "");
}

TEST_F(TransformToolTest, MaskFlipsFlipTheMaskAndAFailedCopyPushesNothing)
{
    KTDocumentInterface* document = Open(QSize(20, 10), QPoint(0, 0));
    VLImageRGBA32 mask(20, 10, false);
    // A grey ramp along x, from 0 in the first column to 190 in the last. A horizontal flip swaps
    // the ends, while a vertical one would leave this mask as it was.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            mask.SetPixel(x, y, KTRGBA32i(x * 10, x * 10, x * 10, 255));
    ASSERT_TRUE(document->SetLayerMask(1, mask));
    // With the mask selected in the panel, the flip acts on the mask and leaves the picture alone.
    WindowOf(document)->GetView()->GetModel()->SetMaskSelected(0, true);
    const VLImageRGBA32 pixels = LayerOf(document);
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();

    // The failure applies to the next copy only: the first flip pushes nothing, and the same entry
    // triggered again works.
    TransformationToolPrivate::FailNextMaskCopyForTesting();
    d->GetModeEntries()[8]->trigger();
    EXPECT_EQ(stack->index(), rows) << "no command with an empty undo image";

    d->GetModeEntries()[8]->trigger();
    ASSERT_EQ(stack->index(), rows + 1);
    VLImageRGBA32 flipped;
    ASSERT_TRUE(document->CopyLayerMask(1, flipped));
    // Column 0 now holds what column 19 held, the grey value 190.
    EXPECT_EQ(flipped.GetPixel(0, 0).value, mask.GetPixel(19, 0).value);
    EXPECT_EQ(ToolDifference(LayerOf(document), pixels), "");
}

// Snapping is worked out by a worker that lives as long as one drag. The test checks its answer
// first, then its start and end in quick order and under an unload.
TEST_F(TransformToolTest, AMovedFrameSnapsToAGuideAndTheToolGoesMidDrag)
{
    KTDocumentInterface* document = Open(QSize(40, 40), QPoint(0, 0));
    KTDocumentGuides* guides = WindowOf(document)->GetKTDocumentGuides();
    ASSERT_NE(guides, nullptr);
    QMap<int, GuideItem> added;
    // A vertical guide at x 100. The layer's right edge starts at 40, so it needs a move of 60 to
    // reach it.
    added.insert(1, GuideItem(QPen(), Qt::blue, QLineF(100, -1000, 100, 1000), Qt::Vertical));
    guides->OnInsertGuides(added);
    ASSERT_EQ(guides->GetGuidesCount(), 1);
    CtrlT();
    QGraphicsScene* scene = SceneOf(document);
    Mouse(scene, QEvent::GraphicsSceneMousePress, QPointF(10, 10));
    EXPECT_TRUE(d->HasSnappingWorker());
    // The worker answers for the pointer it was given; the next step of the
    // same position uses that answer.
    Mouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(69, 10));
    // The first move hands the position to the worker. The pointer went 59 to the right, which
    // puts the edge at 99, and waiting here makes sure the answer exists before the same move is
    // sent again.
    d->WaitSnappingForTesting();
    Mouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(69, 10));
    // The frame goes the missing pixel from 99 to 100 by itself, though the pointer stays at 69.
    EXPECT_EQ(NodeAt(2).x(), 100) << "the right edge lands on the guide";
    Mouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(69, 10));
    EXPECT_FALSE(d->HasSnappingWorker());

    // Quick presses and releases, then the tool deleted mid-drag.
    for (int i = 0; i < 20; ++i) {
        // Each press starts a worker and each release ends it, twenty times without waiting for an
        // answer, so the end also comes while a worker is still at work.
        Mouse(scene, QEvent::GraphicsSceneMousePress, NodeAt(0) + QPointF(5, 5));
        Mouse(scene, QEvent::GraphicsSceneMouseMove, NodeAt(0) + QPointF(6, 5));
        Mouse(scene, QEvent::GraphicsSceneMouseRelease, NodeAt(0) + QPointF(6, 5));
    }
    Mouse(scene, QEvent::GraphicsSceneMousePress, NodeAt(0) + QPointF(5, 5));
    Mouse(scene, QEvent::GraphicsSceneMouseMove, NodeAt(0) + QPointF(8, 5));
    ASSERT_TRUE(d->HasSnappingWorker());
    // Unloads the plugin while the drag and its worker are running. The tool and d must not be
    // used after this, so the last check reads only the document, whose lock has to be gone.
    Unload();
    EXPECT_FALSE(document->GetLockState());
}

TEST_F(TransformToolTest, AnArrowNudgesTheFrameByOneScreenPixelAndItsReleasePreviews)
{
    KTDocumentInterface* document = Open(QSize(40, 30), QPoint(20, 20));
    CtrlT();
    ASSERT_TRUE(d->IsActive());
    const double zoom = WindowOf(document)->GetView()->GetScale();
    // One screen pixel in document units: at a zoom of 0.5 the step is 2, and at 1 or more it is a
    // whole document pixel. A zoom of 0 or below falls back to 1, which avoids the division.
    const double step = zoom >= 1 || zoom <= 0 ? 1.0 : 1.0 / zoom;
    const QPointF before = NodeAt(0);
    Key(Qt::Key_Right, true);
    // While the key is down the operation is a move, whatever mode is set. The release puts the
    // mode back and asks for the preview.
    EXPECT_EQ(d->GetOperation(), Move);
    EXPECT_NEAR(NodeAt(0).x(), before.x() + step, 1e-9);
    EXPECT_EQ(NodeAt(0).y(), before.y());
    Key(Qt::Key_Right, false);
    EXPECT_EQ(d->GetOperation(), d->GetMode());
    EXPECT_TRUE(d->IsChanged());
    Settle();
    Tap(Qt::Key_Return);
    EXPECT_FALSE(d->IsActive());
    EXPECT_EQ(StackOf(document)->text(StackOf(document)->index() - 1), QStringLiteral("Transform layer"));
}

// A rectangle and a triangle; each row frames the whole path, one sub-path
// or the selected points of one, drags corner node 4 so the frame grows by
// half about its top-left, and checks the preview, the row, undo and redo.
TEST_F(TransformToolTest, PathsAndTheirPointsFollowTheFrameAndUndoGivesThePathBackExactly)
{
    const QList<KTPathElement> rectangle = Polyline({{20, 20}, {60, 20}, {60, 40}, {20, 40}, {20, 20}});
    const QList<KTPathElement> triangle = Polyline({{100, 100}, {140, 100}, {120, 130}, {100, 100}});
    struct Case
    {
        const char* name;
        QList<int> subpaths;
        bool points;
        QRect frame;
        const char* entry;
        const char* row;
    };
    // The whole path spans 20, 20 to 140, 130, the triangle alone 100, 100 to 140, 130. The points
    // row has the triangle's full box as its frame although just two of its points are selected.
    const Case cases[] = {
        {"whole path", {}, false, QRect(20, 20, 120, 110), "Free Transform Path\tCtrl+T", "Transform path"},
        {"one sub-path", {1}, false, QRect(100, 100, 40, 30), "Free Transform Path\tCtrl+T", "Transform path"},
        {"its points", {1}, true, QRect(100, 100, 40, 30), "Free Transform Points\tCtrl+T", "Transform points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
        const VLImageRGBA32 pixels = LayerOf(document);
        KTPathsListModel* paths = document->GetPathListModel();
        const int row = AddPath(document, {{rectangle, KTPathsListModel::Replace}, {triangle, KTPathsListModel::Unite}});
        // An empty list selects no single sub-path, and the frame then covers the whole path.
        PathsOf(document)->SelectSubpaths(c.subpaths);
        if (c.points) {
            paths->SetOneActivePoint(row, 1, 1, true);
            paths->SetOneActivePoint(row, 1, 2, true);
            PathsOf(document)->SetPointsMode(true);
            emit document->FreeTransformForPoints(true);
        }
        // Taken after the points were made active, since their flags are part of the stored bytes
        // that are compared after Escape and undo.
        const KTPath original = paths->GetPath(row);
        EXPECT_EQ(d->GetEditEntries()[0]->text(), QString::fromLatin1(c.entry));
        EXPECT_FALSE(d->GetEditEntries()[1]->isEnabled()) << "no warp for paths";

        // What a drag of node 4 to grow the frame by half gives.
        const QPointF origin = c.frame.topLeft();
        // Works out the result on its own: each affected point moves to one and a half times its
        // distance from the frame's top-left. Sub-paths that are not selected, and inactive points
        // in the points row, stay where they are.
        KTPath expected = original;
        for (int sub = 0; sub < expected.size(); ++sub) {
            if (!c.subpaths.isEmpty() && !c.subpaths.contains(sub))
                continue;
            for (KTPathElement& element : expected[sub].first)
                if (!c.points || element.IsActive())
                    element.MoveTo(origin + (element.GetCenterPoint() - origin) * 1.5);
        }
        KestUndoStack* stack = StackOf(document);
        const int rows = stack->index();
        for (bool apply : {false, true}) {
            SCOPED_TRACE(apply ? "Return" : "Escape");
            CtrlT();
            ASSERT_TRUE(d->IsActive());
            EXPECT_EQ(d->GetTarget(), c.points ? TransformTarget::PathPoints : TransformTarget::Path);
            EXPECT_EQ(d->GetInitialRect(), c.frame);
            EXPECT_EQ(NodeAt(0), QPointF(origin));
            // Width and height are added by hand because QRect::bottomRight lies one less in each
            // direction than the edge where the node sits.
            EXPECT_EQ(NodeAt(4), QPointF(c.frame.topLeft() + QPoint(c.frame.width(), c.frame.height())));
            EXPECT_EQ(d->GetPointNodes().size(), c.points ? 2 : 0);
            Drag(SceneOf(document), NodeAt(4), origin + QPointF(c.frame.width(), c.frame.height()) * 1.5);
            // The path in the model changes during the drag already, so the preview can be read
            // before anything is applied.
            EXPECT_EQ(paths->GetPath(row), expected) << "the preview";
            if (c.points) {
                // The points at 140, 100 and 120, 130 lie 40, 0 and 20, 30 from the origin. Times
                // 1.5 that is 60, 0 and 30, 45, so 160, 100 and 130, 145.
                EXPECT_EQ(d->GetPointNodes()[0]->scenePos(), QPointF(160, 100));
                EXPECT_EQ(d->GetPointNodes()[1]->scenePos(), QPointF(130, 145));
            }
            Settle();
            Tap(apply ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_FALSE(d->IsActive());
            EXPECT_FALSE(document->GetLockState());
            EXPECT_EQ(ToolDifference(LayerOf(document), pixels), "") << "the layer is no target";
            if (!apply) {
                EXPECT_EQ(stack->index(), rows);
                EXPECT_EQ(PathBytes(paths->GetPath(row)), PathBytes(original));
            }
        }
        ASSERT_EQ(stack->index(), rows + 1);
        // The index was rows before the commit, so text(rows) is the row that was just pushed.
        EXPECT_EQ(stack->text(rows), QString::fromLatin1(c.row));
        EXPECT_EQ(paths->GetPath(row), expected);
        stack->undo();
        EXPECT_EQ(PathBytes(paths->GetPath(row)), PathBytes(original));
        stack->redo();
        EXPECT_EQ(paths->GetPath(row), expected);
        // Leaves the points mode again before the next document opens, and the signal below tells
        // the tool so.
        PathsOf(document)->SetPointsMode(false);
        emit document->FreeTransformForPoints(false);
    }
}

TEST_F(TransformToolTest, APathToolsPressStartsTheFrameAndItsDragMovesThePath)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
    KTPathsListModel* paths = document->GetPathListModel();
    const int row = AddPath(document, {{Polyline({{20, 20}, {60, 20}, {60, 40}}), KTPathsListModel::Replace}});
    // The event is built by hand because it travels as the argument of a signal: the path tool has
    // received the press, and the transform tool takes it over as the start of its own drag.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(30, 25));
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    emit document->FreeTransformForPathActivate(&press);
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetTarget(), TransformTarget::Path);
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseMove, QPointF(35, 28));
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseRelease, QPointF(35, 28));
    // The pointer went from 30, 25 to 35, 28, so the first point moves from 20, 20 to 25, 23. The
    // distance is counted from the press handed over above, although the scene itself saw none.
    EXPECT_EQ(paths->GetPath(row).first().first.first().GetCenterPoint(), QPointF(25, 23));
    Tap(Qt::Key_Return);
    EXPECT_EQ(StackOf(document)->text(StackOf(document)->index() - 1), QStringLiteral("Transform path"));
}

TEST_F(TransformToolTest, PathsWithoutExtentAreRefusedAndTurnsWithAPathCheckTheLayer)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(0, 0));
    KTPathsListModel* paths = document->GetPathListModel();
    // Records each time the reordering of layers is blocked or released. A refused start must not
    // end on a block.
    QSignalSpy blocks(WindowOf(document)->GetView(), &VLDocumentView::BlockLayerOrder);
    struct Case
    {
        const char* name;
        KTPath path;
        QList<int> subpaths;
        QString text;
    };
    // A single point has neither width nor height. Selected as part of a larger path it gives the
    // message about the part, and as the whole path the one about the empty rectangle.
    const QList<KTPathElement> dot = Polyline({{5, 5}});
    const Case cases[] = {
        {"a selected part without pixels",
         {{Polyline({{20, 20}, {60, 20}, {60, 40}}), KTPathsListModel::Replace}, {dot, KTPathsListModel::Unite}},
         {1},
         "Cannot transform the path.\nSelected part of the path does not contain any pixels."},
        {"a path without extent", {{dot, KTPathsListModel::Replace}}, {},
         "Cannot transform. Initial bounding rectangle is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        const int row = AddPath(document, c.path);
        PathsOf(document)->SelectSubpaths(c.subpaths);
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        CtrlT();
        EXPECT_FALSE(d->IsActive());
        EXPECT_FALSE(document->GetLockState());
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, c.text);
        // The refusal must leave the stored path as it was added.
        EXPECT_EQ(paths->GetPath(row), c.path);
        // Passes when no block was ever signalled, or when the last signal released it.
        EXPECT_TRUE(blocks.isEmpty() || !blocks.last().at(0).toBool()) << "the reorder block is lifted";
    }

    // A one-step turn acts on the layer even with a path selected, and checks
    // the layer's locks for it.
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    document->SetLayerLocks(1, KTDocumentInterface::FlagLockPosition);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    d->Rotate90CW();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot transform. Layer is locked."));
    EXPECT_EQ(stack->index(), rows);
    document->SetLayerLocks(1, 0);
    // With the lock removed the same call works, although a path is still selected; the size
    // changes from 60 x 40 to 40 x 60.
    d->Rotate90CW();
    EXPECT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(document->GetLayerRect(1).size(), QSize(40, 60));

    // No path selected: Ctrl+T frames the layer again (the refused
    // beginning left the tool's action unchecked).
    PathsOf(document)->clearSelection();
    EXPECT_EQ(d->GetEditEntries()[0]->text(), QStringLiteral("Free Transform\tCtrl+T"));
    EXPECT_FALSE(d->GetActivateAction()->IsChecked());
    CtrlT();
    ASSERT_TRUE(d->IsActive());
    EXPECT_EQ(d->GetTarget(), TransformTarget::Layer);
    Tap(Qt::Key_Escape);
}


// A drag never waits for a render that runs, and a Return or Escape that
// comes while the thread still renders waits for the render and then acts:
// the frame drag applies what it shows, the warp node drag gives the layer
// back. The render is held inside until the key has reached the tool's key
// slot.
// The Return that ended a dialog (opening the photo, the preferences) is
// pressed there and its release may never come back: the first Return
// after a drag still commits, once the dialog's end is known.
TEST_F(TransformToolTest, TheFirstReturnAfterADialogEndedByReturnCommits)
{
    KTDocumentInterface* document = Open(QSize(101, 51), QPoint(40, 30), ToolSmooth);
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    // Stands for the Return that closed a dialog: a press that reaches the hook with no release
    // after it.
    Key(Qt::Key_Return, true);
    QWidget blocked;
    QEvent unblocked(QEvent::WindowUnblocked);
    // Tells the hook that a window is usable again after a modal dialog. It is the sign on which a
    // key whose release went to the dialog may be given up as held.
    KestAppKeyHook::instance()->eventFilter(&blocked, &unblocked);
    CtrlT();
    ASSERT_TRUE(d->IsActive());
    QGraphicsScene* scene = SceneOf(document);
    Drag(scene, NodeAt(4), QPointF(161, 91));
    ASSERT_TRUE(d->IsChanged());
    Settle();
    Tap(Qt::Key_Return);
    EXPECT_FALSE(d->IsActive()) << "the first Return committed";
    EXPECT_EQ(stack->index(), rows + 1);
}

// Holds one render in the middle and lets the test drag and press a key meanwhile. Two semaphores
// steer this: running reports that the render has begun, gate lets it go on.
TEST_F(TransformToolTest, AKeyThatComesWhileARenderRunsWaitsForItAndActs)
{
    for (const bool warp : {false, true}) {
        SCOPED_TRACE(warp ? "warp node, Escape" : "corner, Return");
        KTDocumentInterface* document = Open(QSize(101, 51), QPoint(40, 30), ToolSmooth);
        const VLImageRGBA32 original = LayerOf(document);
        KestUndoStack* stack = StackOf(document);
        const int rows = stack->index();
        QSemaphore running;
        QSemaphore gate;
        // Shared between the render thread and the test, hence atomic. armed picks the one render
        // to hold, and ended tells whether it has gone on since.
        std::atomic<bool> armed{false};
        std::atomic<bool> ended{false};
        bool renderHeldAtKey = false;
        TransformationWorkObject::SetRenderHookForTesting([&] {
            // exchange clears the flag in the same step, so exactly one render is held and the
            // later ones pass straight through.
            if (!armed.exchange(false))
                return;
            running.release();
            // Only a hang ends this wait: the key lets the render go on.
            gate.tryAcquire(1, VLTest::Scaled(10000));
            ended = true;
        });
        // Connected ahead of the tool's slot: the render is still held when
        // the key is reported.
        const QMetaObject::Connection atKey =
            QObject::connect(KestAppKeyHook::instance(), &KestAppKeyHook::KeyPressed, qApp, [&](int) {
                // The test puts the token of running back before it sends the key, so one
                // available token together with ended still false shows that the render was held
                // when the key came.
                renderHeldAtKey = running.available() == 1 && !ended.load();
                // Lets the render go on before the tool's own slot runs. That slot waits for the
                // render, and without this release the two would wait for each other until the
                // time limit.
                gate.release();
            });
        // A failed ASSERT leaves the function at once, so the cleanup sits in a destructor. It is
        // declared after the semaphores and flags and is therefore destroyed before them, while
        // the hook and the connection that refer to them can still be removed.
        struct Cleanup
        {
            QMetaObject::Connection connection;
            QSemaphore& gate;
            ~Cleanup()
            {
                QObject::disconnect(connection);
                // Frees a render that may still be held when the test ends early.
                gate.release(2);
                TransformationWorkObject::SetRenderHookForTesting(nullptr);
            }
        } cleanup{atKey, gate};
        if (warp)
            d->GetEditEntries()[1]->trigger();
        else
            CtrlT();
        ASSERT_TRUE(d->IsActive());
        // Renders of the beginning are finished first. Armed earlier, the hook could catch one of
        // those and not the render of the drag.
        Settle();
        armed = true;
        QGraphicsScene* scene = SceneOf(document);
        if (warp) {
            // The release of a node's drag renders; the next node's drag
            // comes while that render runs.
            Drag(scene, NodeAt(5), NodeAt(5) + QPointF(6, 4));
            // From here the render is known to be inside the hook, so the drag below really runs
            // beside it.
            ASSERT_TRUE(running.tryAcquire(1, VLTest::Scaled(10000))) << "no render was held";
            Drag(scene, NodeAt(6), NodeAt(6) + QPointF(-5, 3));
        } else {
            // The first step of the corner's drag renders; the rest of the
            // drag comes while that render runs.
            const QPointF from = NodeAt(4);
            Mouse(scene, QEvent::GraphicsSceneMousePress, from);
            Mouse(scene, QEvent::GraphicsSceneMouseMove, from + QPointF(5, 2));
            ASSERT_TRUE(running.tryAcquire(1, VLTest::Scaled(10000))) << "no render was held";
            // The steps lie at 10, 4 and 15, 6 and 20, 8 from the start. The held render knows
            // only 5, 2, so the commit has to use a later state than the one being rendered.
            for (int i = 2; i <= 4; ++i)
                Mouse(scene, QEvent::GraphicsSceneMouseMove, from + QPointF(5, 2) * i);
            Mouse(scene, QEvent::GraphicsSceneMouseRelease, from + QPointF(20, 8));
        }
        running.release();
        // The drag never waited for the render.
        EXPECT_FALSE(ended.load());
        Tap(warp ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_TRUE(renderHeldAtKey);
        EXPECT_FALSE(d->IsActive());
        EXPECT_FALSE(document->GetLockState());
        if (warp) {
            EXPECT_EQ(stack->index(), rows);
            EXPECT_EQ(document->GetLayerRect(1), QRect(40, 30, 101, 51));
            EXPECT_EQ(ToolDifference(LayerOf(document), original), "");
        } else {
            ASSERT_EQ(stack->index(), rows + 1);
            EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform layer"));
            // The corner went 20 by 8 pixels: what the last step shows.
            EXPECT_EQ(document->GetLayerRect(1).width(), 121);
            EXPECT_NEAR(document->GetLayerRect(1).height(), 59, 1);
        }
    }
}

// The transform beside a tool of the tool box with a key and the document
// commands of the File menu.
class TransformToolKeysTest : public TransformToolTest
{
protected:
    void SetUp() override
    {
        // Calls the base of the parent class and skips the parent's own SetUp, which would load
        // the transform tool alone. The plugins are loaded together here, and TearDown is still
        // the inherited one.
        WorkshopTest::SetUp();
        FixtureSetup pencil;
        pencil.name = QStringLiteral("Pencil");
        pencil.id = QStringLiteral("{transform-keys-pencil}");
        pencil.position = 1;
        // The letter is what the tests press through ToolKey to choose the pencil.
        pencil.key = QStringLiteral("P");
        Load({Row(pencil), {"Document I/O", [] { return new VLDocumentIO; }}}, {{"Transform tool", [] {
                                  return new VLOldPluginWrapper(TransformationTool::Instance(),
                                                                QStringLiteral("Transform tool"),
                                                                QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
                              }}});
        tool = TransformationTool::Instance();
        d = tool->GetPrivate();
    }
    // The key as the toolkit's shortcut map delivers it: only an enabled
    // shortcut of the tool box reaches the hook.
    void ToolKey(const QKeySequence& key)
    {
        KToolBoxWidget* box = KToolBoxWidget::GetInstance();
        ASSERT_NE(box, nullptr);
        for (KTShortcut* shortcut : box->findChildren<KTShortcut*>()) {
            // A disabled shortcut is passed over and nothing is sent, just as the toolkit would
            // do. That is how a blocked tool key shows in the tests: the call returns and no tool
            // has changed.
            if (shortcut->Key() != key || !shortcut->IsEnabled())
                continue;
            QShortcutEvent event(shortcut->Key(), shortcut->ID());
            KestAppKeyHook::instance()->eventFilter(qApp, &event);
            return;
        }
    }
};

// A tool's key does not switch tools under a running transformation: the
// frame stays and the key works again once the transformation ends.
TEST_F(TransformToolKeysTest, ToolKeysDoNotSwitchToolsWhileATransformationRuns)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(10, 10));
    FixtureTool* pencil = Tool(QStringLiteral("Pencil"));
    ASSERT_NE(pencil, nullptr);
    ToolKey(QKeySequence(Qt::Key_P));
    ASSERT_TRUE(pencil->IsActive()) << "the key selects the tool";

    // The unchanged frame is tried too, since it could be left without a question; the key must do
    // nothing in that case either.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        CtrlT();
        ASSERT_TRUE(d->IsActive());
        if (changed) {
            Drag(SceneOf(document), NodeAt(4), NodeAt(4) + QPointF(10, 5));
            Settle();
        }
        ToolKey(QKeySequence(Qt::Key_P));
        EXPECT_TRUE(d->IsActive());
        EXPECT_TRUE(document->GetLockState());
        EXPECT_FALSE(pencil->IsActive());
        // The key is simply held back: the tool does not ask whether to apply, unlike when it is
        // left by other ways.
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        Tap(Qt::Key_Escape);
        ASSERT_FALSE(d->IsActive());
        // The same key is sent after the end of the transformation, which shows that the shortcut
        // was enabled again and not lost.
        ToolKey(QKeySequence(Qt::Key_P));
        EXPECT_TRUE(pencil->IsActive()) << "the key works again";
    }
}

// A document command the running transformation holds back (its document is
// locked) asks first, as leaving the tool does: Apply or Do not apply ends
// the transformation and the command runs; Return back keeps the frame and
// runs nothing. An unchanged frame just ends.
TEST_F(TransformToolKeysTest, SaveAsUnderARunningTransformationEndsItFirstThenRuns)
{
    KTDocumentInterface* document = Open(QSize(60, 40), QPoint(10, 10));
    QAction* saveAs = VLMenuManager::GetAction(VLMenuManager::FileMenu, 7);
    ASSERT_NE(saveAs, nullptr);
    // The action is fetched by its place in the menu; checking its shortcut makes sure that it is
    // the expected one.
    ASSERT_EQ(saveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    const int rows = StackOf(document)->index();
    const struct
    {
        const char* what;
        bool changed;
        // The value -1 marks the row where no box is expected, so no answer is stored for it.
        int answer;
        bool asked;
        bool staysActive;
        int newRows;
    } cases[] = {
        {"unchanged", false, -1, false, false, 0},
        {"Return back", true, KTMessageBox::Cancel, true, true, 0},
        {"Do not apply", true, KTMessageBox::No, true, false, 0},
        {"Apply", true, KTMessageBox::Yes, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        if (!d->IsActive())
            CtrlT();
        ASSERT_TRUE(d->IsActive());
        if (c.changed) {
            Drag(SceneOf(document), NodeAt(4), NodeAt(4) + QPointF(10, 5));
            Settle();
            KTKernelTesting::AnswerMessageBox(c.answer);
        }
        // The action is disabled while the document is locked, so its shortcut alone could not
        // start it. The key sequence below has to go through the hook to reach the command.
        EXPECT_FALSE(saveAs->isEnabled());
        QSignalSpy ran(saveAs, &QAction::triggered);
        // The modifiers are pressed as keys of their own, since Key sends no modifier flags, and
        // are released in reverse order so the next row starts with none held.
        Key(Qt::Key_Control);
        Key(Qt::Key_Shift);
        Tap(Qt::Key_S);
        Key(Qt::Key_Shift, false);
        Key(Qt::Key_Control, false);
        // A command put off until the transformation has ended may wait in the event queue, so the
        // queue is delivered before the counts are read.
        QCoreApplication::sendPostedEvents();
        const QList<KTKernelTesting::MessageBoxCall> asked = KTKernelTesting::MessageBoxCalls();
        ASSERT_EQ(asked.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked[0].text, QStringLiteral("Transformation has not been applied.\nHow do you want to proceed?"));
        }
        EXPECT_EQ(d->IsActive(), c.staysActive);
        EXPECT_EQ(document->GetLockState(), c.staysActive);
        // The command runs once when the frame has ended, whether it was applied, dropped or
        // unchanged, and not at all after Return back.
        EXPECT_EQ(ran.count(), c.staysActive ? 0 : 1);
        EXPECT_EQ(StackOf(document)->index(), rows + c.newRows);
    }
}

// A transformation as a user makes one after another, and right after each
// Ctrl+Z and quick pairs of Ctrl+Shift+Z and Ctrl+Z: applied with Enter
// first, or still open. An open transformation is applied before the
// history moves, so the undo takes back that transformation and nothing
// else; once the program is idle the view shows what the document holds.
// On the whole layer and on a selected part of it.
TEST_F(TransformToolTest, QuickUndoAndRedoAfterATransformationTakeBackThatTransformationAlone)
{
    // The window needs a real size and has to be shown, because the test compares what the view
    // paints and not just the stored layers.
    top->resize(1000, 800);
    top->show();
    struct Case
    {
        const char* what;
        bool part;
        bool open;
    };
    const Case cases[] = {
        {"layer, applied", false, false},
        {"layer, open", false, true},
        {"part, applied", true, false},
        {"part, open", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTDocumentInterface* document = Open(QSize(100, 80), QPoint(50, 50));
        VLImageRGBA32 white(400, 300);
        white.Fill(KTRGBA32i(0xFFFFFFFFu));
        // A white layer the size of the document joins the picture, so the comparison of the
        // canvas covers a blend of two layers. Layer 1 is selected again afterwards, as it is the
        // one to transform.
        ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("White"), white));
        SelectRow(document, 0);
        if (c.part) {
            VLImageRGBA32 mask(40, 40);
            mask.Fill(KTRGBA32i(0xFFFFFFFFu));
            // The selected part covers 60, 60 to 100, 100 of the document. The drag below starts
            // at 70, 72, inside it and also inside the whole layer.
            document->SetSelectionMask(mask, QPoint(60, 60));
        }
        document->BlendAll();
        VLDocumentView* view = WindowOf(document)->GetView();
        // At a factor of 1 a document pixel is a screen pixel, so no scaling of the view gets into
        // the comparison.
        view->SetFactor(1.0, QPointF(200, 150));
        // The outline is no picture of the document.
        view->EnableSelectionAnts(false);
        KestUndoStack* stack = StackOf(document);
        // Drags inside the frame, away from its nodes and its centre.
        CtrlT();
        ASSERT_TRUE(d->IsActive());
        Drag(SceneOf(document), QPointF(70, 72), QPointF(90, 82));
        Settle();
        d->ApplyClicked();
        // The state every round has to return to. It is taken after a first transformation, so an
        // undo that goes one row too far shows up as a different picture or index.
        const VLImageRGBA32 afterFirst = LayerOf(document);
        const QRect placed = document->GetLayerRect(1);
        const int row = stack->index();
        // Three rounds with five quick pairs of redo and undo, then one with the undo alone.
        for (int pairs : {5, 5, 5, 0}) {
            SCOPED_TRACE(pairs);
            CtrlT();
            ASSERT_TRUE(d->IsActive());
            // The first drag moved the frame by 20 and 10, so the new start lies inside it for the
            // layer and for the part, away from the centre.
            Drag(SceneOf(document), QPointF(92, 87), QPointF(110, 100));
            if (!c.open)
                d->ApplyClicked();
            // In the open rows this undo meets a running transformation. It is applied first and
            // then taken back, so the index returns to row and a redo is possible, just as in the
            // applied rows.
            stack->undo();
            for (int i = 0; i < pairs; ++i) {
                stack->redo();
                stack->undo();
            }
            EXPECT_FALSE(d->IsActive());
            EXPECT_EQ(stack->index(), row);
            EXPECT_TRUE(stack->canRedo());
            // The rectangle and the pixels are checked apart: a move that is not fully undone can
            // leave the right picture in the wrong place.
            EXPECT_EQ(document->GetLayerRect(1), placed);
            EXPECT_TRUE(LayerOf(document) == afterFirst);
            const QString difference = CanvasDifference(document, view);
            EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
            // Whatever the case left open ends before the next round.
            if (d->IsActive())
                d->ResetClicked();
        }
        // Answers the question that closing the changed document may ask, so the test does not
        // wait at a box.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        main->GetDocumentArea()->CloseDocument(WindowOf(document));
        // Deferred deletes are handled by an event loop, which the test does not run. Delivering
        // them here removes the closed window before the next row opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
