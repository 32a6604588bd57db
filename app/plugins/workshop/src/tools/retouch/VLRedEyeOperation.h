#pragma once

// The red-eye correction behind its modal progress dialog ("Red eyes
// reduction:", no cancel button): Run corrects the rectangle of a working
// copy of the layer's pixels on the pool (VLRedEyeTransformation, rows from
// one counter), and with a selection corrects a second copy and mixes it
// back into the working image through the selection mask
// (KTSourceBySelection), so unselected pixels keep their value and partly
// selected ones are mixed. The bar runs over the rows of both passes.
//
// The working image shares the layer's tiles: only the tiles the rectangle
// meets are copied when a row is first written, and the layer itself is
// never written here. The caller takes the working image afterwards.

#include "KTOperationProgress.h"
#include "VLImage.h"
#include "VLRedEyeReduction.h"

#include <QPoint>
#include <QRect>

#include <atomic>

class VLRedEyeOperation : public KTOperationProgress
{
    Q_OBJECT

public:
    // The per-pixel transformation of the correction (pixel by pixel, never
    // through a vector routine), its threshold and target image.
    using Correction = VLRedEyeTransformation;

    // rect: layer coordinates; maskOffset: the selection mask's origin in
    // layer coordinates; a 0 x 0 selection: none.
    VLRedEyeOperation(double intensity, const VLImageRGBA32& working, const VLImageRGBA32& selection,
                      const QRect& rect, const QPoint& maskOffset, QWidget* parent = nullptr,
                      Qt::WindowFlags flags = {});
    ~VLRedEyeOperation() override;

    const VLImageRGBA32& GetWorkingImage() const { return m_working; }
    double GetIntensity() const { return m_intensity; }
    // The rows of the per-pixel pass and of the mix, known once Run began.
    int GetRowsTotal() const { return m_total.load(std::memory_order_acquire); }
    int GetRowsDone() const { return m_done.load(std::memory_order_acquire); }

    // Run's work on the calling thread (the number of tasks is taken from
    // the machine's threads: hardware threads less one, at least one; tasks
    // > 0 fixes it).
    void Correct(int tasks = 0);

protected:
    void Run() override;

private:
    void RowDone();

    double m_intensity;
    VLImageRGBA32 m_working;
    VLImageRGBA32 m_selection;
    QRect m_rect;
    QPoint m_maskOffset;
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    std::atomic<bool> m_cancel{false};
};
