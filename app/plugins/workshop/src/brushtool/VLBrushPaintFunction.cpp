/*
 * Paints brush and eraser strokes onto a technical layer and merges that layer into the real one
 * when the stroke ends. Begin prepares an empty technical layer, each PaintDab renders a coverage
 * mask, picks a colour and composes it there, and End commits the result and blends the document
 * again. The same path serves a layer or its mask, chosen by one flag. The area touched gathers
 * under a lock as dabs land, so it can be asked for during a stroke.
 */
#include "VLBrushPaintFunction.h"

#include "IBrush.h"
#include "IBrushAirbrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushDabSource.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"
#include "KTDocumentInterface.h"
#include "VLBrushImpl.h"
#include "VLCompositionMode.h"
#include "VLDabCompose.h"
#include "VLDabMask.h"
#include "VLImage.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

quint32 Straight(const QColor& colour)
{
    return colour.rgba();
}

// The coverage mask of a dab; one per thread, so dabs allocate nothing once
// warm.
VLDabMask& ScratchMask()
{
    thread_local VLDabMask mask;
    return mask;
}

} // namespace

VLBrushPaintFunction::VLBrushPaintFunction() = default;
VLBrushPaintFunction::~VLBrushPaintFunction() = default;

// A target prepared earlier belongs to the old document, so it no longer counts as ready. Changing
// the layer or the mask choice does the same.
void VLBrushPaintFunction::SetDocument(KTDocumentInterface* document)
{
    m_document = document;
    m_targetReady = false;
}

void VLBrushPaintFunction::SetLayerIndex(int index)
{
    m_layerIndex = index;
    m_targetReady = false;
}

void VLBrushPaintFunction::SetMaskSelected(bool selected)
{
    m_maskSelected = selected;
    m_targetReady = false;
}

void VLBrushPaintFunction::SetBlendMode(int mode)
{
    m_blendMode = mode;
}

// This goes to the technical layer as a whole in PrepareTarget, not into each dab, so overlapping
// dabs of one stroke do not build up past it. Flow, in contrast, is applied dab by dab.
void VLBrushPaintFunction::SetOpacity(int percent)
{
    m_opacity = std::clamp(percent, 0, 100) / 100.0;
}

void VLBrushPaintFunction::SetFlow(int percent)
{
    m_flow = std::clamp(percent, 0, 100) / 100.0;
}

void VLBrushPaintFunction::SetTransferEnabled(bool enabled)
{
    m_transferEnabled = enabled;
}

QRect VLBrushPaintFunction::GetChangedRect() const
{
    QMutexLocker guard(&m_changedLock);
    return m_changedRect;
}

// Also resets the stroke colour, so a different stroke colour has to be set after this call.
void VLBrushPaintFunction::SetForegroundColor(const QColor& colour)
{
    m_foreground = colour;
    m_color = colour;
    m_brush.setColor(colour);
}

void VLBrushPaintFunction::SetBackgroundColor(const QColor& colour)
{
    m_background = colour;
}

void VLBrushPaintFunction::SetGradient(const QGradient& gradient)
{
    m_gradient = gradient;
}

void VLBrushPaintFunction::SetTextureImage(const QImage& image)
{
    m_textureImage = image;
    m_brush.setTextureImage(image);
}

void VLBrushPaintFunction::SetTextureMode(int mode)
{
    m_textureMode = std::clamp(mode, 0, 2);
}

void VLBrushPaintFunction::SetColorDynamicsMode(int mode)
{
    m_colorDynamicsMode = std::clamp(mode, 0, 2);
}

// Leaves the foreground alone, because colour dynamics takes the stroke colour, foreground and
// background as three separate values.
void VLBrushPaintFunction::SetColor(const QColor& colour)
{
    m_color = colour;
    m_brush.setColor(colour);
}

int VLBrushPaintFunction::TargetComposeMode() const
{
    // A mask's strokes compose with the mask technical layer's own operation.
    return m_maskSelected ? int(VLCompositionMode_MaskPaint) : m_blendMode;
}

