#pragma once

// The engine's brush: IBrush (VLBrushBasePart) with its seven parts and the dab fast path in
// one object. It keeps the present and the default settings (VLBrushParams),
// its identity (name, folder, default index), the state of the coming dab
// (pen sample, stroke position, the latched size, angle and roundness, the
// dual dab position), a seedable random generator and its mask cache.
// Pictures are made when first asked for; copies carry none and share only
// immutable values (the tip, pattern images), so a copy may be painted with
// and released on any thread.

#include "IBrush.h"
#include "IBrushDabSource.h"
#include "VLBrushParams.h"
#include "VLBrushParts.h"
#include "VLBrushRandom.h"
#include "VLBrushTip.h"
#include "VLDabGeometry.h"
#include "VLDabMask.h"
#include "VLDabRenderer.h"
#include "VLDynamicsEvaluator.h"

#include <QCborMap>

#include <memory>

class VLBrushTexture;

class VLBrushImpl : public VLBrushBasePart,
                    public VLBrushShapePart,
                    public VLBrushScatterPart,
                    public VLBrushTexturePart,
                    public VLBrushDualPart,
                    public VLBrushColorPart,
                    public VLBrushTransferPart,
                    public VLBrushAirbrushPart,
                    public IBrushDabSource
{
public:
    explicit VLBrushImpl(VLBrushTipPointer tip);
    // A value copy: settings, identity and the generator's state; no
    // pictures, an empty mask cache, no pen sample.
    VLBrushImpl(const VLBrushImpl& other);
    VLBrushImpl& operator=(const VLBrushImpl&) = delete;
    ~VLBrushImpl() override;

    // ---- IBrushDabSource ----
    bool RenderDabMask(const QPointF& centre, VLDabMask& mask) override;

    // ---- the engine's own ----
    const VLBrushParams& Present() const { return m_present; }
    // The default set (the present one while the defaults flag is false).
    const VLBrushParams& Defaults() const { return m_defaultsFlag ? m_defaults : m_present; }
    const VLBrushTip& Tip() const { return *m_present.tip; }
    void SeedRandom(quint32 seed) { m_random.Seed(seed); }
    // The brush's generator, for the airbrush dots of its dabs
    // (ApplyAirbrushNoise), so a seeded brush repeats its strokes.
    std::mt19937& RandomEngine() { return m_random.Engine(); }
    // The dual tip's coverage at the dual dab position; false without a
    // second tip.
    bool RenderDualMask(VLDabMask& mask);
    // The present texture, prepared; null when off or without a pattern.
    std::shared_ptr<const VLBrushTexture> GetTexture() const;
    const VLDabRenderer& Renderer() const { return m_renderer; }
    // The geometry of a dab of the present tip without dynamics.
    VLDabGeometry StillGeometry(const QPointF& centre) const;

private:
    template <class> friend class VLBrushPartBase;
    friend class VLBrushPresetFile;
    friend class VLBrushBasePart;
    friend class VLBrushShapePart;
    friend class VLBrushScatterPart;
    friend class VLBrushTexturePart;
    friend class VLBrushDualPart;
    friend class VLBrushColorPart;
    friend class VLBrushTransferPart;
    friend class VLBrushAirbrushPart;

    struct DabShape
    {
        double size = 1.0;
        double angle = 0.0;
        double roundness = 100.0;
    };
    enum class Source
    {
        Pen,
        Preview,
        DefaultPreview,
    };

    VLDynamicsInput Input(Source source) const;
    const VLBrushParams& ParamsOf(Source source) const;
    // The coming dab's shape: the latch when set for this source (consumed),
    // else a new draw.
    DabShape ComingShape(Source source, bool consume);
    DabShape DrawShape(Source source);
    VLDabGeometry GeometryOf(const VLBrushParams& params, const DabShape& shape, const QPointF& centre) const;
    // The dab image for a dab centred there, placed as GetDab says.
    QImage DabImage(const VLBrushTip& tip, const VLDabGeometry& geometry);
    double PreviewScale() const;
    // Settings changed: pictures and cached tip image go.
    void Changed();
    void MakePictures() const;

    VLBrushParams m_present;
    VLBrushParams m_defaults;
    bool m_defaultsFlag = false;
    int m_defaultIndex = -1;
    QString m_name;
    QString m_folder;
    int m_referenceSize = 0;
    // The keys of its presets entry this version does not use, written back
    // unchanged.
    QCborMap m_presetExtra;

    bool m_tabletInput = false;
    bool m_haveSample = false;
    Tablet::TabletProperties m_sample;
    double m_strokePosition = 0.0;
    bool m_latched = false;
    Source m_latchSource = Source::Pen;
    DabShape m_latch;
    QPointF m_dualPosition;

    VLBrushRandom m_random;
    VLDabRenderer m_renderer;
    VLDabMask m_scratch;

    // The pictures live apart and are made only when asked for (on the GUI
    // thread): a brush without them, such as every copy, holds no pixmap and
    // may be made and destroyed on any thread.
    struct Pictures
    {
        QPixmap thumbnail;
        QPixmap tipPixmap;
        QIcon icon;
        QColor labelColor;
    };
    mutable QImage m_tipImage;
    mutable std::unique_ptr<Pictures> m_pictures;
    mutable std::shared_ptr<const VLBrushTexture> m_texture;
};

template <class Part>
inline VLBrushImpl& VLBrushPartBase<Part>::Self()
{
    return static_cast<VLBrushImpl&>(*this);
}

template <class Part>
inline const VLBrushImpl& VLBrushPartBase<Part>::Self() const
{
    return static_cast<const VLBrushImpl&>(*this);
}
