/*
 * Runs the writes of images and documents into bitmap files: a job is built on the stack, given
 * the format properties and settings, published as the current job, run, and its final status
 * kept. A document is first flattened into an image of its own and then takes the same path as a
 * plain image. Settings come either from stored options or, in the overloads without options, from
 * a dialog shown on the GUI thread. The lock guards the status and the pointer to the current job,
 * so that a cancel can reach a job that is running. The job must be withdrawn before the function
 * that owns it returns.
 */
#include "VLCodecsWriter.h"

#include "VLCodecsCommon.h"
#include "VLCodecsPrompts.h"
#include "VLInternalPrompts.h"
#include "VLMagickSupport.h"

#include <KTDocumentInterface.h>
#include <VLApplication.h>
#include <VLJPEGCompressionDialog.h>
#include <VLPNGCompressionDialog.h>
#include <VLTIFFCompressionDialog.h>

#include <Magick++.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QReadLocker>
#include <QWriteLocker>

const QString VLCodecsWriter::UID = QStringLiteral("{00000000-0000-0000-0000-000000000001}");

namespace {

// Compares exactly, so the suffix has to be in lower case already; the write paths lower it first.
bool IsJPEG(const QString& suffix)
{
    return suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpe") ||
           suffix == QLatin1String("jfif");
}

bool IsPNG(const QString& suffix)
{
    return suffix == QLatin1String("png");
}

bool IsTIFF(const QString& suffix)
{
    return suffix == QLatin1String("tiff") || suffix == QLatin1String("tif");
}

// One format's dialog, run modally; false when it was not accepted. The
// dialog opens with its form's own values, not the last ones used.
template <class Dialog, class Settings>
bool Ask(QWidget* parent, const QString& title, bool (*visible)(), void (*setVisible)(bool), Settings& settings)
{
    // A dialog the user has switched off counts as accepted and leaves settings as the caller
    // built them, so the write goes on with default-constructed values.
    if (!visible())
        return true;
    Dialog dialog(parent);
    dialog.setWindowTitle(title);
    if (dialog.Exec(true) != 1)
        return false;
    settings = dialog.GetSettings();
    // Reached only after acceptance: a dialog that is dismissed leaves its visibility as it was,
    // even with the box ticked.
    if (dialog.DontShowSettings())
        setVisible(false);
    return true;
}

} // namespace

VLCodecsWriter::VLCodecsWriter(QObject* parent) : VLImageFileWriter(parent)
{
    // The keys say which properties a format supports, and an empty value means that no bound is
    // set. The job then keeps the picture's own size.
    const QMap<int, QVariant> sizeOnly{{PropertyExportSize, QVariant()}};
    const QMap<int, QVariant> sizeAndFile{{PropertyExportSize, QVariant()}, {PropertyExportFileSizeLimit, QVariant()}};
    m_formatProperties.insert(QStringLiteral("bmp"), sizeOnly);
    m_formatProperties.insert(QStringLiteral("png"), sizeOnly);
    // The job looks its properties up by the file's own suffix, so each spelling of JPEG needs its
    // own entry.
    for (const char* jpeg : {"jpeg", "jpg", "jpe", "jfif"})
        m_formatProperties.insert(QString::fromLatin1(jpeg), sizeAndFile);
}

VLCodecsWriter::~VLCodecsWriter() = default;

QString VLCodecsWriter::GetUID() const
{
    return UID;
}

QString VLCodecsWriter::GetName() const
{
    return tr("General writer");
}

