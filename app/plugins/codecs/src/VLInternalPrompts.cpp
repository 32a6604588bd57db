/*
 * Runs the steps of a velx read or write behind progress dialogs and settles which colour profile
 * a document gets. Each dialog class holds a pointer to a job and calls one of its steps from Run;
 * Execute wires the reader's or writer's progress signals to such a dialog and returns after the
 * step has ended, so a job on the caller's stack outlives its use. AskColorProfile walks from a
 * missing file profile through a different one to an equal one, and answers through target and
 * convert. Its return value tells a declined question from a settled one.
 */
#include "VLInternalPrompts.h"

#include "VLInternalReadProcessor.h"
#include "VLInternalWriteProcessor.h"

#include <KTConvertColorSpaceQuestion.h>
#include <KTDocumentInterface.h>
#include <KTEqualProfileQuestion.h>
#include <KTMessageBox.h>
#include <KTMissingProfileQuestion.h>
#include <KTNotEqualProfileQuestion.h>
#include <VLApplication.h>
#include <VLCMSManager.h>
#include <VLImageFileReader.h>
#include <VLImageFileWriter.h>

#include <QCoreApplication>

VLInternalReadPrompt::VLInternalReadPrompt(VLInternalReadProcessor* job, QWidget* parent)
    : KTOperationProgress(parent), m_job(job)
{
}

VLInternalReadPrompt::~VLInternalReadPrompt()
{
    // The wait has to happen in this destructor and not be left to the base class: once this body
    // ends, m_job and the override of Run are gone, and a step still going would lose both. The
    // other three dialogs wait for the same reason.
    WaitForFinished();
}

void VLInternalReadPrompt::Run()
{
    m_job->Read();
}

VLInternalConvertPrompt::VLInternalConvertPrompt(VLInternalReadProcessor* job, const VLCMSProfile& target,
                                                 bool convert, QWidget* parent)
    : KTOperationProgress(parent), m_job(job), m_target(target), m_convert(convert)
{
}

VLInternalConvertPrompt::~VLInternalConvertPrompt()
{
    WaitForFinished();
}

void VLInternalConvertPrompt::Run()
{
    m_job->ConvertColors(m_target, m_convert);
}

VLInternalWriteDocumentPrompt::VLInternalWriteDocumentPrompt(VLInternalWriteProcessor* job, QWidget* parent)
    : KTOperationProgress(parent), m_job(job)
{
}

VLInternalWriteDocumentPrompt::~VLInternalWriteDocumentPrompt()
{
    WaitForFinished();
}

void VLInternalWriteDocumentPrompt::Run()
{
    m_job->WriteDocument();
}

VLInternalWriteImagePrompt::VLInternalWriteImagePrompt(VLInternalWriteProcessor* job, QWidget* parent)
    : KTOperationProgress(parent), m_job(job)
{
}

VLInternalWriteImagePrompt::~VLInternalWriteImagePrompt()
{
    WaitForFinished();
}

void VLInternalWriteImagePrompt::Run()
{
    m_job->WriteImage();
}

