#include "VLRedEyeOperation.h"

#include "KTAdjustmentProcessing.h"

#include <VLParallel.h>

#include <algorithm>

VLRedEyeOperation::VLRedEyeOperation(double intensity, const VLImageRGBA32& working, const VLImageRGBA32& selection,
                                     const QRect& rect, const QPoint& maskOffset, QWidget* parent,
                                     Qt::WindowFlags flags)
    : KTOperationProgress(parent, flags),
      m_intensity(intensity),
      m_working(working),
      m_selection(selection),
      m_rect(rect),
      m_maskOffset(maskOffset)
{
}

VLRedEyeOperation::~VLRedEyeOperation()
{
    // The job may still hold the images: it ends before they go.
    WaitForFinished();
    m_working = VLImageRGBA32();
    m_selection = VLImageRGBA32();
}

void VLRedEyeOperation::Run()
{
    Correct();
}

void VLRedEyeOperation::RowDone()
{
    emit ChangedValue(m_done.fetch_add(1, std::memory_order_acq_rel) + 1);
}

void VLRedEyeOperation::Correct(int tasks)
{
    const int workers = tasks > 0 ? tasks : std::max(1, VLProcessorCount() - 1);
    const auto rowDone = [this] { RowDone(); };
    m_done.store(0, std::memory_order_release);
    Correction correction(m_intensity);
    if (m_selection.Width() == 0 || m_selection.Height() == 0) {
        const QRect area = m_rect.intersected(m_working.GetImageRect());
        m_total.store(std::max(0, area.height()), std::memory_order_release);
        emit ChangeRange(0, m_total.load());
        correction.SetTarget(&m_working);
        correction.Reduce(area, rowDone, &m_cancel, workers);
        return;
    }
    // The part of the rectangle the mask covers, inside the layer: the
    // mask's rows there are those of the rectangle moved by the offset.
    const QRect area =
        m_rect.intersected(QRect(m_maskOffset, m_selection.Size())).intersected(m_working.GetImageRect());
    if (area.isEmpty()) {
        m_total.store(0, std::memory_order_release);
        emit ChangeRange(0, 0);
        return;
    }
    m_total.store(2 * area.height(), std::memory_order_release);
    emit ChangeRange(0, m_total.load());
    // Corrected in a copy (sharing the working image's tiles until a row is
    // written), then mixed back through the selection.
    VLImageRGBA32 corrected = m_working;
    correction.SetTarget(&corrected);
    correction.Reduce(area, rowDone, &m_cancel, workers);
    KTSelectionComposeData mix;
    mix.source = &corrected;
    mix.sourcePos = area.topLeft();
    mix.destination = &m_working;
    mix.destinationPos = area.topLeft();
    mix.selection = &m_selection;
    mix.selectionPos = area.topLeft() - m_maskOffset;
    mix.width = area.width();
    mix.height = area.height();
    if (workers <= 1)
        ComposeBySelection(mix, &m_cancel, rowDone);
    else
        ComposeBySelectionParallel(mix, &m_cancel, rowDone, workers);
}
