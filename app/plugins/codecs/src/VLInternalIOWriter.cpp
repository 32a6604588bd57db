/*
 * Writes documents and flat images as velx by building a write job on the stack and running it to
 * its end, behind a progress dialog or directly. The document and image entry points both lead to
 * Run, which publishes the job's pointer under m_lock so that Cancel can reach it while the job
 * works. A document write first measures the free space through a replaceable query that the whole
 * process shares. The status is set when a job starts and again when it ends, or when the space
 * check refuses the write.
 */
#include "VLInternalIOWriter.h"

#include "VLCodecsCommon.h"
#include "VLInternalPrompts.h"
#include "VLInternalWriteProcessor.h"

#include <VLCommonInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <atomic>

namespace {

std::atomic<VLInternalIOWriter::SpaceQuery> g_ioSpaceQuery{&VLCommonInfo::getAvailableSpace};

} // namespace

const QString VLInternalIOWriter::UID = QStringLiteral("{00000000-0000-0000-0000-000000000002}");

VLInternalIOWriter::VLInternalIOWriter(QObject* parent) : VLImageFileWriter(parent) {}

VLInternalIOWriter::~VLInternalIOWriter() = default;

void VLInternalIOWriter::SetSpaceQuery(SpaceQuery query)
{
    // A null query brings the default back. The pointer is atomic because a write on another
    // thread may load it during the swap.
    g_ioSpaceQuery.store(query ? query : &VLCommonInfo::getAvailableSpace);
}

QString VLInternalIOWriter::GetUID() const
{
    return UID;
}

QString VLInternalIOWriter::GetName() const
{
    return tr("Velmora writer");
}

QStringList VLInternalIOWriter::GetExtensions() const
{
    return {QStringLiteral("velx")};
}

int VLInternalIOWriter::GetFormatFlags(const QString&) const
{
    return FormatKeepsLayers;
}

void VLInternalIOWriter::SetFormatProperty(const QString&, int, const QVariant&) {}

bool VLInternalIOWriter::IsAvailable() const
{
    return true;
}

void VLInternalIOWriter::Cancel()
{
    // Run needs the write lock to clear these pointers, so a job cannot leave Run and be destroyed
    // while its Cancel is being called here.
    QReadLocker locker(&m_lock);
    if (m_imageJob)
        m_imageJob->Cancel();
    if (m_documentJob)
        m_documentJob->Cancel();
}

QByteArray VLInternalIOWriter::GetOptions() const
{
    return QByteArray();
}

int VLInternalIOWriter::GetStatus() const
{
    QReadLocker locker(&m_lock);
    return m_status;
}

void VLInternalIOWriter::WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QByteArray&,
                                    const QString& fileName, bool prompt, QWidget* parent)
{
    WriteImage(image, fileName, prompt, parent);
}

void VLInternalIOWriter::WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QString& fileName, bool prompt,
                                    QWidget* parent)
{
    VLInternalWriteProcessor job(this, &image, fileName);
    Run(job, false, prompt, parent);
}

void VLInternalIOWriter::WriteDocument(KTDocumentInterface* document, const QString& fileName, const QByteArray&,
                                       bool prompt, QWidget* parent)
{
    WriteDocument(document, fileName, prompt, parent);
}

void VLInternalIOWriter::WriteDocument(KTDocumentInterface* document, const QString& fileName, bool prompt,
                                       QWidget* parent)
{
    if (!document)
        return;
    // The volume of the file's folder (the query takes the file's path). A
    // folder that does not exist has no volume to measure: the write then
    // fails as a write error, not as a full disk.
    if (QFileInfo(fileName).absoluteDir().exists() && g_ioSpaceQuery.load()(fileName) <= MinimumFreeSpace) {
        // Exactly 1073741824 free bytes is already refused; one byte more lets the write go on.
        QWriteLocker locker(&m_lock);
        m_status = StatusNoDiskSpace;
        return;
    }
    VLInternalWriteProcessor job(this, document, fileName);
    Run(job, true, prompt, parent);
}

void VLInternalIOWriter::Run(VLInternalWriteProcessor& job, bool document, bool prompt, QWidget* parent)
{
    {
        // The lock covers the publishing alone. Held while the job runs, it would block the
        // dialog's Cancel, which takes the same lock.
        QWriteLocker locker(&m_lock);
        (document ? m_documentJob : m_imageJob) = &job;
        m_status = StatusOk;
    }
    // This asks which thread the writer object belongs to. Without an application instance the
    // answer is no, and the job runs without a dialog.
    const bool onGuiThread = QCoreApplication::instance() && thread() == QCoreApplication::instance()->thread();
    if (prompt && !onGuiThread)
        VL_CODECS_DEBUG(QStringLiteral("Write an image error with prompt."));
    if (prompt && onGuiThread) {
        if (document) {
            VLInternalWriteDocumentPrompt dialog(&job, parent);
            VLInternalPrompts::Execute(this, dialog, [this] { Cancel(); });
        } else {
            VLInternalWriteImagePrompt dialog(&job, parent);
            VLInternalPrompts::Execute(this, dialog, [this] { Cancel(); });
        }
    } else if (document) {
        job.WriteDocument();
    } else {
        job.WriteImage();
    }
    QWriteLocker locker(&m_lock);
    // A cancelled job reports StatusCancelled whatever status it reached itself. The pointer is
    // cleared under the same lock, before the caller's job goes out of scope.
    m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
    (document ? m_documentJob : m_imageJob) = nullptr;
}