namespace VLInternalPrompts {

void Execute(QObject* emitter, KTOperationProgress& prompt, const std::function<void()>& cancel)
{
    // An emitter that is neither a reader nor a writer still gets its step run, only without
    // progress. The connections end with the prompt, so a later step with a new dialog starts
    // without old ones.
    if (auto* reader = qobject_cast<VLImageFileReader*>(emitter)) {
        QObject::connect(reader, &VLImageFileReader::ReadProgressRangeChanged, &prompt,
                         &KTOperationProgress::SetProgressRange);
        QObject::connect(reader, &VLImageFileReader::ReadProgressChanged, &prompt, &KTOperationProgress::SetProgressPos);
        QObject::connect(reader, &VLImageFileReader::ProgressStageChanged, &prompt,
                         &KTOperationProgress::SetProgressLabel);
    } else if (auto* writer = qobject_cast<VLImageFileWriter*>(emitter)) {
        QObject::connect(writer, &VLImageFileWriter::WriteProgressRangeChanged, &prompt,
                         &KTOperationProgress::SetProgressRange);
        QObject::connect(writer, &VLImageFileWriter::WriteProgressChanged, &prompt,
                         &KTOperationProgress::SetProgressPos);
        QObject::connect(writer, &VLImageFileWriter::ProgressStageChanged, &prompt,
                         &KTOperationProgress::SetProgressLabel);
    }
    // A result of 0 is the user's cancel. It only asks the job to stop, so the wait below is still
    // needed before the caller may destroy the job or read its result.
    if (prompt.Execute() == 0)
        cancel();
    prompt.WaitForFinished();
}

namespace {

// The manager's profile at a chosen index; a question answered without a
// chosen entry keeps the target as it was.
void TakeChosen(int index, VLCMSProfile& target)
{
    VLCMSManager* manager = VLCMSManager::GetInstance();
    if (index >= 0 && manager && index < manager->GetRGBProfileCount())
        target = manager->GetRGBProfile(index);
}

} // namespace

bool AskColorProfile(const VLCMSProfile& fileProfile, VLCMSProfile& target, bool& convert, const QString& fileName,
                     QWidget* parent, bool unreadable)
{
    // No usable profile in the file. When the policy does not ask, target and convert keep the
    // values the caller passed in.
    if (fileProfile.IsEmpty()) {
        if (VLApplication::GetColorManagementMissingPolicy() != VLApplication::MissingAsk)
            return true;
        KTMissingProfileQuestion question(parent);
        if (unreadable)
            question.SetProfileUnreadable();
        question.SetFileName(fileName);
        if (question.Exec(true) != 1)
            return false;
        // Other answers than a custom profile leave target as the caller set it, and convert is
        // not touched in this branch.
        if (question.GetAction() == KTMissingProfileQuestion::AssignCustom)
            TakeChosen(question.GetCustomProfileID(), target);
        return true;
    }
    if (fileProfile != target) {
        // A different colour space is handled before the policy for unequal profiles, so that
        // policy decides only between profiles of one space. Here convert keeps the caller's
        // value, also after a custom profile was chosen.
        if (fileProfile.GetColorSpace() != target.GetColorSpace()) {
            if (VLApplication::GetColorManagementColorSpaceMismatchPolicy() != VLApplication::MismatchAsk)
                return true;
            KTConvertColorSpaceQuestion question(fileProfile, parent);
            question.SetFileName(fileName);
            if (question.Exec(true) != 1)
                return false;
            if (question.GetAction() == KTConvertColorSpaceQuestion::ConvertCustom)
                TakeChosen(question.GetCustomProfileID(), target);
            return true;
        }
        // Assigning keeps target and leaves the pixels alone; keeping makes the file's own profile
        // the target, again without conversion. Other policies that do not ask return with the
        // caller's target and convert.
        switch (VLApplication::GetColorManagementNotEqualPolicy()) {
        case VLApplication::NotEqualAsk:
            break;
        case VLApplication::NotEqualAssign:
            convert = false;
            return true;
        case VLApplication::NotEqualKeep:
            target = fileProfile;
            convert = false;
            return true;
        default:
            return true;
        }
        KTNotEqualProfileQuestion question(fileProfile, parent);
        question.SetFileName(fileName);
        if (question.Exec(true) != 1)
            return false;
        // Keeping the embedded profile rules out a conversion. In the other answers the question
        // itself says whether the pixels are converted, to the chosen profile or to the unchanged
        // target.
        switch (question.GetAction()) {
        case KTNotEqualProfileQuestion::KeepEmbedded:
            target = fileProfile;
            convert = false;
            break;
        case KTNotEqualProfileQuestion::AssignCustom:
            TakeChosen(question.GetCustomProfileID(), target);
            convert = question.NeedConverting();
            break;
        default:
            convert = question.NeedConverting();
            break;
        }
        return true;
    }
    // Both profiles are the same, so without a question there is nothing to convert.
    if (VLApplication::GetColorManagementEqualPolicy() != VLApplication::EqualAsk) {
        convert = false;
        return true;
    }
    KTEqualProfileQuestion question(parent);
    question.SetFileName(fileName);
    if (question.Exec(true) != 1)
        return false;
    // Only a custom profile can make a conversion necessary here; other answers leave both output
    // values as they came in.
    if (question.GetAction() == KTEqualProfileQuestion::AssignCustom) {
        TakeChosen(question.GetCustomProfileID(), target);
        convert = question.NeedConverting();
    }
    return true;
}

void ReportDamagedMeta(VLInternalReadProcessor& job, bool dialogs, QWidget* parent)
{
    KTDocumentInterface* document = job.GetDocument();
    // Only state 0 is raised to 1; another state is kept. A job whose document was already taken
    // has nothing to mark, and the warning can still be shown.
    if (document && document->GetDocumentState() == 0)
        document->SetDocumentState(1);
    if (dialogs) {
        KTMessageBox::Warning(parent, QCoreApplication::translate("VLInternalIOReader", "Warning"),
                              QCoreApplication::translate("VLInternalIOReader",
                                                          "Part of the file \"%1\" is damaged: groups, fill layers, "
                                                          "text settings or guides may be missing.")
                                  .arg(job.GetFileName()));
    }
}

} // namespace VLInternalPrompts
