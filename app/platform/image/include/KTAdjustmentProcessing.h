#pragma once

// The processing of an adjustment over an image: every preview, ConvertImage
// and one-shot command (invert, desaturate) runs its transformation through
// KTAdjustmentProcessingTemplate, so one setting gives the same pixels on
// every road.
//
// Run(data) works on data.image, tiled (tile by tile) or flat (row by row),
// on the global pool (VLIterativeProcess), and returns the processed image. Images share
// their blocks copy on write, so the image handed in is never written
// through: the caller takes Run's result (assigns it to its image).
//
// Without a selection rectangle every pixel is processed and the progress
// range is the image's height. With one, the processed area is the part of
// the rectangle (selection-mask coordinates) that lies inside both the mask
// and the image (moved by the offset, the mask's origin in image
// coordinates); each row of the area is processed and composed back by the
// selection (KTBlend::KTSourceBySelection) in one pass, and the range is
// the area's height, 0 for an empty area. A complete run reaches its range
// exactly, a cancelled one falls short and returns the image as it was.

#include "BaseTransformation.h"
#include "KTBlend.h"
#include "VLImage.h"
#include "VLIterativeProcess.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <atomic>
#include <functional>
#include <vector>

class KTAdjustmentProcessing : public QObject
{
    Q_OBJECT

public:
    // The record one run receives.
    struct JobData
    {
        VLImageRGBA32 image;
        VLImageRGBA32 secondImage; // not read here
        VLImageRGBA32 selection;
        // Selection-mask coordinates; null: the whole image, no selection.
        QRect rect;
        // The selection mask's origin in the image's coordinates.
        QPoint offset;
        void* user = nullptr; // not read here
        bool flag = false;    // not read here
    };

    explicit KTAdjustmentProcessing(QObject* parent = nullptr);
    ~KTAdjustmentProcessing() override;

    // One more finished step; any thread.
    void IncrementProgress();
    int Progress() const { return m_progress.load(std::memory_order_acquire); }
    int Range() const { return m_range.load(std::memory_order_acquire); }

signals:
    void RangeChanged(int minimum, int maximum);
    void ProgressChanged(int value);

protected:
    // Announces the range 0..n and starts the count at 0.
    void SetRange(unsigned int n);

private:
    std::atomic<int> m_progress{0};
    std::atomic<int> m_range{0};
};

// The wrapper the template runs: T with the row pointer of the per-index
// operator (index = row x width + column of a plain buffer).
template <class T>
class KTIterativeAdjustmentTransformation : public T
{
public:
    using T::T;
    KTIterativeAdjustmentTransformation() = default;
    KTIterativeAdjustmentTransformation(const T& transformation) : T(transformation) {}

    void SetRows(KTRGBA32i* rows) { m_rows = rows; }
    KTRGBA32i* Rows() const { return m_rows; }
    void operator()(int index) override { T::Apply(m_rows[index]); }
    using T::operator();

private:
    KTRGBA32i* m_rows = nullptr;
};

// Source, destination and selection rows of a compose by selection: each
// image with the top-left of its part; width x height pixels.
struct KTSelectionComposeData
{
    const VLImageRGBA32* source = nullptr;
    QPoint sourcePos;
    VLImageRGBA32* destination = nullptr;
    QPoint destinationPos;
    const VLImageRGBA32* selection = nullptr;
    QPoint selectionPos;
    int width = 0;
    int height = 0;
};

// Each destination pixel becomes KTSourceBySelection(source, destination,
// selection), row by row; progress once per finished row; stops before the
// next row when the cancel flag is set. False when cancelled (or when a part
// lies outside its image: nothing is composed then).
bool ComposeBySelection(const KTSelectionComposeData& data, const std::atomic<bool>* cancel,
                        const std::function<void()>& progress);
// The same on `tasks` tasks of the global pool (rows from one counter).
bool ComposeBySelectionParallel(const KTSelectionComposeData& data, const std::atomic<bool>* cancel,
                                const std::function<void()>& progress, int tasks);

// Feeds every pixel of the image inside the rectangle (clipped) to the
// functor (KTRGBA32i&), row by row on the calling thread. True when done;
// an empty rectangle counts as done.
template <class Functor>
bool TransformImageColors(VLImageRGBA32& image, const QRect& rect, Functor functor)
{
    const QRect r = rect.intersected(image.GetImageRect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int x = r.left();
        while (x <= r.right()) {
            int run = 0;
            KTRGBA32i* p = image.RowForWrite(x, y, &run);
            run = std::min(run, r.right() - x + 1);
            for (int i = 0; i < run; ++i)
                functor(p[i]);
            x += run;
        }
    }
    return true;
}

