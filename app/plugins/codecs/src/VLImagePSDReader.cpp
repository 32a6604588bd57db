/*
 * Reads PSD files by passing a stack-allocated VLImagePSDReadProcessor to one private Read, which
 * loads the file, settles the colour profile and converts. The image and document calls differ in
 * what they take from the job afterwards: a flattened image, the document itself, or an image
 * filled into the caller's document. Previews skip Read and run the job directly. m_lock guards
 * m_job, m_status and m_workingProfile, so Cancel can reach a running job from another thread. It
 * is not recursive, so it is held for short steps and released before calls to Cancel, GetStatus
 * or StoreStatus.
 */
#include "VLImagePSDReader.h"

#include "VLCodecsCommon.h"
#include "VLImagePSDReadProcessor.h"
#include "VLInternalPrompts.h"
#include "VLPSDPrompts.h"

#include <KTDocumentInterface.h>

#include <QFileInfo>
#include <QReadLocker>
#include <QWriteLocker>

const QString VLImagePSDReader::UID = QStringLiteral("{00000000-0000-0000-0000-000000000004}");

QString VLImagePSDReader::Name()
{
    return tr("PSD reader");
}

QStringList VLImagePSDReader::Extensions()
{
    return {QStringLiteral("psd")};
}

VLImagePSDReader::VLImagePSDReader(QObject* parent) : VLImageFileReader(parent) {}

VLImagePSDReader::~VLImagePSDReader() = default;

QString VLImagePSDReader::GetUID() const
{
    return UID;
}

QString VLImagePSDReader::GetName() const
{
    return Name();
}

QStringList VLImagePSDReader::GetExtensions() const
{
    return Extensions();
}

bool VLImagePSDReader::IsAvailable() const
{
    return true;
}

void VLImagePSDReader::Cancel()
{
    // Held across the call: clearing m_job needs the write lock, so the job, a local of the
    // reading method, cannot be destroyed while Cancel uses it.
    QReadLocker locker(&m_lock);
    if (m_job)
        m_job->Cancel();
}

QSize VLImagePSDReader::GetImageSize(const QString& fileName)
{
    return VLImagePSDReadProcessor::ReadImageSize(fileName);
}

QByteArray VLImagePSDReader::GetOptions() const
{
    return QByteArray();
}

int VLImagePSDReader::GetStatus() const
{
    QReadLocker locker(&m_lock);
    return m_status;
}

void VLImagePSDReader::SetWorkingProfile(const VLCMSProfile& profile)
{
    // Read copies the profile once the file has loaded, so a change made during loading still
    // applies to that read.
    QWriteLocker locker(&m_lock);
    m_workingProfile = profile;
}

void VLImagePSDReader::StoreStatus(const VLImagePSDReadProcessor& job)
{
    QWriteLocker locker(&m_lock);
    // Cancellation wins: a job that ended with StatusBroken (16) but was also cancelled is stored
    // as StatusCancelled.
    m_status = job.IsCancelled() ? StatusCancelled : job.GetStatus();
}

QImage VLImagePSDReader::ReadPreview(const QString& fileName)
{
    VLImagePSDReadProcessor job(fileName, this);
    {
        QWriteLocker locker(&m_lock);
        m_job = &job;
        m_status = StatusOk;
    }
    job.ReadPreview();
    // Must come before the locker below, since StoreStatus takes the write lock itself.
    StoreStatus(job);
    QWriteLocker locker(&m_lock);
    m_job = nullptr;
    return job.GetPreview();
}

bool VLImagePSDReader::Read(VLImagePSDReadProcessor& job, bool prompt, QWidget* parent)
{
    {
        QWriteLocker locker(&m_lock);
        m_job = &job;
        m_status = StatusOk;
    }
    const bool dialogs = PromptAllowed(this, prompt);
    const auto cancel = [this] { Cancel(); };
    if (dialogs) {
        VLPSDReadPrompt dialog(&job, parent);
        VLInternalPrompts::Execute(this, dialog, cancel);
    } else {
        job.Read();
    }
    StoreStatus(job);
    if (GetStatus() == StatusOk) {
        VLCMSProfile target;
        {
            QReadLocker locker(&m_lock);
            target = m_workingProfile;
        }
        bool convert = true;
        if (dialogs && !VLInternalPrompts::AskColorProfile(job.GetICCProfile(), target, convert,
                                                           QFileInfo(job.GetFileName()).fileName(),
                                                           parent)) {
            QWriteLocker locker(&m_lock);
            m_status = StatusCancelled;
        } else {
            if (dialogs) {
                VLPSDConvertPrompt dialog(&job, target, convert, parent);
                VLInternalPrompts::Execute(this, dialog, cancel);
            } else {
                job.ConvertToProfile(target, true);
            }
            // Conversion can fail or be cancelled too, and the status stored after loading still
            // says StatusOk.
            StoreStatus(job);
        }
    }
    QWriteLocker locker(&m_lock);
    m_job = nullptr;
    return m_status == StatusOk;
}

VLImage<KTRGBA32i, 128, 128> VLImagePSDReader::ReadImage(const QString& fileName, const QByteArray&, bool prompt,
                                                         QWidget* parent)
{
    VLImagePSDReadProcessor job(fileName, this);
    // A cancel that arrives after Read last stored the status shows only in the job, hence the
    // second check.
    if (Read(job, prompt, parent) && !job.IsCancelled())
        job.StoreFlattenedImage();
    return job.GetImage();
}

VLImage<KTRGBA32i, 128, 128> VLImagePSDReader::ReadImage(const QString& fileName, bool prompt, QWidget* parent)
{
    return ReadImage(fileName, QByteArray(), prompt, parent);
}

KTDocumentInterface* VLImagePSDReader::ReadDocument(const QString& fileName, bool prompt, QWidget* parent)
{
    VLImagePSDReadProcessor job(fileName, this);
    if (!Read(job, prompt, parent)) {
        // A half-built document is of no use to anyone: the job releases it.
        return nullptr;
    }
    job.RequestBlendAll();
    return job.TakeDocument();
}

void VLImagePSDReader::ReadInto(const QString& fileName, const QByteArray& options, KTDocumentInterface* document,
                                bool prompt, QWidget* parent)
{
    if (!document)
        return;
    VLImage<KTRGBA32i, 128, 128> image = ReadImage(fileName, options, prompt, parent);
    // Nothing has touched the caller's document yet, so a failed or cancelled read leaves it as it
    // was.
    if (GetStatus() != StatusOk)
        return;
    FillDocument(document, image, true);
}
