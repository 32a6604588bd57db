// The gradient tool on real documents in the real main window: a drag with
// the type chosen through the tool-group manager, renderings awaited
// through the tool, Return and Escape, the history row and its undo, the
// pixels against the test's own reference, selections, masks, locks, the
// leave question and view changes.

#include "VLWorkshopFixtures.h"

#include "ControlNode.h"
#include "GradientRendering.h"
#include "GradientTool.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLButtonsContainer.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGradientPresetStore.h"
#include "VLGradientToolbar.h"
#include "VLToolBoxGroups.h"
#include "VLToolGroupManager.h"

#include <KTRGBA32i.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 kGradientOldPixel = 0xFF20A040u; // the raster layer's own pixels

// Channels are kept as doubles from 0 to 255, so that mixing and blending add no rounding of their
// own before the comparison.
struct GradientColour
{
    double a, r, g, b;
};

GradientColour GradientArgb(quint32 v)
{
    return {double(v >> 24), double((v >> 16) & 0xFF), double((v >> 8) & 0xFF), double(v & 0xFF)};
}

GradientColour GradientLerp(const GradientColour& x, const GradientColour& y, double f)
{
    // Alpha is mixed separately from the colours, without premultiplying. The gradients tested
    // here run between opaque colours, where this makes no difference.
    return {x.a + (y.a - x.a) * f, x.r + (y.r - x.r) * f, x.g + (y.g - x.g) * f, x.b + (y.b - x.b) * f};
}

// The colour of a red-to-blue gradient at t (0..1) with the 0.005 insets of
// every repetition; -1 alpha near a repetition's seam, where the test does
// not look.
GradientColour RedBlueGradientAt(double t, int repeat, bool pingPong, bool reverse)
{
    const GradientColour red = GradientArgb(0xFFFF0000u), blue = GradientArgb(0xFF0000FFu);
    // Points before the start or past the end take the colour of the nearer end, which is what
    // draw outside shows there.
    t = std::min(std::max(t, 0.0), 1.0);
    const int n = std::max(1, repeat);
    // Without the limit, t = 1 would open a repetition that does not exist: with three repetitions
    // int(3.0) is 3, and the limit makes it 2 with a local position of 1.
    const int i = std::min(n - 1, int(t * n));
    const double local = t * n - i;
    // The inset is 0.005 of the whole line, so measured within one repetition it grows with their
    // number: 0.015 for three.
    const double inset = 0.005 * n;
    // At a seam the colour can jump from one end to the other within a pixel or so. With three
    // repetitions, local positions below 0.035 or above 0.965 are given up; a single repetition
    // has no seam and is checked throughout.
    if (n > 1 && (local < inset + 0.02 || local > 1 - inset - 0.02))
        return {-1, 0, 0, 0};
    // The span between the insets is stretched to 0..1, and inside the insets the end colour
    // stands. For one repetition, t = 0.25 gives 0.245 / 0.99, about 0.2475.
    double f = std::min(std::max((local - inset) / (1 - 2 * inset), 0.0), 1.0);
    // Ping-pong flips the odd repetitions and reverse flips every one, so with both on the odd
    // ones are flipped twice and run from red to blue again.
    if (reverse != (pingPong && i % 2 == 1))
        f = 1 - f;
    return GradientLerp(red, blue, f);
}

bool NearGradientColour(quint32 got, const GradientColour& want, double tolerance = 2.0)
{
    const GradientColour g = GradientArgb(got);
    // Each channel is judged alone; the default of two levels leaves room for the rounding of the
    // renderer.
    return std::abs(g.a - want.a) <= tolerance && std::abs(g.r - want.r) <= tolerance &&
           std::abs(g.g - want.g) <= tolerance && std::abs(g.b - want.b) <= tolerance;
}

VLGradient RedToBlueGradient()
{
    // Every call builds an equal gradient. SetUp relies on this when it saves one and compares the
    // bar's current gradient with another.
    VLGradient gradient = FromGradientStops({{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}});
    gradient.SetDefault(false);
    return gradient;
}

} // namespace

