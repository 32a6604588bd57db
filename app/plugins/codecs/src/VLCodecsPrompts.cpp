#include "VLCodecsPrompts.h"

#include "VLCodecsReadProcessor.h"
#include "VLCodecsWriteProcessor.h"

VLCodecsReadPrompt::VLCodecsReadPrompt(VLCodecsReadProcessor* job, QWidget* parent)
    : KTOperationProgress(parent), m_job(job)
{
}

VLCodecsReadPrompt::~VLCodecsReadPrompt()
{
    WaitForFinished();
}

void VLCodecsReadPrompt::Run()
{
    m_job->Read();
}

VLCodecsConvertPrompt::VLCodecsConvertPrompt(VLCodecsReadProcessor* job, const VLCMSProfile& target, bool convert,
                                             QWidget* parent)
    : KTOperationProgress(parent), m_job(job), m_target(target), m_convert(convert)
{
}

VLCodecsConvertPrompt::~VLCodecsConvertPrompt()
{
    WaitForFinished();
}

void VLCodecsConvertPrompt::Run()
{
    m_job->Convert(m_target, m_convert);
}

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
