/*
 * Gives each progress dialog one call on a job to run: Read, Convert or Write. The read and
 * convert dialogs pass a lambda holding its own shared pointer to their VLDetachedStep, so an
 * abandoned step can finish after the dialog is gone. The write dialog calls its job directly.
 */
#include "VLCodecsPrompts.h"

#include "VLCodecsReadProcessor.h"
#include "VLCodecsWriteProcessor.h"

VLCodecsReadPrompt::VLCodecsReadPrompt(std::shared_ptr<VLCodecsReadProcessor> job, QWidget* parent)
    : KTOperationProgress(parent), m_job(std::move(job))
{
}

VLCodecsReadPrompt::~VLCodecsReadPrompt()
{
    // Waits here, while m_job and m_step still exist; by the base destructor they would be gone.
    WaitForFinished();
}

void VLCodecsReadPrompt::Abandon()
{
    m_step.Abandon();
}

bool VLCodecsReadPrompt::IsAbandoned() const
{
    return m_step.IsAbandoned();
}

void VLCodecsReadPrompt::Run()
{
    m_step.Run([job = m_job] { job->Read(); });
}

VLCodecsConvertPrompt::VLCodecsConvertPrompt(std::shared_ptr<VLCodecsReadProcessor> job,
                                             const VLCMSProfile& target, bool convert, QWidget* parent)
    : KTOperationProgress(parent), m_job(std::move(job)), m_target(target), m_convert(convert)
{
}

VLCodecsConvertPrompt::~VLCodecsConvertPrompt()
{
    WaitForFinished();
}

void VLCodecsConvertPrompt::Abandon()
{
    m_step.Abandon();
}

bool VLCodecsConvertPrompt::IsAbandoned() const
{
    return m_step.IsAbandoned();
}

void VLCodecsConvertPrompt::Run()
{
    // The step's own copies: the dialog may be gone before the step ends.
    m_step.Run([job = m_job, target = m_target, convert = m_convert] { job->Convert(target, convert); });
}

// The job is borrowed, so it must outlive this dialog.
VLCodecsWritePrompt::VLCodecsWritePrompt(VLCodecsWriteProcessor* job, QWidget* parent)
    : KTOperationProgress(parent), m_job(job)
{
}

VLCodecsWritePrompt::~VLCodecsWritePrompt()
{
    WaitForFinished();
}

void VLCodecsWritePrompt::Run()
{
    m_job->Write();
}
