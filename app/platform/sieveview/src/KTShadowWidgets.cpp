/*
 * Provides the controls for drop and inner shadows and turns their settings into preview kernels.
 * The common base holds the controls, the blend code and an optional layer mask, and converts
 * between them and KTShadowParams. Each derived widget copies these values into a kernel that the
 * engine can run without touching the widget again. The drop shadow delivers the computed image
 * itself, while the inner shadow delivers a raster made from the source and keeps the computed
 * mask apart.
 */
#include "KTShadowWidgets.h"

#include "KTBlurWidgets.h"
#include "KTTonalFilterWidgets.h"

#include <KTCompositionRules.h>
#include <VLGUI.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

// ---- the common controls ------------------------------------------------------------------------

KTShadowWidgetBase::KTShadowWidgetBase(const QString& spreadLabel, QWidget* parent, Qt::WindowFlags flags)
    : KTFilterWidgetImp<VLImageRGBA32>(DialogForm, parent)
{
    // Zero flags leave the window flags as the base constructor set them.
    if (flags)
        setWindowFlags(flags);
    QGridLayout* grid = ControlsLayout();
    m_angle = new KTFilterValueControls(this, grid, tr("Angle:"), QStringLiteral("Angle"), -180, 180, 0,
                                        QString::fromUtf8("\u00b0"));
    m_distance = new KTFilterValueControls(this, grid, tr("Distance:"), QStringLiteral("Distance"), 0,
                                           KTShadowParams::MaxDistance, 0, tr(" px"));
    m_opacity = new KTFilterValueControls(this, grid, tr("Opacity:"), QStringLiteral("Opacity"), 0, 100, 0,
                                          QStringLiteral(" %"));
    m_blend = new QComboBox(this);
    m_blend->setObjectName(QStringLiteral("BlendMode"));
    m_blend->addItems(VLGUI::GetSupportedBlendingModes());
    {
        // The row is read once because adding the label already raises rowCount(); a second call
        // would put the combo box one row lower.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(tr("Blend mode:"), this), row, 0);
        grid->addWidget(m_blend, row, 1, 1, 2, Qt::AlignLeft);
    }
    m_size = new KTFilterValueControls(this, grid, tr("Size:"), QStringLiteral("Size"), 0, KTShadowParams::MaxSize, 0,
                                       tr(" px"));
    m_spread = new KTFilterValueControls(this, grid, spreadLabel, QStringLiteral("Spread"), 0, 100, 0,
                                         QStringLiteral(" %"));
    m_color = new KTFilterColorButton(this);
    m_color->setObjectName(QStringLiteral("Color"));
    {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(tr("Color:"), this), row, 0);
        grid->addWidget(m_color, row, 1, 1, 2, Qt::AlignLeft);
    }
    for (KTFilterValueControls* controls : {m_angle, m_distance, m_opacity, m_size, m_spread})
        connect(controls, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    connect(m_color, &KTFilterColorButton::Changed, this, [this] { UserParamsChanged(); });
    // Connected after the list is filled, since adding the first items changes the current index.
    // While Load runs the handler does nothing, so a loaded code is not overwritten by the code of
    // the entry that happens to be shown.
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_loading)
            return;
        m_storedBlend = CodeOfBlendMode(index);
        UserParamsChanged();
    });
    // Qt calls slots in the order of their connection, so this one clears the flag before slots
    // that an owner connects later ask HasFreshResult().
    connect(this, &KTFilterWidgetBase::ImageReady, this, [this] { m_resultTaken = false; });
    // Load is used here and not SetShadowValue, because that would call MakeKernel while the
    // derived class is not yet constructed, and the call could not reach the derived version.
    Load(KTShadowParams());
}

KTShadowWidgetBase::~KTShadowWidgetBase() = default;

int KTShadowWidgetBase::BlendModeOfCode(int code)
{
    // Modes 0 to 12 are tried in order and the first match wins. A code that matches none gives 0,
    // so the combo box has an entry to show.
    for (int mode = 0; mode < 13; ++mode)
        if (KTCompositionRules::ToComposeMode(mode) == code)
            return mode;
    return 0;
}

