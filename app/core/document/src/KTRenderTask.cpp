#include "KTRenderTask.h"

KTRenderTask::~KTRenderTask() = default;

QRect KTRenderBatch::Region::On(const QSize& canvas) const
{
    const QRect all(QPoint(0, 0), canvas);
    return whole ? all : rect.intersected(all);
}

KTRenderBatch KTRenderBatch::Reduce(const QList<KTRenderTask*>& batch, bool wholeUpdates)
{
    KTRenderBatch b;
    for (int i = 0; i < batch.size(); ++i) {
        const KTRenderTask* task = batch[i];
        if (!task)
            continue;
        switch (task->GetType()) {
        case KTRenderTask::Scroll:
            b.scroll = static_cast<const KTScrollTask*>(task);
            b.scrollIndex = i;
            break;
        case KTRenderTask::Scale:
            b.scale = static_cast<const KTScaleTask*>(task);
            b.scaleIndex = i;
            break;
        case KTRenderTask::Resize:
            b.resize = static_cast<const KTResizeTask*>(task);
            break;
        case KTRenderTask::Update:
        case KTRenderTask::UpdateStyle: {
            Region& region = task->GetType() == KTRenderTask::Update ? b.update : b.styleUpdate;
            const QRect rect = static_cast<const KTUpdateTask*>(task)->GetRect();
            region.any = true;
            if (wholeUpdates || rect.isEmpty())
                region.whole = true;
            else
                region.rect |= rect;
            break;
        }
        case KTRenderTask::UpdateChannelFilter:
            b.filter = static_cast<const KTUpdateChannelFilter*>(task);
            break;
        case KTRenderTask::UpdateProfile:
            if (static_cast<const KTUpdateProfile*>(task)->GetIndex() == -1)
                ++b.animationSteps;
            else
                b.profile = static_cast<const KTUpdateProfile*>(task);
            break;
        case KTRenderTask::SelectionMode:
            b.mode = static_cast<const KTSelectionModeTask*>(task);
            ++b.modeTasks;
            break;
        case KTRenderTask::ShieldColor:
            b.color = static_cast<const KTShieldColorTask*>(task);
            break;
        case KTRenderTask::ResizeCanvas:
            b.canvas = static_cast<const KTResizeCanvas*>(task);
            break;
        case KTRenderTask::MovePreviewSplitter:
            b.splitter = static_cast<const VLMovePreviewSplitter*>(task);
            break;
        case KTRenderTask::RemovePreviewSplitter:
            b.removeSplitter = static_cast<const VLRemovePreviewSplitter*>(task);
            break;
        default:
            break;
        }
    }
    return b;
}

QPoint KTRenderBatch::Offset(bool* hasOffset) const
{
    if (hasOffset)
        *hasOffset = scroll || scale;
    if (scroll && (!scale || scrollIndex > scaleIndex))
        return scroll->GetOffset();
    if (scale)
        return scale->GetOffset();
    return QPoint();
}
