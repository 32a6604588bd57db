#pragma once

// Support of the brush tools' tests, for every tool issue to reuse: the
// loaded brush plug-in, presets made by its factory, a test tool on the
// brush tool base that paints with VLBrushPaintFunction (its steps
// recorded), a white document in a real window, pointer strokes sent
// through the viewport as a user paints, and the wait for a stroke's commit.

#include "VLWorkshopFixtures.h"

#include "IBrush.h"
#include "VLBrushPaintFunction.h"
#include "VLBrushToolGeneral.h"
#include "VLImage.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <functional>

class IBrushFactory;
class QWidget;
class VLDocumentView;

namespace VLBrushToolTest {

// The real brush plug-in, loaded once per test program.
IBrushFactory* Factory();
// A round preset of the factory (size px, hardness percent, spacing percent).
IBrush* MakePreset(int size, int hardness = 100, int spacing = 10);

// The test tool: a brush bar, VLBrushPaintFunction in the foreground
// colour at the bar's opacity and flow, Normal blend.
class TestBrushTool : public VLBrushToolGeneral
{
    Q_OBJECT

public:
    TestBrushTool();
    ~TestBrushTool() override;

    int GetToolBoxPosition() const override { return 2; }
    VLBrushToolbarWidget* CreateToolBar() override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;
    bool PreparePaintFunction(const QPointF& point) override;
    void OnPaintCompleted() override;

    VLBrushPaintFunction* Function() const { return m_function; }

    // What the tool saw, in order (prepare, completed).
    QStringList steps;
    QColor colour = Qt::black;
    // Run inside PreparePaintFunction (a test makes it throw or refuse).
    std::function<bool()> onPrepare;
    int created = 0;

private:
    VLBrushPaintFunction* m_function = nullptr;
};

// The workshop with the test tool, a white document of the size in a real
// window, its layer 1 current, the test tool active.
class BrushToolTest : public WorkshopTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The general tools loaded (default: the test tool and one other tool
    // at position 5); the strokes wait for the tool in painting.
    virtual std::vector<VLGeneralToolRow> ToolRows() const;

    // A white document ("Background", layer 1) in a new window.
    KTDocumentInterface* WhiteDocument(const QSize& size);
    VLDocumentView* View() const;
    QWidget* Viewport() const;
    // Presets given to the tool; the bar's index 0 is current.
    void GivePresets(const QList<IBrush*>& presets);
    // Mouse presses, moves and a release at these scene points, through the
    // viewport; waits for the commit. False when the stroke did not finish.
    bool Stroke(const QList<QPointF>& points, Qt::MouseButton button = Qt::LeftButton);
    // A stroke through the viewport and at once, while it may still be
    // finishing, Ctrl+Z and `pairs` quick pairs of Ctrl+Shift+Z and Ctrl+Z
    // (a held key's repeats) on the view's history: nothing waits between
    // the steps.
    void StrokeThenQuickHistory(const QList<QPointF>& points, int pairs);
    // Only the press (the stroke stays open).
    void Press(const QPointF& point);
    void MoveTo(const QPointF& point);
    bool Release(const QPointF& point);
    // The pen: tablet events with pressure (eraser end when eraser is set).
    bool PenStroke(const QList<QPointF>& points, const QList<double>& pressures, bool eraser);
    // Only the pen's events, nothing waits: the stroke may still be finishing.
    void SendPenStroke(const QList<QPointF>& points, const QList<double>& pressures, bool eraser);
    // Waits for the painter's completion when a stroke is finishing, and
    // for the steps the history was asked for meanwhile.
    bool WaitForCommit();
    // Until the program's line has carried out all it holds and the strokes
    // it led to are recorded: a press that comes while a stroke finishes
    // waits in the line and paints once the commands before it are carried
    // out.
    bool WaitForLine();
    QPoint ViewportPoint(const QPointF& scene) const;
    // The scene point the viewport point maps back to (what the tool gets).
    QPointF ScenePoint(const QPoint& viewport) const;
    // The pixel of layer 1 at the canvas point.
    quint32 Pixel(int x, int y) const;
    VLImageRGBA32 Layer(uint index = 1) const;
    // The document's composite once the blending thread has handled every
    // area asked of it so far (a marker area is asked for last and its pass
    // waited for: passes run one at a time, in the order asked), without
    // composing anything itself. Null when the pass does not come.
    VLImageRGBA32 SettledComposite() const;

    TestBrushTool* tool = nullptr;
    // The tool whose strokes the helpers wait for (the test tool by default).
    VLBrushToolGeneral* painting = nullptr;
    KTDocumentInterface* document = nullptr;
};

} // namespace VLBrushToolTest
