/*
 * Composes a list of layers over one region into an output image, from the highest index down to
 * 1. Run walks the list; pixel layers and suitable adjustments are queued in m_batch for one
 * shared target and composed together by Flush, while other adjustments flush first and work on
 * the target at once. Members of an isolating group land in a buffer in m_buffers, which the
 * group's own entry later lays onto the target beneath, so members must have higher indices than
 * their group. Code that reads a target directly has to flush what is queued for it first.
 */
#include "KTCompositionPass.h"

#include <VLCompositionMode.h>

#include <algorithm>

using namespace KTCompositionRules;

namespace {

bool IsCancelled(const std::atomic<bool>* cancel)
{
    // A relaxed load is enough because the flag guards no other data; a null pointer means the
    // pass cannot be cancelled.
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

KTCompositionPass::KTCompositionPass(const QVector<KTCompositionLayer>& layers, const QRect& region,
                                     const QSize& canvas)
    : m_layers(layers)
    , m_region(region)
    , m_canvas(canvas)
{
}

// Walks from the layer up through its parents, so one hidden ancestor hides the layer. An index
// outside the list has nothing to hide it and gives true.
bool KTCompositionPass::IsVisible(int index) const
{
    for (int i = index; i >= 0 && i < m_layers.size(); i = m_layers[i].parent) {
        if (!m_layers[i].IsOwnVisible())
            return false;
        // A layer that names itself as parent ends the chain; without this test the loop would not
        // stop.
        if (m_layers[i].parent == i)
            break;
    }
    return true;
}

// Remembers the groups around the layer that a merge produces. PassThroughOpacity stops at them,
// so their opacity is not baked into the merged pixels and then applied a second time by the
// group. An index outside the list leaves no group remembered.
void KTCompositionPass::SetMergeTarget(int index)
{
    m_keptGroups.clear();
    if (index < 0 || index >= m_layers.size())
        return;
    for (int g = m_layers[index].parent; g >= 0 && g < m_layers.size(); g = m_layers[g].parent) {
        // Meeting a group twice means that the parents form a loop, and the walk ends there.
        if (std::find(m_keptGroups.begin(), m_keptGroups.end(), g) != m_keptGroups.end())
            break;
        m_keptGroups.push_back(g);
    }
}

double KTCompositionPass::ChainOpacity(int index) const
{
    return m_layers[index].opacity * PassThroughOpacity(index);
}

// Multiplies the opacities of the pass-through groups above a layer, up to the first group that
// fades its content itself. For example, a layer at 0.8 in a pass-through group at 0.5, inside a
// listed normal group at 0.25, gets 0.5 here and 0.4 from ChainOpacity; the 0.25 is applied when
// the normal group's buffer is laid down.
double KTCompositionPass::PassThroughOpacity(int index) const
{
    double opacity = 1.0;
    for (int g = m_layers[index].parent; g >= 0 && g < m_layers.size() && g != index; g = m_layers[g].parent) {
        const KTCompositionLayer& group = m_layers[g];
        // The merged layer goes inside this group, which fades it then.
        if (std::find(m_keptGroups.begin(), m_keptGroups.end(), g) != m_keptGroups.end())
            break;
        if (group.kind == KTCompositionLayer::Group) {
            if (group.passThrough)
                opacity *= group.opacity;
            else if (!m_flattenGroups && group.listed)
                // The group's buffer is laid down with what lies above it.
                break;
        }
        if (group.parent == g)
            break;
    }
    return opacity;
}

// Finds the nearest listed group, starting with the given one and going up through the parents.
// The result -1 stands for the output itself, which is also the answer whenever groups are
// flattened.
int KTCompositionPass::ResolveGroup(int group) const
{
    if (m_flattenGroups)
        return -1;
    while (group >= 0 && group < m_layers.size()) {
        const KTCompositionLayer& g = m_layers[group];
        if (g.kind == KTCompositionLayer::Group && g.listed)
            return group;
        if (g.parent == group)
            break;
        group = g.parent;
    }
    return -1;
}

// Gives the image that members of a group are composed into, creating it on first use. A
// pass-through group without a mask has no image and hands on the target of the group around it,
// so the recursion ends at a buffer or at the output.
VLImageRGBA32* KTCompositionPass::TargetOf(int group)
{
    if (group < 0)
        return m_output;
    const KTCompositionLayer& g = m_layers[group];
    auto found = m_buffers.find(group);
    if (found != m_buffers.end())
        return &found->second;
    if (g.IsIsolatingGroup()) {
        // m_untouched, m_batchTarget and queued layers hold plain pointers to these buffers, so a
        // buffer must keep its address while others are added to the map.
        VLImageRGBA32* buffer =
            &m_buffers.emplace(group, VLImageRGBA32(m_region.width(), m_region.height(), true)).first->second;
        m_untouched.push_back(buffer);
        return buffer;
    }
    if (g.IsMaskOn()) {
        // A pass-through group with a mask needs an image of its own to lay
        // back through the mask: it starts as what lies beneath the group.
        VLImageRGBA32* below = TargetOf(ResolveGroup(g.parent));
        // Layers queued for the image beneath have not reached its pixels yet; copied without this
        // flush, the group would start without them.
        if (below == m_batchTarget)
            Flush();
        return &m_buffers.emplace(group, *below).first->second;
    }
    return TargetOf(ResolveGroup(g.parent));
}

bool KTCompositionPass::IsUntouched(const VLImageRGBA32* image) const
{
    return std::find(m_untouched.begin(), m_untouched.end(), image) != m_untouched.end();
}

// Must be called before anything is composed into an image; otherwise a later layer could take the
// plain copy path and overwrite what is already there.
void KTCompositionPass::Touch(const VLImageRGBA32* image)
{
    m_untouched.erase(std::remove(m_untouched.begin(), m_untouched.end(), image), m_untouched.end());
}

void KTCompositionPass::Batch(VLImageRGBA32* target, const VLComposeLayer& layer)
{
    // The stack reads its destination as it was before the stack: a layer
    // that reads the target (as source, mask or clip) starts a stack of its
    // own, so it sees every layer composed before it.
    const bool readsTarget =
        layer.image == target || layer.mask == target || layer.clip == target || layer.clipMask == target;
    if (m_batchTarget != target || readsTarget)
        Flush();
    Touch(target);
    m_batchTarget = target;
    m_batch.push_back(layer);
}

// Composes the queued layers in one call and then ends the jobs of the stacked adjustments. That
// order matters, because queued steps point to the adjustments' transformations and to the images
// that capture what lies beneath. With an empty queue it just resets the target.
void KTCompositionPass::Flush()
{
    if (m_batchTarget && !m_batch.empty())
        ComposeStack(m_batch.data(), int(m_batch.size()), *m_batchTarget, false);
    m_batch.clear();
    m_batchTarget = nullptr;
    FinishStackedAdjustments(true);
}

void KTCompositionPass::FinishStackedAdjustments(bool tell)
{
    std::vector<StackedAdjustment> stacked;
    // The list is moved out first, so m_stacked is already empty while the adjustments are being
    // called.
    stacked.swap(m_stacked);
    for (StackedAdjustment& s : stacked) {
        s.adjustment->EndTransformation();
        // After an exception the jobs are closed but the adjustments hear nothing, since the
        // captured images may not have been filled.
        if (!tell)
            continue;
        if (s.beneath)
            s.adjustment->AttachTarget(*s.beneath);
        if (!m_interactive)
            s.adjustment->AttachedImageChanged(m_region);
    }
}

// Returns false if the pass was cancelled; the output then holds the layers composed up to that
// point. The output is addressed from (0, 0), which corresponds to the region's top left corner on
// the canvas.
bool KTCompositionPass::Run(VLImageRGBA32& output)
{
    m_output = &output;
    m_untouched.clear();
    if (output.GetImageRect() == QRect(QPoint(0, 0), m_region.size()) && !output.IsEmpty()) {
        // A caller's output counts as untouched only while it holds no
        // pixels at all.
        bool blank = output.IsTiled();
        for (int ty = 0; blank && ty < output.TilesDown(); ++ty)
            for (int tx = 0; blank && tx < output.TilesAcross(); ++tx)
                blank = !output.HasTile(tx, ty);
        if (blank)
            m_untouched.push_back(&output);
    }
    bool finished = true;
    const int count = m_layers.size();
    try {
        // Layer 0 is not composed by this loop. The highest index lies at the bottom of the
        // picture, so it goes first.
        for (int n = count - 1; n >= 1; --n) {
            if (IsCancelled(m_cancel)) {
                finished = false;
                break;
            }
            const KTCompositionLayer& layer = m_layers[n];
            if (layer.listed) {
                switch (layer.kind) {
                case KTCompositionLayer::Raster:
                case KTCompositionLayer::Text:
                case KTCompositionLayer::ColorFill:
                    ComposePixelLayer(n);
                    break;
                case KTCompositionLayer::Adjustment:
                    ComposeAdjustmentLayer(n);
                    break;
                case KTCompositionLayer::Group:
                    if (!m_flattenGroups)
                        ComposeGroupEntry(n);
                    break;
                default:
                    break;
                }
            }
            // Unlisted layers count as steps too: with four layers, n runs 3, 2, 1 and the
            // callback gets 1, 2, 3.
            if (m_progress)
                m_progress(count - n);
        }
        // Runs after a cancel as well, so that layers already queued reach their target and the
        // adjustments' open jobs are ended.
        Flush();
    } catch (...) {
        // Queued layers are dropped before the buffers they may point to are cleared.
        m_batch.clear();
        m_batchTarget = nullptr;
        FinishStackedAdjustments(false);
        m_buffers.clear();
        throw;
    }
    m_buffers.clear();
    return finished;
}

void KTCompositionPass::ComposePixelLayer(int index)
{
    const KTCompositionLayer& layer = m_layers[index];
    if (!IsVisible(index))
        return;
    const QRect d = layer.SourceRect().intersected(m_region);
    if (d.isEmpty())
        return;
    // The shared area is in canvas coordinates and is moved into those of the source and of the
    // target. If it starts at x = 12, the layer's position is 10 and the region starts at 4,
    // reading begins at source x = 2 and writing at target x = 8.
    const QRect sourceRect = d.translated(-layer.position);
    const QRect destRect = d.translated(-m_region.topLeft());
    const int operation = ComposeOperation(layer.blendMode);
    const double opacity = ChainOpacity(index);
    VLImageRGBA32* target = TargetForLayer(index);
    const bool maskOn = layer.IsMaskOn();
    const QRect maskRect = d.translated(-layer.maskPosition);

    VLComposeLayer stacked;
    stacked.image = &layer.image;
    stacked.sourceRect = sourceRect;
    stacked.destOffset = destRect.topLeft();
    stacked.mode = operation;
    stacked.opacity = opacity;
    if (maskOn) {
        stacked.mask = &layer.mask;
        stacked.maskRect = maskRect;
        stacked.maskType = layer.maskType;
    }
    if (layer.IsClippingMask() && !m_unclipped) {
        const ClipSource clip = PrepareClipSource(layer.clipBase, d);
        if (!clip.visible)
            return;
        // The base's opacity fades what is clipped to it: a layer at 0.5 on a base at 0.5 is
        // composed at 0.25.
        stacked.opacity = opacity * clip.opacity;
        stacked.clip = clip.image;
        stacked.clipRect = clip.rect;
        stacked.clipMask = clip.mask;
        stacked.clipMaskRect = clip.maskRect;
        stacked.clipMaskType = clip.maskType;
    } else if (!maskOn && operation == VLCompositionMode_SourceOver && opacity >= 1.0 && IsUntouched(target)) {
        // Normal at full opacity over nothing gives the layer's own pixels:
        // copied, sharing whole tiles where the two line up.
        Touch(target);
        // No flush is needed before this direct write: queuing a layer touches its target, so an
        // untouched one has nothing pending.
        ComposeSource(layer.image, sourceRect, *target, destRect);
        return;
    }
    Batch(target, stacked);
}

// Collects the image, mask and opacity that a clipping layer is limited by, with rectangles moved
// into each image's own coordinates. When visible is false, callers compose nothing for the
// clipping layer.
KTCompositionPass::ClipSource KTCompositionPass::PrepareClipSource(int base, const QRect& canvasRect)
{
    ClipSource clip;
    if (base < 0 || base >= m_layers.size())
        return clip;
    const KTCompositionLayer& b = m_layers[base];
    clip.opacity = b.opacity;
    if (b.IsMaskOn()) {
        clip.mask = &b.mask;
        clip.maskRect = canvasRect.translated(-b.maskPosition);
        clip.maskType = b.maskType;
    }
    switch (b.kind) {
    case KTCompositionLayer::Group: {
        clip.visible = IsVisible(base);
        if (!clip.visible)
            break;
        // The group's own composed pixels; a group that composes straight
        // into what lies beneath has none, so nothing shows through it.
        auto found = m_buffers.find(base);
        if (found == m_buffers.end() && b.IsIsolatingGroup()) {
            // A merge that leaves the group out, or lays no group down,
            // composes nothing into its buffer: the masks clip to what the
            // group shows all the same. The pass of the group alone begins
            // its adjustments' jobs again, so those stacked here end first.
            if (!b.listed || m_flattenGroups)
                Flush();
            // The result stays in m_buffers, so further layers clipped to the same group reuse it.
            // In a normal pass a missing buffer means that the group's members drew nothing, and
            // an empty image clips accordingly.
            found = m_buffers
                        .emplace(base, !b.listed || m_flattenGroups
                                           ? ComposeGroupAlone(base)
                                           : VLImageRGBA32(m_region.width(), m_region.height(), true))
                        .first;
        }
        if (found == m_buffers.end()) {
            clip.visible = false;
            break;
        }
        clip.image = &found->second;
        // Group buffers start at the region's corner, whereas the images of pixel layers start at
        // the layer's position.
        clip.rect = canvasRect.translated(-m_region.topLeft());
        break;
    }
    case KTCompositionLayer::Raster:
    case KTCompositionLayer::Text:
    case KTCompositionLayer::ColorFill:
        clip.visible = b.IsOwnVisible();
        clip.image = &b.image;
        clip.rect = canvasRect.translated(-b.position);
        break;
    default:
        clip.visible = false;
        break;
    }
    return clip;
}

// Runs a second pass in which just the group and its descendants are listed, and returns the
// group's composed pixels. The list is a copy, so changing the listed flags does not disturb the
// running pass.
VLImageRGBA32 KTCompositionPass::ComposeGroupAlone(int group) const
{
    QVector<KTCompositionLayer> layers = m_layers;
    for (int i = 1; i < layers.size(); ++i) {
        bool inside = i == group;
        for (int g = layers[i].parent; !inside && g >= 0 && g < layers.size(); g = layers[g].parent) {
            inside = g == group;
            if (layers[g].parent == g)
                break;
        }
        layers[i].listed = inside;
    }
    KTCompositionPass pass(layers, m_region, m_canvas);
    // It reads the layers only: adjustments keep their attached images and
    // hear nothing.
    pass.SetInteractive(true);
    VLImageRGBA32 buffer(m_region.width(), m_region.height(), true);
    // The group's image has to be taken through this callback, because Run clears its buffers
    // before returning. The output below serves just to let the pass run and is dropped. If the
    // group is not reported, the returned image stays transparent.
    pass.SetGroupComposed([&buffer, group](int index, const VLImageRGBA32& image) {
        if (index == group)
            buffer = image;
    });
    VLImageRGBA32 output(m_region.width(), m_region.height(), true);
    pass.Run(output);
    return buffer;
}

// Tries to queue an adjustment as a step among the pixel layers, which saves a flush. False means
// that nothing was queued and the caller must apply it directly. The target may still lack queued
// layers when the job begins, hence the demand that the adjustment transforms pixels alone.
bool KTCompositionPass::StackAdjustment(int index, VLImageRGBA32* target)
{
    const KTCompositionLayer& layer = m_layers[index];
    KTCompositionAdjustment* adjustment = layer.adjustment.get();
    if (!adjustment || !adjustment->TransformsPixelsAlone() || !IsVisible(index) ||
        (layer.IsClippingMask() && !m_unclipped))
        return false;
    // One job at a time for each adjustment.
    for (const StackedAdjustment& s : m_stacked)
        if (s.adjustment == adjustment)
            return false;
    const QRect full = target->GetImageRect();
    BaseTransformation* transformation = adjustment->BeginTransformation(*target, full, m_canvas);
    if (!transformation) {
        adjustment->EndTransformation();
        return false;
    }
    // The job just begun is not in m_stacked yet, so this flush ends the earlier jobs and leaves
    // the new one open.
    if (m_batchTarget != target)
        Flush();
    StackedAdjustment stacked;
    stacked.adjustment = adjustment;
    if (m_attachTargets)
        stacked.beneath = std::make_unique<VLImageRGBA32>(target->Width(), target->Height(), true);
    VLComposeLayer step;
    // The step names the target as its own image, which Batch would answer with a flush; it is
    // therefore pushed onto the queue directly further down.
    step.image = target;
    step.mode = ComposeOperation(layer.blendMode);
    step.opacity = ChainOpacity(index);
    step.transformation = transformation;
    // This pointer stays valid when the record is moved into m_stacked, as moving a unique_ptr
    // does not move the image it owns.
    step.capture = stacked.beneath.get();
    step.keepTransparency = true;
    if (layer.IsMaskOn()) {
        step.mask = &layer.mask;
        step.maskRect = QRect(m_region.topLeft(), target->Size()).translated(-layer.maskPosition);
        step.maskType = layer.maskType;
    }
    Touch(target);
    m_batchTarget = target;
    m_batch.push_back(step);
    m_stacked.push_back(std::move(stacked));
    return true;
}

void KTCompositionPass::ComposeAdjustmentLayer(int index)
{
    const KTCompositionLayer& layer = m_layers[index];
    VLImageRGBA32* target = TargetForLayer(index);
    if (StackAdjustment(index, target))
        return;
    // The adjustment reads the target: whatever is pending for it goes first.
    Flush();
    Touch(target);
    // Done before the adjustment is applied, so the attached picture is what lies beneath it, and
    // before the visibility test, so a hidden adjustment gets it too.
    if (m_attachTargets && layer.adjustment)
        layer.adjustment->AttachTarget(*target);
    if (IsVisible(index)) {
        if (layer.IsClippingMask() && !m_unclipped) {
            const QRect area(m_region.topLeft(), target->Size());
            const ClipSource clip = PrepareClipSource(layer.clipBase, area);
            if (!clip.visible)
                return;
            ApplyAdjustment(layer, ChainOpacity(index), *target, &clip);
        } else {
            ApplyAdjustment(layer, ChainOpacity(index), *target, nullptr);
        }
    }
    if (!m_interactive && layer.adjustment)
        layer.adjustment->AttachedImageChanged(m_region);
}

// Applies an adjustment in one of two ways: a transformation run inside the composing call, or, if
// none is offered, Process on a copy that is then composed back. Both ways pick among four calls,
// depending on clip and layer mask, and both read and write the whole target.
void KTCompositionPass::ApplyAdjustment(const KTCompositionLayer& layer, double opacity, VLImageRGBA32& target,
                                        const ClipSource* clip)
{
    // Without an adjustment object nothing is applied: composing an
    // unchanged copy back with the layer's blend mode would change the
    // picture.
    if (!layer.adjustment)
        return;
    const int operation = ComposeOperation(layer.blendMode);
    const QRect full = target.GetImageRect();
    const QRect area(m_region.topLeft(), target.Size());
    const bool maskOn = layer.IsMaskOn();
    const QRect maskRect = area.translated(-layer.maskPosition);
    // Stands in for the mask of a clip base that has none, since the composing calls take a mask
    // by reference.
    static const VLImageRGBA32 noMask;

    BaseTransformation* transformation = layer.adjustment->BeginTransformation(target, full, m_canvas);
    if (transformation) {
        if (clip) {
            const VLImageRGBA32& clipMask = clip->mask ? *clip->mask : noMask;
            if (maskOn)
                ComposeWithTransformationClippingMaskAndMaskOn(
                    target, full, operation, target, full, opacity * clip->opacity, *clip->image, clip->rect,
                    clipMask, clip->maskRect, clip->maskType, layer.mask, maskRect, layer.maskType, transformation,
                    true);
            else
                ComposeWithTransformationClippingMaskOn(target, full, operation, target, full, *clip->image,
                                                        clip->rect, clipMask, clip->maskRect, clip->maskType,
                                                        opacity * clip->opacity, transformation, true);
        } else if (maskOn) {
            ComposeWithTransformationMaskOn(target, full, operation, target, full, opacity, layer.mask,
                                            maskRect, layer.maskType, transformation, true);
        } else {
            ComposeWithTransformation(target, full, operation, target, full, transformation, opacity, true);
        }
        layer.adjustment->EndTransformation();
        return;
    }
    // The job is ended even though no transformation came back, so that each BeginTransformation
    // here is matched before Process starts.
    layer.adjustment->EndTransformation();

    // The adjusted copy shares the target's tiles until the adjustment
    // writes them.
    VLImageRGBA32 adjusted(target);
    layer.adjustment->Process(adjusted, full, m_canvas);
    if (clip) {
        const VLImageRGBA32& clipMask = clip->mask ? *clip->mask : noMask;
        if (maskOn)
            ComposeClippingMaskAndMaskOn(adjusted, full, operation, target, full, opacity * clip->opacity,
                                         *clip->image, clip->rect, clipMask, clip->maskRect, clip->maskType,
                                         layer.mask, maskRect, layer.maskType, true);
        else
            ComposeClippingMaskOn(adjusted, full, operation, target, full, *clip->image, clip->rect, clipMask,
                                  clip->maskRect, clip->maskType, opacity * clip->opacity, true);
    } else if (maskOn) {
        ComposeMaskOn(adjusted, full, operation, target, full, opacity, layer.mask, maskRect, layer.maskType,
                      true);
    } else {
        Compose(adjusted, full, operation, target, full, opacity, true);
    }
}

// Lays a group's finished buffer onto the target of the group around it. It relies on the members
// having been visited already; a group without a buffer has nothing to lay down.
void KTCompositionPass::ComposeGroupEntry(int index)
{
    const KTCompositionLayer& group = m_layers[index];
    auto found = m_buffers.find(index);
    if (found == m_buffers.end()) {
        // A visible group whose members gave nothing is transparent.
        if (m_groupComposed && group.IsIsolatingGroup() && IsVisible(index))
            m_groupComposed(index, VLImageRGBA32(m_region.width(), m_region.height(), true));
        return;
    }
    if (m_groupComposed) {
        // Pending members of the group land in its buffer first.
        if (m_batchTarget == &found->second)
            Flush();
        m_groupComposed(index, found->second);
    }
    if (!IsVisible(index))
        return;
    VLImageRGBA32* target = TargetOf(ResolveGroup(group.parent));
    Touch(target);
    const VLImageRGBA32& buffer = found->second;
    VLComposeLayer stacked;
    // The queue keeps a pointer to the buffer, which is why buffers live until Run has done its
    // last flush.
    stacked.image = &buffer;
    stacked.sourceRect = buffer.GetImageRect();
    if (group.IsMaskOn()) {
        stacked.mask = &group.mask;
        stacked.maskRect = QRect(m_region.topLeft(), buffer.Size()).translated(-group.maskPosition);
        stacked.maskType = group.maskType;
    }
    if (!group.IsIsolatingGroup()) {
        // A pass-through group with a mask: its buffer holds what lay beneath
        // with the members composed over it (at the group's opacity already),
        // so it replaces the target as far as the mask reaches.
        stacked.mode = VLCompositionMode_Source;
        stacked.opacity = 1.0;
    } else {
        stacked.mode = ComposeOperation(group.passThrough ? 0 : group.blendMode);
        // A pass-through group's opacity went to its members already; a
        // normal group carries that of the pass-through groups above it.
        stacked.opacity = group.passThrough ? 1.0 : ChainOpacity(index);
    }
    // Members still queued for the group's buffer are composed here first, because Batch flushes
    // when the target changes.
    Batch(target, stacked);
}
