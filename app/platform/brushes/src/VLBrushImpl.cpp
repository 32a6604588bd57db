/*
 * Holds the settings of one brush and turns them into dabs, pictures and outlines. The setters
 * change m_present; m_defaults is the set that can be saved and restored. For a dab, DrawShape
 * applies the shape dynamics, ComingShape holds the outcome until the dab is taken, GeometryOf
 * turns it into axes and angle, and m_renderer makes the mask. The tip image and the pictures are
 * made on demand and kept until Changed drops them, so a setter that affects the tip's look has to
 * call it.
 */
#include "VLBrushImpl.h"

#include "BrushDynamicControl.h"
#include "KTResource.h"
#include "VLBrushTexture.h"
#include "VLPixelRatioRound.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The largest sizes of the preview stroke and of the thumbnail stroke.
constexpr int kPreviewSizeLimit = 40;
constexpr int kStrokeSizeLimit = 20;
// Both sides are in device-independent pixels; at a pixel ratio of 2 the thumbnail is drawn on 88
// device pixels.
constexpr int kThumbnailSide = 44;
constexpr int kTipPixmapSide = 30;

int RoundSize(double size)
{
    // Rounded first and then limited, so 0.4 gives 1 and not 0.
    return std::max(1, std::min(VLBrushLimits::MaximumSize, int(std::lround(size))));
}

