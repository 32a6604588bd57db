#pragma once

// The clone stamp tool (S, tool-box place 6): the pick key and a left
// click define the source point in any open document; every stroke then
// copies the source, shifted so that the source point lands on the
// reference point of the target document, through the current brush.
// Aligned sampling keeps one reference point per document until the next
// pick; unaligned sampling starts every stroke at the source point. While
// the pointer is over the view a preview of the source under the brush tip
// follows it; it is computed on the global pool, one computation at a time,
// requests that come meanwhile coalesced into the newest point.

#include "VLRetouchTool.h"
#include "VLStampPaintFunction.h"

#include <QFutureWatcher>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QPointF>

#include <memory>

class QGraphicsPixmapItem;

class VLStampTool : public VLRetouchTool
{
    Q_OBJECT

public:
    struct PatternData
    {
        QImage tip; // the brush's tip, taken on the GUI thread
        KTDocumentInterface* sourceDocument = nullptr;
        int sourceLayer = -1; // 0: all layers
        QPointF sourcePoint;
        QPointF referencePoint;
        QPointF pointerPoint;
        bool maskTarget = false;
        double pixelRatio = 1.0;
        // The healing brush's preview: the source patch is healed against
        // the target layer's pixels under the tip (its mask when that is
        // the target and it has one).
        bool heal = false;
        KTDocumentInterface* targetDocument = nullptr;
        int targetLayer = -1;
    };
    struct PatternResult
    {
        // Null when nothing could be computed; the pixmap is made from it on
        // the GUI thread.
        std::shared_ptr<QImage> image;
        QPointF position;
    };

    explicit VLStampTool(QObject* parent = nullptr);
    ~VLStampTool() override;
    // For the tools that pick a source the same way (the healing brush).
    VLStampTool(const Identity& identity, QObject* parent);

    // A stored switch: true/false, 1/0 or their texts; anything else gives
    // fallback.
    static bool ReadBoolSetting(const QString& key, bool fallback);
    // The pick key's code and its name in messages.
    static int PickKey();
    static QString PickKeyName();

    void LoadSettings() override;
    void SaveSettings() override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnViewAttached(VLDocumentView* view) override;
    // The preview belongs to the view while the tool is in effect: it goes
    // when another tool is chosen and comes back with the tool.
    void OnActivationChanged(bool active) override;
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnHoverEnter(const QPointF& pos) override;
    void OnHoverLeave(const QPointF& pos) override;
    QString GetModeName() const override;
    VLBrushToolbarWidget* CreateToolBar() override;
    QCursor CreateBrushCursor() override;
    void UpdateSourcePreview() override;
    bool PreparePaintFunction(const QPointF& point) override;
    void OnPaintCompleted() override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;

    void SetStampSource(KTDocumentInterface* document, const QPointF& point, int layer);
    void RequestPattern(const QPointF& point);
    static PatternResult ComputePattern(PatternData data);
    // The healing part of a preview: patch (the source pixels under the tip,
    // w x h, its top-left at source in the source canvas) healed in place
    // against the target layer's pixels at target, on the cells whose
    // source and target lie inside their canvases; the other cells become
    // transparent.
    static void HealPatchAgainstTarget(const PatternData& data, QImage& patch, const QPoint& source,
                                       const QPoint& target);
    virtual bool CheckSource();
    // The source document's layers composed as they stand, as its composite
    // shows them once composed; empty when the composite is to be read.
    static VLImageRGBA32 ComposeSourceLayers(KTDocumentInterface* source);

    // For the tests and the gallery.
    KTDocumentInterface* GetSourceDocument() const { return m_sourceDocument; }
    int GetSourceLayer() const { return m_sourceLayer; }
    QPointF GetSourcePoint() const { return m_sourcePoint; }
    bool HasReferencePoint(KTDocumentInterface* document) const { return m_references.contains(document); }
    bool IsPickPending() const { return m_pickPending; }
    bool IsBusy() const { return m_busy; }
    QGraphicsPixmapItem* GetOverlay() const { return m_overlay; }
    bool IsPicking() const { return m_picking != 0; }
    QFutureWatcher<PatternResult>* GetWatcher() const { return m_watcher; }
    VLStampPaintFunction* GetPaintFunction() const { return m_function.get(); }

public slots:
    void OnPatternReady(int index);
    void OnPatternFinished();
    void OnRemoveAligned(KTDocumentInterface* document);
    void OnRemoveUnprocessed(KTDocumentInterface* document);
    void OnRemoveStampSource(KTDocumentInterface* document);
    void OnSourceLayerDeleted(uint index);
    void OnSourceLayerCreated(uint index);
    void OnAligned(bool on);
    void OnAllLayers(bool on);

protected:
    // The bar's values (the stamp bar's here).
    virtual bool AllLayers() const;
    virtual bool Aligned() const;
    virtual int BarBlendMode() const;
    virtual int BarOpacity() const;
    // A fresh paint function of the tool's kind.
    virtual VLStampPaintFunction* NewPaintFunction() const;
    // A critical message over the view after the current event.
    void PostMessage(const QString& text, int defaultButton);
    // Whether the preview heals the source patch against the target.
    virtual bool HealsPreview() const { return false; }
    // After the source was picked, forgotten or lost its layer.
    virtual void OnSourceChanged() {}
    // The source document stays, its layer is lost: the next stroke is
    // refused with the lost-source message until a new pick. A preview
    // still being computed reads the source: it ends first.
    void ForgetSourceLayer();

private:
    void CreateSourceOverlay();
    void RemoveOverlay();
    void PostStampMessage(int which);
    QPointF CursorScenePoint() const;

    std::unique_ptr<VLStampPaintFunction> m_function;
    QFutureWatcher<PatternResult>* m_watcher = nullptr;
    KTDocumentInterface* m_sourceDocument = nullptr;
    int m_sourceLayer = -1;
    QPointF m_sourcePoint;
    KTDocumentInterface* m_pendingDocument = nullptr;
    int m_pendingLayer = -1;
    QPointF m_pendingPoint;
    QPointF m_lastPreviewPoint;
    QMap<KTDocumentInterface*, QPointF> m_references;
    QGraphicsPixmapItem* m_overlay = nullptr;
    bool m_busy = false;
    bool m_pickPending = false;
    bool m_previewPending = false;
    bool m_pointerInside = false;
    int m_picking = 0;
    QCursor m_sourceCursor;
    double m_pixelRatio = 1.0;
};
