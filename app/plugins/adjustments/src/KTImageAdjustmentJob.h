#pragma once

// The job of an adjustment: one session's transformation (copied when the
// job is made) applied in place to a rectangle of an image, a QImage of 32
// bits a pixel or a tiled or flat layer image. An invalid rectangle means
// the whole image. The document either runs a job (Process) or only borrows
// its transformation to compose on the fly (StartJob, GetTransformation,
// ReleaseJob). Abort may come from any thread while Run works; it is read
// before each row. Progress runs from 0 to the area's height, one step a row.

#include <VLAdjustmentJob.h>

#include <BaseTransformation.h>
#include <VLImage.h>

#include <QImage>
#include <QRect>

#include <atomic>

// The run bodies, one per image kind; rows of tiled and flat layer images go
// through the row engine on the global pool, tiles that hold no data stay
// absent. False when cancelled. With a progress start (0 or more) the job's
// range is left as it is and the rows count on from that value.
bool KTRunAdjustmentRows(VLAdjustmentJob* job, VLImageRGBA32* image, const QRect& rect,
                         const BaseTransformation& transformation, const std::atomic<bool>& cancelled,
                         int progressStart = -1);
bool KTRunAdjustmentRows(VLAdjustmentJob* job, QImage* image, const QRect& rect,
                         const BaseTransformation& transformation, const std::atomic<bool>& cancelled,
                         int progressStart = -1);

template <class Image, class Transformation>
class KTAdjustmentJobImplementation
{
public:
    KTAdjustmentJobImplementation(Image* image, const QRect& rect, const Transformation& transformation)
        : m_image(image), m_rect(rect), m_transformation(transformation)
    {
    }
    virtual ~KTAdjustmentJobImplementation() = default;

protected:
    // Works on a copy of the transformation, so the one the document borrows
    // stays untouched by Begin and End.
    bool RunBody(VLAdjustmentJob* job, const std::atomic<bool>& cancelled)
    {
        Transformation transformation(m_transformation);
        transformation.Begin();
        const bool done = KTRunAdjustmentRows(job, m_image, m_rect, transformation, cancelled);
        transformation.End();
        return done;
    }

    Image* m_image;
    QRect m_rect;
    Transformation m_transformation;
};

template <class Image, class Transformation>
class KTImageAdjustmentJob : public VLAdjustmentJob, public KTAdjustmentJobImplementation<Image, Transformation>
{
    using Implementation = KTAdjustmentJobImplementation<Image, Transformation>;

public:
    KTImageAdjustmentJob(Image* image, const QRect& rect, const Transformation& transformation)
        : VLAdjustmentJob(nullptr), Implementation(image, rect, transformation)
    {
    }

    QRect GetRect() const override { return this->m_rect; }
    bool Run() override
    {
        if (m_cancelled.load())
            return false;
        return this->RunBody(this, m_cancelled);
    }
    void Cancel() override { Abort(); }
    void Abort() override { m_cancelled.store(true); }
    BaseTransformation* GetTransformation() override { return &this->m_transformation; }

private:
    std::atomic<bool> m_cancelled{false};
};

// A new job of the image's kind over the transformation.
template <class Image, class Transformation>
VLAdjustmentJob* KTMakeAdjustmentJob(Image* image, const QRect& rect, const Transformation& transformation)
{
    return new KTImageAdjustmentJob<Image, Transformation>(image, rect, transformation);
}
