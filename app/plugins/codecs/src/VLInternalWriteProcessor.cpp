/*
 * Writes a velx file in one of two forms: a document as a run of typed blocks closed by a CBOR
 * meta block and trailer, or a single image as one layer block. For a document, the pixel planes
 * are first snapshotted into a PngQueue, which codes them on the thread pool while the block
 * writers take them in file order. Those writers also collect m_runningSum for the trailer and
 * m_meta for the meta text, so the meta block has to come last. Bytes go to a save file, which
 * Commit puts in place only if the status is still Ok and no cancel arrived.
 */
#include "VLInternalWriteProcessor.h"

#include "VLCodecsCommon.h"
#include "VLProgressProxy.h"
#include "VLSaveFile.h"
#include "VLVelxPng.h"

#include <GuideItem.h>
#include <KTColorSampleModel.h>
#include <KTDocumentChannelLockerForRead.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentSelectionLockerForRead.h>
#include <KTFileIOManager.h>
#include <KTPathElement.h>
#include <KTPathsListModel.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <VLAdjustment.h>
#include <VLImageFileWriter.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QReadLocker>
#include <QSaveFile>
#include <QThreadPool>
#include <QUuid>
#include <QWriteLocker>
#include <QtConcurrentRun>
#include <QtEndian>

#include <atomic>
#include <deque>
#include <memory>
#include <new>

using namespace VLInternalFormat;

// A macro so that the logged file and line are those of the failing place. The message must be a
// string literal because of QStringLiteral; texts held in variables go to Fail directly.
#define VL_FAIL(message) Fail(QStringLiteral(message), __FILE__, __LINE__)

namespace {

// The most bytes handed to one write (1 MiB). In WriteImage it also bounds the memory of the copy
// and the work done between two looks at the cancel flag.
constexpr qint64 PayloadChunk = 1048576;
constexpr int TemporaryNameTries = 8;
constexpr int ThumbnailSize = 256;

// The context is spelled out because this is a free function: without it the lookup would not find
// strings filed under the class name.
QString TrVelxWrite(const char* text)
{
    return QCoreApplication::translate("VLInternalWriteProcessor", text);
}

// Atomic because the hook may be set on one thread while a save reads it on another.
std::atomic<VLInternalWriteProcessor::StepHook> g_internalWriteStepHook{nullptr};

void AtStep(const char* step)
{
    // Loaded once into a local: a hook removed between the test and the call would otherwise be
    // called as null.
    if (VLInternalWriteProcessor::StepHook hook = g_internalWriteStepHook.load())
        hook(step);
}

// The outcome of one plane. ok with no bytes is an empty plane and is written with data size 0; ok
// false means that coding failed, was cancelled, or that no such plane was queued.
struct EncodedPng
{
    QByteArray bytes;
    bool ok = false;
};

} // namespace

// Pixel planes queued in file order and coded on the pool a few at a time;
// Take waits for one and starts the next, so only a window of coded PNGs is
// held at once.
struct VLInternalWriteProcessor::PngQueue
{
    // The job is kept as a bare pointer that the pool threads use to ask for a cancel, so it must
    // outlive the queue.
    explicit PngQueue(const VLInternalWriteProcessor* job) : job(job) {}

    // The position in planes is the launch order, so planes must be added in file order. The image
    // is held by value, and the entry does not depend on the pointer the caller got under a
    // document lock. Keys must be unique: a repeated one would hide the earlier plane from Take.
    void Add(const QString& key, const VLImage<KTRGBA32i, 128, 128>& image)
    {
        keys.insert(key, int(planes.size()));
        planes.push_back({image, QFuture<EncodedPng>(), false});
    }

    // Launches the first window of planes. With 4 pool threads and 10 planes, planes 0 to 3 start
    // and started becomes 4; a pool of one thread still gets a window of 2.
    void Start()
    {
        window = qMax(2, QThreadPool::globalInstance()->maxThreadCount());
        while (started < int(planes.size()) && started < window)
            Launch(started++);
    }

    bool Has(const QString& key) const { return keys.contains(key); }
    // The share of the planes taken so far: the bar of a save.
    int Percent() const { return planes.empty() ? 100 : int(qint64(taken) * 100 / qint64(planes.size())); }

    // Blocks until the plane is coded. Each key may be taken once: its image and future are
    // dropped here while launched stays true, so a second Take would find no result to wait for.
    // An unknown key gives a result with ok false, which callers treat as a failed plane.
    EncodedPng Take(const QString& key)
    {
        const int index = keys.value(key, -1);
        if (index < 0)
            return EncodedPng();
        // The window can lag behind the key asked for: a plane that is queued but not taken, such
        // as the mask of a layer kind that WriteLayers passes over, does not raise taken. Without
        // a launch here the wait below would have nothing to wait for.
        if (!planes[size_t(index)].launched)
            Launch(index);
        EncodedPng result = planes[size_t(index)].future.result();
        // The source pixels and the queue's hold on the coded bytes are let go at once; kept until
        // the end, they would add up over the planes of a large document.
        planes[size_t(index)].image = VLImage<KTRGBA32i, 128, 128>();
        planes[size_t(index)].future = QFuture<EncodedPng>();
        ++taken;
        // Slides the window. With a window of 4, the first Take makes taken 1, so plane 4 starts
        // and started becomes 5. A plane already launched on demand is stepped over but still
        // counted, so it is not coded twice.
        while (started < int(planes.size()) && started < taken + window) {
            if (!planes[size_t(started)].launched)
                Launch(started);
            ++started;
        }
        return result;
    }

    // Waits for the running planes, because their tasks still call IsCanceled on the job. This
    // matters when a save ends early; after a cancel, the encoder's cancelled callback lets them
    // stop before the end.
    ~PngQueue()
    {
        for (Plane& plane : planes) {
            if (plane.launched)
                plane.future.waitForFinished();
        }
    }


private:
    struct Plane
    {
        VLImage<KTRGBA32i, 128, 128> image;
        QFuture<EncodedPng> future;
        // A default future counts as started and finished, so launching is
        // recorded apart.
        bool launched;
    };

