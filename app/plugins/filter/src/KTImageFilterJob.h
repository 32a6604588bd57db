#pragma once

// The frame of a filter run as a job (layer effects, Process): a job object
// per filter and image type holds the cancel flag, its owner (which carries
// the progress signals) and the filter's data record; KTImageFilterJob wraps
// it as an adjustment job. Abort may come from any thread while Run runs:
// the flag is written with an exchange and read between work units.

#include <VLAdjustmentJob.h>

#include <QRect>
#include <QSize>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

class KTFilterJobObject
{
public:
    explicit KTFilterJobObject(VLAdjustmentJob* owner) : m_owner(owner) {}
    virtual ~KTFilterJobObject() = default;

    // The rectangle the job reads (its record's grown by the reach, clipped).
    virtual QRect GetRect() const = 0;
    virtual bool Run() = 0;

    void Abort() { m_cancel.exchange(1); }
    bool IsCancelled() const { return m_cancel.load() != 0; }
    const std::atomic<int>* CancelFlag() const { return &m_cancel; }

protected:
    VLAdjustmentJob* Owner() const { return m_owner; }

    // Runs units 0..count-1 in order with the range and progress reported,
    // testing the flag between units; the inverse of the flag.
    bool RunUnits(int count, const std::function<void(int)>& unit)
    {
        m_owner->SetRange(0, count);
        for (int i = 0; i < count; ++i) {
            if (IsCancelled())
                return false;
            unit(i);
            m_owner->SetProgressValue(i + 1);
        }
        return !IsCancelled();
    }

private:
    std::atomic<int> m_cancel{0};
    VLAdjustmentJob* m_owner;
};

template <class JobObject>
class KTImageFilterJob : public VLAdjustmentJob
{
public:
    template <class... Args>
    explicit KTImageFilterJob(Args&&... args) : VLAdjustmentJob(nullptr), m_job(this, std::forward<Args>(args)...)
    {
    }

    QRect GetRect() const override { return m_job.GetRect(); }
    bool Run() override { return m_job.Run(); }
    void Cancel() override { Abort(); }
    void Abort() override { m_job.Abort(); }

    JobObject& Object() { return m_job; }

private:
    JobObject m_job;
};

// The factor of the separable filters' jobs: the target is the size the
// parameters were chosen for, the image a reduced copy of it, so distances
// shrink by image width / target width (1 for an empty target or the
// image's own size).
inline double KTFilterReductionFactor(const QSize& image, const QSize& target)
{
    if (target.isEmpty() || target == image || target.width() <= 0)
        return 1.0;
    return double(image.width()) / double(target.width());
}
