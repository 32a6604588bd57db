#pragma once

// The progress dialogs the PSD reader runs its read and its colour
// conversion behind; each step runs on the global pool.

#include <KTOperationProgress.h>
#include <VLCMSProfile.h>

class VLImagePSDReadProcessor;

class VLPSDReadPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLPSDReadPrompt(VLImagePSDReadProcessor* job, QWidget* parent);
    ~VLPSDReadPrompt() override;

protected:
    void Run() override;

private:
    VLImagePSDReadProcessor* m_job;
};

class VLPSDConvertPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLPSDConvertPrompt(VLImagePSDReadProcessor* job, const VLCMSProfile& target, bool convert, QWidget* parent);
    ~VLPSDConvertPrompt() override;

protected:
    void Run() override;

private:
    VLImagePSDReadProcessor* m_job;
    VLCMSProfile m_target;
    bool m_convert;
};
