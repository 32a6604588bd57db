/*
 * Shows a sample stroke of a brush along a sine wave. UpdateCanvas hands the path to a
 * VLBrushPainter, which paints into m_canvas; when it reports the end, PaintComplete copies the
 * canvas to m_shownImage, and paintEvent draws that copy. One stroke runs at a time: m_dirty
 * remembers a request made while the widget is hidden or painting. After a paint error the painter
 * and its function are replaced as a pair.
 */
#include "BrushPreview.h"

#include "IBrush.h"
#include "IBrushFactory.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLBrushPreviewFunction.h"

#include <VLDiagnostics.h>
#include <VLPixelRatioRound.h>

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include <cmath>

namespace {

BrushPreview::ProcessorMaker& PreviewProcessorMaker()
{
    static BrushPreview::ProcessorMaker maker;
    return maker;
}

} // namespace

// Affects painters set up afterwards; one that already exists keeps its processor. An empty maker
// brings back the default one.
void BrushPreview::SetProcessorMakerForTesting(ProcessorMaker maker)
{
    PreviewProcessorMaker() = std::move(maker);
}

BrushPreview::BrushPreview(QWidget* parent)
    : QWidget(parent)
    , m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
}

BrushPreview::~BrushPreview()
{
    // Cleared first, so that a PaintComplete arriving during the wait can't start another stroke.
    m_dirty = false;
    if (m_painter) {
        if (m_painting)
            m_painter->WaitForFinished();
        // The painter's thread stops (and takes the tracer with it) before
        // the function the tracer paints with goes.
        delete m_painter;
        m_painter = nullptr;
        delete m_function;
    }
    ReleaseBrush();
}

void BrushPreview::SetUpPainter()
{
    m_painter = new VLBrushPainter(this);
    m_function = new VLBrushPreviewFunction;
    m_function->SetTarget(&m_canvas);
    if (PreviewProcessorMaker()) {
        m_processor = PreviewProcessorMaker()(m_function);
    } else {
        auto* processor = new VLBrushPreviewTracePaintProcessor<VLBrushPreviewFunction>;
        processor->SetFunction(m_function);
        m_processor = processor;
    }
    m_painter->SetTraceProcessor(m_processor);
    // These connections are matched by text at run time, so renaming a slot or changing its
    // parameters breaks them without a compile error.
    connect(m_painter, SIGNAL(PaintFinished()), this, SLOT(PaintComplete()));
    connect(m_painter, SIGNAL(ErrorPaint(QString)), this, SLOT(OnErrorPaint(QString)));
}

void BrushPreview::SetBrush(const IBrush* brush)
{
    // The old clone goes back to the factory before m_brush is overwritten, as no other pointer to
    // it is kept here.
    ReleaseBrush();
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    if (factory && brush) {
        m_brush = factory->CloneBrush(brush);
        if (m_brush)
            m_brush->SetReferenceSize(brush->GetSize());
    }
    if (!m_painter)
        SetUpPainter();
    if (isVisible())
        UpdateCanvas();
    else
        m_dirty = true;
}

void BrushPreview::LetGoOfBrush()
{
    // The painter was given this clone, so a stroke under way has to end before the clone is
    // released.
    if (m_painter && m_painting)
        m_painter->WaitForFinished();
    ReleaseBrush();
}

// A waiting repaint runs from the show event: by then the widget has its
// size and its wave (the pending resize comes first), so a show paints
// once, with the wave it shows.
void BrushPreview::setVisible(bool visible)
{
    QWidget::setVisible(visible);
}

void BrushPreview::CalcPath(double width, double height)
{
    // For a width of 200 and m of 10, length is 190: x runs from 10 to 190, where the sine ends a
    // full period. The wave swings a tenth of the height to either side of the middle.
    const double m = m_margin / 2;
    const double length = width - m;
    const double twoPi = 2.0 * M_PI;
    QPainterPath path;
    path.moveTo(m, height / 2.0 - std::sin(twoPi * m / length) * height * 0.1);
    for (double x = m + 1; x <= length; x += 1.0)
        path.lineTo(x, height / 2.0 - std::sin(twoPi * x / length) * height * 0.1);
    m_path = path;
}

void BrushPreview::UpdateCanvas()
{
    if (m_painting) {
        m_dirty = true;
        return;
    }
    if (!m_painter || !m_brush)
        return;
    // The canvas is in device pixels, as is the path: a widget of 100 x 40 at ratio 1.5 gives 150
    // x 60.
    const QSize size = (QSizeF(this->size()) * m_pixelRatio).toSize();
    if (m_canvas.size() != size) {
        m_canvas = QImage(size, QImage::Format_ARGB32);
        m_function->SetTarget(&m_canvas);
    }
    // A widget without area gives a null image, which can't be painted on.
    if (m_canvas.isNull())
        return;
    m_painter->SetBrush(m_brush);
    m_painter->Begin();
    m_painter->Path(m_path);
    m_painter->End();
    m_painting = true;
    m_dirty = false;
}

void BrushPreview::PaintComplete()
{
    // A deep copy, so the next stroke can write to m_canvas while paintEvent still shows the
    // finished one.
    m_shownImage = m_canvas.copy();
    m_shownImage.setDevicePixelRatio(m_pixelRatio);
    // Must be cleared before UpdateCanvas, which would otherwise only set m_dirty again.
    m_painting = false;
    if (m_dirty && isVisible() && !m_replacing)
        UpdateCanvas();
    update();
}

void BrushPreview::OnErrorPaint(QString reason)
{
    KTMessageBox::Critical(this, tr("Operation error."), tr("Cannot complete the operation. Reason: '%1'").arg(reason),
                           KTMessageBox::Close, KTMessageBox::Close);
    if (!m_painter)
        return;
    // The stroke under way ends on the old painter; a repaint asked for
    // meanwhile waits for the new one.
    m_replacing = true;
    m_painter->End();
    m_painter->WaitForFinished();
    m_painting = false;
    delete m_painter;
    m_painter = nullptr;
    delete m_function;
    m_function = nullptr;
    SetUpPainter();
    m_replacing = false;
    // The failed stroke itself isn't repeated; a new one starts here only if a request was noted
    // meanwhile.
    if (m_dirty && isVisible())
        UpdateCanvas();
}

void BrushPreview::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().brush(QPalette::Current, QPalette::Window));
        painter.drawImage(QPoint(0, 0), m_shownImage);
    }
    QWidget::paintEvent(event);
}

void BrushPreview::resizeEvent(QResizeEvent* event)
{
    // The wave is computed before UpdateCanvas, so the stroke follows the new size.
    CalcPath(event->size().width() * m_pixelRatio, event->size().height() * m_pixelRatio);
    if (isVisible())
        UpdateCanvas();
    else
        m_dirty = true;
    QWidget::resizeEvent(event);
}

void BrushPreview::showEvent(QShowEvent* event)
{
    if (m_dirty)
        UpdateCanvas();
    QWidget::showEvent(event);
}

void BrushPreview::ReleaseBrush()
{
    if (!m_brush)
        return;
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    // Without a factory m_brush is kept; after a refused release it is logged and forgotten all
    // the same.
    if (!factory) {
        VL_LOG(QStringLiteral("Error to release brush."));
        return;
    }
    if (!factory->ReleaseBrush(m_brush))
        VL_LOG(QStringLiteral("Error to release brush."));
    m_brush = nullptr;
}
