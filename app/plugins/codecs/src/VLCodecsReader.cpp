/*
 * Runs one read at a time through a VLCodecsReadProcessor job and turns its outcome into the
 * reader's own status, image or document. ReadDocument and ReadInto go through ReadImage, which
 * has the job read, settles the target profile and then has it convert; ReadPreview runs a shorter
 * job of its own. While a job runs, m_job points at it so that Cancel can reach it from another
 * thread. m_lock guards that pointer, the status and the working profile, and is never held while
 * a step or a question runs. Callers look at GetStatus after a read to learn whether the result
 * counts.
 */
#include "VLCodecsReader.h"

#include "VLCodecsCommon.h"
#include "VLCodecsPrompts.h"
#include "VLCodecsReadProcessor.h"
#include "VLInternalPrompts.h"

#include <KTDocumentInterface.h>

#include <QFileInfo>
#include <QReadLocker>
#include <QWriteLocker>

#include <memory>

const QString VLCodecsReader::UID = QStringLiteral("{00000000-0000-0000-0000-000000000001}");

VLCodecsReader::VLCodecsReader(QObject* parent) : VLImageFileReader(parent) {}

VLCodecsReader::~VLCodecsReader() = default;

QString VLCodecsReader::GetUID() const
{
    return UID;
}

QString VLCodecsReader::GetName() const
{
    return tr("General reader");
}