// A picture of side px (device-independent) with the tip image fitted into
// it, centred.
QPixmap FittedPicture(const QImage& tip, int side)
{
    const double ratio = std::max(1.0, VLPixelRatioRound::GetPixelRatio());
    const int device = int(std::lround(side * ratio));
    QImage canvas(device, device, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!tip.isNull()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Leaves a margin of one pixel on each side. At side 30 and ratio 1, a tip of 100 x 50 is
        // fitted to 28 x 14 and drawn at (1, 8).
        const QSize fitted = tip.size().scaled(device - 2, device - 2, Qt::KeepAspectRatio);
        // A tip that already fits is drawn at its own size, not enlarged, so small brushes look
        // small.
        const QSize drawn = tip.width() <= device - 2 && tip.height() <= device - 2 ? tip.size() : fitted;
        painter.drawImage(QRect(QPoint((device - drawn.width()) / 2, (device - drawn.height()) / 2), drawn), tip);
    }
    QPixmap pixmap = QPixmap::fromImage(canvas);
    // The same ratio that enlarged the canvas, so the picture shows at the asked side.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

VLBrushImpl::VLBrushImpl(VLBrushTipPointer tip)
{
    // A null tip falls back to the round one, so the code below and the methods can use the tip
    // without a test.
    m_present.tip = tip ? std::move(tip) : VLRoundTip::Shared();
    if (auto sampled = dynamic_cast<const VLSampledTip*>(m_present.tip.get()))
        m_present.size = RoundSize(sampled->NaturalSize());
    // A soft tip at full hardness is a point: new soft brushes start soft.
    if (m_present.tip->TypeID() == VLSoftRoundTip::Shared()->TypeID())
        m_present.hardness = 0.0;
    // Must come after the size and hardness have been set, or the default set would differ from
    // the present one in a brush nobody has touched.
    m_defaults = m_present;
}

// Written out because the pictures are held by a unique pointer. Caches, the latched shape and the
// pen sample are left to start afresh; a new member that belongs to the brush's state has to be
// added to this list.
VLBrushImpl::VLBrushImpl(const VLBrushImpl& other)
    : VLBrushBasePart(), VLBrushShapePart(), VLBrushScatterPart(), VLBrushTexturePart(), VLBrushDualPart(),
      VLBrushColorPart(), VLBrushTransferPart(), VLBrushAirbrushPart(), IBrushDabSource(),
      m_present(other.m_present), m_defaults(other.m_defaults), m_defaultsFlag(other.m_defaultsFlag),
      m_defaultIndex(other.m_defaultIndex), m_name(other.m_name), m_folder(other.m_folder),
      m_referenceSize(other.m_referenceSize), m_presetExtra(other.m_presetExtra), m_tabletInput(other.m_tabletInput),
      m_strokePosition(other.m_strokePosition), m_dualPosition(other.m_dualPosition), m_random(other.m_random)
{
}

VLBrushImpl::~VLBrushImpl() = default;

// Drops what was derived from the settings. The latched shape goes too, so the next dab is drawn
// with the new values. The texture is not touched, as GetTexture compares its settings itself.
void VLBrushImpl::Changed()
{
    m_tipImage = QImage();
    m_pictures.reset();
    m_latched = false;
}

VLDynamicsInput VLBrushImpl::Input(Source source) const
{
    VLDynamicsInput input;
    // Both are needed, pen input switched on and a sample at hand. Otherwise the dynamics run as
    // without a pen, where the control value is 1.
    input.tablet = m_tabletInput && m_haveSample;
    input.pressure = m_sample.pressure;
    input.xTilt = m_sample.xTilt;
    input.yTilt = m_sample.yTilt;
    input.preview = source != Source::Pen;
    input.strokePosition = m_strokePosition;
    return input;
}

const VLBrushParams& VLBrushImpl::ParamsOf(Source source) const
{
    return source == Source::DefaultPreview ? Defaults() : m_present;
}

double VLBrushImpl::PreviewScale() const
{
    // A brush of 200 px with no reference size, at pixel ratio 1, previews at 40 px and gives 0.2.
    return double(GetPreviewSize()) / std::max(1, m_present.size);
}

// Works out size, angle and roundness for one dab from the base values of the source. It can use
// up random numbers, so go through ComingShape: a second call for the same dab would give another
// shape.
VLBrushImpl::DabShape VLBrushImpl::DrawShape(Source source)
{
    const VLBrushParams& p = ParamsOf(source);
    DabShape shape;
    shape.size = source == Source::Pen ? p.size : source == Source::Preview ? GetPreviewSize() : GetStrokeSize();
    shape.angle = p.angle;
    shape.roundness = p.roundness;
    const VLShapeDynamicsParams& d = p.shape;
    if (!d.enabled)
        return shape;
    if (source == Source::DefaultPreview && d.strokeTaper) {
        // The thumbnail stroke tapers from its minimum at both ends to its
        // size in the middle, as its tracer spaces the dabs.
        const double top = GetStrokeSize(), bottom = GetStrokeMinimumSize();
        // With a top of 20 and a bottom of 4, position 0 gives 4, 0.25 gives floor(15.3) = 15, and
        // 0.5 gives 20. Angle and roundness keep their base values here and no random number is
        // drawn.
        shape.size = std::max(1.0, std::floor(std::sin(m_strokePosition * M_PI) * (top - bottom) + bottom));
        return shape;
    }
    const VLDynamicsInput input = Input(source);
    // All three are drawn even when a jitter is zero, so switching one jitter on or off does not
    // shift the numbers the others get.
    const double u1 = m_random.Uniform(), u2 = m_random.Uniform(), u3 = m_random.Uniform();
    const bool sizeVaries = d.sizeJitter > 0 || d.sizeControl != BrushDynamicControl::Off;
    const bool roundnessVaries = d.roundnessJitter > 0 || d.roundnessControl != BrushDynamicControl::Off;
    // Base 50, pen pressure 0.5 and a minimum of 20 % give 50 x (0.2 + 0.8 x 0.5) = 30; a jitter
    // of 40 % with u1 = 0.5 then takes it to 24. The result is kept at 1 px or more.
    shape.size = std::max(1.0, VLDynamicsEvaluator::Vary(shape.size, d.sizeControl,
                                                         d.minimumSizeEnabled && sizeVaries, d.minimumSize / 100.0,
                                                         d.sizeJitter / 100.0, u1, input));
    shape.angle = VLDynamicsEvaluator::VaryAngle(shape.angle, d.angleControl, d.angleJitter / 100.0, u2, input);
    shape.roundness = std::max(
        1.0, VLDynamicsEvaluator::Vary(shape.roundness, d.roundnessControl, d.minimumRoundnessEnabled && roundnessVaries,
                                       d.minimumRoundness / 100.0, d.roundnessJitter / 100.0, u3, input));
    return shape;
}

// Lets callers ask about the next dab before it is painted: without consume the shape stays
// latched, and the dab then gets the very same one. Pen sample and stroke position are read when
// the shape is drawn, so set them before the first question; later ones wait for the following
// dab. Asking for another source draws anew.
VLBrushImpl::DabShape VLBrushImpl::ComingShape(Source source, bool consume)
{
    if (!m_latched || m_latchSource != source) {
        m_latch = DrawShape(source);
        m_latchSource = source;
        m_latched = true;
    }
    const DabShape shape = m_latch;
    if (consume)
        m_latched = false;
    return shape;
}

// Scales the tip's proportions to the size; roundness shortens just the second axis. Size 100 with
// proportions 1 x 0.5 and roundness 40 gives axes of 100 and 20. Neither axis goes below one
// pixel, and percentages become fractions.
VLDabGeometry VLBrushImpl::GeometryOf(const VLBrushParams& p, const DabShape& shape, const QPointF& centre) const
{
    VLDabGeometry g;
    g.centre = centre;
    const QSizeF proportions = p.tip->Proportions();
    g.longAxis = std::max(1.0, shape.size * proportions.width());
    g.shortAxis = std::max(1.0, shape.size * proportions.height() * shape.roundness / 100.0);
    g.angle = shape.angle;
    g.flipX = p.flipX;
    g.flipY = p.flipY;
    g.hardness = p.hardness / 100.0;
    g.antialiasing = p.antialiasing;
    return g;
}

// The brush at its base values, without dynamics. It draws no random numbers and leaves the
// latched shape alone.
VLDabGeometry VLBrushImpl::StillGeometry(const QPointF& centre) const
{
    DabShape shape;
    shape.size = m_present.size;
    shape.angle = m_present.angle;
    shape.roundness = m_present.roundness;
    return GeometryOf(m_present, shape, centre);
}

QImage VLBrushImpl::DabImage(const VLBrushTip& tip, const VLDabGeometry& g)
{
    const QRect bounds = g.Bounds(tip.IsRectangular());
    // Places a rectangle of the dab's own size around the centre, rounded to whole pixels: a width
    // of 7 about x = 10 starts at qRound(6.5) = 7. The image thus has the size of the bounds.
    const QPoint topLeft(qRound(g.centre.x() - bounds.width() / 2.0), qRound(g.centre.y() - bounds.height() / 2.0));
    m_renderer.Render(tip, g, m_scratch, QRect(topLeft, bounds.size()));
    return m_scratch.ToImage();
}

bool VLBrushImpl::RenderDabMask(const QPointF& centre, VLDabMask& mask)
{
    // Consumes the latched shape, so the call after this one gets a new one.
    const DabShape shape = ComingShape(Source::Pen, true);
    m_renderer.Render(*m_present.tip, GeometryOf(m_present, shape, centre), mask);
    return !mask.IsEmpty();
}

bool VLBrushImpl::RenderDualMask(VLDabMask& mask)
{
    // A shared pointer of our own keeps the second tip's settings alive while it is rendered.
    const std::shared_ptr<const VLBrushParams> tip = m_present.dual.tip;
    if (!tip) {
        mask.Reset(QRect());
        return false;
    }
    DabShape shape;
    shape.size = tip->dual.size;
    shape.angle = tip->angle;
    shape.roundness = tip->roundness;
    VLDabGeometry g = GeometryOf(*tip, shape, m_dualPosition);
    // GeometryOf has filled in the tip's ordinary flips; the dual brush has its own, which replace
    // them. Size comes from the dual settings too, while angle, roundness, hardness and
    // anti-aliasing are the tip's.
    g.flipX = tip->dual.flipX;
    g.flipY = tip->dual.flipY;
    m_renderer.Render(*tip->tip, g, mask);
    return true;
}

// Null when the texture is off or has no pattern. The built texture is kept and made again only
// when the pattern's cache key or one of the three numbers differs; a caller still holding the old
// one keeps it alive.
std::shared_ptr<const VLBrushTexture> VLBrushImpl::GetTexture() const
{
    const VLTextureParams& t = m_present.texture;
    if (!t.enabled || t.pattern.isNull())
        return nullptr;
    if (!m_texture || m_texture->PatternKey() != t.pattern.cacheKey() || m_texture->Scale() != std::max(1, t.scale) ||
        m_texture->Brightness() != t.brightness || m_texture->Contrast() != t.contrast)
        m_texture = VLBrushTexture::Make(t.pattern, t.scale, t.brightness, t.contrast);
    return m_texture;
}

void VLBrushImpl::MakePictures() const
{
    if (m_pictures)
        return;
    auto pictures = std::make_unique<Pictures>();
    // Has to be read before GetTipImage, which fills m_tipImage.
    const bool kept = !m_tipImage.isNull();
    const QImage tip = GetTipImage();
    pictures->thumbnail = FittedPicture(tip, kThumbnailSide);
    pictures->tipPixmap = FittedPicture(tip, kTipPixmapSide);
    // A tip image made only for the pictures is not kept: a list shows every
    // brush, and at the largest size one image is 25 MB.
    if (!kept)
        m_tipImage = QImage();
    pictures->icon = QIcon(pictures->thumbnail);
    const QVariant colour = KTResource::GetData(KTResource::BrushIconColor);
    // Black when the resource holds no valid colour. The colour is kept with the pictures, so a
    // later change of the resource shows only after Changed.
    pictures->labelColor = colour.canConvert<QColor>() && colour.value<QColor>().isValid() ? colour.value<QColor>()
                                                                                          : QColor(Qt::black);
    m_pictures = std::move(pictures);
}

// ---- the brush itself ------------------------------------------------------

QString VLBrushBasePart::GetTypeID() const
{
    return Self().Tip().TypeID();
}

int VLBrushBasePart::GetDefaultBrushIndex() const
{
    return Self().m_defaultIndex;
}

void VLBrushBasePart::SetDefaultBrushIndex(int index)
{
    // Values below -1 are stored as -1.
    Self().m_defaultIndex = std::max(-1, index);
}

double VLBrushBasePart::GetHardness() const
{
    return Self().m_present.hardness;
}

// The reference points into the kept pictures and ends with them at the next Changed; copy the
// icon to hold it longer. The same goes for the thumbnail and the label colour.
const QIcon& VLBrushBasePart::GetIcon() const
{
    Self().MakePictures();
    return Self().m_pictures->icon;
}

const QPixmap& VLBrushBasePart::GetThumbnail() const
{
    Self().MakePictures();
    return Self().m_pictures->thumbnail;
}

QPixmap VLBrushBasePart::GetTipPixmap() const
{
    Self().MakePictures();
    return Self().m_pictures->tipPixmap;
}

const QColor& VLBrushBasePart::GetLabelColor() const
{
    Self().MakePictures();
    return Self().m_pictures->labelColor;
}

const QString& VLBrushBasePart::GetName() const
{
    return Self().m_name;
}

void VLBrushBasePart::SetName(const QString& name)
{
    Self().m_name = name;
}

const QString& VLBrushBasePart::GetFolder() const
{
    return Self().m_folder;
}

void VLBrushBasePart::SetFolder(const QString& folder)
{
    Self().m_folder = folder;
}

void VLBrushBasePart::SetDefaultSettingsFlag(bool on)
{
    VLBrushImpl& b = Self();
    // The default set has mirrored the present one so far: it becomes a set
    // of its own as it stands.
    if (on && !b.m_defaultsFlag)
        b.m_defaults = b.m_present;
    // Only going from off to on copies the present set; setting the flag again while it is on
    // keeps the defaults already saved.
    b.m_defaultsFlag = on;
}

bool VLBrushBasePart::GetDefaultSettingsFlag() const
{
    return Self().m_defaultsFlag;
}

int VLBrushBasePart::GetSize() const
{
    return Self().m_present.size;
}

int VLBrushBasePart::GetDefaultSize() const
{
    return Self().Defaults().size;
}

double VLBrushBasePart::GetSpacing() const
{
    return Self().m_present.spacing;
}

bool VLBrushBasePart::HasHardness() const
{
    return Self().Tip().HasHardness();
}

bool VLBrushBasePart::HasAntialiasing() const
{
    return Self().Tip().HasAntialiasing();
}

void VLBrushBasePart::SetAntialiasing(bool on)
{
    Self().m_present.antialiasing = on;
    Self().Changed();
}

bool VLBrushBasePart::GetAntialiasing() const
{
    return Self().m_present.antialiasing;
}

bool VLBrushBasePart::IsResizable() const
{
    return true;
}

void VLBrushBasePart::SetSize(int size)
{
    // Clamped between 1 and the largest brush, so the code dividing by or scaling with the size
    // has a positive number.
    Self().m_present.size = VLBrushLimits::Clamp(size, 1, VLBrushLimits::MaximumSize);
    Self().Changed();
}

void VLBrushBasePart::SetReferenceSize(int size)
{
    // Enters the preview size in place of the present one. Because of the clamp to at least 1, it
    // cannot be unset again through here.
    Self().m_referenceSize = VLBrushLimits::Clamp(size, 1, VLBrushLimits::MaximumSize);
}

void VLBrushBasePart::SetHardness(double percent)
{
    VLBrushParams& p = Self().m_present;
    p.hardness = VLBrushLimits::Clamp(percent, 0.0, 100.0, p.hardness);
    Self().Changed();
}

void VLBrushBasePart::SetSpacing(double percent)
{
    VLBrushParams& p = Self().m_present;
    // No call of Changed: spacing does not enter the dab's geometry, so the pictures and the
    // latched shape stay valid. Opacity is handled alike.
    p.spacing = VLBrushLimits::Clamp(percent, 1.0, double(VLBrushLimits::MaximumSpacing), p.spacing);
}

bool VLBrushBasePart::GetFlipX() const
{
    return Self().m_present.flipX;
}

bool VLBrushBasePart::GetFlipY() const
{
    return Self().m_present.flipY;
}

double VLBrushBasePart::GetAngle() const
{
    return Self().m_present.angle;
}

double VLBrushBasePart::GetRoundness(bool current) const
{
    const VLBrushImpl& b = Self();
    // With current set, this is the roundness of the dab already latched. It does not draw a shape
    // itself; with none latched the base value is returned.
    return current && b.m_latched ? b.m_latch.roundness : b.m_present.roundness;
}

void VLBrushBasePart::SetAngle(double degrees)
{
    VLBrushParams& p = Self().m_present;
    p.angle = VLBrushLimits::Clamp(degrees, -180.0, 180.0, p.angle);
    Self().Changed();
}

void VLBrushBasePart::SetFlipX(bool on)
{
    Self().m_present.flipX = on;
    Self().Changed();
}

void VLBrushBasePart::SetFlipY(bool on)
{
    Self().m_present.flipY = on;
    Self().Changed();
}

void VLBrushBasePart::SetRoundness(double percent)
{
    VLBrushParams& p = Self().m_present;
    p.roundness = VLBrushLimits::Clamp(percent, 1.0, 100.0, p.roundness);
    Self().Changed();
}

void VLBrushBasePart::SetOpacity(int percent)
{
    Self().m_present.opacity = VLBrushLimits::Clamp(percent, 0, 100);
}

int VLBrushBasePart::GetOpacity() const
{
    return Self().m_present.opacity;
}

int VLBrushBasePart::GetDefaultOpacity() const
{
    return Self().Defaults().opacity;
}

void VLBrushBasePart::SaveAsDefaultSettings()
{
    // Leaves the flag as it is; restoring works only while the flag is on.
    Self().m_defaults = Self().m_present;
}

void VLBrushBasePart::RestoreDefaultSettings()
{
    VLBrushImpl& b = Self();
    if (!b.m_defaultsFlag)
        return;
    b.m_present = b.m_defaults;
    // The whole present set was replaced, so what was made from the old one must go.
    b.Changed();
}

bool VLBrushBasePart::CanSaveAsDefaultSettings() const
{
    const VLBrushImpl& b = Self();
    // Saving makes sense when there are no defaults of its own yet or they differ from the present
    // set; restoring, below, needs both the flag and a difference.
    return !b.m_defaultsFlag || b.m_present != b.m_defaults;
}

bool VLBrushBasePart::CanRestoreDefaultSettings() const
{
    const VLBrushImpl& b = Self();
    return b.m_defaultsFlag && b.m_present != b.m_defaults;
}

int VLBrushBasePart::GetPreviewSize() const
{
    const VLBrushImpl& b = Self();
    const int reference = b.m_referenceSize > 0 ? b.m_referenceSize : b.m_present.size;
    // Limited first and then multiplied by the pixel ratio: 200 px at ratio 1.5 gives 40 x 1.5 =
    // 60.
    return RoundSize(std::min(reference, kPreviewSizeLimit) * VLPixelRatioRound::GetPixelRatio());
}

int VLBrushBasePart::GetStrokeSize() const
{
    return RoundSize(std::min(Self().Defaults().size, kStrokeSizeLimit) * VLPixelRatioRound::GetPixelRatio());
}

int VLBrushBasePart::GetStrokeMinimumSize() const
{
    const VLShapeDynamicsParams& d = Self().Defaults().shape;
    // A stroke size of 20 with a minimum of 25 % gives 5. With the minimum off the product is 0,
    // which RoundSize lifts to 1.
    return RoundSize(GetStrokeSize() * (d.minimumSizeEnabled ? d.minimumSize / 100.0 : 0.0));
}

double VLBrushBasePart::GetStrokeSpacing() const
{
    return Self().Defaults().spacing;
}

double VLBrushBasePart::GetStrokeRoundness() const
{
    return Self().Defaults().roundness;
}

void VLBrushBasePart::SetStrokePosition(double fraction)
{
    // NaN is caught first, as comparisons with it are false and the clamp could not be relied on.
    // A shape already latched keeps the position it was drawn with.
    Self().m_strokePosition = std::isnan(fraction) ? 0.0 : std::min(1.0, std::max(0.0, fraction));
}

void VLBrushBasePart::SetTabletProperties(const Tablet::TabletProperties* sample)
{
    VLBrushImpl& b = Self();
    // The sample is copied, so the pointer need not outlive the call. Null withdraws the sample,
    // and the dynamics then run as without a pen.
    b.m_haveSample = sample != nullptr;
    if (sample)
        b.m_sample = *sample;
}

void VLBrushBasePart::SetTabletInput(bool on)
{
    Self().m_tabletInput = on;
}

bool VLBrushBasePart::UsesTabletProperties() const
{
    const VLBrushImpl& b = Self();
    if (!b.m_tabletInput)
        return false;
    // A control counts only when its own group is enabled; one left set in a group that is off
    // needs no pen data.
    const VLBrushParams& p = b.m_present;
    auto on = [](int control) { return control != BrushDynamicControl::Off; };
    return (p.shape.enabled && (on(p.shape.sizeControl) || on(p.shape.angleControl) || on(p.shape.roundnessControl))) ||
           (p.scatter.enabled && on(p.scatter.control)) || (p.color.enabled && on(p.color.control)) ||
           (p.transfer.enabled && (on(p.transfer.opacityControl) || on(p.transfer.flowControl))) ||
           (p.airbrush.enabled && on(p.airbrush.control));
}

QImage VLBrushBasePart::GetTipImage() const
{
    const VLBrushImpl& b = Self();
    // Kept until the next Changed. It shows the still brush, so dynamics do not enter.
    if (!b.m_tipImage.isNull())
        return b.m_tipImage;
    // Centred: the centre at the middle of an image of even sides.
    VLDabGeometry g = b.StillGeometry(QPointF());
    const QRect bounds = g.Bounds(b.Tip().IsRectangular());
    // The larger reach to either side of the origin, taken twice, puts the centre in the exact
    // middle. Bounds from -10 to 10 reach 10 to the left and 11 to the right, so the half is 11,
    // the width 22 and the centre at 11.
    const int halfWidth = std::max(-bounds.left(), bounds.right() + 1);
    const int halfHeight = std::max(-bounds.top(), bounds.bottom() + 1);
    g.centre = QPointF(halfWidth, halfHeight);
    VLDabMask mask;
    mask.Reset(QRect(0, 0, 2 * halfWidth, 2 * halfHeight));
    b.Tip().Render(g, mask);
    b.m_tipImage = mask.ToImage();
    return b.m_tipImage;
}

QPainterPath VLBrushBasePart::GetTipOutline() const
{
    const VLBrushImpl& b = Self();
    const VLDabGeometry g = b.StillGeometry(QPointF());
    QPainterPath path;
    // Centred on the origin, with the long axis along x before the turn; callers move the path to
    // where the brush is.
    const QRectF box(-g.longAxis / 2, -g.shortAxis / 2, g.longAxis, g.shortAxis);
    if (b.Tip().IsRectangular())
        path.addRect(box);
    else
        path.addEllipse(box);
    // Our angles turn counter-clockwise on the screen; Qt's clockwise.
    return QTransform().rotate(-g.angle).map(path);
}

QSize VLBrushBasePart::GetTipExtent() const
{
    // Renders the tip image if none is kept, so the first call after a change costs a full render
    // and later ones do not.
    return GetTipImage().size();
}
