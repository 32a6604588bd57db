/*
 * Loads velx files through a VLInternalReadProcessor that lives on the stack of the public call.
 * Read does the shared work: it runs the job, settles the target profile through AskColorProfile,
 * converts, then flattens or requests a blend depending on Result. It returns nothing; the outcome
 * is left in m_status and m_appVersion, and its callers then fetch the image or document from the
 * job. m_lock covers these fields, m_job and m_workingProfile, and is released before a job or
 * dialog runs so that Cancel can get through.
 */
#include "VLInternalIOReader.h"

#include "VLCodecsCommon.h"
#include "VLInternalPrompts.h"
#include "VLInternalReadProcessor.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLApplication.h>
#include <VLCMSManager.h>

#include <QFileInfo>
#include <QReadLocker>
#include <QWriteLocker>

const QString VLInternalIOReader::UID = QStringLiteral("{00000000-0000-0000-0000-000000000003}");

VLInternalIOReader::VLInternalIOReader(QObject* parent) : VLImageFileReader(parent) {}

VLInternalIOReader::~VLInternalIOReader() = default;

QString VLInternalIOReader::GetUID() const
{
    return UID;
}

QString VLInternalIOReader::GetName() const
{
    return tr("Velmora reader");
}

QStringList VLInternalIOReader::GetExtensions() const
{
    return {QStringLiteral("velx")};
}

bool VLInternalIOReader::IsAvailable() const
{
    return true;
}

void VLInternalIOReader::Cancel()
{
    QReadLocker locker(&m_lock);
    if (m_job)
        m_job->Cancel();
}

QSize VLInternalIOReader::GetImageSize(const QString& fileName)
{
    return VLInternalReadProcessor::ReadImageSize(fileName);
}

QByteArray VLInternalIOReader::GetOptions() const
{
    return QByteArray();
}

int VLInternalIOReader::GetStatus() const
{
    QReadLocker locker(&m_lock);
    return m_status;
}

QString VLInternalIOReader::GetAppVersionOfCreatedFile() const
{
    // Holds the value from the last full Read, even a failed one; previews and the probe in
    // ReadInto leave it alone.
    QReadLocker locker(&m_lock);
    return m_appVersion;
}

void VLInternalIOReader::SetWorkingProfile(const VLCMSProfile& profile)
{
    QWriteLocker locker(&m_lock);
    m_workingProfile = profile;
}

QImage VLInternalIOReader::ReadPreview(const QString& fileName)
{
    VLInternalReadProcessor job(fileName, this, nullptr, false);
    {
        QWriteLocker locker(&m_lock);
        m_job = &job;
        m_status = StatusOk;
    }
    job.ReadPreview();
    QWriteLocker locker(&m_lock);
    m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
    m_job = nullptr;
    return job.GetPreviewImage();
}

VLImage<KTRGBA32i, 128, 128> VLInternalIOReader::ReadImage(const QString& fileName, const QByteArray&, bool prompt,
                                                           QWidget* parent)
{
    VLInternalReadProcessor job(fileName, this, nullptr);
    Read(job, Result::Image, prompt, parent);
    return job.GetImage();
}

VLImage<KTRGBA32i, 128, 128> VLInternalIOReader::ReadImage(const QString& fileName, bool prompt, QWidget* parent)
{
    return ReadImage(fileName, QByteArray(), prompt, parent);
}

KTDocumentInterface* VLInternalIOReader::ReadDocument(const QString& fileName, bool prompt, QWidget* parent)
{
    VLInternalReadProcessor job(fileName, this, nullptr);
    Read(job, Result::Document, prompt, parent);
    return job.TakeDocument();
}

