#pragma once

// The paint functions of the brush-driven tools. A paint function is made
// and configured by its tool on the GUI thread before a stroke; the stroke
// tracer (VLBrushTracePaintProcessor) then calls Begin, PaintDab for every
// dab and End for every changed area on the painter's threads.
//
// Every dab is composed into the target's technical layer (the additional
// layer of the layer, or the mask technical layer) under that layer's write
// lock, held for that one dab only; End merges the technical layer into
// what the document shows inside the area (through the selection when the
// document has one) and asks the document to recompose it. The tool commits
// the whole stroke as one undo step once the painter has finished.
//
// The technical layer is asked for by PrepareTarget, which the tool calls on
// the GUI thread so that a refusal ends the stroke before it starts; Begin
// asks for it itself when nobody did (a path painted without a tool's
// stroke set-up).

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QImage>
#include <QMutex>
#include <QPointF>
#include <QRect>

class IBrush;
class KTDocumentInterface;
class VLDabMask;
class VLBrushTexture;
template <class T, int W, int H> class VLImage;
struct KTRGBA32i;
struct VLDabPaint;

class VLBrushPaintFunction
{
public:
    VLBrushPaintFunction();
    virtual ~VLBrushPaintFunction();

    // The shared setters, used by every paint function.
    void SetDocument(KTDocumentInterface* document);
    void SetLayerIndex(int index);
    void SetMaskSelected(bool selected);
    // A composition operation code (VLCompositionMode).
    void SetBlendMode(int mode);
    // Percent, stored as a fraction.
    void SetOpacity(int percent);
    void SetFlow(int percent);
    void SetTransferEnabled(bool enabled);
    // The union of the areas the dabs of this stroke changed (canvas pixels).
    QRect GetChangedRect() const;
    // Called once the stroke's pixels are recorded: what the function kept
    // for that stroke alone may go.
    virtual void StrokeRecorded() {}

    KTDocumentInterface* GetDocument() const { return m_document; }
    int GetLayerIndex() const { return m_layerIndex; }
    bool IsMaskSelected() const { return m_maskSelected; }
    int GetBlendMode() const { return m_blendMode; }
    double GetOpacity() const { return m_opacity; }
    double GetFlow() const { return m_flow; }

    // Colours of the brush paint function.
    void SetForegroundColor(const QColor& colour);
    void SetBackgroundColor(const QColor& colour);
    void SetGradient(const QGradient& gradient);
    void SetTextureImage(const QImage& image);
    // 0 solid dabs, 1 the bare pattern, 2 the pattern in the dab colour.
    void SetTextureMode(int mode);
    // 0 every dab in the stroke colour, 1 a jittered colour per dab, 2 the
    // colours of the gradient step by step.
    void SetColorDynamicsMode(int mode);
    int GetTextureMode() const { return m_textureMode; }
    int GetColorDynamicsMode() const { return m_colorDynamicsMode; }
    // The stroke colour; recolours the texture image.
    void SetColor(const QColor& colour);

    // Asks the document for the target's technical layer with the paint
    // function's operation and opacity (GUI thread); false when refused.
    bool PrepareTarget();
    // The stroke's start (the painter's thread): the brush style, the target
    // when PrepareTarget was not called, the changed area reset.
    void Begin();
    // One dab into the technical layer; the changed area, empty for none.
    QRect PaintDab(IBrush* brush, const QPointF& point, int index);
    // The end shared by every paint function but liquify's: the technical
    // layer merged inside rect (through the selection when there is one),
    // then the document recomposes rect.
    void End(const QRect& rect);

protected:
    // The operation the technical layer composes with (mask: 3).
    virtual int TargetComposeMode() const;
    // The dab's colour (straight ARGB) for dab index.
    virtual quint32 DabColour(IBrush* brush, int index);
    // Whether dabs take the pattern's pixels.
    virtual bool UsesTexture() const;
    // Composes one coverage mask into the technical layer with paint,
    // under the layer's write lock; the changed area.
    QRect ComposeIntoTarget(const VLDabMask& mask, const VLDabPaint& paint);
    // The coverage of the coming dab and the opacity and flow factors of
    // the transfer and airbrush parts; false for an empty dab.
    bool RenderDab(IBrush* brush, const QPointF& point, VLDabMask& mask, double& opacity, double& flow);
    void AddChanged(const QRect& rect);
    // Called at the end of Begin, once the target is ready: what a paint
    // function keeps for one stroke only starts again here.
    virtual void StrokeBegins() {}

    KTDocumentInterface* m_document = nullptr;
    bool m_maskSelected = false;
    int m_layerIndex = -1;
    int m_blendMode = 0;
    double m_opacity = 1.0;
    double m_flow = 1.0;
    bool m_transferEnabled = false;
    QColor m_foreground = Qt::black;
    QColor m_background = Qt::white;
    QColor m_color = Qt::black;
    QBrush m_brush;
    QGradient m_gradient;
    int m_textureMode = 0;
    int m_colorDynamicsMode = 0;
    QImage m_textureImage;

private:
    mutable QMutex m_changedLock;
    QRect m_changedRect;
    bool m_targetReady = false;
};

// The paint function of the eraser tool and of the pen's eraser end: dabs
// of the colour when erasing to the background, else dabs that take pixels
// away (operation 8, destination out), through the same technical layer.
class VLEraserPaintFunction : public VLBrushPaintFunction
{
public:
    VLEraserPaintFunction();
    ~VLEraserPaintFunction() override;

    // 1: paint the colour in place of erasing to transparency.
    void SetEraseToBackground(int on);
    void SetBackgroundColor(const QColor& colour);
    int GetEraseToBackground() const { return m_eraseToBackground; }
    QColor GetColor() const { return m_eraseColour; }

    QRect PaintDab(IBrush* brush, const QPointF& point, int index);

protected:
    quint32 DabColour(IBrush* brush, int index) override;
    bool UsesTexture() const override { return false; }

private:
    QColor m_eraseColour = Qt::transparent;
    int m_eraseToBackground = 0;
};