QStringList VLCodecsWriter::GetExtensions() const
{
    return {QStringLiteral("bmp"),  QStringLiteral("pbm"), QStringLiteral("pgm"), QStringLiteral("ppm"),
            QStringLiteral("xbm"),  QStringLiteral("xpm"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("jpe"),  QStringLiteral("jfif"), QStringLiteral("png"), QStringLiteral("tiff"),
            QStringLiteral("tif"),  QStringLiteral("gif"), QStringLiteral("tga"), QStringLiteral("webp")};
}

// Combines the keys a format was registered with, whether or not they hold a value: "png" gives
// PropertyExportSize alone, "JPG" gives that and PropertyExportFileSizeLimit, and "tiff", which
// has no entry, gives 0.
int VLCodecsWriter::GetFormatFlags(const QString& extension) const
{
    int flags = 0;
    const auto keys = m_formatProperties.value(extension.toLower()).keys();
    for (int key : keys)
        flags |= key;
    return flags;
}

// Replaces values but adds no keys, so a file size limit for "png" or anything for "gif" is
// ignored. A value stays for later writes until it is set again; a job takes its copy when it is
// made, so a change does not reach one already built.
void VLCodecsWriter::SetFormatProperty(const QString& extension, int key, const QVariant& value)
{
    auto format = m_formatProperties.find(extension.toLower());
    if (format == m_formatProperties.end() || !format->contains(key))
        return;
    format->insert(key, value);
}

void VLCodecsWriter::Cancel()
{
    // The read lock is held during the call on the job. End needs the write lock to withdraw the
    // job, so the job cannot be destroyed while it is being cancelled.
    QReadLocker locker(&m_lock);
    if (m_currentProcessor)
        m_currentProcessor->Cancel();
}

bool VLCodecsWriter::IsAvailable() const
{
    return true;
}

QByteArray VLCodecsWriter::GetOptions() const
{
    return QByteArray();
}

// Meaningful once a write has returned: Begin resets the status to StatusOk, which is also what a
// caller reads while the job is still running.
int VLCodecsWriter::GetStatus() const
{
    QReadLocker locker(&m_lock);
    return m_status;
}

// Decodes stored options into readable text without writing anything. The extension is matched in
// lower case as given, and a format without options gives an empty string.
QString VLCodecsWriter::DescribeCompressionSettings(const QString& extension, const QByteArray& options)
{
    if (IsJPEG(extension)) {
        VLJPEGCompressionSettings settings;
        settings.Restore(options);
        return settings.DecodeCompressionSettings();
    }
    if (IsPNG(extension)) {
        VLPNGCompressionSettings settings;
        settings.Restore(options);
        return settings.DecodeCompressionSettings();
    }
    if (IsTIFF(extension)) {
        VLTIFFCompressionSettings settings;
        settings.Restore(options);
        return settings.DecodeCompressionSettings();
    }
    return QString();
}

void VLCodecsWriter::Begin(VLCodecsWriteProcessor& job)
{
    // Status and pointer change under one lock, so no reader sees the new job together with the
    // previous write's result.
    QWriteLocker locker(&m_lock);
    m_currentProcessor = &job;
    m_status = StatusOk;
}

void VLCodecsWriter::End(VLCodecsWriteProcessor& job)
{
    QWriteLocker locker(&m_lock);
    // The cancel flag outranks the job's own status. Reading it takes the job's lock inside this
    // one, the same order as in Cancel; the reverse order elsewhere could deadlock.
    m_status = job.IsCanceled() ? StatusCancelled : job.GetStatus();
    m_currentProcessor = nullptr;
}

void VLCodecsWriter::Run(VLCodecsWriteProcessor& job, bool prompt, QWidget* parent)
{
    // The dialog is used only on the GUI thread; a prompt asked for on another thread is logged
    // and dropped, and the write still takes place. The cancel callback takes m_lock, so Run must
    // be called without it held, as it is after Begin.
    if (prompt && OnGuiThread(this)) {
        VLCodecsWritePrompt dialog(&job, parent);
        VLInternalPrompts::Execute(this, dialog, [this] { Cancel(); });
        return;
    }
    if (prompt)
        VL_CODECS_DEBUG(QStringLiteral("Write an image error with prompt."));
    // Blocks the calling thread until the file is written, has failed or is cancelled.
    job.Write();
}

void VLCodecsWriter::WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QByteArray& options,
                                const QString& fileName, bool prompt, QWidget* parent)
{
    VLCodecsWriteProcessor job(fileName, image, this);
    job.SetFormatProperties(m_formatProperties);
    job.SetKeptProfiles(m_keptProfiles);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Setting the options also sets the job's format kind, which selects the encoder and its
    // settings. For other suffixes, such as "gif", the options are ignored and the kind stays
    // NoFormat.
    if (IsPNG(suffix)) {
        VLPNGCompressionSettings settings;
        settings.Restore(options);
        job.SetPNGSettings(settings);
    } else if (IsJPEG(suffix)) {
        VLJPEGCompressionSettings settings;
        settings.Restore(options);
        job.SetJPEGSettings(settings);
    } else if (IsTIFF(suffix)) {
        VLTIFFCompressionSettings settings;
        settings.Restore(options);
        job.SetTIFFSettings(settings);
    }
    Begin(job);
    Run(job, prompt, parent);
    End(job);
}

void VLCodecsWriter::WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QString& fileName, bool prompt,
                                QWidget* parent)
{
    VLCodecsWriteProcessor job(fileName, image, this);
    job.SetFormatProperties(m_formatProperties);
    job.SetKeptProfiles(m_keptProfiles);
    // Must come before the question below, which hands the chosen settings to m_currentProcessor;
    // without a current job they would be dropped.
    Begin(job);
    // With no prompt, or off the GUI thread, nothing is asked and the job keeps NoFormat: even a
    // PNG then goes through the image library with its defaults.
    if (prompt && OnGuiThread(this) && !AskCompressionSettings(fileName, parent)) {
        // End is not used here: the job itself was never cancelled, so it would report StatusOk
        // for a file that was not written. The pointer is cleared because the job ends with this
        // function.
        QWriteLocker locker(&m_lock);
        m_status = StatusCancelled;
        m_currentProcessor = nullptr;
        return;
    }
    Run(job, prompt, parent);
    End(job);
}

