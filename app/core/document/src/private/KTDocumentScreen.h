#pragma once

// The viewport's picture of a document's composite (or styled composite)
// over the transparency checkerboard: sampled at the view's zoom, passed
// through the channel filter and the conversion to the working profile,
// transparent outside the canvas. Scrolls smaller than the view move the
// pixels and render only the uncovered strips. The split preview shows the
// live composite left of the splitter and a composite frozen when the
// preview began right of it.

#include "KTRenderScreen.h"

#include <KTColorTransformStack.h>
#include <KTRGBA32ColorProfileTransform.h>
#include <KTRGBChannelFilter.h>
#include <VLImage.h>

#include <QMetaObject>

#include <atomic>
#include <vector>

class KTDocumentInterface;
class QPainter;

class KTDocumentScreen : public KTRenderScreen
{
    Q_OBJECT
public:
    KTDocumentScreen();
    ~KTDocumentScreen() override;

    void SetDocument(KTDocumentInterface* document);
    KTDocumentInterface* GetDocument() const { return m_document; }
    void MovePreviewSplitter(double position);
    void RemovePreview();

    void SetDynamicResolutionScalingEnabled(bool enabled) { m_scalingEnabled.store(enabled); }
    void SetDynamicResolutionScalingValue(float value) { m_scalingValue.store(value); }
    void SetDynamicResolutionScalingActive(bool active) { m_scalingActive.store(active); }
    bool IsDynamicResolutionScalingEnabled() const { return m_scalingEnabled.load(); }
    float GetDynamicResolutionScalingValue() const { return m_scalingValue.load(); }
    bool IsDynamicResolutionScalingActive() const { return m_scalingActive.load(); }

public slots:
    void OnCompositionChanged(QRect rect);
    void OnStyledCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool on);
    void OnChannelVisibility();
    void OnWorkingRGBIndexChanged(int index);
    void OnAboutToClose(KTDocumentInterface* document);
    void SetupUsingDocumentSizeFlag(bool use);

protected:
    QSharedPointer<QPixmap> Render(const QList<KTRenderTask*>& batch) override;
    bool TracksChanges() const override { return true; }

private:
    // Pass-side helpers; they run on the pass's pool thread only.
    VLImageRGBA32 CopyComposition(bool deep) const;
    double EffectiveScale(const VLImageRGBA32& image, bool useDocumentSize) const;
    QSize ScaledCanvas() const;
    QImage RenderFrom(const VLImageRGBA32& image, const QRect& v, bool useDocumentSize);
    static void Paint(QImage& target, const QPoint& at, const QImage& image);
    // Renders v of the image at the screen's scale and paints it into the
    // target at `at` (composition mode Source). With rowsOpaque, true when
    // it was filled with whether each written row is wholly opaque.
    bool PaintRendered(QImage& target, const QPoint& at, const VLImageRGBA32& image, const QRect& v,
                       bool useDocumentSize, std::vector<char>* rowsOpaque = nullptr);
    void UpdateRegion(const QRect& region);
    void UpdateCheckerboard();
    void ScrollHorizontally(int dx);
    void ScrollVertically(int dy);
    // Moves the main pixmap's pixels by (dx, dy): in place, or, while a
    // published screen shares them, into a recycled buffer that becomes
    // the main pixmap (one copy either way).
    void MoveMain(int dx, int dy);
    // The main pixmap's pixels as the pass's own, copied into a recycled
    // buffer first while a published screen shares them.
    void OwnMain();
    // The main pixmap about to be written whole: while a published screen
    // shares its pixels, a recycled buffer of the same size takes its place
    // (its pixels undefined) instead of a copy.
    void FreshMain();
    // The cache of opaque rows of the main pixmap: whether it still
    // describes the pixmap, its update after a write into `area` of a
    // pixmap it described before the write (`written`, when known, telling
    // for each row of the area whether what was written is opaque), and the
    // test of all rows.
    bool OpaqueRowsKnown() const;
    void NoteWrite(const QRect& area, bool known, const std::vector<char>* written);
    bool MainOpaque();
    // Paints v of the composite into the main pixmap at `at` and notes it.
    void PaintMain(const QPoint& at, const VLImageRGBA32& image, const QRect& v, bool useDocumentSize);
    void ScrollPixmap(QImage& pixmap, const VLImageRGBA32& image, const QPoint& origin, int dx, int dy);
    void ClearPixmaps();
    // Renders the whole screen afresh (a zoom, a new size, a scroll past
    // the screen).
    void RedrawAll();
    bool PreviewRuns() const { return !m_frozen.IsEmpty(); }
    int MainWidth() const;
    void ApplySplitter(double position);
    QImage GrowRight(const QImage& old, int width, int height);
    QImage GrowMain(const QImage& old, int width, int height);
    static QImage NewPixmap(int width, int height);
    QSharedPointer<QPixmap> Compose();

    KTDocumentInterface* m_document = nullptr;
    // The document the last pass showed (pass side): another one changes
    // everything.
    KTDocumentInterface* m_renderedDocument = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QSize m_canvas;
    int m_cell = 8; // the checkerboard's cell, device pixels
    double m_zoom = 1.0;
    QPoint m_offset;
    // The pass's pixmaps are kept as premultiplied images: copies between
    // them are row copies, and only the composed result becomes a pixmap.
    // No main pixmap exists before the first resize (m_hasMain); a null one
    // is a preview whose splitter stands at 0.
    bool m_hasMain = false;
    QImage m_main;
    // What is known of each row of m_main (RowUnknown, RowOpaque,
    // RowNotOpaque), valid while m_main's cache key is m_opaqueKey: any
    // write into m_main not noted here changes the key and so drops the
    // cache. A screen made wholly of opaque rows is published over m_main's
    // own pixels.
    enum : char { RowUnknown = 0, RowOpaque = 1, RowNotOpaque = 2 };
    std::vector<char> m_opaqueRows;
    qint64 m_opaqueKey = 0;
    KTRGBChannelFilter m_filter;
    KTRGBA32ColorProfileTransform m_profile;
    KTColorTransformStack m_stack;
    VLImageRGBA32 m_frozen;
    double m_splitter = 1.0;
    QImage m_right;
    std::atomic<bool> m_scalingEnabled{true};
    std::atomic<float> m_scalingValue{0.5f};
    std::atomic<bool> m_scalingActive{false};
    std::atomic<bool> m_useDocumentSize{false};
};