QStringList VLCodecsReader::GetExtensions() const
{
    return {QStringLiteral("bmp"), QStringLiteral("pbm"), QStringLiteral("pgm"),  QStringLiteral("ppm"),
            QStringLiteral("xbm"), QStringLiteral("xpm"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("jpe"), QStringLiteral("jfif"), QStringLiteral("png"), QStringLiteral("tiff"),
            QStringLiteral("tif"), QStringLiteral("heic"), QStringLiteral("gif"), QStringLiteral("tga"),
            QStringLiteral("webp")};
}

bool VLCodecsReader::IsAvailable() const
{
    return true;
}

void VLCodecsReader::Cancel()
{
    // The lock is held through the job's Cancel: clearing m_job needs the write lock, so the job
    // cannot go away during the call. With no read under way this does nothing, and a later read
    // is not affected.
    QReadLocker locker(&m_lock);
    if (m_job)
        m_job->Cancel();
}

QSize VLCodecsReader::GetImageSize(const QString& fileName)
{
    // Uses no job, so Cancel does not reach it and GetStatus still tells of the last read.
    return VLCodecsReadProcessor::ReadImageSize(fileName);
}

QByteArray VLCodecsReader::GetOptions() const
{
    return m_options;
}

int VLCodecsReader::GetStatus() const
{
    QReadLocker locker(&m_lock);
    return m_status;
}

void VLCodecsReader::SetWorkingProfile(const VLCMSProfile& profile)
{
    QWriteLocker locker(&m_lock);
    m_workingProfile = profile;
}

void VLCodecsReader::SetStatusFrom(const VLCodecsReadProcessor& job)
{
    QWriteLocker locker(&m_lock);
    // The cancel flag comes first, so the status of a cancelled job, which a step left behind may
    // still be writing, is not looked at. Otherwise the job's number is passed on unchanged: a
    // picture that is too large gives 8.
    m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
}

QImage VLCodecsReader::ReadPreview(const QString& fileName)
{
    // This job is a local object, so m_job has to be cleared before the function returns.
    VLCodecsReadProcessor job(fileName, this);
    {
        QWriteLocker locker(&m_lock);
        m_job = &job;
        m_status = StatusOk;
    }
    job.ReadPreview();
    SetStatusFrom(job);
    {
        QWriteLocker locker(&m_lock);
        m_job = nullptr;
    }
    return job.GetPreviewImage();
}

bool VLCodecsReader::DecideProfile(const VLCMSProfile& embedded, bool unreadable, bool ask, const QString& fileName,
                                   QWidget* parent, VLCMSProfile& target, bool& convert) const
{
    {
        // The lock ends with this block, before the question: held any longer, SetWorkingProfile
        // would wait until the user had answered.
        QReadLocker locker(&m_lock);
        target = m_workingProfile;
    }
    convert = true;
    if (!ask)
        return true;
    return VLInternalPrompts::AskColorProfile(embedded, target, convert, fileName, parent, unreadable);
}

VLImage<KTRGBA32i, 128, 128> VLCodecsReader::ReadImage(const QString& fileName, const QByteArray& options,
                                                       bool prompt, QWidget* parent)
{
    // Shared with the step's thread, which Cancel may leave behind inside
    // the library: the job lives until the later of the two lets it go.
    const auto job = std::make_shared<VLCodecsReadProcessor>(fileName, this);
    // Has to come before Read, whose memory check uses it: 4000 x 3000 pixels count as 144 million
    // bytes for a document, 48 million otherwise.
    job->SetMemoryEstimate(IsOpenAsDocument());
    {
        QWriteLocker locker(&m_lock);
        m_job = job.get();
        m_status = StatusOk;
    }
    // Questions and dialogs only on the GUI thread: a prompted read from
    // another thread runs silently with the working profile.
    const bool dialogs = PromptAllowed(this, prompt);
    // On Cancel the job is told to stop and its step is left behind; once
    // one was, its job is not read again here.
    const auto cancelAndLeave = [this](auto& dialog) {
        return [this, &dialog] {
            Cancel();
            dialog.Abandon();
        };
    };
    bool abandoned = false;
    if (dialogs) {
        VLCodecsReadPrompt dialog(job, parent);
        VLInternalPrompts::Execute(this, dialog, cancelAndLeave(dialog));
        abandoned = dialog.IsAbandoned();
    } else {
        job->Read();
    }
    SetStatusFrom(*job);
    // An abandoned read has the cancelled status by now, so no second step starts on a job whose
    // first may still be running.
    if (GetStatus() == StatusOk) {
        VLCMSProfile target;
        bool convert = true;
        if (!DecideProfile(job->GetEmbeddedProfile(), job->HasUnreadableProfile(), dialogs,
                           QFileInfo(fileName).fileName(), parent, target, convert)) {
            // Set directly, because the job itself was not cancelled and SetStatusFrom would
            // report its StatusOk.
            QWriteLocker locker(&m_lock);
            m_status = StatusCancelled;
        } else {
            if (dialogs) {
                VLCodecsConvertPrompt dialog(job, target, convert, parent);
                VLInternalPrompts::Execute(this, dialog, cancelAndLeave(dialog));
                abandoned = dialog.IsAbandoned();
            } else {
                job->Convert(target, true);
            }
            SetStatusFrom(*job);
        }
    }
    {
        // Cleared before the local shared pointer lets go of the job, so Cancel never finds a
        // dangling pointer.
        QWriteLocker locker(&m_lock);
        m_job = nullptr;
    }
    m_options = options;
    // A step left behind may still be writing the job's image, so an empty one is returned
    // instead.
    if (abandoned)
        return VLImage<KTRGBA32i, 128, 128>();
    return job->GetImage();
}

VLImage<KTRGBA32i, 128, 128> VLCodecsReader::ReadImage(const QString& fileName, bool prompt, QWidget* parent)
{
    return ReadImage(fileName, QByteArray(), prompt, parent);
}

KTDocumentInterface* VLCodecsReader::ReadDocument(const QString& fileName, bool prompt, QWidget* parent)
{
    VLImage<KTRGBA32i, 128, 128> image = ReadImage(fileName, prompt, parent);
    if (GetStatus() != StatusOk)
        return nullptr;
    return NewDocumentFromImage(image, fileName, true);
}

void VLCodecsReader::ReadInto(const QString& fileName, const QByteArray& options, KTDocumentInterface* document,
                              bool prompt, QWidget* parent)
{
    if (!document)
        return;
    VLImage<KTRGBA32i, 128, 128> image = ReadImage(fileName, options, prompt, parent);
    // A failed or cancelled read leaves the document as it was.
    if (GetStatus() != StatusOk)
        return;
    FillDocument(document, image, true);
}