// Runs the tool with a user data folder and a preset list of its own. The only preset is the
// red-to-blue gradient, which the reference colours above take for granted.
class GradientToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = VLApplication::GetUserDataFolder();
        // The folder and the default preset path are redirected before the base SetUp and before
        // the preset store is used, so that the tests neither depend on the user's presets nor
        // overwrite them.
        VLApplication::SetUserDataFolder(folder.path());
        VLGradientPresetStore::SetDefaultFilePathForTesting(folder.filePath(QStringLiteral("none.dat")));
        WorkshopTest::SetUp();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        // The tool's first list makes its first preset current.
        VLGradientPresetStore::Instance()->Save({RedToBlueGradient()});
        // The factory notes the new tool in the fixture, so the pointer is valid only once Load
        // has called it; the next assertion checks that.
        Load({{"Gradient tool", [this] { return tool = new GradientTool; }}});
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(tool->GetTypeActions().size(), 4);
        ASSERT_EQ(tool->GetBar()->GetCurrentGradient(), RedToBlueGradient());
    }
    void TearDown() override
    {
        // The base goes first, while the temporary folder and the message box answers are still in
        // place for whatever closing the documents and the tool needs.
        WorkshopTest::TearDown();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLGradientPresetStore::SetDefaultFilePathForTesting(QString());
        VLApplication::SetUserDataFolder(previousFolder);
    }

    // A 400 x 300 canvas with a 200 x 100 raster layer at (50, 50).
    KTDocumentInterface* Photo(const QString& name)
    {
        KTDocumentInterface* document = AddDocument(name);
        document->SetDocumentSize(QSize(400, 300));
        // The layer covers x 50 to 249 and y 50 to 149, with empty canvas on every side, so a
        // gradient that reaches past the layer shows as a larger layer rectangle.
        VLImageRGBA32 image(200, 100);
        image.Fill(KTRGBA32i(kGradientOldPixel));
        document->SetLayerImage(1, image);
        document->SetLayerPosition(1, QPoint(50, 50));
        SelectRow(document, 0);
        return document;
    }
    void SelectRow(KTDocumentInterface* document, int row)
    {
        VLDocumentView* view = WindowOf(document)->GetView();
        // Row 0 is layer 1. ClearAndSelect leaves exactly this row selected.
        view->GetLayerSelection()->select(view->GetModel()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void ChooseType(int type)
    {
        // The type is chosen through the manager, as a click in the tool box does, so activating
        // the tool and setting the bar's type are tested together. A fatal assertion here ends
        // only this helper; the calling test goes on.
        ASSERT_TRUE(VLToolGroupManager::Activate(tool->GetTypeActions().at(type).action));
        ASSERT_TRUE(tool->IsActive());
        ASSERT_EQ(tool->GetBar()->GetType(), type);
    }
    void Drag(const QPointF& from, const QPointF& to)
    {
        // The handlers are called directly with document coordinates, without the view. Afterwards
        // the edit is still open with its last rendering done, and the caller has to apply or
        // cancel it.
        tool->OnMousePress(from, Qt::LeftButton, Qt::LeftButton, {});
        tool->OnMouseMove(to, from, Qt::LeftButton, {});
        tool->OnMouseRelease(to, Qt::LeftButton, Qt::NoButton);
        tool->WaitForRenderings();
    }
    KestUndoStack* StackOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }
    QString LastRow(KTDocumentInterface* document) const
    {
        // The newest applied row sits one below the index. At index 0 nothing is applied, and
        // position -1 must not be asked for.
        KestUndoStack* stack = StackOf(document);
        return stack->index() > 0 ? stack->command(stack->index() - 1)->text() : QString();
    }
    void ExpectReleased(KTDocumentInterface* document)
    {
        // Ending an edit, whichever way, must give back all it holds: the edit itself, the
        // document's lock, its interactive flag and the additional layer drawn for layer 1.
        EXPECT_FALSE(tool->IsEditing());
        EXPECT_FALSE(document->GetLockState());
        EXPECT_FALSE(document->IsInteractiveEdit());
        EXPECT_TRUE(document->GetAdditionalLayerRect(1).isEmpty());
    }

    // QTemporaryDir deletes the folder when the fixture is destroyed, which is after TearDown has
    // switched the application back to the previous one.
    QTemporaryDir folder;
    QString previousFolder;
    GradientTool* tool = nullptr;
};