    // The task gets its own image value and the job pointer, not a reference to the Plane, whose
    // image and future are replaced by Take.
    void Launch(int index)
    {
        const VLImage<KTRGBA32i, 128, 128> image = planes[size_t(index)].image;
        const VLInternalWriteProcessor* owner = job;
        planes[size_t(index)].launched = true;
        planes[size_t(index)].future = QtConcurrent::run([image, owner]() {
            EncodedPng out;
            // An empty plane is a success without bytes, so a layer or mask without pixels does
            // not fail the save.
            if (image.IsEmpty()) {
                out.ok = true;
                return out;
            }
            QBuffer buffer(&out.bytes);
            buffer.open(QIODevice::WriteOnly);
            VLVelxPng::Callbacks callbacks;
            callbacks.cancelled = [owner] { return owner->IsCanceled(); };
            QString error;
            // A future holding an exception would throw again from the
            // queue's destructor: a plane without memory is a failed plane.
            try {
                out.ok = VLVelxPng::Encode(image, &buffer, callbacks, &error) == VLVelxPng::Result::Ok;
            } catch (const std::bad_alloc&) {
                out = EncodedPng();
                error = QStringLiteral("Not enough memory.");
            }
            // A cancel also ends the encoder without Ok, but it is not an error and is not logged
            // as one.
            if (!out.ok && !error.isEmpty() && !owner->IsCanceled())
                VL_CODECS_DEBUG(error);
            return out;
        });
    }

    // Not owned.
    const VLInternalWriteProcessor* job;
    std::deque<Plane> planes;
    QHash<QString, int> keys;
    // The next index in file order that the window has yet to reach. Planes beyond it may already
    // be launched by Take.
    int started = 0;
    int taken = 0;
    int window = 2;
};

VLInternalWriteProcessor::VLInternalWriteProcessor(QObject* owner, KTDocumentInterface* document, const QString& path)
    : m_owner(owner), m_document(document), m_path(path)
{
}

VLInternalWriteProcessor::VLInternalWriteProcessor(QObject* owner, const VLImage<KTRGBA32i, 128, 128>* image,
                                                   const QString& path)
    : m_owner(owner), m_image(image), m_path(path)
{
}

VLInternalWriteProcessor::~VLInternalWriteProcessor() = default;

void VLInternalWriteProcessor::SetStepHook(StepHook hook)
{
    g_internalWriteStepHook.store(hook);
}

int VLInternalWriteProcessor::GetStatus() const
{
    return m_status;
}

// Asked from the saving thread and from the pool threads of the queue, hence the lock.
bool VLInternalWriteProcessor::IsCanceled() const
{
    QReadLocker locker(&m_lock);
    return m_cancelled;
}

// Takes effect only until Commit has decided. Both flags change under the same lock, so a cancel
// either comes first and stops the commit, or comes later and is ignored; the result cannot be
// reported as both written and cancelled.
void VLInternalWriteProcessor::Cancel()
{
    QWriteLocker locker(&m_lock);
    if (!m_committing)
        m_cancelled = true;
}

// Replaces whatever status was there with the general write error. NoteFullDisk refines only that
// value, so it has to be called after this, not before.
void VLInternalWriteProcessor::Fail(const QString& message, const char* source, int line)
{
    LogDebug(message, source, line);
    m_status = StatusWriteError;
}

// Forwards progress if the owner is a VLImageFileWriter; with another owner, or none, the save
// runs without reporting. The connections are queued, so the writer's slots run in the writer's
// own thread and not in the middle of the save.
void VLInternalWriteProcessor::Connect(VLProgressProxy* proxy)
{
    auto* writer = qobject_cast<VLImageFileWriter*>(m_owner);
    if (!writer)
        return;
    QObject::connect(proxy, &VLProgressProxy::RangeChanged, writer, &VLImageFileWriter::WriteProgressRangeChanged,
                     Qt::QueuedConnection);
    QObject::connect(proxy, &VLProgressProxy::ValueChanged, writer, &VLImageFileWriter::WriteProgressChanged,
                     Qt::QueuedConnection);
    QObject::connect(proxy, &VLProgressProxy::StageChanged, writer, &VLImageFileWriter::ProgressStageChanged,
                     Qt::QueuedConnection);
}

// Turns a general write error into the disk-full status when the save file saw the disk run out;
// other statuses stay. The cast is unchecked, so the file passed in must be a VLSaveFile.
void VLInternalWriteProcessor::NoteFullDisk(const QFileDevice& file)
{
    if (m_status == StatusWriteError && static_cast<const VLSaveFile&>(file).OutOfSpace())
        m_status = StatusNoDiskSpace;
}

// The common end of a save, called after failures and cancels too: it either puts the file in
// place or throws it away. A true result means that the new file has replaced the old one.
bool VLInternalWriteProcessor::Commit(QFileDevice* file)
{
    auto* save = static_cast<QSaveFile*>(file);
    NoteFullDisk(*file);
    {
        // From here on the file is put in place: a cancel arriving later is
        // too late, and must not report a written file as not written.
        QWriteLocker locker(&m_lock);
        m_committing = m_status == StatusOk && !m_cancelled;
    }
    if (!m_committing) {
        // Marks the save file as discarded, so whatever was written so far does not reach the
        // destination and a previous file there stays as it was.
        save->cancelWriting();
        return false;
    }
    AtStep("commit");
    // Buffered bytes may reach the disk only during the commit, so a full disk can show here for
    // the first time; this is why NoteFullDisk is asked again after the failure.
    if (!save->commit()) {
        VL_FAIL("Write error.");
        NoteFullDisk(*file);
        return false;
    }
    return true;
}

