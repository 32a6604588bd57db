#pragma once

// The progress dialogs the general reader and writer run their job steps
// behind, on the GUI thread; each step itself runs on the global pool.

#include <KTOperationProgress.h>
#include <VLCMSProfile.h>

class VLCodecsReadProcessor;
class VLCodecsWriteProcessor;

class VLCodecsReadPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLCodecsReadPrompt(VLCodecsReadProcessor* job, QWidget* parent);
    ~VLCodecsReadPrompt() override;

protected:
    void Run() override;

private:
    VLCodecsReadProcessor* m_job;
};

class VLCodecsConvertPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLCodecsConvertPrompt(VLCodecsReadProcessor* job, const VLCMSProfile& target, bool convert, QWidget* parent);
    ~VLCodecsConvertPrompt() override;

protected:
    void Run() override;

private:
    VLCodecsReadProcessor* m_job;
    VLCMSProfile m_target;
    bool m_convert;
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