namespace KTAdjustmentDetail {

// The pixel pass's conversion object: the transformation's row loop on each
// run of the rectangle's rows.
template <class I>
class PassProcessor : public VLRegionProcessor
{
public:
    PassProcessor(VLImageRGBA32& target, const QRect& rect, const I& transformation)
        : VLRegionProcessor(target, rect, transformation.IsVectorisable()), m_transformation(transformation)
    {
    }
    void ProcessRun(KTRGBA32i* pixels, int count) const override { m_transformation.I::ProcessRow(pixels, count); }

private:
    const I& m_transformation;
};

// Gives every tile of target (a shared copy of source) that meets the area a
// block of its own holding the source tile's pixels, the tiles copied on
// the pool at once rather than one by one under the image's mutex.
void OwnTilesInParallel(VLImageRGBA32& target, const VLImageRGBA32& source, const QRect& area);

// The processed area of a run with a selection (see the header comment).
QRect SelectionArea(const QRect& rect, const QPoint& offset, const QSize& selection, const QSize& image);

} // namespace KTAdjustmentDetail

template <class I>
class KTAdjustmentProcessingTemplate : public KTAdjustmentProcessing
{
public:
    KTAdjustmentProcessingTemplate(const std::atomic<bool>* cancel, I transformation)
        : m_cancel(cancel), m_transformation(std::move(transformation))
    {
    }
    // The same with a counting cancel flag (the preview engine's): set when
    // not zero.
    KTAdjustmentProcessingTemplate(const std::atomic<int>* cancel, I transformation)
        : m_cancelCount(cancel), m_transformation(std::move(transformation))
    {
    }

    VLImageRGBA32 Run(JobData data)
    {
        const auto step = [this] { IncrementProgress(); };
        if (data.rect.isEmpty()) {
            SetRange(unsigned(data.image.Height()));
            if (!data.image.IsTiled()) {
                VLImageRGBA32 result = data.image;
                return Pass(result, result.GetImageRect(), step) ? result : data.image;
            }
            // A tiled image is processed tile by tile into fresh tiles of a
            // copy (its metadata kept), read from the image's own: no tile
            // is copied on write, and the tiles never wait on each other.
            VLImageRGBA32 result = data.image;
            return Pass(result, result.GetImageRect(), step, &data.image) ? result : data.image;
        }
        const QRect area =
            KTAdjustmentDetail::SelectionArea(data.rect, data.offset, data.selection.Size(), data.image.Size());
        SetRange(unsigned(area.height()));
        if (area.isEmpty())
            return data.image;
        // One pass: each row of the area is read, processed in a buffer and
        // composed straight back by the selection, so the image is read and
        // written once (no work image, no second pass).
        const QPoint selectionShift = -data.offset;
        const VLImageRGBA32& selection = data.selection;
        VLImageRGBA32 image = data.image;
        const int width = area.width();
        std::function<bool()> cancelled;
        if (m_cancel)
            cancelled = [this] { return m_cancel->load(std::memory_order_acquire); };
        else if (m_cancelCount)
            cancelled = [this] { return m_cancelCount->load(std::memory_order_acquire) != 0; };
        if (image.IsTiled())
            KTAdjustmentDetail::OwnTilesInParallel(image, data.image, area);
        m_transformation.Begin();
        const bool done = VLIterativeRows(
            area.height(), cancelled,
            [&](int index) {
                const int y = area.top() + index;
                thread_local std::vector<KTRGBA32i> buffer;
                buffer.resize(std::size_t(width) * 3);
                KTRGBA32i* original = buffer.data();
                KTRGBA32i* processed = original + width;
                KTRGBA32i* level = processed + width;
                const int bytes = width * int(sizeof(KTRGBA32i));
                image.ReadLine(y, area.left(), original, bytes);
                selection.ReadLine(y + selectionShift.y(), area.left() + selectionShift.x(), level, bytes);
                std::copy(original, original + width, processed);
                m_transformation.I::ProcessRow(processed, width);
                const KTBlend::KTSourceBySelection blend;
                for (int x = 0; x < width; ++x)
                    blend(processed[x], original[x], level[x]);
                image.WriteLine(y, area.left(), original, bytes);
            },
            step);
        m_transformation.End();
        return done ? image : data.image;
    }

    const I& Transformation() const { return m_transformation; }

private:
    bool Pass(VLImageRGBA32& image, const QRect& rect, const std::function<void()>& step,
              const VLImageRGBA32* source = nullptr)
    {
        m_transformation.Begin();
        KTAdjustmentDetail::PassProcessor<I> processor(image, rect, m_transformation);
        processor.SetSource(source);
        const bool done = m_cancelCount ? VLIterativeProcess(processor, m_cancelCount, step)
                                        : VLIterativeProcess(processor, m_cancel, step);
        m_transformation.End();
        return done;
    }

    const std::atomic<bool>* m_cancel = nullptr;
    const std::atomic<int>* m_cancelCount = nullptr;
    I m_transformation;
};

// The same template under the name the widgets use.
template <class I>
using VLAdjustmentProcessingTemplate = KTAdjustmentProcessingTemplate<I>;
