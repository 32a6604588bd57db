#pragma once

// The healing brush (the J group at 7, second place): picks its source as
// the clone stamp does (the pick key and a left click, in any open
// document); every stroke starts sampling at the source point and heals
// each dab against the pixels under it (VLHealingPaintFunction), one
// history row per stroke. The bar samples the current layer or all layers.
//
// What the user sees: a marker outlines the brush over the source point
// (a rectangle for a sampled tip, else the tip's ellipse, with a crawling
// outline) in the view of the document being worked on; during a stroke it
// moves with the pointer from the source point on and goes back when the
// stroke ends. While the pointer hovers, the preview under the tip shows
// the source healed against the pixels there (the shared solve, on the
// pool, the newest point kept), transparent where the tip leaves the
// canvas.
//
// The source is lost (the document stays, a new pick is needed) when the
// source layer's mask is deleted, the canvas changes size, the layer order
// changes while one layer is sampled, or the source layer or its mask moves
// while another tool is in effect. While the source document is locked (a
// long operation on it) no stroke starts: the busy cursor shows over the
// canvas and presses are refused.

#include "GeometryItem.h"
#include "VLStampTool.h"

#include <QPointer>

class VLHealingBrushTool : public VLStampTool
{
    Q_OBJECT

public:
    explicit VLHealingBrushTool(QObject* parent = nullptr);
    ~VLHealingBrushTool() override;

    QString GetModeName() const override;
    void LoadSettings() override;
    void SaveSettings() override;
    VLBrushToolbarWidget* CreateToolBar() override;
    bool CheckSource() override;
    // A pick with two layers selected picks nothing.
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnActivationChanged(bool active) override;
    void UpdateSourcePreview() override;

    // The marker over the source (null when there is none), for the tests
    // and the gallery.
    GeometryItem* GetSourceMarker() const { return m_marker; }
    // The sampled-tip brush type, whose marker is a rectangle.
    static QString SampledTipType();
    bool IsSourceDocumentLocked() const { return m_sourceLocked; }

public slots:
    void OnLayerMaskDeleted(uint index);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnLayerPositionChanged(uint index);
    void OnLayersSequenceChanged();
    void OnSizeChanged();

protected:
    bool AllLayers() const override;
    bool Aligned() const override { return false; }
    int BarBlendMode() const override;
    int BarOpacity() const override;
    VLStampPaintFunction* NewPaintFunction() const override;
    bool HealsPreview() const override { return true; }
    bool TakesPresses() const override;
    void OnSourceChanged() override;

private:
    void CreateSourceMarker();
    void RemoveSourceMarker();
    // Follows the source document's changes while it is the source.
    void WatchSourceDocument();

    QPointer<KTDocumentInterface> m_watched;
    QList<QMetaObject::Connection> m_sourceLinks;
    bool m_sourceLocked = false;

    QPointer<GeometryItem> m_marker;
    QPointF m_pressPoint;
    bool m_stroking = false;
};