// Returns the path of an empty file that already exists, made under a random name, or an empty
// string when all the tries failed. The caller owns the file and must remove it.
QString VLInternalWriteProcessor::MakeTemporaryPngPath()
{
    const QString folder = KTFileIOManager::GetTemporaryPath();
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("~velx%1.png").arg(QUuid::createUuid().toString(QUuid::WithBraces)));
        QFile file(path);
        // Made exclusively: an existing file or link of that name is never
        // opened, truncated or followed. It holds the picture's pixels, and
        // the temporary folder may be shared: the user's alone.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A file whose permissions cannot be narrowed is removed, and the next try uses a new
            // name, so no returned path has wider access than asked for.
            if (file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
                return path;
            file.remove();
        }
    }
    return QString();
}

QByteArray VLInternalWriteProcessor::EncodeExif(const QList<VLEXIFElement>& elements)
{
    return VLEXIFElement::ToRawDataList(elements);
}

// Each block starts with a 16-bit type, stored low byte first on any machine: the value 1 goes out
// as 01 00. The type is not part of the running sum.
bool VLInternalWriteProcessor::WriteBlockType(QIODevice* file, quint16 type)
{
    char bytes[2];
    qToLittleEndian(type, bytes);
    if (file->write(bytes, 2) == 2)
        return true;
    VL_FAIL("Write block type error.");
    return false;
}

// Writes coded bytes in order and counts an empty array as success, so callers can pass a missing
// mask or layer PNG without a check. A short write is a failure and is not tried again.
bool VLInternalWriteProcessor::WritePayload(QIODevice* file, const QByteArray& bytes)
{
    // The bar counts planes (PngQueue::Percent): the coded bytes of one go
    // out from memory at once, and a bar of their own took it back to 0
    // for every layer, mask and channel.
    if (bytes.isEmpty())
        return true;
    for (qint64 done = 0; done < bytes.size();) {
        // For 2500000 bytes the pieces are 1048576, 1048576 and 402848.
        const qint64 chunk = qMin<qint64>(PayloadChunk, bytes.size() - done);
        if (file->write(bytes.constData() + done, chunk) != chunk) {
            VL_FAIL("Write error.");
            return false;
        }
        done += chunk;
    }
    return true;
}

// ---- document ---------------------------------------------------------

void VLInternalWriteProcessor::WriteDocument()
{
    if (!m_document)
        return;
    // Memory that runs out while planes are snapshotted, coded or copied
    // fails the save like a write error: the temporary file goes with the
    // unwinding and the previous file stays. Escaping, it ended the program
    // from the progress dialog, or a backup round's thread.
    try {
        WriteDocumentFile();
    } catch (const std::bad_alloc&) {
        // The proxy lived in the frame that was just unwound, so the pointer must not stay behind.
        m_progress = nullptr;
        VL_FAIL("Not enough memory.");
    }
}

// The order matters: header and blobs first, then a snapshot of all the planes, then the blocks. A
// cancel is not treated as a failed step: it makes the remaining steps fall away with ok still
// true, and Commit then discards the file.
void VLInternalWriteProcessor::WriteDocumentFile()
{
    // A backup is written on a thread of its own while the user works: when
    // layers or channels were added, moved or deleted meanwhile, the walk by
    // index below may have met two arrangements, and the file is not kept.
    const quint64 structure = m_document->GetStructureGeneration();
    VLSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        VL_FAIL("Open file error.");
        return;
    }
    // Runs before m_progress is set, so nothing in it may report progress.
    if (!WriteHeaderAndBlobs(&file)) {
        m_status = StatusWriteError;
        NoteFullDisk(file);
        file.cancelWriting();
        return;
    }
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(&proxy);
    m_progress = &proxy;

    // Declared after the file and the proxy and so destroyed before them: on every way out, the
    // pool tasks have ended before the rest is taken down.
    PngQueue queue(this);
    // Every pixel plane in file order: layers with their masks, the
    // selection, the channels.
    const uint count = m_document->GetLayerCount();
    // Index 0 is not written as a layer; WriteHeaderAndBlobs uses it for the unstyled preview.
    for (uint i = 1; i < count; ++i) {
        // Asked before the layer's lock is taken: the queries lock the layer
        // themselves, and its lock is not recursive (a second read waits
        // behind any writer already waiting for the first to end).
        const int kind = m_document->GetLayerType(int(i));
        const bool pixels = kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::TextLayer;
        const bool masked = m_document->HasLayerMask(i);
        KTDocumentLayerLockerForRead locker(m_document, i);
        if (pixels) {
            // The key holds the layer index, which WriteLayers uses again to find the plane. If
            // there is no image nothing is queued, and the later Take for this layer fails the
            // save instead of leaving the pixels out silently.
            if (const VLImageRGBA32* image = m_document->GetLayerImageForRead(i))
                queue.Add(QStringLiteral("L%1").arg(i), *image);
        }
        if (masked) {
            if (const VLImageRGBA32* mask = m_document->GetLayerMaskForRead(i))
                queue.Add(QStringLiteral("M%1").arg(i), *mask);
        }
    }
    // Whether a selection is written is settled here: WriteSelection asks the queue for this key,
    // not the document.
    if (m_document->HasSelection()) {
        KTDocumentSelectionLockerForRead locker(m_document);
        queue.Add(QStringLiteral("S"), m_document->GetSelectionMask());
    }
    for (uint c = 0; c < m_document->GetChannelCount(); ++c) {
        KTDocumentChannelLockerForRead locker(m_document, c);
        if (const VLImageRGBA32* channel = m_document->GetChannelImageForRead(c))
            queue.Add(QStringLiteral("C%1").arg(c), *channel);
    }
    // Coding starts once every plane is in the queue and the locks of the loops above are
    // released, so no document lock is held during the slow part.
    queue.Start();

    using Step = bool (VLInternalWriteProcessor::*)(QIODevice*, PngQueue&);
    // The rows stand in file order, which is also the order in which the planes were queued; a
    // different order would make Take launch planes outside the window.
    const struct
    {
        const char* name;
        Step step;
    } pixelSteps[] = {{"layers", &VLInternalWriteProcessor::WriteLayers},
                      {"selection", &VLInternalWriteProcessor::WriteSelection},
                      {"channels", &VLInternalWriteProcessor::WriteChannels}};
    bool ok = true;
    for (const auto& step : pixelSteps) {
        // The hook comes before the check, so a cancel made from within it already stops this
        // step.
        AtStep(step.name);
        if (!ok || IsCanceled())
            break;
        ok = (this->*step.step)(&file, queue);
    }
    AtStep("paths");
    if (ok && !IsCanceled())
        ok = WritePaths(&file);
    AtStep("samples");
    if (ok && !IsCanceled())
        ok = WriteSamples(&file);
    AtStep("meta");
    if (ok && !IsCanceled()) {
        // Guides exist only as meta entries, so they must be added before WriteMetaBlock turns
        // m_meta into text.
        AddGuides();
        ok = WriteMetaBlock(&file);
    }
    // Some steps return false after setting only the status, others after logging as well; setting
    // it here covers both. The arrangement is compared after the last read of the document and
    // before the commit, so a change during any step keeps the file from being put in place.
    if (!ok)
        m_status = StatusWriteError;
    else if (m_document->GetStructureGeneration() != structure)
        VL_FAIL("The layers changed while the document was written.");
    Commit(&file);
    // The proxy is a local of this function, so the pointer would dangle after the return.
    m_progress = nullptr;
}