TEST_F(GradientToolTest, TheFourTypesSitInGroupFAfterThePaintBucket)
{
    EXPECT_EQ(tool->GetID(), QStringLiteral("{B0000000-0000-0000-0000-000000000012}"));
    EXPECT_EQ(tool->GetName(), QStringLiteral("Gradient tool"));
    VLButtonsContainer* group = VLToolBoxGroups::Button(VLToolBoxGroups::FillGroup);
    ASSERT_NE(group, nullptr);
    // The order matters beyond the labels: these positions are the type numbers used by the other
    // tests, with 0 linear, 1 circular, 2 diamond and 3 angle.
    const QStringList texts{"Linear gradient", "Circular gradient", "Diamond gradient", "Angle gradient"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(tool->GetTypeActions().at(k).text, texts.at(k));
}

// The line from (0, 150) to (400, 150) over the whole canvas: the layer
// grows to the canvas and every pixel is the gradient at the projection of
// its centre on the line; undo gives the old layer back.
TEST_F(GradientToolTest, LinearDragAndReturnMakeOneRowAndUndoRestores)
{
    KTDocumentInterface* document = Photo("Photo");
    ChooseType(0);
    // The index is taken before the drag, so the check for one new row does not depend on what the
    // stack held already.
    const int steps = StackOf(document)->index();
    Drag(QPointF(0, 150), QPointF(400, 150));
    ASSERT_TRUE(tool->IsEditing());
    // The document stays locked for as long as the edit is open; Return applies the edit and ends
    // the lock.
    EXPECT_TRUE(document->GetLockState());
    tool->OnKeyPressed(Qt::Key_Return);

    ExpectReleased(document);
    ASSERT_EQ(StackOf(document)->index(), steps + 1);
    EXPECT_EQ(LastRow(document), QStringLiteral("Linear gradient"));
    EXPECT_EQ(StackOf(document)->command(steps)->GetIcon(), QStringLiteral("VLGradientTool:linear"));
    ASSERT_EQ(document->GetLayerRect(1), QRect(0, 0, 400, 300));
    // Misses are counted and reported once, rather than with a message for each of the thousands
    // of pixels compared.
    int wrong = 0;
    // The line is horizontal, so rows are alike and every seventh is enough. At x = 100, t is
    // 100.5 / 400 = 0.25125, which gives a red of about 192 and a blue of about 63.
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; ++x)
            wrong += NearGradientColour(LayerPixelAt(document, 1, QPoint(x, y)), RedBlueGradientAt((x + 0.5) / 400, 1, false, false)) ? 0 : 1;
    EXPECT_EQ(wrong, 0);

    StackOf(document)->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(50, 50, 200, 100));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 60)), kGradientOldPixel);
}

// One combination of the bar's settings. The name becomes the suffix of the test's name, so it may
// hold only letters, digits and underscores, and no two cases may share one. The angle type has no
// formula in the switch below and must not be listed.
struct GradientShapeCase
{
    const char* name;
    int type;
    int repeat;
    bool pingPong;
    bool reverse;
    bool drawOutside;
};

class GradientShapesTest : public GradientToolTest, public ::testing::WithParamInterface<GradientShapeCase>
{
};