int KTShadowWidgetBase::CodeOfBlendMode(int mode)
{
    return KTCompositionRules::ComposeOperation(mode);
}

void KTShadowWidgetBase::SetLayerMask(const VLImageRGBA32& mask, const QPoint& offset, bool reveal)
{
    // The mask is copied into a new shared object and the old one is left untouched, so a kernel
    // that still holds the old pointer goes on with its own pixels. An empty mask is kept as null,
    // meaning no mask. Nothing is restarted here; the new mask takes effect when MakeKernel is
    // next called.
    m_mask = mask.IsEmpty() ? nullptr : std::make_shared<const VLImageRGBA32>(mask);
    m_maskOffset = offset;
    m_maskReveal = reveal;
}

QPoint KTShadowWidgetBase::GetOffset() const
{
    KTPreviewEngine* engine = const_cast<KTShadowWidgetBase*>(this)->GetEngine();
    // The top left of the result's own rectangle, or (0, 0) while there is no result.
    return engine->HasResult() ? engine->Result().GetRect().topLeft() : QPoint();
}

bool KTShadowWidgetBase::HasFreshResult() const
{
    return !m_resultTaken && const_cast<KTShadowWidgetBase*>(this)->GetEngine()->HasResult();
}

QRect KTShadowWidgetBase::CanvasInLayer() const
{
    // Moves the canvas into the layer's coordinates: a canvas of 100 x 80 with the layer at (30,
    // 40) becomes the rectangle at (-30, -40) of the same size. An unset canvas gives a null
    // rectangle.
    return m_canvas.isEmpty() ? QRect() : QRect(QPoint(0, 0), m_canvas).translated(-GetLayerPos());
}

KTShadowShape::LayerMask KTShadowWidgetBase::LayerMask() const
{
    KTShadowShape::LayerMask mask;
    // A raw pointer that does not keep the image alive; whoever stores this struct beyond the call
    // needs the shared pointer as well.
    mask.image = m_mask.get();
    mask.offset = m_maskOffset;
    mask.reveal = m_maskReveal;
    return mask;
}

KTShadowParams KTShadowWidgetBase::GetShadowValue() const
{
    KTShadowParams params;
    params.angle = qint32(std::lround(m_angle->Value()));
    params.distance = qint32(std::lround(m_distance->Value()));
    params.opacity = qint32(std::lround(m_opacity->Value()));
    // Taken from the stored code and not from the combo box, so a code the list cannot show comes
    // back unchanged until the user picks another entry.
    params.blendMode = m_storedBlend;
    params.size = qint32(std::lround(m_size->Value()));
    params.spread = qint32(std::lround(m_spread->Value()));
    params.color = m_color->GetColor();
    return params;
}

void KTShadowWidgetBase::SetShadowValue(const KTShadowParams& params)
{
    Load(params);
    ParamsLoaded();
}

void KTShadowWidgetBase::Load(const KTShadowParams& params)
{
    m_loading = true;
    m_angle->SetValue(params.angle);
    m_distance->SetValue(params.distance);
    m_opacity->SetValue(params.opacity);
    // Stored by hand because the combo box handler returns early while m_loading is set, and sends
    // no signal at all if the index stays the same.
    m_storedBlend = params.blendMode;
    m_blend->setCurrentIndex(BlendModeOfCode(params.blendMode));
    m_size->SetValue(params.size);
    m_spread->SetValue(params.spread);
    m_color->SetColor(params.color);
    m_loading = false;
}

void KTShadowWidgetBase::Reset()
{
    Load(KTShadowParams());
}

// ---- Drop shadow ------------------------------------------------------------------------------------

KTDropShadowWidget::KTDropShadowWidget(QWidget* parent, Qt::WindowFlags flags)
    : KTShadowWidgetBase(tr("Spread:"), parent, flags)
{
}

