/*
 * Passes each dialog's work to a PSD job it does not own, so the job must outlive the dialog.
 */
#include "VLPSDPrompts.h"

#include "VLImagePSDReadProcessor.h"

VLPSDReadPrompt::VLPSDReadPrompt(VLImagePSDReadProcessor* job, QWidget* parent)
    : KTOperationProgress(parent), m_job(job)
{
}

VLPSDReadPrompt::~VLPSDReadPrompt()
{
    // Must wait here: once the base destructor runs, this Run override is gone.
    WaitForFinished();
}

void VLPSDReadPrompt::Run()
{
    m_job->Read();
}

VLPSDConvertPrompt::VLPSDConvertPrompt(VLImagePSDReadProcessor* job, const VLCMSProfile& target, bool convert,
                                       QWidget* parent)
    : KTOperationProgress(parent), m_job(job), m_target(target), m_convert(convert)
{
}

VLPSDConvertPrompt::~VLPSDConvertPrompt()
{
    // Run may still be reading m_target, which is destroyed after this body.
    WaitForFinished();
}

void VLPSDConvertPrompt::Run()
{
    m_job->ConvertToProfile(m_target, m_convert);
}