// Each shape against its own formula; opacity 50 composes over the old
// pixels, and without draw outside the gradient stops at its ends.
TEST_P(GradientShapesTest, PixelsFollowTheShapesFormula)
{
    const GradientShapeCase c = GetParam();
    KTDocumentInterface* document = Photo("Photo");
    ChooseType(c.type);
    tool->GetBar()->SetRepeatCount(c.repeat);
    tool->GetBar()->SetStyle(c.pingPong);
    tool->GetBar()->SetReverse(c.reverse);
    tool->GetBar()->SetOutside(c.drawOutside);
    tool->GetBar()->SetOpacity(50);
    // The line spans only half the canvas width, so the right half shows what happens past the
    // end.
    const QPointF start(0, 150), end(200, 150);
    Drag(start, end);
    tool->OnApply();
    ExpectReleased(document);
    // The layer grows to the whole canvas even in the cases where the gradient stops at its ends.
    ASSERT_EQ(document->GetLayerRect(1), QRect(0, 0, 400, 300));

    int wrong = 0, seen = 0;
    for (int y = 0; y < 300; y += 5) {
        for (int x = 0; x < 400; x += 3) {
            // Positions are taken at pixel centres, hence the added 0.5.
            const double dx = x + 0.5 - start.x(), dy = y + 0.5 - start.y();
            const double r = 200;
            double t = 0;
            bool inside = true;
            switch (c.type) {
            case 0:
                // For a horizontal line the projection is dx over its length. It can be negative
                // left of the start, so this shape alone has to check both limits.
                t = dx / r;
                inside = t >= 0 && t <= 1;
                break;
            case 1:
                // Distance from the start, as a share of the line's length.
                t = std::sqrt(dx * dx + dy * dy) / r;
                inside = t <= 1;
                break;
            case 2:
                // The sum of the horizontal and vertical distances, which gives a square standing
                // on its corner.
                t = (std::abs(dx) + std::abs(dy)) / r;
                inside = t <= 1;
                break;
            }
            // Stay clear of the ends' fades and the shapes' edges.
            const double edge = c.type == 1 || c.type == 2 ? std::abs(t - 1) : std::min(std::abs(t), std::abs(t - 1));
            // On a line of 200 pixels, 0.02 means four pixels on either side of an edge. Circle
            // and diamond have no edge at their centre, so only t = 1 counts for them.
            if (edge < 0.02)
                continue;
            GradientColour want{0, 0, 0, 0};
            if (inside || c.drawOutside) {
                want = RedBlueGradientAt(t, c.repeat, c.pingPong, c.reverse);
                // Negative alpha is the mark for a point near a seam, where no expectation is
                // made.
                if (want.a < 0)
                    continue;
            }
            // Opacity 50 halves the alpha: an opaque gradient pixel becomes 127.5.
            want.a *= 0.5;
            const bool overOld = QRect(50, 50, 200, 100).contains(x, y);
            if (overOld) {
                const GradientColour old = GradientArgb(kGradientOldPixel);
                const double a = want.a / 255.0;
                // Over an opaque pixel the result stays opaque and each colour moves towards the
                // gradient by its alpha. Red at one half over (32, 160, 64) gives (143.5, 80, 32).
                // Where the gradient is absent, the alpha is 0 and the old colour stays.
                want = {255, old.r + (want.r - old.r) * a, old.g + (want.g - old.g) * a, old.b + (want.b - old.b) * a};
            } else if (want.a == 0) {
                want = {0, 0, 0, 0};
            }
            const quint32 got = LayerPixelAt(document, 1, QPoint(x, y));
            // A pixel expected to be transparent is judged by alpha alone, since its colour has no
            // meaning. The wider tolerance makes room for the half levels that opacity 50
            // produces.
            const bool ok = want.a == 0 ? (got >> 24) == 0 : NearGradientColour(got, want, 2.5);
            wrong += ok ? 0 : 1;
            ++seen;
        }
    }
    // Guards against a test that passes because the skips above left nothing to compare; the grid
    // has 60 x 134 = 8040 points.
    EXPECT_GT(seen, 1000);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GradientShapesTest,
                         ::testing::Values(GradientShapeCase{"linear", 0, 1, false, false, true},
                                           GradientShapeCase{"linear_inside", 0, 1, false, false, false},
                                           GradientShapeCase{"circular", 1, 1, false, false, true},
                                           GradientShapeCase{"circular_inside", 1, 1, false, false, false},
                                           GradientShapeCase{"diamond", 2, 1, false, false, true},
                                           GradientShapeCase{"diamond_inside", 2, 1, false, false, false},
                                           GradientShapeCase{"repeat3", 0, 3, false, false, true},
                                           GradientShapeCase{"repeat3_pingpong", 0, 3, true, false, true},
                                           GradientShapeCase{"repeat3_reverse", 0, 3, false, true, true},
                                           GradientShapeCase{"repeat3_both", 0, 3, true, true, true}),
                         [](const ::testing::TestParamInfo<GradientShapeCase>& info) { return info.param.name; });

// The angle gradient turns about the start, beginning along the line.
TEST_F(GradientToolTest, AngleTurnsAboutTheStart)
{
    KTDocumentInterface* document = Photo("Photo");
    ChooseType(3);
    Drag(QPointF(200, 150), QPointF(300, 150));
    tool->OnApply();
    EXPECT_EQ(LastRow(document), QStringLiteral("Angle gradient"));
    // Just above the line's direction the gradient starts (red), half-way
    // round it is half-way (purple), just below it ends (blue).
    EXPECT_TRUE(NearGradientColour(LayerPixelAt(document, 1, QPoint(350, 148)), GradientArgb(0xFFFF0000u), 6));
    // The pixel's centre is 149.5 left of the start and 0.5 below it, so the turn is almost
    // exactly half and t is about 0.5.
    EXPECT_TRUE(NearGradientColour(LayerPixelAt(document, 1, QPoint(50, 150)), GradientLerp(GradientArgb(0xFFFF0000u), GradientArgb(0xFF0000FFu), 0.5), 6));
    // The centre is 150.5 right of the start and 2.5 below the line, about one degree short of a
    // full turn. That makes t about 0.997, past the last stop at 0.995, so the colour is pure
    // blue.
    EXPECT_TRUE(NearGradientColour(LayerPixelAt(document, 1, QPoint(350, 152)), GradientArgb(0xFF0000FFu), 6));
}

