#pragma once

// The base of one unit of adjustment or filter work over an image
// rectangle. Plug-ins derive their jobs from it; the base carries the
// progress range and value behind a read/write lock and announces changes
// with signals, emitted only after the lock is released so that a receiver
// may read them back at once.

#include <QObject>
#include <QRect>

#include <memory>

class BaseTransformation;
class VLAdjustmentJobPrivate;

class VLAdjustmentJob : public QObject
{
    Q_OBJECT

public:
    explicit VLAdjustmentJob(QObject* parent = nullptr);
    ~VLAdjustmentJob() override;

    virtual QRect GetRect() const = 0;
    // Runs the whole job on the calling thread; false when it was cancelled.
    virtual bool Run() = 0;
    virtual void Cancel() = 0;
    // Sets the cancel flag; may be called from any thread.
    virtual void Abort() = 0;
    // The job's per-pixel transformation; none in the base.
    virtual BaseTransformation* GetTransformation();

    int GetMinimumRange() const;
    int GetMaximumRange() const;
    int GetRangeValue() const;

    void NotifyAboutStart();
    void NotifyAboutFinish();
    void NotifyAboutCancel();

signals:
    void RangeChanged(int minimum, int maximum);
    void ProgressChanged(int value);
    void JobFinished();
    void JobStarted();
    void JobCancelled();

public slots:
    void SetRange(int minimum, int maximum);
    void SetProgressValue(int value);

private:
    std::unique_ptr<VLAdjustmentJobPrivate> d;
};
