#pragma once

// What the velx reader and writer show the user: the progress dialogs their
// job steps run behind, the colour-profile decision after a read, and the
// notice about a damaged meta block. Called on the GUI thread only.

#include <KTOperationProgress.h>
#include <VLCMSProfile.h>

#include <QString>

#include <functional>

class QObject;
class QWidget;
class VLInternalReadProcessor;
class VLInternalWriteProcessor;

class VLInternalReadPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLInternalReadPrompt(VLInternalReadProcessor* job, QWidget* parent);
    ~VLInternalReadPrompt() override;

protected:
    void Run() override;

private:
    VLInternalReadProcessor* m_job;
};

class VLInternalConvertPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLInternalConvertPrompt(VLInternalReadProcessor* job, const VLCMSProfile& target, bool convert,
                            QWidget* parent);
    ~VLInternalConvertPrompt() override;

protected:
    void Run() override;

private:
    VLInternalReadProcessor* m_job;
    VLCMSProfile m_target;
    bool m_convert;
};

class VLInternalWriteDocumentPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLInternalWriteDocumentPrompt(VLInternalWriteProcessor* job, QWidget* parent);
    ~VLInternalWriteDocumentPrompt() override;

protected:
    void Run() override;

private:
    VLInternalWriteProcessor* m_job;
};

class VLInternalWriteImagePrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLInternalWriteImagePrompt(VLInternalWriteProcessor* job, QWidget* parent);
    ~VLInternalWriteImagePrompt() override;

protected:
    void Run() override;

private:
    VLInternalWriteProcessor* m_job;
};

namespace VLInternalPrompts {

// Connects the reader's or writer's progress signals to the prompt, runs it,
// calls cancel when the user cancelled, and returns after the step ended.
void Execute(QObject* emitter, KTOperationProgress& prompt, const std::function<void()>& cancel);

// The colour-management policies, asking the user where a policy says so;
// false when a question was declined. unreadable: the file embeds a profile
// that is left out (it does not load or does not fit the pixels); it is
// treated as missing, and the question about a missing profile says so.
bool AskColorProfile(const VLCMSProfile& fileProfile, VLCMSProfile& target, bool& convert, const QString& fileName,
                     QWidget* parent, bool unreadable = false);

// A meta block that could not be applied whole: the document is marked
// modified, and the user is told when dialogs may be shown.
void ReportDamagedMeta(VLInternalReadProcessor& job, bool dialogs, QWidget* parent);

} // namespace VLInternalPrompts