// Writes the preamble, the file header and the blobs. The blobs have no headers of their own: the
// sizes in the file header are what tells them apart, so the order of SetBlobSizes and that of the
// writes below must stay the same.
bool VLInternalWriteProcessor::WriteHeaderAndBlobs(QIODevice* file)
{
    const QByteArray icc = m_document->GetICCProfile().ToByteArray();
    const QByteArray exif = EncodeExif(m_document->GetExif());
    const QByteArray iptc;

    const QSize thumbSize(ThumbnailSize, ThumbnailSize);
    const QImage preview = m_document->IsStyleEnabled() ? m_document->GetStyledCompositionThumbnail(thumbSize, true)
                                                        : m_document->GetLayerThumbnail(0, thumbSize, true);
    QByteArray thumbnail;
    // After a cancel the thumbnail is skipped to save time; the shortened file does no harm
    // because Commit will discard it.
    if (!preview.isNull() && !IsCanceled()) {
        QBuffer buffer(&thumbnail);
        buffer.open(QIODevice::WriteOnly);
        QString error;
        if (VLVelxPng::Encode(preview, &buffer, &error) != VLVelxPng::Result::Ok) {
            LogDebug(error, __FILE__, __LINE__);
            m_status = StatusWriteError;
            return false;
        }
    }

    QByteArray style;
    // The style is first saved into a separate KTStyle, then streamed with its name, UID and
    // enabled flag ahead of the serialized content. A reader has to take the fields in this order
    // and with these widths.
    if (KTStyleProxy* proxy = m_document->GetStyleProxy()) {
        KTStyle model(proxy->GetStyleName(), proxy->GetStyleUID());
        proxy->SaveToStyle(model);
        QDataStream stream(&style, QIODevice::WriteOnly);
        stream << qint32(1) << model.GetName() << model.GetUID() << qint8(m_document->IsStyleEnabled() ? 1 : 0)
               << model.Serialize();
    }

    FileHeader header;
    header.width = quint32(m_document->GetWidth());
    header.height = quint32(m_document->GetHeight());
    header.resolution = quint32(m_document->GetDPI());
    // The IPTC size is given as 0, which matches the empty iptc array in the list below.
    header.SetBlobSizes(quint64(thumbnail.size()), quint64(icc.size()), quint64(exif.size()), 0,
                        quint64(style.size()));
    // The header's checksum is the first term of the running sum that ends in the trailer.
    m_runningSum += header.StoreCRC();

    // Sixteen bytes follow the magic: the file header's size in the first eight and zero in the
    // last eight, each low byte first.
    QByteArray preamble = Magic;
    char sizes[16];
    qToLittleEndian(quint64(FileHeaderSize), sizes);
    qToLittleEndian(quint64(0), sizes + 8);
    preamble.append(sizes, 16);
    if (file->write(preamble) != preamble.size() || !header.Write(file)) {
        VL_FAIL("Write header error.");
        return false;
    }
    const struct
    {
        const QByteArray& bytes;
        const char* message;
    } blobs[] = {{thumbnail, "Write thumbnail error."}, {icc, "Write icc error."}, {exif, "Write exif error."},
                 {iptc, "Write iptc error."}, {style, "Write style error."}};
    // An empty blob takes no bytes at all; its zero size in the header already tells a reader to
    // expect nothing.
    for (const auto& blob : blobs) {
        if (!blob.bytes.isEmpty() && file->write(blob.bytes) != blob.bytes.size()) {
            Fail(QString::fromLatin1(blob.message), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

// Returns false only for a failed write. After a cancel it returns true, because the caller checks
// the cancel itself and Commit drops the file.
bool VLInternalWriteProcessor::WriteLayers(QIODevice* file, PngQueue& queue)
{
    m_progress->ChangeStage(TrVelxWrite("Temporary data writing:"), -1);
    m_progress->ChangeRange(0, 100);
    m_progress->ChangeValue(0);
    const uint count = m_document->GetLayerCount();
    for (uint i = 1; i < count; ++i) {
        if (IsCanceled())
            return true;
        const int kind = m_document->GetLayerType(int(i));
        // Groups and colour fills get no block in the stream. They exist only as meta entries, and
        // their coded mask goes into the entry with them.
        if (kind == KTDocumentInterface::GroupLayer || kind == KTDocumentInterface::ColorFillLayer) {
            MaskHeader mask;
            QByteArray maskPng;
            // A failed mask does not stop the loop here, but the status it sets is enough for
            // Commit to refuse the file.
            if (m_document->HasLayerMask(i) && !TakeMask(queue, i, mask, maskPng))
                VL_FAIL("Write mask error.");
            if (kind == KTDocumentInterface::GroupLayer)
                AddGroupLayerEntry(m_meta, i, m_document, mask, maskPng);
            else
                AddFillLayerEntry(m_meta, i, m_document, mask, maskPng);
            continue;
        }
        // Any other kind leaves neither a block nor a meta entry.
        if (kind != KTDocumentInterface::RasterLayer && kind != KTDocumentInterface::TextLayer &&
            kind != KTDocumentInterface::AdjustmentLayer)
            continue;
        if (!WriteBlockType(file, Layer) || !WriteLayerBlock(file, queue, i, kind))
            return false;
        m_progress->ChangeValue(queue.Percent());
    }
    return true;
}

// Writes one block in this order: layer header, content header (for a text also the raster header
// of its pixels), mask header, layer PNG, mask PNG. The headers state sizes and offsets of what
// follows, so both PNGs must be taken from the queue before the first byte goes out.
bool VLInternalWriteProcessor::WriteLayerBlock(QIODevice* file, PngQueue& queue, uint index, int kind)
{
    LayerHeader layer;
    layer.SetName(m_document->GetLayerName(index));
    layer.opacity = m_document->GetLayerOpacity(index);
    layer.blendMode = quint16(m_document->GetLayerBlendMode(index));
    layer.locks = quint16(m_document->GetLayerLocks(index));
    layer.visible = m_document->IsLayerVisible(index) ? 1 : 0;

    MaskHeader mask;
    QByteArray maskPng;
    const bool hasMask = m_document->HasLayerMask(index);
    if (hasMask && !TakeMask(queue, index, mask, maskPng)) {
        VL_FAIL("Write mask error.");
        return false;
    }

    RasterHeader raster;
    TextHeader text;
    AdjustmentHeader adjustment;
    QByteArray layerPng;
    quint64 contentSize = 0;
    if (kind == KTDocumentInterface::RasterLayer) {
        const EncodedPng png = queue.Take(QStringLiteral("L%1").arg(index));
        if (!png.ok) {
            VL_FAIL("Write raster error.");
            return false;
        }
        layerPng = png.bytes;
        const QRect rect = m_document->GetLayerRect(index);
        raster.x = rect.left();
        raster.y = rect.top();
        raster.dataSize = quint64(layerPng.size());
        // Data offsets count from the end of the header that holds them. Between the raster header
        // and its PNG lies at most the mask header, so the offset is that header's size, or 0
        // without a mask.
        raster.dataOffset = hasMask ? MaskHeader::Size : 0;
        // The mask's PNG comes after the layer's: with a layer PNG of 5000 bytes the mask's offset
        // is 5000. It is set without asking for a mask, since the mask header is written only if
        // there is one.
        mask.dataOffset = quint64(layerPng.size());
        raster.StoreCRC();
        contentSize = RasterHeader::Size;
    } else if (kind == KTDocumentInterface::TextLayer) {
        // The text's pixels go with its record: drawn again at the opening,
        // they came back different wherever they were not what the record
        // draws (a text dragged by a fraction of a pixel, a turned one, a
        // font the opening machine lacks).
        const EncodedPng png = queue.Take(QStringLiteral("L%1").arg(index));
        if (!png.ok) {
            VL_FAIL("Write raster error.");
            return false;
        }
        layerPng = png.bytes;
        const QRect rect = m_document->GetLayerRect(index);
        raster.x = rect.left();
        raster.y = rect.top();
        raster.dataSize = quint64(layerPng.size());
        raster.dataOffset = hasMask ? MaskHeader::Size : 0;
        raster.StoreCRC();
        mask.dataOffset = quint64(layerPng.size());
        const QFont font = m_document->GetLayerFont(index);
        text.x = rect.left();
        text.y = rect.top();
        // Italic and oblique both set the italic bit, because anything but the normal style
        // counts; underline is a separate bit that can be combined with it.
        text.fontStyle = quint16((font.style() != QFont::StyleNormal ? TextHeader::StyleItalic : 0) |
                                 (font.underline() ? TextHeader::StyleUnderline : 0));
        text.pointSize = font.pointSize();
        text.weight = font.weight();
        text.SetFontFamily(font.family());
        text.color = m_document->GetLayerTextBrush(index).color().rgba();
        // Stored one lower than the document's value, so 1 becomes 0; a reader has to add the one
        // again.
        text.renderMode = quint8(m_document->GetTextRenderMode(index) - 1);
        text.deformationStyle = quint16(m_document->GetDeformationStyle(index));
        text.deformationOrientation = m_document->GetDeformationOrientation(index) ? 1 : 0;
        text.bend = m_document->GetDeformationBend(index);
        text.hDistortion = m_document->GetDeformationHDistortion(index);
        text.vDistortion = m_document->GetDeformationVDistortion(index);
        text.SetMatrix(m_document->GetTextTransformation(index));
        text.SetText(m_document->GetLayerText(index));
        const QPoint position = m_document->GetTextPosition(index);
        text.positionX = position.x();
        text.positionY = position.y();
        text.StoreCRC();
        contentSize = text.GetSize();
    } else {
        // The object gives the adjustment's ID and, for this layer's session, the settings blob.
        // Without the object or the session there is nothing to write as content, so the save
        // fails.
        VLAdjustment* object = nullptr;
        QString session;
        if (!m_document->GetAdjustmentForRead(index, object) || !m_document->GetAdjustmentID(index, session) ||
            !object) {
            VL_FAIL("Unexpected error.");
            return false;
        }
        adjustment.SetID(object->GetID());
        adjustment.blob = object->GetSessionBlob(session);
        adjustment.StoreCRC();
        contentSize = adjustment.GetSize();
    }

    layer.kind = quint16(kind == KTDocumentInterface::RasterLayer ? RasterKind
                         : kind == KTDocumentInterface::TextLayer ? TextKind
                                                                  : AdjustmentKind);
    // A text's raster header sits between its text header and the mask.
    const quint64 textPixels = kind == KTDocumentInterface::TextLayer ? RasterHeader::Size : 0;
    // Header offsets count from the end of the layer header. If a raster header were 100 bytes and
    // a mask header 30, then with a layer PNG of 2000 and a mask PNG of 500 bytes the mask
    // header's offset would be 100 and the payload 100 + 30 + 500 + 2000 = 2630.
    layer.contentHeaderSize = contentSize;
    layer.contentHeaderOffset = 0;
    layer.maskHeaderSize = hasMask ? MaskHeader::Size : 0;
    layer.maskHeaderOffset = hasMask ? contentSize + textPixels : 0;
    layer.payloadSize = contentSize + textPixels + (hasMask ? MaskHeader::Size + quint64(maskPng.size()) : 0) +
                        quint64(layerPng.size());
    // Checksums are stored after the last field is set: a later change to a header would no longer
    // match its checksum. The mask's waits until here because its data offset is known only once
    // the layer's PNG is.
    layer.StoreCRC();
    if (hasMask)
        mask.StoreCRC();

    // The running sum takes in each header in the order of writing, so a new header in the block
    // needs a decision on whether it is counted.
    m_runningSum += layer.RunningCRC();
    if (!layer.Write(file)) {
        m_status = StatusWriteError;
        return false;
    }
    bool written = false;
    if (kind == KTDocumentInterface::RasterLayer) {
        m_runningSum += raster.RunningCRC();
        written = raster.Write(file);
    } else if (kind == KTDocumentInterface::TextLayer) {
        // Outside the running sum: readers that step over the pixels check
        // the sum of the records they read.
        m_runningSum += text.RunningCRC();
        written = text.Write(file) && raster.Write(file);
    } else {
        m_runningSum += adjustment.RunningCRC();
        written = adjustment.Write(file);
    }
    if (!written) {
        m_status = StatusWriteError;
        return false;
    }
    if (hasMask) {
        m_runningSum += mask.RunningCRC();
        if (!mask.Write(file)) {
            m_status = StatusWriteError;
            return false;
        }
    }
    // The layer's bytes must go before the mask's, as the data offsets above say.
    if (!WritePayload(file, layerPng) || !WritePayload(file, maskPng)) {
        VL_FAIL("Write layer raster data error.");
        return false;
    }
    // The entry is added after the whole block is out, and a text gets its own form of entry.
    if (kind == KTDocumentInterface::TextLayer)
        AddTextLayerEntry(m_meta, index, m_document);
    else
        AddLayerEntry(m_meta, index, m_document);
    return true;
}

// Fills in the mask header except for dataOffset and the checksum. Both depend on where the caller
// places the PNG, so the caller completes them. On failure neither the header nor the PNG is
// touched.
bool VLInternalWriteProcessor::TakeMask(PngQueue& queue, uint index, MaskHeader& mask, QByteArray& png)
{
    const EncodedPng coded = queue.Take(QStringLiteral("M%1").arg(index));
    if (!coded.ok)
        return false;
    png = coded.bytes;
    // Starts as false because the call's result is not checked: if it sets nothing, the mask type
    // is written as 0.
    bool type = false;
    m_document->GetMaskType(index, type);
    const QRect rect = m_document->GetMaskRect(index);
    mask.maskType = type ? 1 : 0;
    mask.x = rect.left();
    mask.y = rect.top();
    mask.linked = m_document->IsMaskLinked(index) ? 1 : 0;
    mask.enabled = m_document->IsMaskEnabled(index) ? 1 : 0;
    mask.dataSize = quint64(png.size());
    return true;
}

// Writes a header followed directly by its PNG, for selections and channels. Only the PNG follows,
// so both sizes are the same number. Position and name must be set before the call, since the
// checksum is stored here.
template <class Header>
bool VLInternalWriteProcessor::WritePlane(QIODevice* file, Header& header, const QByteArray& png,
                                          const char* payloadError)
{
    header.dataSize = header.bytesFollowing = quint64(png.size());
    header.StoreCRC();
    m_runningSum += header.RunningCRC();
    if (!header.Write(file)) {
        m_status = StatusWriteError;
        return false;
    }
    if (!WritePayload(file, png)) {
        Fail(QString::fromLatin1(payloadError), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Writes the selection's pixels as a block of their own. No block at all appears when no selection
// was queued.
bool VLInternalWriteProcessor::WriteSelection(QIODevice* file, PngQueue& queue)
{
    if (!queue.Has(QStringLiteral("S")))
        return true;
    if (!WriteBlockType(file, Selection))
        return false;
    const QRect geometry = m_document->GetSelectionGeometry();
    const EncodedPng png = queue.Take(QStringLiteral("S"));
    if (!png.ok) {
        VL_FAIL("Write temporary raster error.");
        return false;
    }
    SelectionHeader header;
    header.x = geometry.left();
    header.y = geometry.top();
    if (!WritePlane(file, header, png.bytes, "Write selection raster error."))
        return false;
    m_progress->ChangeValue(queue.Percent());
    return true;
}

// One block per channel, in index order. A channel that had no image when the planes were queued
// has no key, so its Take fails and the save with it.
bool VLInternalWriteProcessor::WriteChannels(QIODevice* file, PngQueue& queue)
{
    for (uint c = 0; c < m_document->GetChannelCount(); ++c) {
        if (IsCanceled())
            return true;
        if (!WriteBlockType(file, Channel))
            return false;
        const EncodedPng png = queue.Take(QStringLiteral("C%1").arg(c));
        if (!png.ok) {
            VL_FAIL("Write temporary channel error.");
            return false;
        }
        const QRect rect = m_document->GetChannelRect(c);
        ChannelHeader header;
        header.x = rect.left();
        header.y = rect.top();
        header.SetName(m_document->GetChannelName(c));
        if (!WritePlane(file, header, png.bytes, "Write channel raster error."))
            return false;
        m_progress->ChangeValue(queue.Percent());
    }
    return true;
}

// Each row of the list becomes a block, even if its path has no elements, so names and order are
// kept. Paths are small and are written straight from the model without the queue.
bool VLInternalWriteProcessor::WritePaths(QIODevice* file)
{
    KTPathsListModel* paths = m_document->GetPathListModel();
    if (!paths)
        return true;
    for (int row = 0; row < paths->rowCount(); ++row) {
        if (!WriteBlockType(file, Path))
            return false;
        PathHeader header;
        {
            // The inner scope ends the stream before header.data is covered by the checksum and
            // written.
            QDataStream stream(&header.data, QIODevice::WriteOnly);
            // The short element form, chosen for this stream alone.
            WritePath(stream, paths->GetPath(row), KTPathElement::VelxForm);
        }
        header.SetName(paths->GetPathName(row));
        header.StoreCRC();
        m_runningSum += header.RunningCRC();
        if (!header.Write(file)) {
            m_status = StatusWriteError;
            return false;
        }
    }
    return true;
}

// All the samples share one block. Each takes 13 bytes (three 32-bit numbers and one byte), so
// three samples make 39; no count is put into the data. Without samples there is no block.
bool VLInternalWriteProcessor::WriteSamples(QIODevice* file)
{
    KTColorSampleModel* samples = m_document->GetColorSamples();
    if (!samples || samples->rowCount() == 0)
        return true;
    SamplesHeader header;
    {
        QDataStream stream(&header.data, QIODevice::WriteOnly);
        for (int row = 0; row < samples->rowCount(); ++row) {
            const QPoint point = samples->GetPoint(row);
            stream << qint32(point.x()) << qint32(point.y()) << qint32(samples->GetSampleRadius(row))
                   << qint8(samples->GetDisplayFormat(row));
        }
    }
    header.StoreCRC();
    m_runningSum += header.RunningCRC();
    if (!WriteBlockType(file, Samples) || !header.Write(file)) {
        VL_FAIL("Write samples error.");
        return false;
    }
    return true;
}

// Uses one source or the other and not both, so no guide is entered twice. A guide map that is
// present but empty therefore means no guides, whatever may be staged.
void VLInternalWriteProcessor::AddGuides()
{
    // The view's guide map when the document is shown; otherwise the guides
    // a reader staged, so a document saved before any view took them over
    // keeps them.
    if (m_document->HasGuidesRef()) {
        const QMap<int, GuideItem*>* guides = m_document->GetGuidesRef();
        for (auto it = guides->cbegin(); it != guides->cend(); ++it) {
            if (it.value())
                AddGuideEntry(m_meta, *it.value());
        }
        return;
    }
    for (const GuideItem* guide : m_document->GetGuides()) {
        if (guide)
            AddGuideEntry(m_meta, *guide);
    }
}

// Closes the file with the meta text and the trailer. The block has the same type as a selection
// and the same header, but its dataSize is not set; only bytesFollowing is. That length is known
// only at the end, so the header is written first as a placeholder and then once more over itself.
bool VLInternalWriteProcessor::WriteMetaBlock(QIODevice* file)
{
    if (!WriteBlockType(file, Selection))
        return false;
    const qint64 headerPosition = file->pos();
    SelectionHeader header;
    if (!header.Write(file)) {
        VL_FAIL("Write extra selection error.");
        return false;
    }
    // Remembered for two uses: the trailer states it so the text can be found from the file's end,
    // and the length is counted from it.
    const qint64 cborPosition = file->pos();
    const QByteArray cbor = WrapMetaCbor(BuildMetaJson(m_meta, MetaFormatVersion, QJsonDocument::Compact));
    Trailer trailer;
    trailer.jsonCrc = m_meta.jsonCrc;
    // The sum covers the blocks before this one; the meta block's own header is not added.
    // Anything that should count must be added before this point.
    trailer.runningSum = m_runningSum;
    trailer.cborPosition = quint64(cborPosition);
    if (file->write(cbor) != cbor.size() || !trailer.Write(file)) {
        VL_FAIL("Write CBOR header error.");
        return false;
    }
    const qint64 end = file->pos();
    // The length includes the trailer: with the text at 5000 and the end at 5900 it is 900.
    header.bytesFollowing = quint64(end - cborPosition);
    header.StoreCRC();
    // Both writes of the header must have the same length, or the second would run into the text.
    // Afterwards the position is in the middle of the file, so nothing may be appended without
    // seeking to the end.
    if (!file->seek(headerPosition) || !header.Write(file)) {
        VL_FAIL("Rewrite extra selection error.");
        return false;
    }
    return true;
}

// ---- single image -----------------------------------------------------

namespace {

// The image scaled by sampling so that it just fits 256 x 256.
QImage SampledThumbnail(const VLImage<KTRGBA32i, 128, 128>& image)
{
    const int width = image.Width();
    const int height = image.Height();
    // The 1.0 keeps small images from being enlarged. An image of 4000 x 3000 gets the scale 0.064
    // and becomes 256 x 192; one of 10000 x 10 would round to a height of 0, which qMax lifts to
    // 1.
    const double scale = qMin(1.0, qMin(double(ThumbnailSize) / width, double(ThumbnailSize) / height));
    const int tw = qMax(1, qRound(width * scale));
    const int th = qMax(1, qRound(height * scale));
    QImage thumbnail(tw, th, QImage::Format_ARGB32);
    std::vector<KTRGBA32i> row(static_cast<size_t>(width));
    for (int y = 0; y < th; ++y) {
        image.ReadLine(int(qint64(y) * height / th), 0, row.data(), width * 4);
        auto* out = reinterpret_cast<quint32*>(thumbnail.scanLine(y));
        for (int x = 0; x < tw; ++x)
            out[x] = row[size_t(qint64(x) * width / tw)].value;
    }
    return thumbnail;
}

} // namespace

// Writes the image form: preamble, header, blobs and one raster layer block, with no meta block or
// trailer, so no running sum is kept. The PNG is coded to a temporary file first, because its size
// stands in headers that come before it. Later stages run only while the status is Ok, and the
// paths beyond the two early returns end in Commit.
void VLInternalWriteProcessor::WriteImage()
{
    if (!m_image)
        return;
    VLSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        VL_FAIL("Open file error.");
        return;
    }
    const QByteArray icc = m_image->GetProfile().ToByteArray();
    const QByteArray exif = EncodeExif(m_image->GetEXIF());
    const QString temporaryPath = MakeTemporaryPngPath();
    if (temporaryPath.isEmpty()) {
        VL_FAIL("Could not open raster data.");
        file.cancelWriting();
        return;
    }
    // The temporary PNG goes on every way out.
    const std::unique_ptr<void, std::function<void(void*)>> removeTemporary(
        reinterpret_cast<void*>(1), [temporaryPath](void*) { QFile::remove(temporaryPath); });

    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(&proxy);
    m_progress = &proxy;
    proxy.ChangeStage(TrVelxWrite("Writing an image:"), -1);
    proxy.ChangeRange(0, 100);
    proxy.ChangeValue(0);

    // Declared after the guard that removes the temporary file, so an exception closes it before
    // the removal; an open file cannot be deleted on some systems.
    QFile png(temporaryPath);
    qint64 pngSize = 0;
    if (png.open(QIODevice::WriteOnly)) {
        VLVelxPng::Callbacks callbacks;
        callbacks.cancelled = [this] { return IsCanceled(); };
        callbacks.progress = [&proxy](int value) { proxy.ChangeValue(value); };
        QString error;
        const VLVelxPng::Result result = VLVelxPng::Encode(*m_image, &png, callbacks, &error);
        // The last bytes wait in the file's buffer until this flush: a full
        // temporary folder fails here, and the copy below would otherwise
        // take a cut PNG (an empty layer for a small image) as the picture.
        const bool flushed = png.flush();
        png.close();
        if (result != VLVelxPng::Result::Ok) {
            // A cancel also ends Encode without Ok. It leaves the status alone, and Commit
            // recognises it by the flag.
            if (!IsCanceled()) {
                LogDebug(error, __FILE__, __LINE__);
                m_status = StatusWriteError;
            }
        } else if (!flushed) {
            VL_FAIL("Could not write raster data.");
        }
        // Asked after the flush and the close, so no buffered bytes are missing. The layer and
        // raster headers and the copy loop all rely on this number.
        pngSize = QFileInfo(temporaryPath).size();
    } else {
        VL_FAIL("Could not open raster data.");
    }

    QByteArray thumbnail;
    if (m_status == StatusOk && !IsCanceled()) {
        QBuffer buffer(&thumbnail);
        buffer.open(QIODevice::WriteOnly);
        VLVelxPng::Encode(SampledThumbnail(*m_image), &buffer);
    }

    if (m_status == StatusOk && !IsCanceled()) {
        FileHeader header;
        header.width = quint32(m_image->Width());
        header.height = quint32(m_image->Height());
        header.resolution = quint32(qRound(m_image->GetDPIX()));
        // The last two sizes are 0 because this form writes neither IPTC nor a style.
        header.SetBlobSizes(quint64(thumbnail.size()), quint64(icc.size()), quint64(exif.size()), 0, 0);
        header.StoreCRC();
        QByteArray preamble = Magic;
        char sizes[16];
        qToLittleEndian(quint64(FileHeaderSize), sizes);
        qToLittleEndian(quint64(0), sizes + 8);
        preamble.append(sizes, 16);
        LayerHeader layer;
        layer.kind = RasterKind;
        layer.SetName(QStringLiteral("Background layer"));
        layer.opacity = 1.0;
        layer.visible = 1;
        layer.contentHeaderSize = RasterHeader::Size;
        // The payload is the raster header and the PNG right behind it; there is no mask, so the
        // offsets keep their initial values.
        layer.payloadSize = RasterHeader::Size + quint64(pngSize);
        layer.StoreCRC();
        RasterHeader raster;
        raster.dataSize = quint64(pngSize);
        raster.StoreCRC();

        // The conditions do the writing, and their order is the file's layout. The first failure
        // ends the chain, and the branch it enters records the status.
        if (file.write(preamble) != preamble.size() || !header.Write(&file)) {
            VL_FAIL("Write header error.");
        } else if ((!thumbnail.isEmpty() && file.write(thumbnail) != thumbnail.size())) {
            VL_FAIL("Write thumbnail error.");
        } else if (!icc.isEmpty() && file.write(icc) != icc.size()) {
            VL_FAIL("Write icc error.");
        } else if (!exif.isEmpty() && file.write(exif) != exif.size()) {
            VL_FAIL("Write exif error.");
        } else if (!WriteBlockType(&file, Layer)) {
            VL_FAIL("Write data id error.");
        } else if (!layer.Write(&file) || !raster.Write(&file)) {
            m_status = StatusWriteError;
        } else if (!png.open(QIODevice::ReadOnly)) {
            VL_FAIL("Could not open raster data.");
        } else {
            proxy.ChangeValue(0);
            qint64 copied = 0;
            // Runs until the measured size is reached; an empty PNG skips the loop, so the
            // percentage does not divide by zero. A cancel leaves a partial file, which Commit
            // throws away.
            while (copied < pngSize && !IsCanceled()) {
                const QByteArray chunk = png.read(qMin<qint64>(PayloadChunk, pngSize - copied));
                // An empty chunk means a read error or a file shorter than measured; without this
                // test the loop would not end.
                if (chunk.isEmpty() || file.write(chunk) != chunk.size()) {
                    VL_FAIL("Could not write raster data.");
                    break;
                }
                copied += chunk.size();
                // With 1048576 of 2097152 bytes copied the bar shows 50.
                proxy.ChangeValue(int(copied * 100 / pngSize));
            }
        }
    }
    png.close();
    Commit(&file);
    m_progress = nullptr;
}
