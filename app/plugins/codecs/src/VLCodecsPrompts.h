#pragma once

// The progress dialogs the general reader and writer run their job steps
// behind, on the GUI thread; each step itself runs on the global pool, but a
// read step's work, which calls into the image library, runs on a thread of
// its own (VLDetachedStep) that Abandon leaves behind.

#include "VLDetachedStep.h"

#include <KTOperationProgress.h>
#include <VLCMSProfile.h>

#include <memory>

class VLCodecsReadProcessor;
class VLCodecsWriteProcessor;

// Abandon, called on Cancel after the job was cancelled, ends the wait for
// the step at once; the job may then still be in use on the step's thread,
// so after IsAbandoned the caller reads nothing of it but its cancel flag.
class VLCodecsReadPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLCodecsReadPrompt(std::shared_ptr<VLCodecsReadProcessor> job, QWidget* parent);
    ~VLCodecsReadPrompt() override;

    void Abandon();
    bool IsAbandoned() const;

protected:
    void Run() override;

private:
    std::shared_ptr<VLCodecsReadProcessor> m_job;
    VLDetachedStep m_step;
};

class VLCodecsConvertPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLCodecsConvertPrompt(std::shared_ptr<VLCodecsReadProcessor> job, const VLCMSProfile& target, bool convert,
                          QWidget* parent);
    ~VLCodecsConvertPrompt() override;

    void Abandon();
    bool IsAbandoned() const;

protected:
    void Run() override;

private:
    std::shared_ptr<VLCodecsReadProcessor> m_job;
    VLCMSProfile m_target;
    bool m_convert;
    VLDetachedStep m_step;
};

class VLCodecsWritePrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLCodecsWritePrompt(VLCodecsWriteProcessor* job, QWidget* parent);
    ~VLCodecsWritePrompt() override;

protected:
    void Run() override;

private:
    VLCodecsWriteProcessor* m_job;
};