// False means only that the user dismissed the dialog. A format without one returns true and
// leaves the job untouched.
bool VLCodecsWriter::AskCompressionSettings(const QString& fileName, QWidget* parent)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (IsJPEG(suffix)) {
        VLJPEGCompressionSettings settings;
        if (!Ask<VLJPEGCompressionDialog>(parent, tr("JPEG compression settings"),
                                          &VLApplication::IsJPGCompressionVisible,
                                          &VLApplication::SetJPGCompressionVisible, settings))
            return false;
        // Locked only after the dialog has closed, so the lock is not held while the user decides.
        QReadLocker locker(&m_lock);
        if (m_currentProcessor)
            m_currentProcessor->SetJPEGSettings(settings);
    } else if (IsPNG(suffix)) {
        VLPNGCompressionSettings settings;
        if (!Ask<VLPNGCompressionDialog>(parent, tr("PNG compression settings"),
                                         &VLApplication::IsPNGCompressionVisible,
                                         &VLApplication::SetPNGCompressionVisible, settings))
            return false;
        QReadLocker locker(&m_lock);
        if (m_currentProcessor)
            m_currentProcessor->SetPNGSettings(settings);
    } else if (IsTIFF(suffix)) {
        VLTIFFCompressionSettings settings;
        if (!Ask<VLTIFFCompressionDialog>(parent, tr("TIFF compression settings"),
                                          &VLApplication::IsTIFCompressionVisible,
                                          &VLApplication::SetTIFCompressionVisible, settings))
            return false;
        QReadLocker locker(&m_lock);
        if (m_currentProcessor)
            m_currentProcessor->SetTIFFSettings(settings);
    }
    return true;
}

VLImage<KTRGBA32i, 128, 128> VLCodecsWriter::Flatten(KTDocumentInterface* document)
{
    // The layers composed now into an image of the write's own (styled when
    // the document's style is on), never the shared composite: a pass of the
    // blending thread that began before the last change may still write the
    // picture as it was into that, after any rebuild made here. A
    // composition that fails gives an empty image, which fails the write.
    VLImage<KTRGBA32i, 128, 128> image = document->GetFlattenedImage();
    // The job embeds this profile in the file and takes the file's resolution from the DPI set
    // next.
    image.SetProfile(document->GetICCProfile());
    image.SetDPI(document->GetDPI());
    // Both forms of the write carry the camera data (Save as well as Save As).
    image.SetEXIF(document->GetExif());
    return image;
}

// A JPEG's XMP packet and IPTC record (the library reads the record in its
// resource block, "8BIM", and writes that block back) stay with a save into
// JPEG. The document keeps no place for them, so they are read from the file
// it came from, before a Save replaces that file; the camera data come from
// the document, which may have changed them.
VLCodecsWriteProcessor::Profiles VLCodecsWriter::SourceProfiles(KTDocumentInterface* document,
                                                                const QString& fileName)
{
    const QFileInfo source = document->GetDocumentFile();
    // Both ends must be JPEG: a PNG document saved as "a.jpg", or a JPEG saved as "a.png", keeps
    // nothing, and neither does a document whose file no longer exists.
    if (!IsJPEG(QFileInfo(fileName).suffix().toLower()) || !IsJPEG(source.suffix().toLower()) || !source.isFile())
        return {};
    QFile file(source.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Magick::Image image;
    try {
        VLMagickSupport::PrepareRead(image, QStringLiteral("JPEG"));
        // A ping reads the header and its profiles without decoding the pixels, which are not
        // needed here.
        image.ping(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    } catch (const Magick::Warning&) {
        // A damaged picture still has its header's metadata.
    } catch (const std::exception& error) {
        // A source that cannot be read any more gives nothing to keep; the
        // save itself goes on.
        VL_CODECS_DEBUG(VLMagickSupport::Message(error));
        return {};
    }
    VLCodecsWriteProcessor::Profiles profiles;
    // Only these two are taken over; the job writes the camera data and the colour profile from
    // the image itself.
    for (const char* name : {"XMP", "8BIM"}) {
        const Magick::Blob blob = image.profile(name);
        if (blob.length() > 0)
            profiles.append({QByteArray(name), QByteArray(static_cast<const char*>(blob.data()), int(blob.length()))});
    }
    return profiles;
}

void VLCodecsWriter::WriteDocument(KTDocumentInterface* document, const QString& fileName, const QByteArray& options,
                                   bool prompt, QWidget* parent)
{
    if (!document)
        return;
    m_keptProfiles = SourceProfiles(document, fileName);
    // Clears the profiles on every way out, exceptions included, so that a later WriteImage of an
    // unrelated picture does not inherit them. The job has its own copy by then.
    const auto forget = qScopeGuard([this] { m_keptProfiles.clear(); });
    WriteImage(Flatten(document), options, fileName, prompt, parent);
}

void VLCodecsWriter::WriteDocument(KTDocumentInterface* document, const QString& fileName, bool prompt,
                                   QWidget* parent)
{
    if (!document)
        return;
    // Has to be set before WriteImage, which copies the member into the job.
    m_keptProfiles = SourceProfiles(document, fileName);
    const auto forget = qScopeGuard([this] { m_keptProfiles.clear(); });
    WriteImage(Flatten(document), fileName, prompt, parent);
}
