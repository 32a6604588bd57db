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
#include <QRegion>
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
    // What a published screen was made for, and what it changed against
    // the screen published before it: `region` holds the device pixels of
    // the new screen (from its top-left corner) that differ from the
    // earlier screen moved by the difference of their offsets. When `whole`
    // is set the two are not so related (the first screen, a zoom, a new
    // size, a changed display setting, the selection outline drawn over
    // either) and everything may differ.
    struct ScreenChange
    {
        QPoint offset; // the view offset the screen was made for
        double zoom = 1.0;
        QRegion region;
        bool whole = true;

        void SetWhole()
        {
            whole = true;
            region = QRegion();
        }
    };

    // The merged screen; null before the first merge.
    const QPixmap& Screen() const;
    // The newest screen's change (see ScreenChange).
    const ScreenChange& Change() const;
    // Where the screen goes in the view: its top-left corner, logical
    // pixels, the offset it was made for less the offset asked last; the
    // corner while it shows another zoom than the one asked. A scroll so
    // shows the screen at hand moved at once, until the new one comes.
    // `placed` tells whether the screen shows the zoom asked.
    QPoint ScreenPosition(bool* placed = nullptr) const;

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
