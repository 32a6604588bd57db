#pragma once

// A sample stroke of a brush: a flat sine wave painted with the brush's
// present settings off the GUI thread. The widget feeds a private copy of
// the brush and the wave to its own brush painter and shows the canvas once
// the painter reports the stroke finished. Requests made while a stroke
// runs, or while the widget is hidden, fold into one repaint that runs when
// the stroke ends or the widget shows.

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <functional>

class IBrush;
class VLBrushPainter;
class VLBrushPreviewFunction;
class VLBrushTraceProcessor;
template <class Function> class VLBrushPreviewTracePaintProcessor;

class BrushPreview : public QWidget
{
    Q_OBJECT

public:
    explicit BrushPreview(QWidget* parent = nullptr);
    ~BrushPreview() override;

    void SetBrush(const IBrush* brush);
    // Gives the private copy back to the brush factory once a stroke being
    // painted with it has ended; the picture shown stays.
    void LetGoOfBrush();

    // What the widget shows (device pixels, with the pixel ratio set).
    const QImage& ShownImage() const { return m_shownImage; }
    const QPainterPath& Path() const { return m_path; }
    bool IsPainting() const { return m_painting; }
    // The private copy of the brush last given (null for none).
    const IBrush* ShownBrush() const { return m_brush; }
    VLBrushPainter* Painter() const { return m_painter; }

    // Tests: the tracer the painter set-up makes for the paint function
    // (none: the preview's own); the painter owns what it returns.
    using ProcessorMaker = std::function<VLBrushTraceProcessor*(VLBrushPreviewFunction* function)>;
    static void SetProcessorMakerForTesting(ProcessorMaker maker);

public slots:
    void setVisible(bool visible) override;

private slots:
    void PaintComplete();
    void OnErrorPaint(QString reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetUpPainter();
    void CalcPath(double width, double height);
    void UpdateCanvas();
    void ReleaseBrush();

    VLBrushPainter* m_painter = nullptr;
    VLBrushTraceProcessor* m_processor = nullptr;
    VLBrushPreviewFunction* m_function = nullptr;
    QImage m_canvas;
    QImage m_shownImage;
    QPainterPath m_path;
    IBrush* m_brush = nullptr;
    bool m_dirty = false;
    int m_margin = 50;
    bool m_painting = false;
    double m_pixelRatio = 1.0;
    // While an error replaces the painter: a finish then starts nothing on
    // the painter about to go.
    bool m_replacing = false;
};