void VLInternalIOReader::ReadInto(const QString& fileName, const QByteArray&, KTDocumentInterface* document,
                                  bool prompt, QWidget* parent)
{
    if (!document)
        return;
    // The caller's document is emptied only once the file is known to read:
    // a first read goes into a fresh document, and only after it succeeded
    // is the file read into the caller's.
    {
        VLInternalReadProcessor probe(fileName, this, nullptr);
        {
            QWriteLocker locker(&m_lock);
            m_job = &probe;
            m_status = StatusOk;
        }
        // Runs without a dialog whatever prompt says; a cancel still reaches it through m_job.
        probe.Read();
        QWriteLocker locker(&m_lock);
        m_status = probe.IsCanceled() ? StatusCancelled : probe.GetStatus();
        m_job = nullptr;
        // Reads m_status directly because GetStatus would lock m_lock again while this thread
        // holds it for writing. The stored status tells the caller why the document was left
        // alone.
        if (m_status != StatusOk)
            return;
    }
    VLInternalReadProcessor job(fileName, this, document);
    Read(job, Result::Into, prompt, parent);
    job.TakeDocument();
}

void VLInternalIOReader::Read(VLInternalReadProcessor& job, Result result, bool prompt, QWidget* parent)
{
    {
        QWriteLocker locker(&m_lock);
        m_job = &job;
        m_status = StatusOk;
    }
    const bool dialogs = PromptAllowed(this, prompt);
    auto cancel = [this] { Cancel(); };
    if (dialogs) {
        VLInternalReadPrompt dialog(&job, parent);
        VLInternalPrompts::Execute(this, dialog, cancel);
    } else {
        job.Read();
    }

    int status = StatusOk;
    {
        QWriteLocker locker(&m_lock);
        m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
        m_appVersion = job.GetAppVersion();
        // A copy taken under the lock lets the test below run without it, so the branch is free to
        // call code that locks.
        status = m_status;
    }
    if (status == StatusOk) {
        VLCMSProfile target;
        bool convert = true;
        // Without dialogs this returns true at once with the working profile as target, and
        // conversion goes ahead. A false answer, possible only with dialogs, ends the read as
        // StatusCancelled.
        if (AskColorProfile(job.GetFileProfile(), target, convert, QFileInfo(job.GetFileName()).fileName(),
                            parent, dialogs)) {
            if (dialogs) {
                VLInternalConvertPrompt dialog(&job, target, convert, parent);
                VLInternalPrompts::Execute(this, dialog, cancel);
            } else {
                job.ConvertColors(target, true);
            }
            if (result == Result::Image) {
                // A cancel during conversion skips flattening and ends as StatusCancelled when the
                // status is stored below.
                if (!job.IsCanceled())
                    job.FlattenDocument();
            } else {
                job.RequestBlend();
            }
            QWriteLocker locker(&m_lock);
            m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
            m_appVersion = job.GetAppVersion();
        } else {
            QWriteLocker locker(&m_lock);
            m_status = StatusCancelled;
        }
    }
    // Damaged metadata takes precedence: with both flags set, the document state is not changed
    // here. Otherwise refused settings move the state from 0 to 1, while a state of 2, say, stays
    // 2.
    if (GetStatus() == StatusOk && job.IsMetaDamaged())
        VLInternalPrompts::ReportDamagedMeta(job, dialogs, parent);
    else if (GetStatus() == StatusOk && job.IsSettingsRefused() && job.GetDocument() &&
             job.GetDocument()->GetDocumentState() == 0)
        job.GetDocument()->SetDocumentState(1);
    // Needed before returning, because the job belongs to the caller and a later Cancel would
    // otherwise follow a dangling pointer.
    QWriteLocker locker(&m_lock);
    m_job = nullptr;
}

bool VLInternalIOReader::AskColorProfile(const VLCMSProfile& fileProfile, VLCMSProfile& target, bool& convert,
                                         const QString& fileName, QWidget* parent, bool prompt)
{
    {
        // The lock is released before the question opens; SetWorkingProfile would otherwise block
        // until it is answered.
        QReadLocker locker(&m_lock);
        target = m_workingProfile;
    }
    convert = true;
    if (!prompt)
        return true;
    return VLInternalPrompts::AskColorProfile(fileProfile, target, convert, fileName, parent);
}
