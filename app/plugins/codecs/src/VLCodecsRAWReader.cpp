/*
 * Turns a camera RAW file into an image, a preview or a document by driving one read job per call,
 * held on that call's stack. Begin publishes the job in m_job so that Cancel can reach it from
 * elsewhere, one of the two run paths develops it, and End takes over its status and hands it EXIF
 * texts and the working profile. The interactive path develops at half size first, shows the
 * converter dialog over that result, then develops again at full size. The lock m_lock guards the
 * job pointer, status, options and working profile.
 */
#include "VLCodecsRAWReader.h"

#include "VLCodecsCommon.h"
#include "VLCodecsRAWReadProcessor.h"
#include "VLInternalPrompts.h"

#include <KTDocumentInterface.h>
#include <VLRAWConverterDialog.h>
#include <VLCrudolibInfo.h>
#include <VLExtendedUpdateDialog.h>
#include <crudoClass.h>

#include <QApplication>
#include <QCoreApplication>
#include <QReadLocker>
#include <QWriteLocker>

#include <atomic>

namespace {

std::atomic<VLCodecsRAWReader::ConverterDialog> g_dialog{nullptr};

// With a download location set, the user is offered the library with
// advanced processing; without one (a build that sets none) the read only
// says so in the log. Either way it goes on with the decoder in use.
void OfferExtendedDecoder()
{
    if (VLCrudolibInfo::crudolibFullUrl().isEmpty()) {
        VL_CODECS_DEBUG(
            QStringLiteral("RAW functionality update: advanced processing of RAW files is not installed."));
        return;
    }
    VLExtendedUpdateDialog dialog(
        QCoreApplication::translate("VLCodecsRAWReader", "RAW functionality update"),
        QCoreApplication::translate("VLCodecsRAWReader",
                                    "Would you like to install functionality with advanced processing of RAW files?"),
        true, true);
    dialog.Exec();
}

class WaitCursor
{
public:
    WaitCursor()
    {
        // Override cursors exist only in a widget application. Qt stacks them, so m_set makes the
        // destructor restore exactly the one pushed here.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor), m_set = true;
    }
    ~WaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

// The dialog develops previews through the job while the user adjusts the
// settings; no preview may still run when the reader develops again.
int RunConverterDialog(VLRAWProcessor& job, QWidget* parent)
{
    VLRAWConverterDialog dialog(job, parent);
    const int result = dialog.Exec(true);
    // Set only after the dialog has closed, so the user adjusts settings with a normal cursor and
    // sees the busy one just for the wait.
    WaitCursor cursor;
    dialog.WaitForFinished();
    return result;
}

} // namespace

const QString VLCodecsRAWReader::UID = QStringLiteral("{00000000-0000-0000-0000-000000000002}");

QString VLCodecsRAWReader::Name()
{
    return tr("General RAW reader");
}

VLCodecsRAWReader::VLCodecsRAWReader(QObject* parent) : VLImageFileReader(parent) {}

VLCodecsRAWReader::~VLCodecsRAWReader() = default;

void VLCodecsRAWReader::SetConverterDialog(ConverterDialog dialog)
{
    g_dialog = dialog;
}

QString VLCodecsRAWReader::GetUID() const
{
    return UID;
}

QString VLCodecsRAWReader::GetName() const
{
    return Name();
}

QStringList VLCodecsRAWReader::GetExtensions() const
{
    return VLCrudolibInfo::getFormats();
}

bool VLCodecsRAWReader::IsAvailable() const
{
    return true;
}

// The read lock is held through the call on the job. End and ReadPreview need the write lock to
// clear m_job, so the job cannot leave its caller's stack while it is being cancelled. Between
// reads m_job is null and nothing happens.
void VLCodecsRAWReader::Cancel()
{
    QReadLocker locker(&m_lock);
    if (m_job)
        m_job->Cancel();
}

// Makes no job of its own, so the reader's status stays that of the last read and Cancel does not
// reach this call.
QSize VLCodecsRAWReader::GetImageSize(const QString& fileName)
{
    return VLCodecsRAWReadProcessor::ReadRawImageSize(fileName);
}

QByteArray VLCodecsRAWReader::GetOptions() const
{
    QReadLocker locker(&m_lock);
    return m_options;
}

int VLCodecsRAWReader::GetStatus() const
{
    QReadLocker locker(&m_lock);
    return m_status;
}

// End copies the profile, so one set while a read is running still applies to that read if it
// arrives before End.
void VLCodecsRAWReader::SetWorkingProfile(const VLCMSProfile& profile)
{
    QWriteLocker locker(&m_lock);
    m_workingProfile = profile;
}

void VLCodecsRAWReader::Begin(VLCodecsRAWReadProcessor& job, bool document)
{
    if (document)
        job.SetMemoryEstimate(IsOpenAsDocument());
    QWriteLocker locker(&m_lock);
    m_job = &job;
    m_status = StatusOk;
}

void VLCodecsRAWReader::End(VLCodecsRAWReadProcessor& job)
{
    VLCMSProfile profile;
    {
        QWriteLocker locker(&m_lock);
        // A cancel outranks the job's own status, even if the job had finished or failed by then.
        m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
        m_job = nullptr;
        profile = m_workingProfile;
    }
    // GetStatus locks m_lock itself and the lock is not recursive, so the block above must have
    // released it first.
    if (GetStatus() == StatusOk)
        job.SetExif(VLCodecsRAWReadProcessor::ReadRawExif(job.GetFileName()));
    job.SetProfile(profile);
}

void VLCodecsRAWReader::RunWithoutDialog(VLCodecsRAWReadProcessor& job, bool prompt, QWidget* parent)
{
    if (!prompt) {
        job.Run();
        return;
    }
    // With the extended decoder the job runs behind a progress prompt, or directly where no prompt
    // may be shown. The basic decoder gets the install offer and a busy cursor instead.
    if (crudoClass::isExtendedParamsSupported()) {
        job.SetMode(VLRAWProcessor::StepRead | VLRAWProcessor::StepDevelop);
        if (!PromptAllowed(this, prompt)) {
            job.Run();
            return;
        }
        VLCodecsRAWReadPrompt dialog(&job, parent);
        VLInternalPrompts::Execute(this, dialog, [this] { Cancel(); });
        return;
    }
    OfferExtendedDecoder();
    WaitCursor cursor;
    job.Run();
}

void VLCodecsRAWReader::RunWithDialog(VLCodecsRAWReadProcessor& job, QWidget* parent)
{
    const auto cancel = [this] { Cancel(); };
    VLCodecsRAWReadPrompt prompt(&job, parent);
    // Half size makes the first pass quicker; its result is only what the converter dialog starts
    // from.
    job.SetMode(VLRAWProcessor::StepRead | VLRAWProcessor::StepDevelop | VLRAWProcessor::StepHalfSize);
    VLInternalPrompts::Execute(this, prompt, cancel);
    if (job.GetStatus() != StatusOk || job.IsCanceled())
        return;
    // Loaded once, so the pointer tested is the pointer called even if SetConverterDialog changes
    // it meanwhile.
    const ConverterDialog dialog = g_dialog.load();
    const int accepted = (dialog ? dialog : &RunConverterDialog)(job, parent);
    if (!accepted) {
        int status;
        {
            QReadLocker locker(&m_lock);
            status = m_job ? m_job->GetStatus() : StatusOk;
        }
        // Rejecting the dialog counts as a cancelled read. After running out of memory the job is
        // not cancelled, because End would then report the cancel and hide the real reason.
        if (status != StatusOutOfMemory)
            Cancel();
        return;
    }
    // The same mode without StepHalfSize gives the full-size run. The preview run has already used
    // this job, so its status and image are reset before it runs again.
    job.SetMode(VLRAWProcessor::StepRead | VLRAWProcessor::StepDevelop);
    job.ResetStatus();
    job.Clear();
    VLInternalPrompts::Execute(this, prompt, cancel);
}

QImage VLCodecsRAWReader::ReadPreview(const QString& fileName)
{
    VLCodecsRAWReadProcessor job(fileName, this);
    Begin(job, false);
    job.ReadThumbnail();
    // Finishes the job here rather than through End, since a thumbnail gets neither EXIF texts nor
    // the working profile.
    QWriteLocker locker(&m_lock);
    m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
    m_job = nullptr;
    return job.GetThumbnail();
}

VLImage<KTRGBA32i, 128, 128> VLCodecsRAWReader::ReadImage(const QString& fileName, const QByteArray& options,
                                                          bool prompt, QWidget* parent)
{
    VLCodecsRAWReadProcessor job(fileName, this);
    Begin(job, true);
    // The given settings must be in the job before it runs. This overload does not show the
    // converter dialog and leaves m_options alone.
    job.RestoreSettings(options);
    RunWithoutDialog(job, prompt, parent);
    End(job);
    return job.GetImage();
}

VLImage<KTRGBA32i, 128, 128> VLCodecsRAWReader::ReadImage(const QString& fileName, bool prompt, QWidget* parent)
{
    VLCodecsRAWReadProcessor job(fileName, this);
    Begin(job, true);
    if (prompt && crudoClass::isExtendedParamsSupported() && OnGuiThread(this))
        RunWithDialog(job, parent);
    else
        RunWithoutDialog(job, prompt, parent);
    End(job);
    {
        QWriteLocker locker(&m_lock);
        // Stored whatever the status, so after a cancelled or failed read GetOptions returns that
        // job's settings too.
        m_options = job.SerializeSettings();
    }
    return job.GetImage();
}

KTDocumentInterface* VLCodecsRAWReader::ReadDocument(const QString& fileName, bool prompt, QWidget* parent)
{
    VLImage<KTRGBA32i, 128, 128> image = ReadImage(fileName, prompt, parent);
    if (GetStatus() != StatusOk)
        return nullptr;
    return NewDocumentFromImage(image, fileName, false);
}

void VLCodecsRAWReader::ReadInto(const QString& fileName, const QByteArray& options, KTDocumentInterface* document,
                                 bool prompt, QWidget* parent)
{
    // Returns before Begin, so the status still belongs to the previous read.
    if (!document)
        return;
    VLImage<KTRGBA32i, 128, 128> image = ReadImage(fileName, options, prompt, parent);
    if (GetStatus() != StatusOk)
        return;
    FillDocument(document, image, false);
}
