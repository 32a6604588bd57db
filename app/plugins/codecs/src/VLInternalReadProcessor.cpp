/*
 * Reads a velx file into a document, or just its size or thumbnail. ReadFile takes the header,
 * decodes the pixel planes in parallel, then walks the blocks in file order, the profile, EXIF and
 * style blobs, and last the meta block, which adds groups, fills, guides and text details to the
 * layers already made. The ordered walk picks up planes decoded ahead by their file position and
 * decodes the rest itself. Checksums of the headers add up in m_runningSum on the way and are
 * compared with the trailer at the end. The first failure fixes the status, while damage in the
 * meta block only marks the document as damaged. Cancelling sets a flag that the loops and
 * decoders poll.
 */
#include "VLInternalReadProcessor.h"

#include "VLCodecsCommon.h"
#include "VLProgressProxy.h"
#include "VLVelxPng.h"

#include <GradientFillLayerData.h>
#include <KTColorSampleModel.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTImageHelper.h>
#include <KTPathElement.h>
#include <KTPathsListModel.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLCMSTransform.h>
#include <VLImageFileReader.h>
#include <VLParallel.h>
#include <VLStandInAdjustment.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QJsonObject>
#include <QtEndian>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <atomic>
#include <new>

#include <sys/stat.h>

using namespace VLInternalFormat;