KTDropShadowWidget::~KTDropShadowWidget() = default;

KTDropShadowProcessing::Params KTDropShadowWidget::GetValue() const
{
    KTDropShadowProcessing::Params params;
    static_cast<KTShadowParams&>(params) = GetShadowValue();
    return params;
}

void KTDropShadowWidget::SetValue(const KTDropShadowProcessing::Params& params)
{
    SetShadowValue(params);
}

VLImageRGBA32 KTDropShadowWidget::GetProcessingResult() const
{
    KTPreviewEngine* engine = const_cast<KTDropShadowWidget*>(this)->GetEngine();
    return engine->HasResult() ? engine->Result() : engine->Source();
}

KTPreviewEngine::Kernel KTDropShadowWidget::MakeKernel() const
{
    const KTShadowParams params = GetShadowValue();
    const QRect bounds = CanvasInLayer();
    // The shared pointer is captured beside the mask struct, whose image member is a raw pointer,
    // so the mask's pixels outlive a later SetLayerMask while a run still reads them.
    const std::shared_ptr<const VLImageRGBA32> maskImage = MaskImage();
    KTShadowShape::LayerMask mask = LayerMask();
    return [params, bounds, maskImage, mask](VLImageRGBA32& image, const QRect&, const std::atomic<int>* cancel) {
        VLImageRGBA32 shadow = KTShadowShape::DropShadow(image, mask, bounds, params.size, params.spread, params.color,
                                                         cancel);
        // An empty shadow, whether from a cancelled run or from nothing to draw, is reported as
        // failure and leaves the image as it was.
        if (shadow.IsEmpty())
            return false;
        image = shadow;
        return true;
    };
}

// ---- Inner shadow ----------------------------------------------------------------------------------

KTInnerShadowWidget::KTInnerShadowWidget(QWidget* parent, Qt::WindowFlags flags)
    : KTShadowWidgetBase(tr("Choke:"), parent, flags)
{
}

KTInnerShadowWidget::~KTInnerShadowWidget() = default;

KTInnerShadowProcessing::Params KTInnerShadowWidget::GetValue() const
{
    KTInnerShadowProcessing::Params params;
    static_cast<KTShadowParams&>(params) = GetShadowValue();
    return params;
}

void KTInnerShadowWidget::SetValue(const KTInnerShadowProcessing::Params& params)
{
    SetShadowValue(params);
}

VLImageRGBA32 KTInnerShadowWidget::GetProcessingResult() const
{
    KTPreviewEngine* engine = const_cast<KTInnerShadowWidget*>(this)->GetEngine();
    // Made on demand from the source, the mask and the colour now in the controls; the engine's
    // result is not used here but handed out by GetInnerMask().
    return KTShadowShape::InnerShadowRaster(engine->Source(), LayerMask(), GetShadowValue().color);
}

VLImageRGBA32 KTInnerShadowWidget::GetInnerMask() const
{
    KTPreviewEngine* engine = const_cast<KTInnerShadowWidget*>(this)->GetEngine();
    return engine->HasResult() ? engine->Result() : VLImageRGBA32();
}

KTPreviewEngine::Kernel KTInnerShadowWidget::MakeKernel() const
{
    const KTShadowParams params = GetShadowValue();
    const QRect bounds = CanvasInLayer();
    const std::shared_ptr<const VLImageRGBA32> maskImage = MaskImage();
    KTShadowShape::LayerMask mask = LayerMask();
    // The kernel leaves the inner shadow's mask in the image, not a finished picture. The colour
    // takes no part in it; GetProcessingResult applies that separately.
    return [params, bounds, maskImage, mask](VLImageRGBA32& image, const QRect&, const std::atomic<int>* cancel) {
        VLImageRGBA32 inner = KTShadowShape::InnerShadowMask(image, mask, bounds, params.size, params.spread, cancel);
        if (inner.IsEmpty())
            return false;
        image = inner;
        return true;
    };
}
