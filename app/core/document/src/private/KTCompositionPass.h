#pragma once

// One composition of a document's layers into one image: the full walk, the
// rectangle pass, flattening and the merge of chosen layers all run this
// class, so the per-kind rules (visibility, opacity through pass-through
// groups, group buffers, masks, clipping masks, adjustment layers) exist
// once.
//
// The layers come as snapshot records (KTCompositionLayer) in layer-table
// order: record 0 stands for the cache layer and never takes part, record 1
// is the top of the stack, a group's members follow the group. The pass walks
// from the last record up to record 1 and composes into the output, an image
// of the region's size whose pixel (0, 0) lies at the region's top-left
// corner. Everything is computed in region coordinates, so a rectangle of the
// canvas composes to exactly the pixels the whole canvas has there.
//
// Runs of layers (masked, clipped or plain, and groups laid down) that land on
// one image are composed together, each destination tile visited once for
// the run.

#include "KTCompositionLayer.h"

#include <VLCompose.h>

#include <QRect>
#include <QSize>
#include <QVector>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class KTCompositionPass
{
public:
    // region: the canvas rectangle to compose; canvas: the canvas size (the
    // reduced size in a scaled pass), handed to adjustments as the job size.
    KTCompositionPass(const QVector<KTCompositionLayer>& layers, const QRect& region, const QSize& canvas);

    // While interactive editing runs, adjustments are not told that their
    // attached image changed.
    void SetInteractive(bool interactive) { m_interactive = interactive; }
    // Whether adjustment layers get the image beneath them as their attached
    // image (the full walk and the merge).
    void SetAttachAdjustmentTargets(bool attach) { m_attachTargets = attach; }
    // Every layer composes straight into the output; groups add nothing.
    void SetFlattenGroups(bool flatten) { m_flattenGroups = flatten; }
    // A merge: the record whose place the merged layer takes. The groups
    // around it stay and compose the merged layer with their own opacity,
    // so the pass leaves that opacity out of every layer inside them.
    void SetMergeTarget(int index);
    // A merge of clipping masks of one base that stays: they are composed
    // unclipped, as the merged layer is clipped to that base in their place.
    void SetUnclipped(bool unclipped) { m_unclipped = unclipped; }
    // Polled before each layer; the pass stops when it reads true (another
    // thread sets it).
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    // Called when the walk reaches a group that composes into an image of
    // its own, with the record index and that image (the region's size),
    // before it is laid down; the image stays valid for the call only.
    void SetGroupComposed(std::function<void(int, const VLImageRGBA32&)> composed)
    {
        m_groupComposed = std::move(composed);
    }
    // Called after each layer with the number of layers still to blend.
    void SetProgress(std::function<void(int)> progress) { m_progress = std::move(progress); }

    // Composes into output, which must have the region's size (a new
    // transparent image gives the plain composite). False when cancelled.
    bool Run(VLImageRGBA32& output);

    // Effective opacity of a layer or of a normal group's buffer: its own
    // times that of the pass-through groups above it, up to the nearest
    // group whose buffer it composes into (that buffer carries the rest).
    double ChainOpacity(int index) const;
    // The layer and every group above it are visible.
    bool IsVisible(int index) const;

private:
    struct ClipSource
    {
        const VLImageRGBA32* image = nullptr;
        QRect rect;
        const VLImageRGBA32* mask = nullptr;
        QRect maskRect;
        bool maskType = false;
        bool visible = false;
        double opacity = 1.0;
    };

    void ComposePixelLayer(int index);
    void ComposeAdjustmentLayer(int index);
    // An adjustment whose transformation ignores the pixels goes into the
    // target's stack as a step, applied to each tile after the layers
    // beneath it while the tile is in cache; false when it cannot (clipped,
    // hidden, no transformation).
    bool StackAdjustment(int index, VLImageRGBA32* target);
    // What a stacked adjustment is told once its stack has run (or, with
    // tell false, only its transformation ended).
    void FinishStackedAdjustments(bool tell);
    void ComposeGroupEntry(int index);
    void ApplyAdjustment(const KTCompositionLayer& layer, double opacity, VLImageRGBA32& target,
                         const ClipSource* clip);
    double PassThroughOpacity(int index) const;

    // The group whose image a layer's parent chain composes into (-1: the
    // output): in a merge, groups that are not listed are passed over.
    int ResolveGroup(int group) const;
    // The image the members of a group compose into.
    VLImageRGBA32* TargetOf(int group);
    VLImageRGBA32* TargetForLayer(int index) { return TargetOf(ResolveGroup(m_layers[index].parent)); }
    ClipSource PrepareClipSource(int base, const QRect& canvasRect);
    // The image a group's members compose into, made by a pass of the group
    // alone (its buffer as the full walk makes it).
    VLImageRGBA32 ComposeGroupAlone(int group) const;

    // Queues a layer for the target; layers queued for one target are
    // composed together, each tile visited once for the run.
    void Batch(VLImageRGBA32* target, const VLComposeLayer& layer);
    void Flush();

    // Held by value (implicitly shared): a pass may outlive its caller's list.
    const QVector<KTCompositionLayer> m_layers;
    QRect m_region;
    QSize m_canvas;
    bool m_interactive = false;
    bool m_attachTargets = false;
    bool m_flattenGroups = false;
    // Record indexes of the groups that enclose the merge target.
    std::vector<int> m_keptGroups;
    bool m_unclipped = false;
    const std::atomic<bool>* m_cancel = nullptr;
    std::function<void(int)> m_progress;
    std::function<void(int, const VLImageRGBA32&)> m_groupComposed;

    VLImageRGBA32* m_output = nullptr;
    // Group buffers of this pass by record index; each has the region's
    // size. std::map keeps their addresses while others are added.
    std::map<int, VLImageRGBA32> m_buffers;

    // Images nothing has been composed into yet (all transparent): the
    // first plain normal layer at full opacity lands on one by a copy that
    // shares its tiles.
    std::vector<const VLImageRGBA32*> m_untouched;
    bool IsUntouched(const VLImageRGBA32* image) const;
    void Touch(const VLImageRGBA32* image);

    VLImageRGBA32* m_batchTarget = nullptr;
    std::vector<VLComposeLayer> m_batch;

    // Adjustments stacked into the pending batch, with the image that
    // receives what lies beneath them (when targets are attached).
    struct StackedAdjustment
    {
        KTCompositionAdjustment* adjustment = nullptr;
        std::unique_ptr<VLImageRGBA32> beneath;
    };
    std::vector<StackedAdjustment> m_stacked;
};