namespace {

QString TrVelxRead(const char* text)
{
    return QCoreApplication::translate("VLInternalReadProcessor", text);
}

// Resumes blending on every way out once it was suspended.
class BlendingSuspension
{
public:
    // The document must not be null, since it is used at once; Read turns away a job without one
    // before ReadFile gets here.
    explicit BlendingSuspension(KTDocumentInterface* document) : m_document(document)
    {
        m_document->SuspendBlending(true, true);
    }
    ~BlendingSuspension() { Resume(); }
    // Clearing the pointer makes a second call do nothing, so the destructor adds no further
    // resume after an explicit one.
    void Resume()
    {
        if (m_document)
            m_document->SuspendBlending(false, true);
        m_document = nullptr;
    }

private:
    KTDocumentInterface* m_document;
};

std::atomic<VLInternalReadProcessor::ReadAheadHook> g_readAheadHook{nullptr};

// Whether two open files are one file on disk. A file saved again under its
// name is a new file put in the old one's place: a handle opened by the name
// afterwards reads the new bytes while the read goes on in the old ones.
bool SameFile(const QFile& a, const QFile& b)
{
    struct stat first, second;
    // Device and inode together identify a file. If either query fails the answer is no, which
    // sends the caller back to the file it already has open.
    return ::fstat(a.handle(), &first) == 0 && ::fstat(b.handle(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Reads eight little-endian bytes, so 10 00 00 00 00 00 00 00 in hex gives 16. On a short read the
// value is left untouched.
bool ReadU64(QIODevice* device, quint64* value)
{
    char bytes[8];
    if (device->read(bytes, 8) != 8)
        return false;
    *value = qFromLittleEndian<quint64>(bytes);
    return true;
}

// Seeks only inside the file.
bool SeekTo(QFile& file, quint64 position)
{
    return position <= quint64(file.size()) && file.seek(qint64(position));
}

bool SeekBy(QFile& file, quint64 start, quint64 offset)
{
    // The offset is bounded before the addition so that the sum cannot wrap. In a file of 1000
    // bytes, start 900 with an offset of 2^64-1 would wrap to 899 and pass as a valid position;
    // here it is refused. The start has to be a position inside the file already.
    return offset <= quint64(file.size()) && SeekTo(file, start + offset);
}

// Where the blocks from the file's position on keep their pixel planes (the
// position and byte count each is read with), found by reading the block
// headers alone; the walk stops at the first record it cannot read, and
// the ordered read then meets that record as it would have.
QVector<QPair<qint64, qint64>> SurveyPlanes(QFile& file)
{
    QVector<QPair<qint64, qint64>> planes;
    // The pair must equal what ReadRaster is later called with: the same position and the same
    // byte count, cut to the file size in the same way. If one of them differed, the plane decoded
    // ahead would not be found and would be decoded twice.
    const auto plane = [&](quint64 dataSize) {
        planes.append({file.pos(), qint64(qMin<quint64>(dataSize, quint64(file.size())))});
    };
    for (;;) {
        // Remembered so that the walk ends when a record does not carry it forward.
        const qint64 before = file.pos();
        char bytes[2];
        if (file.read(bytes, 2) != 2)
            break;
        bool ok = true;
        switch (qFromLittleEndian<quint16>(bytes)) {
        case Layer: {
            LayerHeader layer;
            if (!(ok = layer.Read(&file)))
                break;
            // Offsets in a layer record count from the end of its header, so this position is kept
            // while the file moves between content, mask and the next block.
            const quint64 start = quint64(file.pos());
            // Pixels belong to a raster layer's content or to a text layer saved with its pixels.
            // Adjustments have none here, though their mask below may.
            const bool raster = layer.contentHeaderSize != 0 && layer.kind == RasterKind;
            if (raster || layer.HasTextPixels()) {
                RasterHeader header;
                ok = SeekBy(file, start, raster ? layer.contentHeaderOffset : layer.TextPixelsOffset()) &&
                     header.Read(&file);
                if (ok && header.dataSize != 0 && (ok = SeekBy(file, quint64(file.pos()), header.dataOffset)))
                    plane(header.dataSize);
            }
            // A mask counts only when the layer also has a content header, because ReadLayerBlock
            // leaves a record without one before it looks at the mask.
            if (ok && layer.contentHeaderSize != 0 && layer.maskHeaderSize != 0) {
                MaskHeader mask;
                ok = SeekBy(file, start, layer.maskHeaderOffset) && mask.Read(&file);
                if (ok && mask.dataSize != 0 && (ok = SeekBy(file, quint64(file.pos()), mask.dataOffset)))
                    plane(mask.dataSize);
            }
            // The jump goes to the start plus the whole payload, however far the header reads
            // above went.
            ok = ok && SeekBy(file, start, layer.payloadSize);
            break;
        }
        case Selection: {
            SelectionHeader header;
            if (!(ok = header.Read(&file)) || header.dataSize == 0) {
                ok = false; // the meta block: nothing follows
                break;
            }
            const quint64 p = quint64(file.pos());
            if ((ok = SeekBy(file, p, header.dataOffset)))
                plane(header.dataSize);
            ok = ok && SeekBy(file, p, header.bytesFollowing);
            break;
        }
        case Channel: {
            ChannelHeader header;
            if (!(ok = header.Read(&file)))
                break;
            // A channel's pixels begin right after its header, so the plane is noted at the
            // current position without a seek.
            const quint64 p = quint64(file.pos());
            if (header.dataSize != 0)
                plane(header.dataSize);
            ok = SeekBy(file, p, header.bytesFollowing);
            break;
        }
        case Path: {
            PathHeader header;
            ok = header.Read(&file) && SeekBy(file, quint64(file.pos()), header.bytesFollowing);
            break;
        }
        case Samples: {
            SamplesHeader header;
            ok = header.Read(&file);
            break;
        }
        // An unknown type has no length to skip, so the next two bytes are tried as a type, just
        // as ReadBlocks does. Both walks have to move alike, or the planes found here would not be
        // the ones read there.
        default: break;
        }
        if (!ok || file.pos() <= before)
            break;
    }
    return planes;
}

} // namespace

// A document passed in is emptied and filled again; without one, a new RGBA32i document is made
// when makeDocument is set. From then on the job holds the document and its destructor releases
// it, a passed one too, unless TakeDocument was called first. Without a factory m_document stays
// null, which Read reports as out of memory.
VLInternalReadProcessor::VLInternalReadProcessor(const QString& fileName, QObject* owner,
                                                 KTDocumentInterface* document, bool makeDocument)
    : m_owner(owner), m_fileName(fileName), m_document(document)
{
    if (m_document)
        ResetDocumentContent(m_document);
    else if (makeDocument && KTDocumentFactory::Instance())
        m_document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
}

void VLInternalReadProcessor::SetReadAheadHook(ReadAheadHook hook)
{
    g_readAheadHook.store(hook);
}

VLInternalReadProcessor::~VLInternalReadProcessor()
{
    if (m_document && KTDocumentFactory::Instance())
        KTDocumentFactory::Instance()->Release(m_document);
}

// Hands the document over: the pointer is cleared, so the destructor no longer releases it. Calls
// on the job that need the document find none afterwards.
KTDocumentInterface* VLInternalReadProcessor::TakeDocument()
{
    KTDocumentInterface* document = m_document;
    m_document = nullptr;
    return document;
}

VLCMSProfile VLInternalReadProcessor::GetFileProfile() const
{
    return m_document ? m_document->GetICCProfile() : VLCMSProfile();
}

void VLInternalReadProcessor::Cancel()
{
    // Only the flag is set. The progress proxies share this lock and flag by pointer, and the
    // running step notices the change at its next check.
    QWriteLocker locker(&m_lock);
    m_cancelled = true;
}

bool VLInternalReadProcessor::IsCanceled() const
{
    QReadLocker locker(&m_lock);
    return m_cancelled;
}

void VLInternalReadProcessor::SetFailed(int status)
{
    // The first failure stays. When a decoder has set StatusOutOfMemory and returns false, the
    // StatusBroken that ReadBlocks sets on the way out has no effect. So an inner step can name
    // the exact cause, and an outer step gives the general one for those that named none.
    if (m_status == StatusOk)
        m_status = status;
}

void VLInternalReadProcessor::Connect(VLProgressProxy* proxy)
{
    // A job without a reader as its owner, such as the probe of ReadImageSize, works without
    // progress signals.
    auto* reader = qobject_cast<VLImageFileReader*>(m_owner);
    if (!reader)
        return;
    // Values may be reported from pool threads. A queued connection delivers them through the
    // event loop of the thread the reader belongs to.
    QObject::connect(proxy, &VLProgressProxy::RangeChanged, reader, &VLImageFileReader::ReadProgressRangeChanged,
                     Qt::QueuedConnection);
    QObject::connect(proxy, &VLProgressProxy::ValueChanged, reader, &VLImageFileReader::ReadProgressChanged,
                     Qt::QueuedConnection);
    QObject::connect(proxy, &VLProgressProxy::StageChanged, reader, &VLImageFileReader::ProgressStageChanged,
                     Qt::QueuedConnection);
}

void VLInternalReadProcessor::FlattenDocument()
{
    if (m_document)
        m_image = m_document->GetFlattenedImage();
}

void VLInternalReadProcessor::RequestBlend()
{
    if (m_document)
        m_document->BlendRect(QRect());
}

// ---- rasters ----------------------------------------------------------

bool VLInternalReadProcessor::ReadRaster(QIODevice* device, VLImage<KTRGBA32i, 128, 128>* target, qint64 byteCount)
{
    // A plane decoded ahead is taken when both its position and its byte count match, and its
    // entry is removed so that the memory is not held twice for long. Masks from the meta text
    // come in through a buffer at position 0, which no plane of the file can have because the file
    // header lies before the blocks.
    const auto ahead = m_planesAhead.find(device->pos());
    if (ahead != m_planesAhead.end() && ahead->bytes == byteCount) {
        *target = ahead->image;
        m_planesAhead.erase(ahead);
        return true;
    }
    if (m_progress) {
        m_progress->ChangeStage(TrVelxRead("Raster data reading:"), -1);
        m_progress->ChangeRange(0, 100);
        m_progress->ChangeValue(0);
    }
    VLVelxPng::Callbacks callbacks;
    callbacks.cancelled = [this] { return IsCanceled(); };
    // The pointer is copied so that the callback keeps this call's proxy and does not read the
    // member again.
    VLProgressProxy* progress = m_progress;
    callbacks.progress = [progress](int value) {
        if (progress)
            progress->ChangeValue(value);
    };
    QString error;
    switch (VLVelxPng::Decode(device, byteCount, target, callbacks, VLVelxPng::MaxDimension, &error)) {
    case VLVelxPng::Result::Ok:
    // A cancelled decode counts as success, since nothing is wrong with the file. The target may
    // then be incomplete; the callers meet the cancel flag at their next check.
    case VLVelxPng::Result::Cancelled:
        if (m_progress)
            m_progress->ChangeValue(100);
        return true;
    // No status is set here or for an image that is too large. The false result lets the caller
    // set its own, StatusBroken when the plane came from a block.
    case VLVelxPng::Result::ReadError:
        VL_CODECS_DEBUG(QStringLiteral("Read raster error."));
        return false;
    case VLVelxPng::Result::TooLarge:
        return false;
    // Set before returning, because the StatusBroken of the outer loop would otherwise hide that
    // memory ran out.
    case VLVelxPng::Result::OutOfMemory:
        SetFailed(StatusOutOfMemory);
        return false;
    case VLVelxPng::Result::NotPng:
        VL_CODECS_DEBUG(QStringLiteral("Raster data is not a PNG image."));
        SetFailed(StatusReadError);
        return false;
    default:
        VL_CODECS_DEBUG(error);
        SetFailed(StatusReadError);
        return false;
    }
}

bool VLInternalReadProcessor::ReadThumbnail(QIODevice* device, qint64 byteCount, QImage* out)
{
    constexpr int MaxThumbnail = 256;
    const qint64 start = device->pos();
    int width = 0;
    int height = 0;
    // The dimensions are read first and the device is put back to the start, so a thumbnail larger
    // than 256 pixels on a side is refused before its pixels are decoded. A side of 256 passes,
    // 257 does not.
    if (!VLVelxPng::Ping(device, byteCount, &width, &height) || width > MaxThumbnail || height > MaxThumbnail ||
        !device->seek(start)) {
        VL_CODECS_DEBUG(QStringLiteral("Read thumbnail error."));
        return false;
    }
    QString error;
    if (VLVelxPng::Decode(device, byteCount, out, MaxThumbnail, &error) != VLVelxPng::Result::Ok) {
        VL_CODECS_DEBUG(error.isEmpty() ? QStringLiteral("Read thumbnail error.") : error);
        *out = QImage();
        return false;
    }
    return true;
}

// ---- header -----------------------------------------------------------

bool VLInternalReadProcessor::OpenAndReadHeader(QFile& file, FileHeader& header)
{
    // On success the file stands right behind the header. The offsets of the thumbnail, the blobs
    // and the blocks all count from that position, so callers take it before they seek.
    if (!file.open(QIODevice::ReadOnly)) {
        // The open error is told apart by whether the file exists: one that is there but cannot be
        // opened is not accessible, the other is missing.
        SetFailed(QFileInfo::exists(m_fileName) ? StatusNotAccessible : StatusMissing);
        return false;
    }
    const QByteArray magic = file.read(Magic.size());
    // A file shorter than the marker, an empty one included, is broken. One that is long enough
    // but starts with other bytes is not this format.
    if (magic.size() < Magic.size()) {
        SetFailed(StatusBroken);
        return false;
    }
    if (magic != Magic) {
        SetFailed(StatusNotThisFormat);
        return false;
    }
    // After the marker come two 64-bit numbers, the header's size and a gap. The gap is skipped
    // from behind both numbers, and the header is then read with the stated size.
    quint64 headerSize = 0;
    quint64 gap = 0;
    if (!ReadU64(&file, &headerSize) || !ReadU64(&file, &gap) || !SeekBy(file, quint64(file.pos()), gap) ||
        !header.Read(&file, headerSize)) {
        SetFailed(StatusBroken);
        return false;
    }
    return true;
}

QSize VLInternalReadProcessor::ReadImageSize(const QString& fileName)
{
    // The probe has no owner and makes no document, so asking for the size costs no more than the
    // header. A failure of any kind gives a width and height of -1.
    VLInternalReadProcessor probe(fileName, nullptr, nullptr, false);
    QFile file(fileName);
    FileHeader header;
    if (!probe.OpenAndReadHeader(file, header))
        return QSize(-1, -1);
    return QSize(int(header.width), int(header.height));
}

void VLInternalReadProcessor::ReadPreview()
{
    QFile file(m_fileName);
    FileHeader header;
    if (!OpenAndReadHeader(file, header))
        return;
    // The thumbnail's offset counts from here. After the seek its size is compared with the bytes
    // that remain, which cannot go below zero because the seek does not leave the file.
    const qint64 blobStart = file.pos();
    if (!SeekBy(file, quint64(blobStart), header.thumbnailOffset) ||
        header.thumbnailSize > quint64(file.size() - file.pos())) {
        SetFailed(StatusBroken);
        return;
    }
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(&proxy);
    m_progress = &proxy;
    proxy.ChangeStage(TrVelxRead("Reading an image:"), -1);
    proxy.ChangeRange(0, 100);
    proxy.ChangeValue(0);
    if (!ReadThumbnail(&file, qint64(header.thumbnailSize), &m_preview))
        SetFailed(StatusBroken);
    // The proxy is a local object, so the member must not point at it after the return.
    m_progress = nullptr;
}

// ---- full read --------------------------------------------------------

void VLInternalReadProcessor::Read()
{
    // The constructor could not make a document; there is nothing to read into.
    if (!m_document) {
        SetFailed(StatusOutOfMemory);
        return;
    }
    // Memory that runs out while a plane is made fails the open as out of
    // memory (the half-read document goes with the job). Escaping, it ended
    // the program from the progress dialog's wait.
    try {
        ReadFile();
    } catch (const std::bad_alloc&) {
        // Unwinding has already destroyed the proxy in ReadFile, so m_progress would point at a
        // dead object. The planes decoded ahead are dropped as well, which gives their memory
        // back.
        m_planesAhead.clear();
        m_progress = nullptr;
        SetFailed(StatusOutOfMemory);
    }
}

void VLInternalReadProcessor::ReadFile()
{
    // The proxy lives as long as this call. The early returns below clear m_progress for that
    // reason, and so does the end.
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(&proxy);
    m_progress = &proxy;
    QFile file(m_fileName);
    FileHeader header;
    if (!OpenAndReadHeader(file, header)) {
        m_progress = nullptr;
        return;
    }
    // A canvas the document cannot take is refused before anything is
    // read: the document would keep another size.
    if (header.width > KTDocumentInterface::MAX_DOC_DIMENSION ||
        header.height > KTDocumentInterface::MAX_DOC_DIMENSION) {
        SetFailed(StatusTooLarge);
        m_progress = nullptr;
        return;
    }
    // The trailer holds the sum of the checksums of the header and of the records read. Each
    // record adds its part when it is read, also when no layer comes of it, and ReadMetaBlock
    // compares the total.
    m_runningSum += header.crc;
    const qint64 blobStart = file.pos();
    // The blocks are found through the header's offset from the blob start. The blobs are reached
    // the same way later, so the order of the two areas in the file does not matter to the read.
    if (!SeekBy(file, quint64(blobStart), header.blockOffset)) {
        SetFailed(StatusBroken);
        m_progress = nullptr;
        return;
    }
    m_document->SetDocumentSize(QSize(int(header.width), int(header.height)));
    m_document->SetDPI(int(header.resolution));
    // Blending stays off while layers are put in one by one. The guard also resumes it when an
    // exception leaves this function.
    BlendingSuspension suspension(m_document);
    // This has to come after the seek to the first block, because the survey starts at the file's
    // position and returns to it.
    DecodePlanesAhead(file);
    // A document ends in its meta block and trailer: a file without them
    // (cut short, or a changed byte in its end marker) opens with what its
    // blocks hold and is reported damaged, never as if it were whole. Only
    // the single-image form has neither.
    if (ReadBlocks(file) && ReadBlobs(file, header, blobStart) && !IsCanceled() && !IsImageForm(header) &&
        !ReadMetaBlock(file)) {
        VL_CODECS_DEBUG(QStringLiteral("Additional block error."));
        m_metaDamaged = true;
    }
    suspension.Resume();
    m_planesAhead.clear();
    m_progress = nullptr;
}

void VLInternalReadProcessor::DecodePlanesAhead(QFile& file)
{
    // The survey moves the file through all blocks it can follow. Without the seek back, the
    // ordered read would begin where the survey stopped.
    const qint64 blocks = file.pos();
    const QVector<QPair<qint64, qint64>> planes = SurveyPlanes(file);
    file.seek(blocks);
    // One plane is decoded by the ordered read as fast as here.
    if (planes.size() < 2)
        return;
    if (ReadAheadHook hook = g_readAheadHook.load())
        hook(m_fileName);
    if (m_progress) {
        m_progress->ChangeStage(TrVelxRead("Raster data reading:"), -1);
        m_progress->ChangeRange(0, 100);
        m_progress->ChangeValue(0);
    }
    // Guards m_planesAhead and the counter, which the pool threads share. The decoding itself runs
    // outside the lock, so planes are decoded side by side.
    QMutex lock;
    int done = 0;
    // Each index decodes one plane through its own file handle, since a shared handle has a single
    // position. A plane that is not decoded here sets no status: the ordered read decodes it again
    // and reports what is wrong with it.
    VLParallelFor(planes.size(), [&](int i) {
        if (IsCanceled())
            return;
        // A handle of its own, on the very file being read: when the name
        // now holds another file (saved over meanwhile), its planes would
        // join this file's headers, and the ordered read takes them from the
        // file it has open instead.
        QFile own(m_fileName);
        if (!own.open(QIODevice::ReadOnly) || !SameFile(own, file) || !own.seek(planes.at(i).first))
            return;
        VLVelxPng::Callbacks callbacks;
        callbacks.cancelled = [this] { return IsCanceled(); };
        PlaneAhead plane;
        plane.bytes = planes.at(i).second;
        // Running out of memory here only leaves the plane to the ordered
        // read, which meets it with the memory the planes before it took.
        try {
            // Only a complete plane is kept. Cancelling is checked again after the decode so that
            // a plane is not stored for a read that is about to end.
            if (VLVelxPng::Decode(&own, plane.bytes, &plane.image, callbacks) == VLVelxPng::Result::Ok &&
                !IsCanceled()) {
                QMutexLocker locked(&lock);
                m_planesAhead.insert(planes.at(i).first, plane);
            }
        } catch (const std::bad_alloc&) {
        }
        // Every thread reports the planes done so far; under the lock, so
        // that the values leave in the order they grow.
        QMutexLocker locked(&lock);
        // With three planes the values are 33, 66 and 100. Threads that returned early above do
        // not count, so the value can stay below 100.
        ++done;
        if (m_progress)
            m_progress->ChangeValue(done * 100 / planes.size());
    });
}

// Dispatches on a two-byte type in front of each block until the file, the meta block or an error
// ends the walk. A cancelled read returns true like a finished one, and ReadFile checks the flag
// again before it turns to the meta block.
bool VLInternalReadProcessor::ReadBlocks(QFile& file)
{
    for (;;) {
        if (IsCanceled())
            return true;
        char bytes[2];
        const qint64 got = file.read(bytes, 2);
        if (got != 2) {
            // Reading nothing means the blocks filled the file exactly. A single leftover byte
            // also ends the walk but leaves this false, so IsImageForm does not take such a file
            // for a whole image file.
            m_blocksEndAtEnd = got == 0;
            return true;
        }
        // Unknown types are counted too, so stray bytes behind the single layer of an image file
        // keep it from passing as that form.
        ++m_blocksRead;
        bool ok = true;
        switch (qFromLittleEndian<quint16>(bytes)) {
        case Layer: ok = ReadLayerBlock(file); break;
        case Selection: ok = ReadSelectionBlock(file); break;
        case Channel: ok = ReadChannelBlock(file); break;
        case Path: ok = ReadPathBlock(file); break;
        case Samples: ok = ReadSamplesBlock(file); break;
        default: break; // no length is known: the next two bytes are the next type
        }
        if (!ok) {
            // Reached also when the block has named a closer cause already; SetFailed keeps that
            // one.
            SetFailed(StatusBroken);
            return false;
        }
    }
}

bool VLInternalReadProcessor::ReadLayerBlock(QFile& file)
{
    LayerHeader layer;
    if (!layer.Read(&file))
        return false;
    m_runningSum += layer.RunningCRC();
    // Every offset in the record counts from here, and the next block begins at this position plus
    // payloadSize.
    const quint64 start = quint64(file.pos());
    // A record without a content header makes no layer and leaves no entry in m_blockLayersMade.
    if (layer.contentHeaderSize == 0)
        return SeekBy(file, start, layer.payloadSize);
    if (!SeekBy(file, start, layer.contentHeaderOffset))
        return false;
    // The new layer goes on top. The document counts an entry 0 before any block is read, so the
    // layer of the first block gets index 1.
    const uint index = m_document->GetLayerCount();
    const QString name = layer.GetName();
    bool made = false;
    if (layer.kind == RasterKind) {
        RasterHeader raster;
        if (!raster.Read(&file))
            return false;
        m_runningSum += raster.RunningCRC();
        // A data size of 0 leaves the image empty, and the layer is made all the same.
        VLImage<KTRGBA32i, 128, 128> image;
        if (raster.dataSize != 0) {
            if (!SeekBy(file, quint64(file.pos()), raster.dataOffset) ||
                !ReadRaster(&file, &image, qint64(qMin<quint64>(raster.dataSize, quint64(file.size())))))
                return false;
        }
        const QPoint offset(raster.x, raster.y);
        // Both the name and the first place are needed for a background layer; a later layer with
        // this name becomes an ordinary one. The background call takes no offset, so the position
        // is set afterwards.
        if (index == 1 && name == QLatin1String("Background layer")) {
            made = m_document->CreateBackgroundLayer(image);
            if (made)
                m_document->SetLayerPosition(index, offset);
        } else {
            made = m_document->InsertLayerWithImage(name, image, offset, layer.blendMode, layer.opacity, index);
        }
        if (!made) {
            VL_CODECS_DEBUG(QStringLiteral("Create layer error."));
            SetFailed(StatusReadError);
            return false;
        }
    } else if (layer.kind == TextKind) {
        TextHeader text;
        if (!text.Read(&file))
            return false;
        m_runningSum += text.RunningCRC();
        // The pixels the text had when it was saved; a file written before
        // they were kept has none, and its text is drawn from the record.
        const bool kept = layer.HasTextPixels();
        RasterHeader raster;
        VLImage<KTRGBA32i, 128, 128> image;
        if (kept) {
            // The pixels are read before the layer is inserted, so a damaged plane ends the read
            // without leaving a half-set text layer on top.
            if (!SeekBy(file, start, layer.TextPixelsOffset()) || !raster.Read(&file))
                return false;
            if (raster.dataSize != 0 &&
                (!SeekBy(file, quint64(file.pos()), raster.dataOffset) ||
                 !ReadRaster(&file, &image, qint64(qMin<quint64>(raster.dataSize, quint64(file.size()))))))
                return false;
        }
        if (!m_document->InsertTextLayer(name, index)) {
            VL_CODECS_DEBUG(QStringLiteral("Create layer error."));
            SetFailed(StatusReadError);
            return false;
        }
        made = true;
        // Kept pixels bring their own position. Otherwise the one in the text record is where the
        // drawing starts from.
        const QPoint offset = kept ? QPoint(raster.x, raster.y) : QPoint(text.x, text.y);
        m_document->SetLayerPosition(index, offset);
        m_document->SetDeformationStyle(index, text.deformationStyle);
        // The mode is stored less one in a byte: 255 stands for mode 0.
        m_document->SetTextRenderMode(index, (int(text.renderMode) + 1) % 256);
        m_document->SetDeformationOrientation(index, text.deformationOrientation != 0);
        m_document->SetDeformationHDistortion(index, text.hDistortion);
        m_document->SetDeformationVDistortion(index, text.vDistortion);
        m_document->SetDeformationBend(index, text.bend);
        QFont font(text.GetFontFamily(), text.pointSize, text.weight, false);
        font.setItalic((text.fontStyle & TextHeader::StyleItalic) != 0);
        font.setUnderline((text.fontStyle & TextHeader::StyleUnderline) != 0);
        m_document->SetLayerFont(index, font);
        m_document->SetLayerTextBrush(index, QBrush(QColor::fromRgba(text.color)));
        m_document->SetLayerText(index, text.GetText());
        m_document->SetTextTransformation(index, text.GetMatrix());
        m_document->SetTextPosition(index, QPoint(text.positionX, text.positionY));
        if (kept) {
            // The saved pixels go in after all text settings. The layer is remembered by its UID
            // and not by its index, because groups and fill layers inserted by the meta block move
            // the indexes; ApplyEntry looks the UID up to avoid drawing this text again.
            m_document->SetLayerImage(index, image);
            m_keptTextPixels.insert(m_document->GetLayerUID(index));
        } else {
            // The drawing needs the text, font, brush and matrix set above, so it comes last.
            RenderText(m_document, index);
        }
    } else if (layer.kind == AdjustmentKind) {
        AdjustmentHeader adjustment;
        if (!adjustment.Read(&file))
            return false;
        m_runningSum += adjustment.RunningCRC();
        VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
        VLAdjustment* object = manager ? manager->GetAdjustment(adjustment.GetID()) : nullptr;
        // An adjustment that is not installed (or cannot be a layer) leaves
        // a layer all the same: its stand-in keeps the stored session data
        // for the next save and shows no effect. Skipped, the layer was
        // dropped by that save without a word.
        if (!object || !(object->GetFlags() & VLAdjustment::MayBeLayer)) {
            VL_CODECS_DEBUG(QStringLiteral("Adjustment is not exists UID\"%1\"").arg(adjustment.GetID()));
            object = VLStandInAdjustment::For(adjustment.GetID());
        }
        if (m_document->InsertAdjustmentLayer(name, index, object)) {
            made = true;
            QString session;
            // The settings belong to the session of this layer and can be handed over only after
            // the layer exists. A refusal keeps the layer, and m_settingsRefused records it
            // without failing the read.
            if (!adjustment.blob.isEmpty() && m_document->GetAdjustmentID(index, session) &&
                !object->SetSessionBlob(session, adjustment.blob)) {
                VL_CODECS_DEBUG(QStringLiteral("Adjustment settings refused, layer \"%1\"").arg(name));
                m_settingsRefused = true;
            }
        }
    }
    // One entry for each block that had a content header, in file order. ReadMetaBlock compares
    // these with the meta entries to find layers that were not made. A layer of an unknown kind
    // leaves false here.
    m_blockLayersMade.append(made);
    // Without a new layer, index would be one past the last, so no properties are set.
    if (made) {
        m_document->SetLayerBlendMode(index, layer.blendMode);
        m_document->SetLayerOpacity(index, layer.opacity);
        m_document->SetLayerLocks(index, layer.locks);
        m_document->SetLayerVisible(index, layer.visible != 0);
    }
    if (layer.maskHeaderSize == 0)
        return SeekBy(file, start, layer.payloadSize);
    if (!SeekBy(file, start, layer.maskHeaderOffset))
        return false;
    // The mask header is read even when the layer was not made, because its checksum belongs to
    // the running sum. Its image is decoded as well and then dropped.
    MaskHeader mask;
    if (!mask.Read(&file))
        return false;
    m_runningSum += mask.RunningCRC();
    VLImage<KTRGBA32i, 128, 128> image;
    if (mask.dataSize != 0) {
        if (!SeekBy(file, quint64(file.pos()), mask.dataOffset) ||
            !ReadRaster(&file, &image, qint64(qMin<quint64>(mask.dataSize, quint64(file.size())))))
            return false;
    }
    if (made) {
        m_document->CreateLayerMask(index, image, mask.maskType != 0);
        m_document->SetMaskLinked(index, mask.linked != 0);
        m_document->SetMaskEnabled(index, mask.enabled != 0);
        m_document->SetMaskPosition(index, QPoint(mask.x, mask.y));
    }
    // The next block is found from the stated payload size, not from where the last plane ended,
    // so bytes this reader does not use are stepped over.
    return SeekBy(file, start, layer.payloadSize);
}

bool VLInternalReadProcessor::ReadSelectionBlock(QFile& file)
{
    SelectionHeader header;
    if (!header.Read(&file))
        return false;
    // Both the pixel data and the next block are reached from this position. A selection without
    // data is the sign of the meta block and takes the branch below.
    const quint64 p = quint64(file.pos());
    if (header.dataSize == 0) {
        // The meta block's header: its text and the trailer fill the rest of
        // the file, and no block follows. A length that does not reach the
        // end exactly belongs to a file that lost or gained bytes there.
        m_metaAt = qint64(p);
        m_metaReachesEnd = header.bytesFollowing == quint64(file.size()) - p;
        // Being at the end makes the next read in ReadBlocks return nothing, which ends the walk.
        // The meta text itself is read later, after the blobs. Its header adds nothing to the
        // running sum.
        file.seek(file.size());
        return true;
    }
    m_runningSum += header.RunningCRC();
    if (!SeekBy(file, p, header.dataOffset))
        return false;
    VLImage<KTRGBA32i, 128, 128> mask;
    if (!ReadRaster(&file, &mask, qint64(qMin<quint64>(header.dataSize, quint64(file.size())))))
        return false;
    m_document->SetSelectionMask(mask, QPoint(header.x, header.y));
    return SeekBy(file, p, header.bytesFollowing);
}

bool VLInternalReadProcessor::ReadChannelBlock(QFile& file)
{
    ChannelHeader header;
    if (!header.Read(&file))
        return false;
    m_runningSum += header.RunningCRC();
    const quint64 p = quint64(file.pos());
    VLImage<KTRGBA32i, 128, 128> image;
    if (header.dataSize != 0 &&
        !ReadRaster(&file, &image, qint64(qMin<quint64>(header.dataSize, quint64(file.size())))))
        return false;
    // The count before the insertion is the index the new channel gets, and the position below is
    // set through it.
    const uint index = m_document->GetChannelCount();
    if (!m_document->AddChannel(header.GetName(), image)) {
        VL_CODECS_DEBUG(QStringLiteral("Unexcpected error."));
        SetFailed(StatusReadError);
        return false;
    }
    m_document->SetChannelPosition(index, QPoint(header.x, header.y));
    return SeekBy(file, p, header.bytesFollowing);
}

bool VLInternalReadProcessor::ReadPathBlock(QFile& file)
{
    PathHeader header;
    if (!header.Read(&file))
        return false;
    m_runningSum += header.RunningCRC();
    // A path that cannot be parsed is inserted empty under its name, so the later paths keep their
    // places in the list.
    if (KTPathsListModel* paths = m_document->GetPathListModel()) {
        KTPath path;
        QDataStream stream(header.data);
        // The short element form, chosen for this stream alone.
        if (!ReadPath(stream, path, KTPathElement::VelxForm))
            path.clear();
        paths->InsertPath(paths->rowCount(), path, header.GetName());
    }
    // A stated length beyond the file ends the walk at the end of the file and does not fail the
    // read: what was read so far stays in the document.
    if (!SeekBy(file, quint64(file.pos()), header.bytesFollowing))
        file.seek(file.size());
    return true;
}

bool VLInternalReadProcessor::ReadSamplesBlock(QFile& file)
{
    SamplesHeader header;
    if (!header.Read(&file))
        return false;
    m_runningSum += header.RunningCRC();
    KTColorSampleModel* samples = m_document->GetColorSamples();
    // No samples is an ordinary case. The header has been read in full, so the file already stands
    // at the next block.
    if (!samples || header.data.isEmpty())
        return true;
    QDataStream stream(header.data);
    // One sample takes 13 bytes: 8 for the point, 4 for the radius and 1 for the format. A block
    // of 26 bytes gives two samples; with 27 the third read runs short and the file is reported as
    // broken.
    while (!stream.atEnd()) {
        QPoint point(0, 0);
        qint32 radius = 1;
        qint8 format = 0;
        stream >> point >> radius >> format;
        if (stream.status() != QDataStream::Ok) {
            VL_CODECS_DEBUG(QStringLiteral("Unexpected error."));
            SetFailed(StatusBroken);
            return false;
        }
        const int row = samples->rowCount();
        samples->InsertPoint(row, point, QColor());
        // The row exists before its radius and format are set, since both go by row. A value the
        // model refuses is treated like damaged data.
        if (!samples->SetSampleRadius(row, radius) ||
            !samples->SetDisplayFormat(row, KTColorSampleModel::SampleFormat(format))) {
            VL_CODECS_DEBUG(QStringLiteral("Unexpected error."));
            SetFailed(StatusBroken);
            return false;
        }
    }
    return true;
}

// ---- blobs ------------------------------------------------------------

bool VLInternalReadProcessor::ReadBlob(QFile& file, qint64 position, quint64 size, QByteArray* bytes)
{
    bytes->clear();
    // An empty blob succeeds whatever its position says, so an absent profile, EXIF list or style
    // needs no valid offset.
    if (size == 0)
        return true;
    // The size is compared with the bytes that remain before anything is read, so a damaged size
    // does not lead to a huge allocation.
    if (!SeekTo(file, quint64(position)) || size > quint64(file.size() - file.pos()))
        return false;
    *bytes = file.read(qint64(size));
    return quint64(bytes->size()) == size;
}

bool VLInternalReadProcessor::ReadBlobs(QFile& file, const FileHeader& header, qint64 blobStart)
{
    QByteArray icc, exif, style;
    const quint64 size = quint64(file.size());
    // An offset larger than the file becomes a position one past its end, which SeekTo refuses,
    // and so stays out of the signed addition. In a file of 1000 bytes with the blobs at 100,
    // offset 2000 gives 1001 and offset 950 gives 1050; both are refused. Offset 50 gives 150.
    auto at = [blobStart, size](quint64 offset) { return offset > size ? qint64(size) + 1 : blobStart + qint64(offset); };
    // All three blobs are read before one is applied, so a bad range in the last of them leaves
    // profile and EXIF unset.
    if (!ReadBlob(file, at(header.iccOffset), header.iccSize, &icc) ||
        !ReadBlob(file, at(header.exifOffset), header.exifSize, &exif) ||
        !ReadBlob(file, at(header.styleOffset), header.styleSize, &style)) {
        SetFailed(StatusBroken);
        return false;
    }
    if (!icc.isEmpty())
        m_document->SetICCProfile(VLCMSProfile::FromByteArray(icc));

    // The stored elements survive a save and reopen; the file's own times and
    // suffix are added as for every file read.
    QList<VLEXIFElement> elements = VLEXIFElement::FromRawDataList(exif);
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [](const VLEXIFElement& e) { return e.GetType() == VLEXIFElement::FileFormatType; }),
                   elements.end());
    AddFileExifElements(elements, m_fileName);
    m_document->SetExif(elements);

    if (!style.isEmpty()) {
        QDataStream stream(style);
        qint32 version = 0;
        stream >> version;
        // A style of another version is left out and the rest of the file still counts as read.
        // The same goes for a style whose fields are cut short below.
        if (version != 1) {
            VL_CODECS_DEBUG(QStringLiteral("Incompatible style version."));
            return true;
        }
        QString name, uid, text;
        qint8 enabled = 0;
        stream >> name >> uid >> enabled >> text;
        if (stream.status() != QDataStream::Ok)
            return true;
        KTStyleProxy* proxy = m_document->GetStyleProxy();
        if (!proxy) {
            VL_CODECS_DEBUG(QStringLiteral("Unexpected error."));
            SetFailed(StatusBroken);
            return false;
        }
        // The style is built from its serialized text first and then loaded into the document's
        // proxy. Name and UID are set on the proxy explicitly afterwards.
        KTStyle model(name, uid);
        model.Deserialize(text);
        proxy->LoadFromStyle(&model);
        proxy->SetStyleName(name);
        proxy->SetStyleUID(uid);
        m_document->SetStyleEnabled(enabled != 0);
    }
    return true;
}

// ---- meta block -------------------------------------------------------

int VLInternalReadProcessor::ActualIndex(int stored) const
{
    // Turns a layer index stored in the file into the index in this document. With 2 and 5 left
    // out, stored 1 stays 1, 3 becomes 2 and 6 becomes 4, while 5 itself gives -1. The list has to
    // be complete before the first entry is applied.
    int skippedBefore = 0;
    for (int skipped : m_skippedStored) {
        if (skipped == stored)
            return -1;
        if (skipped < stored)
            ++skippedBefore;
    }
    return stored - skippedBefore;
}

bool VLInternalReadProcessor::IsImageForm(const FileHeader& header) const
{
    // What the single-image writer makes: one raster layer block up to the
    // last byte, no layer style, no meta block.
    return m_metaAt < 0 && m_blocksEndAtEnd && m_blocksRead == 1 && header.styleSize == 0 &&
           m_blockLayersMade.size() == 1 && m_blockLayersMade.first() && m_document->GetLayerCount() == 2 &&
           m_document->GetLayerType(1) == KTDocumentInterface::RasterLayer;
}

bool VLInternalReadProcessor::ReadMetaBlock(QFile& file)
{
    // Every way out resumes blending (the caller's guard does it again
    // harmlessly).
    struct Resume
    {
        KTDocumentInterface* document;
        ~Resume() { document->SuspendBlending(false, true); }
    } resume{m_document};

    // A length that does not fit the file means that the trailer's place, counted back from the
    // end, cannot be relied on.
    if (m_metaAt < 0 || !m_metaReachesEnd) {
        VL_CODECS_DEBUG(QStringLiteral("The meta block is missing or cut."));
        return false;
    }
    // The trailer points back at the meta text just read past and closes
    // the file with the end marker.
    Trailer trailer;
    // The trailer has a fixed size and is found from the end of the file. It must lie behind the
    // start of the meta text and name that start; the bytes between the two are the text. The last
    // seek returns to the text for the read below.
    const qint64 trailerAt = file.size() - TrailerSize;
    if (trailerAt <= m_metaAt || !file.seek(trailerAt) || !trailer.Read(&file) ||
        trailer.cborPosition != quint64(m_metaAt) || !file.seek(m_metaAt)) {
        VL_CODECS_DEBUG(QStringLiteral("CBOR container error."));
        return false;
    }
    const QByteArray cbor = file.read(trailerAt - m_metaAt);
    QByteArray json;
    if (!UnwrapMetaCbor(cbor, &json))
        return false;
    if (!ParseMetaJson(m_meta, json)) {
        VL_CODECS_DEBUG(QStringLiteral("Meta data error."));
        return false;
    }
    // The checksum of the text is compared before an entry is applied, so a changed text leaves
    // the layers as the blocks made them.
    if (trailer.jsonCrc != m_meta.jsonCrc) {
        VL_CODECS_DEBUG(QStringLiteral("CRC error."));
        return false;
    }

    // Layers whose blocks were left out (an adjustment that is not
    // installed) shift every later layer: entries are mapped to the layers
    // actually made, and the entries of layers not made are dropped.
    int block = 0;
    // Groups (type 3), fill layers (type 4) and guides, which carry no LayerIndex, have no block
    // of their own. The remaining entries follow the blocks one to one: with layers made, not made
    // and made for the stored indexes 1, 2 and 3, index 2 is noted as skipped, and the entry for 3
    // later goes to layer 2.
    for (const QJsonValue& value : m_meta.layers) {
        const QJsonObject entry = value.toObject();
        const int type = entry.value(QStringLiteral("Type")).toInt();
        if (!entry.contains(QStringLiteral("LayerIndex")) || type == 3 || type == 4)
            continue;
        if (block < m_blockLayersMade.size() && !m_blockLayersMade[block])
            m_skippedStored.append(entry.value(QStringLiteral("LayerIndex")).toInt());
        ++block;
    }

    // Indexes are gathered while the entries insert groups and fill layers, and the clipping masks
    // are made in one call after all entries were applied.
    QList<uint> clipping;
    for (const QJsonValue& value : m_meta.layers)
        ApplyEntry(value.toObject(), clipping);
    m_document->CreateClippingMasks(clipping);
    // The version of the program that wrote the file is kept only when the file's format is newer
    // than the one known here.
    if (m_meta.formatVersion > MetaFormatVersion)
        m_appVersion = m_meta.appVersion;
    // This comes after the entries were applied. A mismatch speaks for a change in the blocks, so
    // the meta data stays in the document and the false result reports the damage.
    if (trailer.runningSum != m_runningSum) {
        VL_CODECS_DEBUG(QStringLiteral("Legacy CRC error."));
        return false;
    }
    // A changed end marker alone: the meta text, sound by its checksums, is
    // applied, and the file is still reported damaged.
    if (trailer.magic != Magic) {
        VL_CODECS_DEBUG(QStringLiteral("End marker error."));
        return false;
    }
    return true;
}

void VLInternalReadProcessor::ApplyEntry(const QJsonObject& entry, QList<uint>& clipping)
{
    if (entry.contains(QStringLiteral("LayerIndex"))) {
        const int actual = ActualIndex(entry.value(QStringLiteral("LayerIndex")).toInt());
        // Drops entries of layers that were not made, which map to -1, and entries for index 0.
        if (actual <= 0)
            return;
        const uint index = uint(actual);
        const int type = entry.value(QStringLiteral("Type")).toInt();
        if (type == 1) {
            // These settings were not in the text block. They are set together before the text is
            // drawn once more, or placed, at the end of this branch.
            m_document->SetLineSpacing(index, entry.value(QStringLiteral("LineSpacing")).toInt());
            // Letter spacing is fractional: it goes into the layer's font
            // rather than through the whole-number setter.
            QFont font = m_document->GetLayerFont(index);
            font.setLetterSpacing(QFont::AbsoluteSpacing, entry.value(QStringLiteral("LetterSpacing")).toDouble());
            m_document->SetLayerFont(index, font);
            m_document->SetHorizontalStretch(index, entry.value(QStringLiteral("HorizontalStretch")).toInt());
            m_document->SetVerticalStretch(index, entry.value(QStringLiteral("VerticalStretch")).toInt());
            QList<TextParagraphParams> paragraphs;
            for (const QJsonValue& p : entry.value(QStringLiteral("Paragraph")).toArray()) {
                const QJsonObject o = p.toObject();
                TextParagraphParams params;
                const int alignment = o.value(QStringLiteral("Alignment")).toInt();
                // An alignment of 0 or an absent one keeps the default of the parameters.
                if (alignment > 0)
                    params.alignment = alignment;
                params.leftIndent = o.value(QStringLiteral("LeftIndent")).toInt();
                params.rightIndent = o.value(QStringLiteral("RightIndent")).toInt();
                params.firstLineLeftIndent = o.value(QStringLiteral("FirstLineLeftIndent")).toInt();
                params.spaceBefore = o.value(QStringLiteral("SpaceBeforeParagraph")).toInt();
                params.spaceAfter = o.value(QStringLiteral("SpaceAfterParagraph")).toInt();
                paragraphs.append(params);
            }
            m_document->SetParagraphParams(index, paragraphs);
            m_document->SetTextArea(index, QRect(entry.value(QStringLiteral("TextAreaX")).toInt(),
                                                 entry.value(QStringLiteral("TextAreaY")).toInt(),
                                                 entry.value(QStringLiteral("TextAreaWidth")).toInt(),
                                                 entry.value(QStringLiteral("TextAreaHeight")).toInt()));
            // Kept pixels stay as they were saved; the layer is placed again
            // as a drawing would place it, which takes the area along.
            if (m_keptTextPixels.contains(m_document->GetLayerUID(index)))
                m_document->SetLayerPosition(index, m_document->GetLayerRect(index).topLeft());
            else
                RenderText(m_document, index);
        } else if (type == 3) {
            // A group or fill that fails is logged and does not stop the remaining entries. When
            // its mask could not be decoded, the status has been set on the way.
            if (!ApplyGroupEntry(entry, index))
                VL_CODECS_DEBUG(QStringLiteral("Read group error."));
        } else if (type == 4) {
            if (!ApplyFillEntry(entry, index))
                VL_CODECS_DEBUG(QStringLiteral("Read color fill layer data error."));
        }
        if (entry.value(QStringLiteral("ClippingMask")).toBool())
            clipping.append(index);
        // 0 stands for no group. Other values are stored indexes like LayerIndex and need the same
        // mapping, or a skipped layer below would send the layer into the wrong group. A group
        // that maps to nothing leaves the layer ungrouped.
        const int group = entry.value(QStringLiteral("GroupIndex")).toInt();
        if (group != 0) {
            const int actualGroup = ActualIndex(group);
            if (actualGroup > 0)
                m_document->SetLayerGroup(index, uint(actualGroup), false);
        }
        if (entry.contains(QStringLiteral("Color")))
            m_document->SetLayerColor(index, QColor(entry.value(QStringLiteral("Color")).toString()));
        return;
    }
    // A guide: restored when its line and a valid orientation are there; a
    // coordinate of 0 is an ordinary position.
    const int orientation = entry.value(QStringLiteral("Orientation")).toInt();
    // The keys are tested for presence because a missing number would read as 0 and place a guide
    // at the edge.
    const bool hasLine = entry.contains(QStringLiteral("X1")) && entry.contains(QStringLiteral("Y1")) &&
                         entry.contains(QStringLiteral("X2")) && entry.contains(QStringLiteral("Y2"));
    if (!hasLine || (orientation != Qt::Horizontal && orientation != Qt::Vertical))
        return;
    QColor color(QStringLiteral("#FF00FF"));
    if (entry.contains(QStringLiteral("ColorGuide")))
        color = QColor(entry.value(QStringLiteral("ColorGuide")).toString());
    m_document->CreateGuide(color,
                            QLineF(entry.value(QStringLiteral("X1")).toDouble(), entry.value(QStringLiteral("Y1")).toDouble(),
                                   entry.value(QStringLiteral("X2")).toDouble(), entry.value(QStringLiteral("Y2")).toDouble()),
                            Qt::Orientation(orientation));
}

bool VLInternalReadProcessor::ApplyGroupEntry(const QJsonObject& entry, uint index)
{
    const int mode = entry.value(QStringLiteral("Mode")).toInt();
    const double opacity = entry.value(QStringLiteral("Opacity")).toDouble();
    const QString name = entry.value(QStringLiteral("Name")).toString();
    // The group is created without members at its stored place. Layers join it through the
    // GroupIndex of their own entries.
    if (!m_document->CreateGroupFromLayers(name, mode, QColor(), opacity, {}, index))
        return false;
    m_document->SetLayerBlendMode(index, mode);
    m_document->SetLayerOpacity(index, opacity);
    m_document->SetLayerLocks(index, uint(entry.value(QStringLiteral("Locks")).toInt()));
    m_document->SetLayerVisibleQuiet(index, entry.value(QStringLiteral("Visibility")).toBool());
    m_document->SetGroupCollapsed(index, entry.value(QStringLiteral("Collapsed")).toBool());
    return ApplyMaskEntry(entry, index);
}

bool VLInternalReadProcessor::ApplyFillEntry(const QJsonObject& entry, uint index)
{
    // The default of -1 tells a missing key from type 0, the solid colour. Without it an entry
    // that lacks the type would become a white fill.
    const int fillType = entry.value(QStringLiteral("FillLayerType")).toInt(-1);
    const QString name = entry.value(QStringLiteral("Name")).toString();
    if (fillType == -1)
        return false;
    if (fillType == 0) {
        QColor color(Qt::white);
        if (entry.contains(QStringLiteral("SolidColorFillLayerColor")))
            color = QColor(entry.value(QStringLiteral("SolidColorFillLayerColor")).toString());
        m_document->InsertFillLayer(name, index, 0, new SolidColorFillLayerData(color));
    } else if (fillType == 1) {
        auto* gradient = new GradientFillLayerData;
        gradient->baseLine = QLineF(entry.value(QStringLiteral("GradientBaseLineX1")).toDouble(),
                                    entry.value(QStringLiteral("GradientBaseLineY1")).toDouble(),
                                    entry.value(QStringLiteral("GradientBaseLineX2")).toDouble(),
                                    entry.value(QStringLiteral("GradientBaseLineY2")).toDouble());
        gradient->additionalValue = entry.value(QStringLiteral("GradientAdditionalValue")).toInt();
        // Stops are bounded by the entry's own keys, whatever size it states.
        const int stops = qBound(0, entry.value(QStringLiteral("GradientSize")).toInt(), entry.size());
        // With GradientSize 5 in an entry of 30 keys, five stops are read. A stop without a colour
        // key is transparent, and one without a point lies at 0.
        for (int i = 0; i < stops; ++i) {
            const QString colorKey = QStringLiteral("GradientColor%0").arg(i);
            const QColor color = entry.contains(colorKey) ? QColor(entry.value(colorKey).toString()) : QColor(Qt::transparent);
            gradient->gradientStops.append({entry.value(QStringLiteral("GradientPoint%0").arg(i)).toDouble(), color});
        }
        gradient->gradientStyle = entry.value(QStringLiteral("GradientStyle")).toInt();
        gradient->gradientAngle = entry.value(QStringLiteral("GradientAngle")).toInt();
        gradient->gradientScale = entry.value(QStringLiteral("GradientScale")).toInt();
        gradient->gradientReverse = entry.value(QStringLiteral("GradientReverse")).toInt() != 0;
        gradient->gradientDrawOutside = entry.value(QStringLiteral("GradientDrawOutside")).toInt() != 0;
        m_document->InsertFillLayer(name, index, 1, gradient);
    } else {
        return true;
    }
    m_document->SetLayerBlendMode(index, entry.value(QStringLiteral("Mode")).toInt());
    m_document->SetLayerOpacity(index, entry.value(QStringLiteral("Opacity")).toDouble());
    m_document->SetLayerLocks(index, uint(entry.value(QStringLiteral("Locks")).toInt()));
    m_document->SetLayerVisibleQuiet(index, entry.value(QStringLiteral("Visibility")).toBool());
    return ApplyMaskEntry(entry, index);
}

bool VLInternalReadProcessor::ApplyMaskEntry(const QJsonObject& entry, uint index)
{
    // The size is stored as text. An absent value and the text 0 both convert to 0, so the text
    // itself is kept to tell no mask from an empty one.
    const QString stated = entry.value(QStringLiteral("MaskDataSize")).toString();
    const quint64 size = stated.toULongLong();
    VLImage<KTRGBA32i, 128, 128> image;
    if (size == 0) {
        // No size: no mask. The size 0 with the mask's settings: a mask
        // without pixels (a crop took them all), which still hides or shows
        // the layer outside them.
        if (stated != QLatin1String("0") || !entry.contains(QStringLiteral("MaskType")))
            return true;
    } else {
        QByteArray png = QByteArray::fromBase64(entry.value(QStringLiteral("MaskBlob")).toString().toLatin1());
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        // The stated size is cut to the bytes the base64 text really gave, so the decoder is not
        // asked to read past the buffer.
        if (!ReadRaster(&buffer, &image, qint64(qMin<quint64>(size, quint64(png.size()))))) {
            SetFailed(StatusBroken);
            return false;
        }
    }
    const QJsonValue linked = entry.value(QStringLiteral("MaskLinked"));
    m_document->CreateLayerMask(index, image, entry.value(QStringLiteral("MaskType")).toInt() != 0);
    m_document->SetMaskLinked(index, linked.toBool() || linked.toDouble() != 0.0);
    m_document->SetMaskEnabled(index, entry.value(QStringLiteral("MaskEnabled")).toBool());
    m_document->SetMaskPosition(index, QPoint(entry.value(QStringLiteral("MaskX")).toInt(),
                                              entry.value(QStringLiteral("MaskY")).toInt()));
    return true;
}

// ---- colour conversion ------------------------------------------------

void VLInternalReadProcessor::ConvertColors(const VLCMSProfile& target, bool convert)
{
    // Called as a step of its own after the read, once the target is settled, so it sets up a new
    // proxy over the same cancel flag.
    if (!m_document)
        return;
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(&proxy);
    ConvertToProfile(m_document, target, convert, &proxy);
}

void VLInternalReadProcessor::ConvertToProfile(KTDocumentInterface* document, const VLCMSProfile& target,
                                               bool convert, VLProgressProxy* proxy)
{
    // A reader given no working profile (the restore of backups) has no
    // profile to go to: the document keeps the one it was read with.
    if (target.IsEmpty())
        return;
    const VLCMSProfile from = document->GetICCProfile();
    // Without a wish to convert, without a source profile or between equal profiles, the target is
    // only assigned and the pixel values stay as they are.
    if (!convert || from.IsEmpty() || from == target) {
        document->SetICCProfile(target);
        return;
    }
    const VLCMSTransform transform(from, target);
    // Starts at 1 because index 0 is not one of the layers read from blocks. Raster and text
    // layers are handled; other kinds are passed over.
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        if (proxy && proxy->IsCanceled())
            break;
        const int kind = document->GetLayerType(int(i));
        if (kind == KTDocumentInterface::RasterLayer) {
            ConvertRasterLayer(document, i, from, target, proxy);
        } else if (kind == KTDocumentInterface::TextLayer) {
            // For text the brush colour is converted and the layer is drawn again from it, so its
            // pixels need no conversion of their own.
            QColor color = document->GetLayerTextBrush(i).color();
            transform(color);
            document->SetLayerTextBrush(i, QBrush(color));
            RenderText(document, i);
        }
    }
    document->SetICCProfile(target);
}

void VLInternalReadProcessor::ConvertRasterLayer(KTDocumentInterface* document, uint index, const VLCMSProfile& from,
                                                 const VLCMSProfile& to, VLProgressProxy* proxy)
{
    if (proxy) {
        proxy->ChangeStage(TrVelxRead("Raster conversion:"), -1);
        proxy->ChangeRange(0, 100);
        proxy->ChangeValue(0);
    }
    const VLCMSTransform transform(from, to);
    // Holds the layer for writing until this function returns, since the transform changes the
    // image in place through the pointer taken below.
    KTDocumentLayerLockerForWrite locker(document, index);
    VLImage<KTRGBA32i, 128, 128>* image = document->GetLayerImage(index);
    // A layer without an image or a transform that could not be made leaves the pixels unchanged.
    if (!image || transform.IsEmpty())
        return;
    // Rows finish on pool threads; the proxy is reached only from here.
    std::atomic<int> percent{0};
    transform.Apply(*image, QRect(), [&percent](int done, int total) {
        percent.store(total ? done * 100 / total : 100, std::memory_order_relaxed);
    });
    if (proxy)
        proxy->ChangeValue(100);
}