// Returns false, with the ready flag untouched, when there is no document, the index is below 1 or
// no technical image could be had. The index is checked before the cast to unsigned, where -1
// would become a huge number.
bool VLBrushPaintFunction::PrepareTarget()
{
    if (!m_document || m_layerIndex < 1)
        return false;
    const uint index = uint(m_layerIndex);
    // A technical layer left by an earlier stroke that never committed goes
    // first, so every stroke starts on an empty one.
    if (m_maskSelected) {
        if (m_document->GetAdditionalMaskImage(index))
            m_document->RemoveAdditionalMask(index);
        if (!m_document->RequestAdditionalMask(index, true) || !m_document->GetAdditionalMaskImage(index))
            return false;
        m_document->SetAdditionalMaskComposeMode(index, TargetComposeMode());
        m_document->SetAdditionalMaskOpacity(index, m_opacity);
    } else {
        if (m_document->GetAdditionalLayerImage(index))
            m_document->RemoveAdditionalLayer(index);
        if (!m_document->RequestAdditionalLayer(index, true) || !m_document->GetAdditionalLayerImage(index))
            return false;
        m_document->SetAdditionalLayerComposeMode(index, TargetComposeMode());
        m_document->SetAdditionalLayerOpacity(index, m_opacity);
    }
    m_targetReady = true;
    return true;
}

void VLBrushPaintFunction::Begin()
{
    // QBrush turns to a texture style by itself when given a texture image, so the style is set
    // again here from the mode; mode 0 stays solid.
    m_brush.setStyle(m_textureMode == 1 || m_textureMode == 2 ? Qt::TexturePattern : Qt::SolidPattern);
    // A target prepared ahead of the stroke is used as it is. The flag is then cleared, so that
    // the following stroke gets a fresh layer. If preparing fails, dabs find no technical image
    // and change nothing.
    if (!m_targetReady)
        PrepareTarget();
    m_targetReady = false;
    {
        QMutexLocker guard(&m_changedLock);
        m_changedRect = QRect();
    }
    // Called last, so the hook starts with the target prepared and the changed area empty.
    StrokeBegins();
}

void VLBrushPaintFunction::AddChanged(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    QMutexLocker guard(&m_changedLock);
    m_changedRect |= rect;
}

bool VLBrushPaintFunction::UsesTexture() const
{
    return m_textureMode != 0;
}

// Mode 1 mixes from the stroke, foreground and background colours; mode 2 takes a step of the
// gradient by the dab's index. Mode 0, or a brush without enabled dynamics, gives the plain stroke
// colour.
quint32 VLBrushPaintFunction::DabColour(IBrush* brush, int index)
{
    auto* dynamics = dynamic_cast<IBrushColorDynamics*>(brush);
    if (dynamics && dynamics->IsEnabled()) {
        if (m_colorDynamicsMode == 1)
            return Straight(dynamics->MakeColor(m_color, m_foreground, m_background));
        if (m_colorDynamicsMode == 2)
            return Straight(dynamics->GetStepColor(index, m_gradient));
    }
    return Straight(m_color);
}

// False means there is nothing to paint: no brush, a brush that renders no dabs, or an empty mask.
// Opacity and flow are written only when it returns true.
bool VLBrushPaintFunction::RenderDab(IBrush* brush, const QPointF& point, VLDabMask& mask, double& opacity,
                                     double& flow)
{
    auto* source = dynamic_cast<IBrushDabSource*>(brush);
    if (!source || !source->RenderDabMask(point, mask) || mask.IsEmpty())
        return false;
    // The stroke's own opacity is left out because the technical layer already carries it. Flow
    // multiplies up: a flow of 0.5, an airbrush intensity of 40 and a transfer flow of 0.5 give
    // 0.1.
    opacity = 1.0;
    flow = m_flow;
    if (auto* air = dynamic_cast<IBrushAirbrush*>(brush); air && air->IsEnabled())
        flow *= std::clamp(air->GetIntensity(true), 0, 100) / 100.0;
    if (m_transferEnabled) {
        if (auto* transfer = dynamic_cast<IBrushTransfer*>(brush); transfer && transfer->IsEnabled()) {
            opacity *= transfer->GetCurrentOpacity();
            flow *= transfer->GetCurrentFlow();
        }
    }
    return true;
}