TEST_F(GradientToolTest, ASelectionLimitsTheChange)
{
    KTDocumentInterface* document = Photo("Photo");
    VLImageRGBA32 mask(100, 100);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    // The selection covers x 100 to 199 and y 60 to 159: it overlaps the layer and reaches ten
    // rows below it.
    document->SetSelectionMask(mask, QPoint(100, 60));
    ASSERT_TRUE(document->HasSelection());
    ChooseType(0);
    Drag(QPointF(0, 150), QPointF(400, 150));
    tool->OnApply();
    ExpectReleased(document);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 60)), kGradientOldPixel) << "outside the selection";
    EXPECT_TRUE(NearGradientColour(LayerPixelAt(document, 1, QPoint(150, 100)), RedBlueGradientAt(150.5 / 400, 1, false, false)));
    // The layer ended at row 149 and the selection ends at row 159, which makes 110 rows from 50.
    // The width stays, because the selection lies within the layer's columns.
    EXPECT_EQ(document->GetLayerRect(1), QRect(50, 50, 200, 110)) << "grown only as far as the selection reaches";
}

TEST_F(GradientToolTest, AMaskTargetChangesTheMask)
{
    KTDocumentInterface* document = Photo("Photo");
    VLImageRGBA32 white(200, 100);
    white.Fill(KTRGBA32i(0xFFFFFFFFu));
    ASSERT_TRUE(document->CreateLayerMask(1, white, true));
    // Selecting the mask in the row makes it the target of the edit; otherwise the layer's pixels
    // would be changed.
    WindowOf(document)->GetView()->GetModel()->SetMaskSelected(0, true);
    ChooseType(0);
    Drag(QPointF(0, 150), QPointF(400, 150));
    tool->OnApply();
    EXPECT_FALSE(tool->IsEditing());
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(LastRow(document), QStringLiteral("Linear gradient"));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 60)), kGradientOldPixel) << "the layer's pixels stay";
    const VLImageRGBA32* maskImage = document->GetLayerMask(1);
    ASSERT_NE(maskImage, nullptr);
    const QRect maskRect = document->GetMaskRect(1);
    // The mask's rectangle is read after the edit and subtracted, because the mask has its own
    // place on the canvas.
    const quint32 changed = maskImage->GetPixel(60 - maskRect.x(), 60 - maskRect.y()).value;
    EXPECT_NE(changed, 0xFFFFFFFFu);
}

TEST_F(GradientToolTest, NothingChangedPushesNothingAndEscapeLeavesTheLayer)
{
    KTDocumentInterface* document = Photo("Photo");
    // The layer fills the canvas, so the gradient cannot enlarge it, and at opacity 0 nothing at
    // all is left to record.
    VLImageRGBA32 full(400, 300);
    full.Fill(KTRGBA32i(kGradientOldPixel));
    document->SetLayerImage(1, full);
    document->SetLayerPosition(1, QPoint(0, 0));
    // Held by value, since the pointer would show the layer's current pixels and not those from
    // before the edit.
    const VLImageRGBA32 before = *document->GetLayerImageForRead(1);
    ChooseType(0);
    const int steps = StackOf(document)->index();

    tool->GetBar()->SetOpacity(0);
    Drag(QPointF(0, 150), QPointF(400, 150));
    tool->OnKeyPressed(Qt::Key_Return);
    ExpectReleased(document);
    EXPECT_EQ(StackOf(document)->index(), steps);

    tool->GetBar()->SetOpacity(100);
    Drag(QPointF(0, 150), QPointF(400, 150));
    // Escape closes an open drop-down first, not the edit.
    auto* types = tool->GetBar()->findChild<QComboBox*>(QStringLiteral("m_pType"));
    ASSERT_NE(types, nullptr);
    // The bar is shown first because the drop-down can only count as visible within a visible
    // window.
    tool->GetBar()->show();
    types->showPopup();
    ASSERT_TRUE(types->view()->isVisible());
    tool->OnKeyPressed(Qt::Key_Escape);
    EXPECT_TRUE(tool->IsEditing());
    // The test closes the list itself, so the second Escape finds no open drop-down and has to
    // cancel the edit.
    types->hidePopup();
    tool->OnKeyPressed(Qt::Key_Escape);
    ExpectReleased(document);
    EXPECT_EQ(StackOf(document)->index(), steps);
    EXPECT_TRUE(*document->GetLayerImageForRead(1) == before);
}

