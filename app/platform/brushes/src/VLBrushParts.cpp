// The seven parts of the engine's brush.
#include "VLBrushImpl.h"

#include "BrushDynamicControl.h"
#include "VLDiagnostics.h"

#include <QGradient>

#include <algorithm>
#include <cmath>

namespace {

using VLBrushLimits::Clamp;

int Percent(int value)
{
    return Clamp(value, 0, 100);
}

// A colour between two gradient stops.
QColor MixStops(const QColor& a, const QColor& b, double t)
{
    // Each channel is rounded on its own: 10 and 20 at t = 0.25 give 12.5, stored as 13. Nothing
    // is clamped here, so t has to lie between 0 and 1 to stay within the two colours.
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

} // namespace

// ---- shape dynamics --------------------------------------------------------

bool VLBrushShapePart::IsEnabled() const { return Self().m_present.shape.enabled; }
bool VLBrushShapePart::IsDefaultEnabled() const { return Self().Defaults().shape.enabled; }
// Switching the dynamics also clears the latch flag; the other setters of this part leave it
// alone.
void VLBrushShapePart::SetEnabled(bool on) { Self().m_present.shape.enabled = on; Self().m_latched = false; }
void VLBrushShapePart::SetMinimumSizeEnabled(bool on) { Self().m_present.shape.minimumSizeEnabled = on; }
void VLBrushShapePart::SetMinimumSize(int percent) { Self().m_present.shape.minimumSize = Percent(percent); }

double VLBrushShapePart::GetMinimumSize(bool current) const
{
    // With current set, the caller gets the minimum in force, which is 0 while its switch is off.
    // Otherwise it gets the stored number: a stored 25 with the switch off reads 0 or 25 depending
    // on the flag.
    const VLShapeDynamicsParams& d = Self().m_present.shape;
    return current && !d.minimumSizeEnabled ? 0.0 : d.minimumSize;
}

void VLBrushShapePart::SetSizeJitter(int percent) { Self().m_present.shape.sizeJitter = Percent(percent); }
int VLBrushShapePart::GetSizeJitter() const { return Self().m_present.shape.sizeJitter; }
void VLBrushShapePart::SetAngleJitter(int percent) { Self().m_present.shape.angleJitter = Percent(percent); }
int VLBrushShapePart::GetAngleJitter() const { return Self().m_present.shape.angleJitter; }
void VLBrushShapePart::SetRoundnessJitter(int percent) { Self().m_present.shape.roundnessJitter = Percent(percent); }
int VLBrushShapePart::GetRoundnessJitter() const { return Self().m_present.shape.roundnessJitter; }
void VLBrushShapePart::SetMinimumRoundnessEnabled(bool on) { Self().m_present.shape.minimumRoundnessEnabled = on; }
void VLBrushShapePart::SetMinimumRoundness(int percent) { Self().m_present.shape.minimumRoundness = Percent(percent); }

int VLBrushShapePart::GetMinimumRoundness(bool current) const
{
    // Same split as in GetMinimumSize: the stored value survives while the switch is off, and only
    // the current reading drops to 0.
    const VLShapeDynamicsParams& d = Self().m_present.shape;
    return current && !d.minimumRoundnessEnabled ? 0 : d.minimumRoundness;
}

// Control() turns an unknown number into Off, so the tests against Off elsewhere in these parts
// need not expect stray values from this setter.
void VLBrushShapePart::SetSizeControl(int control) { Self().m_present.shape.sizeControl = VLBrushLimits::Control(control); }
int VLBrushShapePart::GetSizeControl() const { return Self().m_present.shape.sizeControl; }
void VLBrushShapePart::SetAngleControl(int control) { Self().m_present.shape.angleControl = VLBrushLimits::Control(control); }
int VLBrushShapePart::GetAngleControl() const { return Self().m_present.shape.angleControl; }
void VLBrushShapePart::SetRoundnessControl(int control) { Self().m_present.shape.roundnessControl = VLBrushLimits::Control(control); }
int VLBrushShapePart::GetRoundnessControl() const { return Self().m_present.shape.roundnessControl; }

bool VLBrushShapePart::HasSizeDynamics() const
{
    const VLShapeDynamicsParams& d = Self().m_present.shape;
    // A minimum size alone does not count as dynamics, because it only limits a variation that the
    // jitter or the control has to cause.
    return d.enabled && (d.sizeJitter > 0 || d.sizeControl != BrushDynamicControl::Off);
}

bool VLBrushShapePart::HasPreviewSizeDynamics() const
{
    return HasSizeDynamics();
}

int VLBrushShapePart::GetCurrentSize()
{
    // Reads the pen's coming shape with false as second argument, where GetDab passes true. The
    // size is fractional there and is rounded for the caller.
    return int(std::lround(Self().ComingShape(VLBrushImpl::Source::Pen, false).size));
}

int VLBrushShapePart::GetPreviewCurrentSize()
{
    return int(std::lround(Self().ComingShape(VLBrushImpl::Source::Preview, false).size));
}

void VLBrushShapePart::SetCurrentSize(int size)
{
    VLBrushImpl& b = Self();
    // The result is dropped on purpose: the call is made for what it does to the brush's state. It
    // has to come before the write below, so that the size set here is the last one written to the
    // latch.
    b.ComingShape(VLBrushImpl::Source::Pen, false);
    b.m_latch.size = Clamp(size, 1, VLBrushLimits::MaximumSize);
}

bool VLBrushShapePart::IsStrokeTaperEnabled() const { return Self().m_present.shape.strokeTaper; }
void VLBrushShapePart::SetStrokeTaperEnabled(bool on) { Self().m_present.shape.strokeTaper = on; }

QImage VLBrushShapePart::GetDab(const QPointF& centre)
{
    VLBrushImpl& b = Self();
    // The shape is fetched once and handed on to the geometry, so size, angle and roundness of the
    // dab belong to one and the same evaluation.
    const VLBrushImpl::DabShape shape = b.ComingShape(VLBrushImpl::Source::Pen, true);
    return b.DabImage(b.Tip(), b.GeometryOf(b.m_present, shape, centre));
}

QImage VLBrushShapePart::GetPreviewDab(const QPointF& centre)
{
    VLBrushImpl& b = Self();
    // The preview has its own input source but uses the present settings and tip, so edits show up
    // in it.
    const VLBrushImpl::DabShape shape = b.ComingShape(VLBrushImpl::Source::Preview, true);
    return b.DabImage(b.Tip(), b.GeometryOf(b.m_present, shape, centre));
}

QImage VLBrushShapePart::GetDefaultPreviewDab(const QPointF& centre)
{
    VLBrushImpl& b = Self();
    // Source, settings and tip all come from the defaults here, so edits of the present brush do
    // not alter this picture. The default settings must hold a tip, as it is dereferenced without
    // a test.
    const VLBrushImpl::DabShape shape = b.ComingShape(VLBrushImpl::Source::DefaultPreview, true);
    const VLBrushParams& p = b.Defaults();
    return b.DabImage(*p.tip, b.GeometryOf(p, shape, centre));
}

// ---- scattering ------------------------------------------------------------

bool VLBrushScatterPart::IsEnabled() const { return Self().m_present.scatter.enabled; }
bool VLBrushScatterPart::IsDefaultEnabled() const { return Self().Defaults().scatter.enabled; }
void VLBrushScatterPart::SetEnabled(bool on) { Self().m_present.scatter.enabled = on; }
bool VLBrushScatterPart::IsStrokeEnabled() const { return Self().Defaults().scatter.enabled; }
void VLBrushScatterPart::SetScatter(int percent) { Self().m_present.scatter.scatter = Clamp(percent, 0, VLBrushLimits::MaximumScatter); }

int VLBrushScatterPart::GetScatter(bool current) const
{
    const VLBrushImpl& b = Self();
    const VLScatterParams& s = b.m_present.scatter;
    if (!current)
        return s.scatter;
    // The current scatter is the stored percentage times the control's value for the pen: 200 with
    // a value of 0.5 gives 100. No random number is drawn, so asking repeatedly does not disturb
    // the jitter sequence.
    const double v = VLDynamicsEvaluator::ControlValue(s.control, b.Input(VLBrushImpl::Source::Pen));
    return int(std::lround(s.scatter * v));
}

void VLBrushScatterPart::SetScatterControl(int control) { Self().m_present.scatter.control = VLBrushLimits::Control(control); }
int VLBrushScatterPart::GetScatterControl() const { return Self().m_present.scatter.control; }

// ---- texture ---------------------------------------------------------------

bool VLBrushTexturePart::IsEnabled() const { return Self().m_present.texture.enabled; }
bool VLBrushTexturePart::IsDefaultEnabled() const { return Self().Defaults().texture.enabled; }
void VLBrushTexturePart::SetEnabled(bool on) { Self().m_present.texture.enabled = on; }
void VLBrushTexturePart::SetUseColor(bool on) { Self().m_present.texture.useColor = on; }
bool VLBrushTexturePart::IsUseColor() const { return Self().m_present.texture.useColor; }
// The lower bound is 1 rather than 0, so a scale of zero is never stored by this setter.
void VLBrushTexturePart::SetScale(int percent) { Self().m_present.texture.scale = Clamp(percent, 1, VLBrushLimits::MaximumTextureScale); }
int VLBrushTexturePart::GetScale() const { return Self().m_present.texture.scale; }
void VLBrushTexturePart::SetBrightness(int value) { Self().m_present.texture.brightness = Clamp(value, -127, 127); }
int VLBrushTexturePart::GetBrightness() const { return Self().m_present.texture.brightness; }
void VLBrushTexturePart::SetContrast(int value) { Self().m_present.texture.contrast = Clamp(value, -127, 127); }
int VLBrushTexturePart::GetContrast() const { return Self().m_present.texture.contrast; }

void VLBrushTexturePart::SetPatternImage(QImage image)
{
    // One side over the limit is enough to refuse the image. It is replaced by a null image, so a
    // refused pattern also removes the one set before.
    if (image.width() > VLBrushLimits::MaximumPatternSide || image.height() > VLBrushLimits::MaximumPatternSide) {
        VL_LOG(QStringLiteral("Pattern of %1 x %2 pixels refused").arg(image.width()).arg(image.height()));
        image = QImage();
    }
    // After this the stored pattern is either null or in Format_ARGB32, whatever the caller
    // passed. A null image skips the conversion, and one already in that format is stored as it
    // is.
    Self().m_present.texture.pattern =
        image.isNull() || image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QImage VLBrushTexturePart::GetPatternImage() const { return Self().m_present.texture.pattern; }
// Every negative index is stored as -1. The index and the image are set independently; changing
// one leaves the other as it was.
void VLBrushTexturePart::SetPatternIndex(int index) { Self().m_present.texture.patternIndex = std::max(-1, index); }
int VLBrushTexturePart::GetPatternIndex() const { return Self().m_present.texture.patternIndex; }
void VLBrushTexturePart::SetDefaultPatternIndex(int index) { Self().m_defaults.texture.patternIndex = std::max(-1, index); }
int VLBrushTexturePart::GetDefaultPatternIndex() const { return Self().Defaults().texture.patternIndex; }

void VLBrushTexturePart::SetDefaultPatternImage(QImage image)
{
    // Follows the same rule as SetPatternImage, for the defaults, but an oversized image is
    // dropped without a log entry.
    if (image.width() > VLBrushLimits::MaximumPatternSide || image.height() > VLBrushLimits::MaximumPatternSide)
        image = QImage();
    Self().m_defaults.texture.pattern =
        image.isNull() || image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QImage VLBrushTexturePart::GetDefaultPatternImage() const { return Self().Defaults().texture.pattern; }

// ---- dual brush ------------------------------------------------------------

bool VLBrushDualPart::IsEnabled() const { return Self().m_present.dual.enabled; }
void VLBrushDualPart::SetEnabled(bool on) { Self().m_present.dual.enabled = on; }
void VLBrushDualPart::SetFlipX(bool on) { Self().m_present.dual.flipX = on; }
bool VLBrushDualPart::GetFlipX() const { return Self().m_present.dual.flipX; }
void VLBrushDualPart::SetFlipY(bool on) { Self().m_present.dual.flipY = on; }
bool VLBrushDualPart::GetFlipY() const { return Self().m_present.dual.flipY; }
void VLBrushDualPart::SetSize(int size) { Self().m_present.dual.size = Clamp(size, 1, VLBrushLimits::MaximumSize); }
int VLBrushDualPart::GetSize() const { return Self().m_present.dual.size; }
void VLBrushDualPart::SetSpacing(int percent) { Self().m_present.dual.spacing = Clamp(percent, 1, VLBrushLimits::MaximumSpacing); }
int VLBrushDualPart::GetSpacing() const { return Self().m_present.dual.spacing; }
void VLBrushDualPart::SetScatter(int percent) { Self().m_present.dual.scatter = Clamp(percent, 0, VLBrushLimits::MaximumScatter); }
int VLBrushDualPart::GetScatter() const { return Self().m_present.dual.scatter; }
// Seven modes are accepted, 0 to 6; an index outside is moved to the nearer end, so 9 becomes 6.
void VLBrushDualPart::SetBlendMode(int index) { Self().m_present.dual.blendMode = Clamp(index, 0, 6); }
int VLBrushDualPart::GetBlendMode() const { return Self().m_present.dual.blendMode; }

void VLBrushDualPart::SetDualBrush(IBrush* tip)
{
    // Takes the settings of another brush as second tip. Null removes the tip, and so does a brush
    // of another engine: the former tip is not kept as a fallback. The caller keeps ownership of
    // the brush it passes, since no pointer to it is stored.
    VLBrushImpl& b = Self();
    if (!tip) {
        b.m_present.dual.tip.reset();
        return;
    }
    const auto* engine = dynamic_cast<const VLBrushImpl*>(tip);
    if (!engine) {
        VL_LOG(QStringLiteral("A second tip of another brush engine is not taken"));
        b.m_present.dual.tip.reset();
        return;
    }
    // A snapshot of values: the tip may be this very brush, and may be
    // edited or deleted afterwards.
    auto snapshot = std::make_shared<VLBrushParams>(engine->m_present);
    // The copy drops its own second tip, which keeps the nesting one level deep. Otherwise,
    // setting a brush as its own tip again and again would lengthen a chain of snapshots each
    // time, and comparing the settings would walk all of it.
    snapshot->dual.tip.reset();
    b.m_present.dual.tip = std::move(snapshot);
}

int VLBrushDualPart::GetTipSize() const
{
    // The size comes from the dual group of the snapshot, not from its main size, and not from
    // this brush's own dual group, which GetSize reads. Later edits of the source brush show only
    // after another SetDualBrush. Without a tip the answer is 1.
    const auto& tip = Self().m_present.dual.tip;
    return tip ? tip->dual.size : 1;
}

int VLBrushDualPart::GetPreviewTipSize() const
{
    // The scaled size is rounded and then kept at 1 or more: a tip of 5 at a scale of 0.05 is
    // 0.25, which rounds to 0 and is raised to 1.
    return std::max(1, int(std::lround(GetTipSize() * Self().PreviewScale())));
}

int VLBrushDualPart::GetTipSpacing() const
{
    // The fallback of 100 lies inside the range that SetSpacing accepts from below, so a caller
    // that steps by it gets a positive spacing even without a tip.
    const auto& tip = Self().m_present.dual.tip;
    return tip ? tip->dual.spacing : 100;
}

int VLBrushDualPart::GetTipScatter() const
{
    const auto& tip = Self().m_present.dual.tip;
    return tip ? tip->dual.scatter : 0;
}

double VLBrushDualPart::GetRoundness() const
{
    // Unlike size, spacing and scatter, the roundness is read from the snapshot's main settings,
    // because the dual group has none of its own.
    const auto& tip = Self().m_present.dual.tip;
    return tip ? tip->roundness : 100.0;
}

int VLBrushDualPart::GetCombineMode() const
{
    const auto& tip = Self().m_present.dual.tip;
    return tip ? tip->dual.blendMode : 0;
}

void VLBrushDualPart::SetDabPosition(const QPointF& position) { Self().m_dualPosition = position; }
QPointF VLBrushDualPart::GetDualDabPosition() const { return Self().m_dualPosition; }

QImage VLBrushDualPart::GetPreviewDab()
{
    VLBrushImpl& b = Self();
    // Copying the shared pointer keeps this snapshot alive until the function returns, even if the
    // brush's tip is replaced meanwhile.
    const auto tip = b.m_present.dual.tip;
    if (!tip)
        return QImage();
    // The shape is filled by hand from the snapshot instead of through ComingShape, so the preview
    // of the second tip shows no jitter or pen dynamics.
    VLBrushImpl::DabShape shape;
    shape.size = GetPreviewTipSize();
    shape.angle = tip->angle;
    shape.roundness = tip->roundness;
    VLDabGeometry g = b.GeometryOf(*tip, shape, QPointF());
    // The flips of the dual group replace whatever GeometryOf put there from the snapshot, so this
    // has to follow that call.
    g.flipX = tip->dual.flipX;
    g.flipY = tip->dual.flipY;
    return b.DabImage(*tip->tip, g);
}

QImage VLBrushDualPart::GetDualDab()
{
    VLBrushImpl& b = Self();
    // The mask is rendered into the brush's shared scratch buffer, which is read only when
    // rendering reports success; otherwise the caller gets a null image.
    if (!b.RenderDualMask(b.m_scratch))
        return QImage();
    return b.m_scratch.ToImage();
}

// ---- colour dynamics -------------------------------------------------------

bool VLBrushColorPart::IsEnabled() const { return Self().m_present.color.enabled; }
bool VLBrushColorPart::IsDefaultEnabled() const { return Self().Defaults().color.enabled; }
void VLBrushColorPart::SetEnabled(bool on) { Self().m_present.color.enabled = on; }
void VLBrushColorPart::SetUseGradient(bool on) { Self().m_present.color.useGradient = on; }
bool VLBrushColorPart::IsUseGradient() const { return Self().m_present.color.useGradient; }
// The flag makes no difference here: the stored number is returned for both values, as in the
// jitter getters below.
int VLBrushColorPart::GetColorSteps(bool) const { return Self().m_present.color.steps; }
// At least one step is kept, since GetStepColor takes the index modulo this number.
void VLBrushColorPart::SetColorSteps(int steps) { Self().m_present.color.steps = Clamp(steps, 1, 100); }
void VLBrushColorPart::SetColorControl(int control) { Self().m_present.color.control = VLBrushLimits::Control(control); }
int VLBrushColorPart::GetColorControl() const { return Self().m_present.color.control; }
void VLBrushColorPart::SetApplyPerTip(bool on) { Self().m_present.color.applyPerTip = on; }
bool VLBrushColorPart::IsApplyPerTip() const { return Self().m_present.color.applyPerTip; }
void VLBrushColorPart::SetFBJitter(int percent) { Self().m_present.color.fbJitter = Percent(percent); }
int VLBrushColorPart::GetFBJitter(bool) const { return Self().m_present.color.fbJitter; }
void VLBrushColorPart::SetHueJitter(int degrees) { Self().m_present.color.hueJitter = Clamp(degrees, 0, 359); }
int VLBrushColorPart::GetHueJitter(bool) const { return Self().m_present.color.hueJitter; }
// The sign is kept and gives the direction: MakeColor only lowers the saturation for a negative
// value and only raises it for a positive one.
void VLBrushColorPart::SetSaturationJitter(int percent) { Self().m_present.color.saturationJitter = Clamp(percent, -100, 100); }
int VLBrushColorPart::GetSaturationJitter(bool) const { return Self().m_present.color.saturationJitter; }
void VLBrushColorPart::SetBrightnessJitter(int percent) { Self().m_present.color.brightnessJitter = Clamp(percent, -100, 100); }
int VLBrushColorPart::GetBrightnessJitter(bool) const { return Self().m_present.color.brightnessJitter; }

bool VLBrushColorPart::IsJitterActive() const
{
    // A control other than Off counts as active even when all four jitters are 0.
    const VLColorDynamicsParams& c = Self().m_present.color;
    return c.enabled && (c.fbJitter != 0 || c.hueJitter != 0 || c.saturationJitter != 0 || c.brightnessJitter != 0 ||
                         c.control != BrushDynamicControl::Off);
}

QColor VLBrushColorPart::MakeColor(const QColor& base, const QColor&, const QColor& background)
{
    VLBrushImpl& b = Self();
    const VLColorDynamicsParams& c = b.m_present.color;
    if (!c.enabled)
        return base;
    const double v = VLDynamicsEvaluator::ControlValue(c.control, b.Input(VLBrushImpl::Source::Pen));
    // All four numbers are drawn even if some jitters are 0, so an enabled call takes the same
    // amount from the sequence whatever the settings are. Giving up a draw or reordering them
    // would change the colours that follow from a given sequence.
    const double u1 = b.m_random.Uniform(), u2 = b.m_random.Uniform(), u3 = b.m_random.Uniform(),
                 u4 = b.m_random.Uniform();
    // The share of the background: a jitter of 50, u1 = 0.8 and v = 0.5 give 0.2, so a channel
    // going from 100 to 200 becomes 120.
    const double t = c.fbJitter / 100.0 * u1 * v;
    const QColor mixed = MixStops(base, background, t);
    // Leaving here spares the mixed colour a trip through integer HSV, which could shift it by
    // rounding.
    if (c.hueJitter == 0 && c.saturationJitter == 0 && c.brightnessJitter == 0)
        return mixed;
    int h, s, val, a;
    mixed.getHsv(&h, &s, &val, &a);
    // Qt reports a hue of -1 for greys. It is taken as 0, so a grey that gains saturation starts
    // out from red.
    if (h < 0)
        h = 0;
    // The jitter is the full width of the range, centred on the hue: 60 means up to 30 degrees
    // either way. With u2 = 0.25 and v = 1 the shift is -15, which takes a hue of 10 to -5.
    const double hueShift = (2.0 * u2 - 1.0) * c.hueJitter / 2.0 * v;
    h = int(std::lround(h + hueShift)) % 360;
    // The remainder of a negative number is negative in C++, so -5 has to be lifted to 355 before
    // fromHsv can take it.
    if (h < 0)
        h += 360;
    // Saturation and value move in one direction only, on a scale of 255: a jitter of 40 with u3 =
    // 0.5 and v = 1 adds 51, so 100 becomes 151. The clamp holds sums beyond either end.
    s = Clamp(int(std::lround(s + c.saturationJitter / 100.0 * u3 * v * 255.0)), 0, 255);
    val = Clamp(int(std::lround(val + c.brightnessJitter / 100.0 * u4 * v * 255.0)), 0, 255);
    return QColor::fromHsv(h, s, val, a);
}

QColor VLBrushColorPart::GetStepColor(int index, const QGradient& gradient) const
{
    const QGradientStops stops = gradient.stops();
    if (stops.isEmpty())
        return QColor();
    const int steps = Self().m_present.color.steps;
    // The index wraps round in both directions: with 5 steps, 5 gives 0 again and -1 gives 4. The
    // second modulo is needed for indices that are not negative.
    const int i = steps > 0 ? ((index % steps) + steps) % steps : 0;
    // The steps are spread so that the first falls on 0 and the last on 1: with 5 steps, index 1
    // lies at 0.25. A single step would divide by zero, so it takes the start.
    const double at = steps > 1 ? double(i) / (steps - 1) : 0.0;
    if (at <= stops.first().first)
        return stops.first().second;
    // The search relies on ascending stop positions. The first stop at or beyond the wanted
    // position ends the interval, and the one before it has already been passed.
    for (int k = 1; k < stops.size(); ++k) {
        if (at <= stops[k].first) {
            // The fraction is relative to the interval, not to the whole gradient: between stops
            // at 0.5 and 1.0, a position of 0.75 gives 0.5.
            const double span = stops[k].first - stops[k - 1].first;
            return MixStops(stops[k - 1].second, stops[k].second, span > 0 ? (at - stops[k - 1].first) / span : 1.0);
        }
    }
    return stops.last().second;
}

// ---- transfer --------------------------------------------------------------

namespace {

bool TransferActive(const VLTransferParams& t)
{
    // The minimums are left out, since they change nothing unless a jitter or a control is set.
    return t.enabled && (t.opacityJitter > 0 || t.flowJitter > 0 || t.opacityControl != BrushDynamicControl::Off ||
                         t.flowControl != BrushDynamicControl::Off);
}

double TransferOpacity(const VLTransferParams& t, double u, const VLDynamicsInput& input)
{
    // The minimum is passed on only if something can vary the opacity. Percentages become
    // fractions for Vary, which starts from full opacity, 1.0, and the result is held between 0
    // and 1.
    const bool varies = t.opacityJitter > 0 || t.opacityControl != BrushDynamicControl::Off;
    return std::min(1.0, std::max(0.0, VLDynamicsEvaluator::Vary(1.0, t.opacityControl, t.minimumOpacityEnabled && varies,
                                                                 t.minimumOpacity / 100.0, t.opacityJitter / 100.0, u,
                                                                 input)));
}

double TransferFlow(const VLTransferParams& t, double u, const VLDynamicsInput& input)
{
    // Flow has its own test, so a jitter or control on the opacity alone does not bring the
    // minimum flow into play.
    const bool varies = t.flowJitter > 0 || t.flowControl != BrushDynamicControl::Off;
    return std::min(1.0, std::max(0.0, VLDynamicsEvaluator::Vary(1.0, t.flowControl, t.minimumFlowEnabled && varies,
                                                                 t.minimumFlow / 100.0, t.flowJitter / 100.0, u,
                                                                 input)));
}

} // namespace

void VLBrushTransferPart::SetEnabled(bool on) { Self().m_present.transfer.enabled = on; }
bool VLBrushTransferPart::IsEnabled() const { return Self().m_present.transfer.enabled; }
bool VLBrushTransferPart::IsDefaultEnabled() const { return Self().Defaults().transfer.enabled; }
bool VLBrushTransferPart::IsActive() const { return TransferActive(Self().m_present.transfer); }
bool VLBrushTransferPart::IsDefaultActive() const { return TransferActive(Self().Defaults().transfer); }
void VLBrushTransferPart::SetOpacityJitter(int percent) { Self().m_present.transfer.opacityJitter = Percent(percent); }
int VLBrushTransferPart::GetOpacityJitter(bool) const { return Self().m_present.transfer.opacityJitter; }
void VLBrushTransferPart::SetMinimumOpacityEnabled(bool on) { Self().m_present.transfer.minimumOpacityEnabled = on; }
void VLBrushTransferPart::SetMinimumOpacity(int percent) { Self().m_present.transfer.minimumOpacity = Percent(percent); }

double VLBrushTransferPart::GetMinimumOpacity(bool current) const
{
    // As with the minimum size, the current reading is 0 while the switch is off, and the stored
    // percentage stays available through the other one.
    const VLTransferParams& t = Self().m_present.transfer;
    return current && !t.minimumOpacityEnabled ? 0.0 : t.minimumOpacity;
}

void VLBrushTransferPart::SetOpacityControl(int control) { Self().m_present.transfer.opacityControl = VLBrushLimits::Control(control); }
int VLBrushTransferPart::GetOpacityControl() const { return Self().m_present.transfer.opacityControl; }
void VLBrushTransferPart::SetFlowJitter(int percent) { Self().m_present.transfer.flowJitter = Percent(percent); }
int VLBrushTransferPart::GetFlowJitter(bool) const { return Self().m_present.transfer.flowJitter; }
void VLBrushTransferPart::SetMinimumFlowEnabled(bool on) { Self().m_present.transfer.minimumFlowEnabled = on; }
void VLBrushTransferPart::SetMinimumFlow(int percent) { Self().m_present.transfer.minimumFlow = Percent(percent); }

double VLBrushTransferPart::GetMinimumFlow(bool current) const
{
    const VLTransferParams& t = Self().m_present.transfer;
    return current && !t.minimumFlowEnabled ? 0.0 : t.minimumFlow;
}

void VLBrushTransferPart::SetFlowControl(int control) { Self().m_present.transfer.flowControl = VLBrushLimits::Control(control); }
int VLBrushTransferPart::GetFlowControl() const { return Self().m_present.transfer.flowControl; }

double VLBrushTransferPart::GetCurrentOpacity()
{
    VLBrushImpl& b = Self();
    // Each call draws a new random number, so two calls for one dab can differ; a caller that
    // needs the value twice has to keep it. The result is a factor from 0 to 1 without the brush's
    // own opacity.
    return TransferOpacity(b.m_present.transfer, b.m_random.Uniform(), b.Input(VLBrushImpl::Source::Pen));
}

double VLBrushTransferPart::GetCurrentFlow()
{
    VLBrushImpl& b = Self();
    return TransferFlow(b.m_present.transfer, b.m_random.Uniform(), b.Input(VLBrushImpl::Source::Pen));
}

double VLBrushTransferPart::GetPreviewOpacity()
{
    VLBrushImpl& b = Self();
    // Here the brush's opacity is multiplied in, unlike in GetCurrentOpacity: 80 with a factor of
    // 0.5 gives 40. The draw comes from the same generator as the pen's, so asking for a preview
    // moves that sequence on.
    return b.m_present.opacity *
           TransferOpacity(b.m_present.transfer, b.m_random.Uniform(), b.Input(VLBrushImpl::Source::Preview));
}

double VLBrushTransferPart::GetPreviewFlow()
{
    VLBrushImpl& b = Self();
    // The factor is returned as a percentage, 0.35 as 35, whereas GetCurrentFlow returns the bare
    // factor.
    return 100.0 * TransferFlow(b.m_present.transfer, b.m_random.Uniform(), b.Input(VLBrushImpl::Source::Preview));
}

double VLBrushTransferPart::GetDefaultPreviewOpacity()
{
    VLBrushImpl& b = Self();
    // Opacity, transfer settings and input all belong to the defaults; only the random generator
    // is shared with the present brush.
    return b.Defaults().opacity *
           TransferOpacity(b.Defaults().transfer, b.m_random.Uniform(), b.Input(VLBrushImpl::Source::DefaultPreview));
}

double VLBrushTransferPart::GetDefaultPreviewFlow()
{
    VLBrushImpl& b = Self();
    return 100.0 *
           TransferFlow(b.Defaults().transfer, b.m_random.Uniform(), b.Input(VLBrushImpl::Source::DefaultPreview));
}

// ---- airbrush --------------------------------------------------------------

bool VLBrushAirbrushPart::IsEnabled() const { return Self().m_present.airbrush.enabled; }
bool VLBrushAirbrushPart::IsDefaultEnabled() const { return Self().Defaults().airbrush.enabled; }
void VLBrushAirbrushPart::SetEnabled(bool on) { Self().m_present.airbrush.enabled = on; }

int VLBrushAirbrushPart::GetIntensity(bool current) const
{
    const VLBrushImpl& b = Self();
    const VLAirbrushParams& a = b.m_present.airbrush;
    if (!current)
        return a.intensity;
    // The stored intensity is scaled by the control's value and rounded: 75 at 0.5 is 37.5 and
    // gives 38.
    return int(std::lround(a.intensity * VLDynamicsEvaluator::ControlValue(a.control, b.Input(VLBrushImpl::Source::Pen))));
}

int VLBrushAirbrushPart::GetDefaultIntensity() const { return Self().Defaults().airbrush.intensity; }
void VLBrushAirbrushPart::SetIntensity(int percent) { Self().m_present.airbrush.intensity = Percent(percent); }
void VLBrushAirbrushPart::SetAirbrushControl(int control) { Self().m_present.airbrush.control = VLBrushLimits::Control(control); }
int VLBrushAirbrushPart::GetAirbrushControl() const { return Self().m_present.airbrush.control; }
