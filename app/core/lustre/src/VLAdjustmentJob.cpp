#include "VLAdjustmentJob.h"

#include "VLAdjustmentJob_p.h"

VLAdjustmentJob::VLAdjustmentJob(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<VLAdjustmentJobPrivate>())
{
}

VLAdjustmentJob::~VLAdjustmentJob() = default;

BaseTransformation* VLAdjustmentJob::GetTransformation()
{
    return nullptr;
}

int VLAdjustmentJob::GetMinimumRange() const
{
    QReadLocker locker(&d->lock);
    return d->minimum;
}

int VLAdjustmentJob::GetMaximumRange() const
{
    QReadLocker locker(&d->lock);
    return d->maximum;
}

int VLAdjustmentJob::GetRangeValue() const
{
    return d->value.load(std::memory_order_acquire);
}

void VLAdjustmentJob::NotifyAboutStart()
{
    emit JobStarted();
}

void VLAdjustmentJob::NotifyAboutFinish()
{
    emit JobFinished();
}

void VLAdjustmentJob::NotifyAboutCancel()
{
    emit JobCancelled();
}

void VLAdjustmentJob::SetRange(int minimum, int maximum)
{
    {
        QWriteLocker locker(&d->lock);
        if (d->minimum == minimum && d->maximum == maximum)
            return;
        d->minimum = minimum;
        d->maximum = maximum;
    }
    emit RangeChanged(minimum, maximum);
}

void VLAdjustmentJob::SetProgressValue(int value)
{
    if (d->value.exchange(value, std::memory_order_acq_rel) == value)
        return;
    emit ProgressChanged(value);
}