// The mask is moved for the work and moved back, so the caller finds it where it was, and the
// result is in canvas coordinates. The cast away from const needs a mask that was not created
// const, as the per-thread one passed by both PaintDab methods is.
QRect VLBrushPaintFunction::ComposeIntoTarget(const VLDabMask& dab, const VLDabPaint& paint)
{
    if (!m_document || m_layerIndex < 1)
        return QRect();
    const uint index = uint(m_layerIndex);
    VLDabMask& mask = const_cast<VLDabMask&>(dab);
    const QRect canvasRect = mask.Rect();
    const QRect place = m_maskSelected ? m_document->GetAdditionalMaskRect(index)
                                       : m_document->GetAdditionalLayerRect(index);
    // The image is looked up before its lock is taken: the look-up reads
    // the layer under the layer's lock, which a commit holds while it waits
    // for the technical layer's own.
    QRect changed;
    VLImageRGBA32* target =
        m_maskSelected ? m_document->GetAdditionalMaskImage(index) : m_document->GetAdditionalLayerImage(index);
    if (target) {
        if (m_maskSelected)
            m_document->LockAdditionalMaskForWrite(index);
        else
            m_document->LockAdditionalLayerForWrite(index);
        // Composing works in the image's own coordinates: a dab at x 120 on a technical layer
        // placed at 100 lands at 20. The returned area is moved the other way below.
        mask.MoveTo(canvasRect.topLeft() - place.topLeft());
        changed = ComposeDabIntoImage(*target, mask, paint);
        if (m_maskSelected)
            m_document->UnlockAdditionalMask(index);
        else
            m_document->UnlockAdditionalLayer(index);
    }
    mask.MoveTo(canvasRect.topLeft());
    changed = changed.translated(place.topLeft());
    AddChanged(changed);
    return changed;
}

QRect VLBrushPaintFunction::PaintDab(IBrush* brush, const QPointF& point, int index)
{
    VLDabMask& mask = ScratchMask();
    VLDabPaint paint;
    if (!RenderDab(brush, point, mask, paint.opacity, paint.flow))
        return QRect();
    paint.colour = DabColour(brush, index);
    // The paint holds only a bare pointer, so this shared pointer must outlive the compose call to
    // keep the texture in memory.
    std::shared_ptr<const VLBrushTexture> texture;
    if (UsesTexture()) {
        if (auto* engine = dynamic_cast<VLBrushImpl*>(brush)) {
            texture = engine->GetTexture();
            paint.texture = texture.get();
        }
    }
    return ComposeIntoTarget(mask, paint);
}

// An empty rectangle commits nothing and leaves the technical layer behind; the next PrepareTarget
// for that layer removes it.
void VLBrushPaintFunction::End(const QRect& rect)
{
    if (!m_document || m_layerIndex < 1 || rect.isEmpty())
        return;
    const uint index = uint(m_layerIndex);
    const bool selection = m_document->HasSelection();
    if (m_maskSelected) {
        if (selection) {
            // With a selection, the commit comes first and the selection edit is closed after it.
            // Blending waits until either kind of commit is done, so it shows the merged pixels.
            m_document->CommitAdditionalMaskToSelection(index, rect);
            m_document->EndEditSelection();
        } else {
            m_document->CommitAdditionalMask(index, rect);
        }
    } else {
        if (selection) {
            m_document->CommitAdditionalLayerToSelection(index, rect);
            m_document->EndEditSelection();
        } else {
            m_document->CommitAdditionalLayer(index, rect);
        }
    }
    m_document->BlendRect(rect);
}

// Destination out removes what lies below according to the dab's alpha, so the mode is in place
// before the first stroke.
VLEraserPaintFunction::VLEraserPaintFunction()
{
    m_blendMode = VLCompositionMode_DestinationOut;
}

VLEraserPaintFunction::~VLEraserPaintFunction() = default;

// Only the choice of dab colour depends on this flag; the blend mode is not touched here.
void VLEraserPaintFunction::SetEraseToBackground(int on)
{
    m_eraseToBackground = on ? 1 : 0;
}

void VLEraserPaintFunction::SetBackgroundColor(const QColor& colour)
{
    m_eraseColour = colour;
    VLBrushPaintFunction::SetBackgroundColor(colour);
}

quint32 VLEraserPaintFunction::DabColour(IBrush*, int)
{
    // Erasing to transparency composes opaque dabs with destination out:
    // only their coverage counts.
    return m_eraseToBackground ? Straight(m_eraseColour) : 0xFF000000u;
}

// Differs from the brush's version in that it passes no texture, so coverage, opacity and flow
// alone shape the dab.
QRect VLEraserPaintFunction::PaintDab(IBrush* brush, const QPointF& point, int index)
{
    VLDabMask& mask = ScratchMask();
    VLDabPaint paint;
    if (!RenderDab(brush, point, mask, paint.opacity, paint.flow))
        return QRect();
    paint.colour = DabColour(brush, index);
    return ComposeIntoTarget(mask, paint);
}
