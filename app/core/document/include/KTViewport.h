#pragma once

// Renders one document for one view, off screen and off the interface
// thread. The view tells it its size, zoom and scroll position and binds it
// to a document; whenever ScreenChanged() is emitted it paints Screen() at
// the top-left of its viewport widget (the pixmap carries the device pixel
// ratio, so it covers the view's logical size) and its own items on top.
//
// Coordinates: zoom 1.0 maps one document pixel to one device pixel; the
// offset is the point of the scaled canvas (logical pixels) at the view's
// top-left corner, negative where the view centres a smaller canvas.
//
// Inside, three screens (the document, the selection outline or shield, and
// one layer's mask) render on pool tasks; their results are merged on the
// pool and published here. Interface thread only.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

class KTDocumentInterface;

class KTViewport : public QObject
{
    Q_OBJECT
public:
    enum SelectionMode : int {
        MarchingAnts = 1,
        Shield = 2,
    };

    class KTRenderer;

    explicit KTViewport(QObject* parent = nullptr);
    ~KTViewport() override;

    void SetDocument(KTDocumentInterface* document);
    void Resize(int width, int height);
    void ScrollContents(const QPoint& offset);
    void Scale(double zoom, const QPoint& offset);
    // The merged screen; null before the first merge.
    const QPixmap& Screen() const;

    void SetSelectionMode(SelectionMode mode);
    void SetSelectionShieldColor(const QColor& color);
    void EnableSelectionAnts(bool enable);

    // While attached, the view shows the layer's mask instead of the
    // document; size, zoom and scroll go to the mask.
    void AttachToMask(uint layerIndex);
    void DetachFromMask();
    QString GetAttachedMaskLayer() const;

    // The split before/after preview: left of the splitter the live
    // composite, right of it the composite frozen when the preview began.
    void CreatePreview();
    void MovePreviewSplitter(double position);
    void RemovePreview();

    void SetDynamicResolutionScalingEnabled(bool enabled);
    void SetDynamicResolutionScalingValue(float value);
    void SetDynamicResolutionScalingActive(bool active);

    // The renderer behind the viewport (tests and diagnostics).
    KTRenderer* GetRenderer() const { return m_renderer; }

signals:
    void ScreenChanged();

private:
    KTRenderer* m_renderer = nullptr;
};