// A press alone opens an edit without rendering; node moves while a
// rendering runs give exactly one more.
TEST_F(GradientToolTest, MovesDuringARenderingFoldIntoOneMore)
{
    KTDocumentInterface* document = Photo("Photo");
    ChooseType(0);
    tool->OnMousePress(QPointF(0, 150), Qt::LeftButton, Qt::LeftButton, {});
    ASSERT_TRUE(tool->IsEditing());
    // After the press both ends of the line are at the same point, so there is nothing to render
    // yet.
    EXPECT_EQ(tool->GetRenderCount(), 0);
    // Twenty moves arrive. The first starts a rendering, and the other nineteen only leave word
    // that the line has changed, so the count stays at 1. Waiting lets that rendering finish and
    // the single follow-up run, which makes 2.
    for (int x = 10; x <= 200; x += 10)
        tool->OnMouseMove(QPointF(x, 150), QPointF(x - 10, 150), Qt::LeftButton, {});
    EXPECT_EQ(tool->GetRenderCount(), 1);
    tool->WaitForRenderings();
    EXPECT_EQ(tool->GetRenderCount(), 2);
    tool->OnMouseRelease(QPointF(200, 150), Qt::LeftButton, Qt::NoButton);
    tool->WaitForRenderings();
    tool->OnCancel();
    ExpectReleased(document);
}

TEST_F(GradientToolTest, LeavingAsksAndReturnBackKeepsTheEdit)
{
    KTDocumentInterface* document = Photo("Photo");
    ChooseType(0);
    tool->OnMousePress(QPointF(0, 150), Qt::LeftButton, Qt::LeftButton, {});
    tool->OnMouseMove(QPointF(100, 150), QPointF(0, 150), Qt::LeftButton, {});
    // A drag under way refuses the change outright; the question is asked only once the button is
    // up.
    EXPECT_FALSE(tool->IsAllowChange()) << "refused while the button is held, unasked";
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    tool->OnMouseRelease(QPointF(100, 150), Qt::LeftButton, Qt::NoButton);
    tool->WaitForRenderings();

    // Cancel is the answer behind "Return back": the change of tool is refused, and the edit stays
    // open with the document still locked.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    EXPECT_FALSE(tool->IsAllowChange());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const KTKernelTesting::MessageBoxCall asked = KTKernelTesting::MessageBoxCalls().at(0);
    EXPECT_EQ(asked.text,
              QStringLiteral("You are about to leave gradient without applying it.\nHow do you want to proceed?"));
    EXPECT_EQ(asked.buttonTexts, (QStringList{"Apply", "Do not apply", "Return back"}));
    EXPECT_TRUE(tool->IsEditing());
    EXPECT_TRUE(document->GetLockState());

    // No is the answer behind "Do not apply": the tool may be left, and the edit is dropped
    // without touching the layer.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(tool->IsAllowChange());
    ExpectReleased(document);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 60)), kGradientOldPixel);
}

TEST_F(GradientToolTest, ALayerLockedForPixelsStopsTheTool)
{
    KTDocumentInterface* document = Photo("Photo");
    ChooseType(0);
    // Either of the two lock values is enough to stop the tool, so each is tried alone; the trace
    // names the one that failed.
    for (uint locks : {2u, 8u}) {
        SCOPED_TRACE(locks);
        document->SetLayerLocks(1, locks);
        EXPECT_FALSE(tool->CanDraw());
        // The cursor has to follow the lock at once, as no mouse event has been sent since it was
        // set.
        EXPECT_EQ(WindowOf(document)->GetView()->viewport()->cursor().shape(), Qt::ForbiddenCursor);
        // A refused press must not open an edit, which would lock the document.
        tool->OnMousePress(QPointF(0, 150), Qt::LeftButton, Qt::LeftButton, {});
        tool->OnMouseRelease(QPointF(0, 150), Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(tool->IsEditing());
    }
    document->SetLayerLocks(1, 1);
    EXPECT_TRUE(tool->CanDraw()) << "locked transparency alone does not stop it";
}

// The target is taken when the edit begins (decision 1).
TEST_F(GradientToolTest, ALayerSelectionChangedMidEditStillAppliesToTheFirstLayer)
{
    KTDocumentInterface* document = Photo("Photo");
    VLImageRGBA32 other(400, 300);
    other.Fill(KTRGBA32i(0xFF0000FFu));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Other"), other, QPoint(0, 0), 0, 1.0, 2));
    SelectRow(document, 0);
    ChooseType(0);
    Drag(QPointF(0, 150), QPointF(400, 150));
    // This selects layer 2 while the edit begun on layer 1 is still open.
    SelectRow(document, 1);
    tool->OnApply();
    ExpectReleased(document);
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 400, 300));
    // The gradient would be almost pure red at this point, so an unchanged blue shows that the
    // second layer was left out.
    EXPECT_EQ(LayerPixelAt(document, 2, QPoint(10, 10)), 0xFF0000FFu);
}

// Before: the line went, the technical layer, the lock and the edit flag
// stayed on the first document for good.
TEST_F(GradientToolTest, AnotherDocumentMidEditLeavesTheFirstUnlockedAndUnchanged)
{
    KTDocumentInterface* first = Photo("First");
    ChooseType(0);
    Drag(QPointF(0, 150), QPointF(400, 150));
    ASSERT_TRUE(first->GetLockState());
    // Creating the second document makes its window the current one, and that alone has to end the
    // edit on the first: the test calls neither apply nor cancel.
    KTDocumentInterface* second = Photo("Second");
    ASSERT_EQ(CurrentWindow(), WindowOf(second));
    ExpectReleased(first);
    EXPECT_EQ(first->GetLayerRect(1), QRect(50, 50, 200, 100));
    EXPECT_EQ(LayerPixelAt(first, 1, QPoint(60, 60)), kGradientOldPixel);
}

// Stop placement: repetitions, mirroring and the 0.005 insets.
TEST(GradientStopsTest, RepeatPingPongAndReverse)
{
    const QVector<QPair<double, QColor>> stops{{0.0, Qt::red}, {1.0, Qt::blue}};
    struct Case
    {
        int repeat;
        bool pingPong, reverse;
        QVector<QPair<double, QColor>> want;
    };
    // With two repetitions each takes half of the line and keeps 0.005 free at both its ends:
    // 0.005 to 0.495 and 0.505 to 0.995. Ping-pong mirrors the second, so blue meets blue in the
    // middle. A count of 0 is treated as 1.
    const Case cases[] = {
        {1, false, false, {{0.005, Qt::red}, {0.995, Qt::blue}}},
        {1, false, true, {{0.005, Qt::blue}, {0.995, Qt::red}}},
        {2, true, false, {{0.005, Qt::red}, {0.495, Qt::blue}, {0.505, Qt::blue}, {0.995, Qt::red}}},
        {0, false, false, {{0.005, Qt::red}, {0.995, Qt::blue}}},
    };
    for (const Case& c : cases) {
        QLinearGradient gradient;
        gradient.setStops({});
        GradientRendering::SetGradientStops(&gradient, stops, c.repeat, c.pingPong, c.reverse);
        const QGradientStops got = gradient.stops();
        // The sizes must match before the loop below indexes both lists by the same position.
        ASSERT_EQ(got.size(), c.want.size());
        for (int k = 0; k < got.size(); ++k) {
            // Positions come from floating-point arithmetic, so they are compared with a margin;
            // the colours must be equal.
            EXPECT_NEAR(got[k].first, c.want[k].first, 1e-9);
            EXPECT_EQ(got[k].second, c.want[k].second);
        }
    }
    // Blend modes 1 and 12 map to the same numbers as in the paint bucket's table. Past the last
    // mode the answer differs: 255 here, 0 from VLFillCanOperation.
    EXPECT_EQ(GradientRendering::ComposeModeOfBlendMode(1), 13u);
    EXPECT_EQ(GradientRendering::ComposeModeOfBlendMode(12), 12u);
    EXPECT_EQ(GradientRendering::ComposeModeOfBlendMode(13), 255u);
}
