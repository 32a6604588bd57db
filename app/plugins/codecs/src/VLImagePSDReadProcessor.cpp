/*
 * Reads a PSD file into a document of 8-bit RGBA layers, or takes just its size or its thumbnail.
 * Read parses header, resources and layer section in one thread; ReadLayers then checks the
 * rectangles and the memory needed and starts a task per record. The tasks share a ReadState: one
 * at a time loads from the file, they convert pixels side by side, and they insert layers strictly
 * in file order. A file without layers gives one layer made from its merged image. The first
 * failure sets the status, a cancel replaces it, and the layers are blended only after a read
 * without either.
 */
#include "VLImagePSDReadProcessor.h"

#include "VLCodecsCommon.h"
#include "VLInternalReadProcessor.h"
#include "VLProgressProxy.h"
#include "psd/PsdChannels.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLParallel.h>

#include <QCoreApplication>
#include <QFile>
#include <QReadLocker>
#include <QThreadPool>
#include <QWriteLocker>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace {

QString TrPsd(const char* text)
{
    return QCoreApplication::translate("VLImagePSDReadProcessor", text);
}

// The document's layer blend modes the file's keys map to.
enum DocumentBlendMode : uint
{
    // The numbers are handed to the document as they are, so they must stay equal to its own mode
    // values.
    BlendNormal = 0,
    BlendMultiply = 1,
    BlendScreen = 2,
    BlendOverlay = 3,
    BlendDifference = 4,
    BlendExclusion = 5,
    BlendLighterColor = 6,
    BlendDarkerColor = 7,
    BlendSoftLight = 8,
    BlendHardLight = 9,
    BlendColorDodge = 10,
    BlendColorBurn = 11,
    BlendAddition = 12,
};

// The document's mode for a file mode; false for modes it has no
// counterpart of.
bool DocumentBlendModeOf(uint32_t mode, uint* out)
{
    // On false the output is left alone, so the normal mode set by InsertRecord stays in force.
    switch (mode) {
    case psd::NORMAL: *out = BlendNormal; return true;
    case psd::MULTIPLY: *out = BlendMultiply; return true;
    case psd::SCREEN: *out = BlendScreen; return true;
    case psd::OVERLAY: *out = BlendOverlay; return true;
    case psd::DIFFERENCE: *out = BlendDifference; return true;
    case psd::EXCLUSION: *out = BlendExclusion; return true;
    // The document's lighten and darken compare channel by channel, as the
    // file's do; lighter and darker colour take the nearest of them.
    case psd::LIGHTEN:
    case psd::LIGHTER_COLOR: *out = BlendLighterColor; return true;
    case psd::DARKEN:
    case psd::DARKER_COLOR: *out = BlendDarkerColor; return true;
    case psd::LINEAR_DODGE: *out = BlendAddition; return true;
    case psd::SOFT_LIGHT: *out = BlendSoftLight; return true;
    case psd::HARD_LIGHT: *out = BlendHardLight; return true;
    case psd::COLOR_DODGE: *out = BlendColorDodge; return true;
    case psd::COLOR_BURN: *out = BlendColorBurn; return true;
    default: return false;
    }
}

// The table is indexed by the kind, so its order must follow the parser's constants up to
// KindText. The names only go into debug messages.
const char* KindName(uint32_t kind)
{
    static const char* const names[] = {"ANY", "OPEN_FOLDER", "CLOSED_FOLDER", "SECTION_DIVIDER", "ADJUSTMENT",
                                        "FILL_LAYER", "TEXT"};
    return kind <= psd::KindText ? names[kind] : "Unhandled layer type";
}

// The composition mode of a mask's technical layer: the mask's alpha as grey.
constexpr int MaskToGreyComposeMode = 39;
// Each layer is inserted at the same index, and the calls that follow address it there. No other
// layer may go in before those are done, which the lock in HandleRecord sees to.
constexpr uint InsertIndex = 1;

// Samples of one plane at the file's depth, reduced to 8 bits: the high
// byte of 16-bit samples; 32-bit floating point samples clamped to 0..1.
struct PlaneReader
{
    const void* plane;
    uint32_t bits;
    // The index counts samples, not bytes. A 16-bit sample ABCD (hex) gives AB; a float of 0.5
    // gives 127.5, rounded to 128.
    uint8_t At(int64_t i) const
    {
        switch (bits) {
        case 8: return static_cast<const uint8_t*>(plane)[i];
        case 16: return uint8_t(static_cast<const uint16_t*>(plane)[i] >> 8);
        default: {
            float value;
            std::memcpy(&value, static_cast<const uint32_t*>(plane) + i, 4);
            // Written as a negation so that NaN ends up as 0 too; a plain test for value <= 0
            // would let it through to the rounding.
            if (!(value > 0.0f))
                return 0;
            return value >= 1.0f ? 255 : uint8_t(std::lround(value * 255.0f));
        }
        }
    }
};

// planes: red, green, blue and transparency (null when the file has none).
void FillFromPlanes(VLImage<KTRGBA32i, 128, 128>& image, const void* const (&planes)[4], uint32_t bits, int width,
                    int height)
{
    // The planes must hold width * height samples each, row after row without padding. Red, green
    // and blue must not be null; only transparency may be.
    const PlaneReader r{planes[0], bits}, g{planes[1], bits}, b{planes[2], bits}, a{planes[3], bits};
    std::vector<KTRGBA32i> row(static_cast<size_t>(width), KTRGBA32i());
    for (int y = 0; y < height; ++y) {
        const int64_t base = int64_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const int64_t i = base + x;
            const uint alpha = planes[3] ? a.At(i) : 255u;
            // Alpha goes into the highest byte, then red, green and blue; without a transparency
            // plane the pixel is opaque.
            row[size_t(x)] = KTRGBA32i(alpha << 24 | uint(r.At(i)) << 16 | uint(g.At(i)) << 8 | b.At(i));
        }
        image.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
    }
}

// For every record, in file order (bottom first): whether a group holding
// it is hidden. A group runs from its divider record up to its folder
// record; a divider without a folder above it closes nothing.
std::vector<bool> HiddenByGroups(const psd::LayerMaskSection& section)
{
    std::vector<bool> hidden(section.layerCount, false);
    std::vector<bool> groups; // visibility of the open groups, outermost first
    int hiddenGroups = 0;
    // Runs from the top record down, so a folder record comes before its content and the divider
    // after it. With records divider, layer, hidden folder (0, 1, 2), the folder opens a hidden
    // group at 2, the layer is marked at 1, and the divider closes the group at 0.
    for (uint32_t i = section.layerCount; i-- > 0;) {
        const psd::Layer& layer = section.layers[i];
        // Taken before the folder itself is opened, so a folder is marked only for the groups
        // around it.
        hidden[i] = hiddenGroups > 0;
        if (layer.kind == psd::KindOpenFolder || layer.kind == psd::KindClosedFolder) {
            groups.push_back(layer.visible);
            hiddenGroups += layer.visible ? 0 : 1;
        } else if (layer.kind == psd::KindSectionDivider && !groups.empty()) {
            hiddenGroups -= groups.back() ? 0 : 1;
            groups.pop_back();
        }
    }
    return hidden;
}

// The document's lock bits for a record's protection.
uint LocksOf(uint32_t protection)
{
    // The bits are independent: a value of 5 locks transparent pixels and position.
    uint locks = 0;
    if (protection & 1)
        locks |= KTDocumentInterface::FlagLockTransparentPixels;
    if (protection & 2)
        locks |= KTDocumentInterface::FlagLockImagePixels;
    if (protection & 4)
        locks |= KTDocumentInterface::FlagLockPosition;
    if (protection & 0x80000000u)
        locks |= KTDocumentInterface::FlagLockAll;
    return locks;
}

// The mask a record's layer gets: its pixel mask, else the rendering of its
// vector mask when the file holds one (planes are there once loaded).
const psd::LayerMask* MaskOf(const psd::Layer& record, bool loaded)
{
    // Before loading, a vector mask counts even without its plane, so that the memory check
    // includes it; after loading it counts only if there is a rendering to use.
    if (record.layerMask)
        return record.layerMask;
    return record.vectorMask && (record.vectorMask->plane || !loaded) ? record.vectorMask : nullptr;
}

bool DepthSupported(uint32_t bits)
{
    return bits == 8 || bits == 16 || bits == 32;
}

// Width or height of a rectangle from the file, in 64 bits.
int64_t Side(int32_t from, int32_t to)
{
    // The two ends of the 32-bit range are further apart than an int can hold, so the subtraction
    // is done in 64 bits.
    return int64_t(to) - int64_t(from);
}

bool SidesAcceptable(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int64_t w = Side(left, right);
    const int64_t h = Side(top, bottom);
    const int64_t max = KTDocumentInterface::MAX_DOC_DIMENSION;
    // A side of 0 is accepted, as empty layers and masks are normal; a right edge left of the left
    // one is not.
    return w >= 0 && h >= 0 && w <= max && h <= max;
}

} // namespace

// ---- shared state of one read ---------------------------------------------------

struct VLImagePSDReadProcessor::ReadState
{
    // Stays the first member: the file is built with its address, and as members are destroyed in
    // reverse order it outlives the file.
    psd::MallocAllocator allocator;
    psd::NativeFile file{&allocator};
    psd::FileHeader* header = nullptr;
    psd::LayerMaskSection* section = nullptr;
    // Hands out record numbers; a task learns its record only when it starts.
    std::atomic<int> next{0};
    // Records inserted or skipped; record i takes its turn when it is i.
    int done = 0;
    // Set by the first task that fails and looked at by the others, which then neither load nor
    // insert anything further.
    std::atomic<bool> error{false};
    int shift = 0;
    std::vector<bool> hiddenByGroup;
    // Two locks, so that one task can read the file while another inserts: this one covers the
    // file, orderMutex covers done and the changes to the document.
    std::mutex fileMutex;
    std::mutex orderMutex;
    std::condition_variable turn;

    // The tasks work on records of this section, so they must have ended by now; ReadLayers waits
    // for them before it returns.
    ~ReadState()
    {
        if (section)
            psd::DestroyLayerMaskSection(section, &allocator);
        if (header)
            psd::DestroyHeader(header, &allocator);
    }
};

// What PrepareRecord makes from a record without touching the document, so it can be done outside
// the order lock. A default one, with an empty image and no mask, is a valid result.
struct VLImagePSDReadProcessor::Prepared
{
    VLImage<KTRGBA32i, 128, 128> image;
    bool hasMask = false;
    VLImage<KTRGBA32i, 128, 128> mask;
    // Stays at the origin for a mask that covers the whole canvas.
    QPoint maskPosition;
    // The file's default colour: the canvas outside the mask's rectangle
    // shows the layer (255) or hides it (0).
    bool maskRevealsOutside = false;
    bool maskEnabled = true;
    bool damaged = false;
};

VLImagePSDReadProcessor::VLImagePSDReadProcessor(const QString& fileName, QObject* reader)
    : m_reader(reader), m_fileName(fileName)
{
    m_image.SetDPI(96);
    // Without a factory the document stays null; Read reports that as being out of memory.
    if (KTDocumentFactory* factory = KTDocumentFactory::Instance())
        m_document = factory->Create(KTDocumentInterface::RGBA32i);
}

VLImagePSDReadProcessor::~VLImagePSDReadProcessor()
{
    ReleaseDocument();
}

// The pointer is cleared even when the factory is already gone, so a second call does nothing.
void VLImagePSDReadProcessor::ReleaseDocument()
{
    if (m_document && KTDocumentFactory::Instance())
        KTDocumentFactory::Instance()->Release(m_document);
    m_document = nullptr;
}

// Passes ownership to the caller: the destructor finds a null pointer and releases nothing. A
// later Read on this object fails for want of a document.
KTDocumentInterface* VLImagePSDReadProcessor::TakeDocument()
{
    KTDocumentInterface* document = m_document;
    m_document = nullptr;
    return document;
}

// Sets both forms of the flag: the plain one is read under the lock here and by the progress
// proxy, the atomic one is what RebuildComposition takes.
void VLImagePSDReadProcessor::Cancel()
{
    QWriteLocker locker(&m_lock);
    m_cancelled = true;
    m_cancelledAtomic.store(true);
}

bool VLImagePSDReadProcessor::IsCancelled() const
{
    QReadLocker locker(&m_lock);
    return m_cancelled;
}

// Keeps the first failure, as later ones are mostly its consequences.
void VLImagePSDReadProcessor::Fail(int status)
{
    if (m_status == StatusOk)
        m_status = status;
}

void VLImagePSDReadProcessor::Connect(VLProgressProxy& proxy) const
{
    if (!m_reader)
        return;
    // Queued, because progress is reported from the pool's threads while the reader's signals are
    // to be delivered in its own thread.
    QObject::connect(&proxy, SIGNAL(RangeChanged(int, int)), m_reader, SIGNAL(ReadProgressRangeChanged(int, int)),
                     Qt::QueuedConnection);
    QObject::connect(&proxy, SIGNAL(ValueChanged(int)), m_reader, SIGNAL(ReadProgressChanged(int)),
                     Qt::QueuedConnection);
    QObject::connect(&proxy, SIGNAL(StageChanged(QString)), m_reader, SIGNAL(ProgressStageChanged(QString)),
                     Qt::QueuedConnection);
}

VLCMSProfile VLImagePSDReadProcessor::GetICCProfile() const
{
    return m_document ? m_document->GetICCProfile() : VLCMSProfile();
}

// Parses the header alone and needs no document. An invalid QSize tells of a file that cannot be
// opened or parsed.
QSize VLImagePSDReadProcessor::ReadImageSize(const QString& fileName)
{
    psd::MallocAllocator allocator;
    psd::NativeFile file(&allocator);
    if (!file.OpenRead(QFile::encodeName(fileName).constData()))
        return QSize();
    psd::FileHeader* header = psd::ParseHeader(&file, &allocator);
    if (!header)
        return QSize();
    // Clamped before the cast, since a larger unsigned value would turn into a negative size.
    const QSize size(int(std::min<uint32_t>(header->width, INT32_MAX)), int(std::min<uint32_t>(header->height, INT32_MAX)));
    psd::DestroyHeader(header, &allocator);
    return size;
}

bool VLImagePSDReadProcessor::ReadPreview()
{
    psd::MallocAllocator allocator;
    psd::NativeFile file(&allocator);
    if (!file.OpenRead(QFile::encodeName(m_fileName).constData())) {
        Fail(StatusMissing);
        return false;
    }
    psd::FileHeader* header = psd::ParseHeader(&file, &allocator);
    if (!header) {
        Fail(StatusBroken);
        return false;
    }
    bool ok = false;
    psd::ImageResources* resources = nullptr;
    // For other colour modes the resources stay null, which ends in the same unsupported status as
    // resources that cannot be parsed.
    if (header->colorMode == psd::ColorModeRGB)
        resources = psd::ParseImageResources(header, &file, &allocator);
    if (!resources) {
        Fail(StatusUnsupported);
    } else {
        ok = true;
        // A file without a thumbnail is still a success; the preview is then left as it was.
        if (const psd::Thumbnail* thumbnail = resources->thumbnail) {
            // The thumbnail is JPEG whatever its bytes claim: no other coder
            // gets to see them.
            try {
                m_preview = QImage::fromData(thumbnail->data, int(std::min<uint32_t>(thumbnail->dataLength, INT32_MAX)),
                                             "JPEG");
            } catch (const std::exception& e) {
                VL_CODECS_DEBUG(QString::fromLocal8Bit(e.what()));
                ok = false;
            }
        }
        psd::DestroyImageResources(resources, &allocator);
    }
    psd::DestroyHeader(header, &allocator);
    return ok;
}

void VLImagePSDReadProcessor::Read()
{
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(proxy);
    // Points to a local object, so it is valid only during this call and is cleared at the end,
    // also after an exception caught below.
    m_proxy = &proxy;
    try {
        // Lives inside the try block so that header, section and file are released on an exception
        // as well.
        ReadState state;
        if (!m_document) {
            Fail(StatusOutOfMemory);
        } else if (!state.file.OpenRead(QFile::encodeName(m_fileName).constData())) {
            Fail(StatusMissing);
        } else if (!(state.header = psd::ParseHeader(&state.file, &state.allocator))) {
            // The header is stored in the state by the condition itself; the tests after it rely
            // on its being set, so they cannot move ahead of it.
            Fail(StatusBroken);
        } else if (state.header->colorMode != psd::ColorModeRGB ||
                   state.header->width > KTDocumentInterface::MAX_DOC_DIMENSION ||
                   state.header->height > KTDocumentInterface::MAX_DOC_DIMENSION) {
            Fail(StatusUnsupported);
        } else if (state.header->width == 0 || state.header->height == 0) {
            Fail(StatusBroken);
        } else {
            m_document->SetDocumentSize(QSize(int(state.header->width), int(state.header->height)));
            psd::ImageResources* resources = psd::ParseImageResources(state.header, &state.file, &state.allocator);
            if (!resources) {
                Fail(StatusUnsupported);
            } else {
                // Without a profile this is an empty array, and the length in the resources is not
                // looked at.
                const QByteArray icc(reinterpret_cast<const char*>(resources->iccProfile),
                                     resources->iccProfile ? int(resources->iccProfileLength) : 0);
                m_document->SetICCProfile(VLCMSProfile::FromByteArray(icc));
                psd::DestroyImageResources(resources, &state.allocator);
                // A file without a layer and mask section is a flat picture:
                // its merged image is all there is.
                if (state.header->layerMaskInfo.length != 0) {
                    state.section = psd::ParseLayerMaskSection(state.header, &state.file, &state.allocator);
                    if (!state.section)
                        Fail(StatusUnsupported);
                    else if (state.section->damaged)
                        Fail(StatusBroken);
                }
            }
        }
        // Blending is held only while layers go in (ReadLayers takes it up
        // again on every way out).
        if (m_status == StatusOk)
            ReadLayers(state);
        // A cancel is assigned directly and not through Fail, so it replaces a failure recorded
        // before it.
        if (IsCancelled()) {
            m_status = StatusCancelled;
        } else if (state.error) {
            Fail(StatusBroken);
        } else if (m_status == StatusOk) {
            proxy.ChangeStage(TrPsd("Blending layers"), -1);
            proxy.ChangeRange(0, int(m_document->GetLayerCount()));
            proxy.ChangeValue(0);
            // A direct connection, because RebuildComposition keeps this thread busy and a queued
            // count would arrive only after the work is over. It is removed again before the proxy
            // goes out of scope.
            const QMetaObject::Connection counting = QObject::connect(
                m_document, &KTDocumentInterface::BlendingLayersCountChanged, &proxy, &VLProgressProxy::ChangeValue,
                Qt::DirectConnection);
            m_document->RebuildComposition(m_cancelledAtomic);
            QObject::disconnect(counting);
        }
    } catch (const std::exception& e) {
        VL_CODECS_DEBUG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        Fail(StatusBroken);
    }
    m_proxy = nullptr;
}

// Runs in the thread of Read and returns only when the tasks it started have ended. Failures
// before the tasks are reported through Fail, those inside them through state.error.
void VLImagePSDReadProcessor::ReadLayers(ReadState& state)
{
    const psd::FileHeader& header = *state.header;
    // Stands in where the file has no section, so the checks below need no null test. Past the
    // test for zero layers, the section is a real one.
    static const psd::LayerMaskSection noLayers;
    const psd::LayerMaskSection& section = state.section ? *state.section : noLayers;
    const int64_t canvas = int64_t(header.width) * header.height;
    // Every rectangle is checked before anything is sized from it.
    int64_t pixels = 2 * canvas;
    for (uint32_t i = 0; i < section.layerCount; ++i) {
        const psd::Layer& layer = section.layers[i];
        if (!SidesAcceptable(layer.left, layer.top, layer.right, layer.bottom)) {
            Fail(StatusBroken);
            return;
        }
        for (const psd::LayerMask* mask : {layer.layerMask, layer.vectorMask}) {
            if (mask && !SidesAcceptable(mask->left, mask->top, mask->right, mask->bottom)) {
                Fail(StatusBroken);
                return;
            }
        }
        // A record that holds no pixels costs nothing (it becomes an empty
        // layer), whatever rectangle it names; of the others only the part
        // the parser keeps is made.
        if ((layer.kind == psd::KindAny || layer.kind == psd::KindText) && !psd::HoldsNoPixels(&header, &layer)) {
            const psd::Area kept = psd::KeptArea(&header, layer.left, layer.top, layer.right, layer.bottom);
            pixels += kept.Width() * kept.Height();
        }
        // Counts the masks as PrepareRecord will make them: an empty rectangle there becomes a
        // mask as large as the canvas, so it is charged as one here.
        if (const psd::LayerMask* mask = MaskOf(layer, false)) {
            const psd::Area kept = psd::KeptArea(&header, mask->left, mask->top, mask->right, mask->bottom);
            const int64_t area = kept.Width() * kept.Height();
            pixels += area > 0 ? area : canvas;
        }
    }
    if (KTDocumentManager* manager = KTDocumentManager::Instance()) {
        // Four bytes a pixel: a canvas of 1000 x 1000 with one layer of 500 x 400 needs 2,000,000
        // + 200,000 pixels, or 8,800,000 bytes.
        if (pixels != 0 && !manager->CheckAvailableMemory(quint64(pixels) * 4)) {
            Fail(StatusOutOfMemory);
            return;
        }
    }
    state.shift = int(header.bitsPerChannel) - 8;
    if (section.layerCount == 0) {
        ReadMergedImage(state);
        return;
    }
    // Worked out before the tasks start, as they only read it and take no lock for that.
    state.hiddenByGroup = HiddenByGroups(section);

    m_proxy->ChangeStage(TrPsd("PSD data reading"), -1);
    m_document->SuspendBlending(true, true);
    // Turns blending on again however the function is left. It is declared before the pool and so
    // destroyed after it, when no task can still be inserting.
    struct Resume
    {
        KTDocumentInterface* document;
        ~Resume() { document->SuspendBlending(false, true); }
    } resume{m_document};

    // The records' own pool: a read running on the global pool must not wait
    // for tasks queued behind it there.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(2, VLProcessorCount()));
    std::vector<QFuture<void>> tasks;
    tasks.reserve(section.layerCount);
    // The lambda holds the state by reference, so this function may not return before the waits
    // below are through.
    for (uint32_t i = 0; i < section.layerCount; ++i)
        tasks.push_back(QtConcurrent::run(&pool, [this, &state] { HandleRecord(state); }));
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    pool.waitForDone();
}

void VLImagePSDReadProcessor::ReadMergedImage(ReadState& state)
{
    const psd::FileHeader& header = *state.header;
    // Red, green and blue; further channels of a file without layers are
    // saved selections, not transparency.
    void* planes[3] = {};
    const bool loaded = psd::LoadMergedImage(&header, &state.file, &state.allocator, 3, planes);
    if (loaded) {
        const int width = int(header.width), height = int(header.height);
        VLImage<KTRGBA32i, 128, 128> image(width, height, true);
        image.SetDPI(72);
        // The null in fourth place makes the picture opaque.
        FillFromPlanes(image, {planes[0], planes[1], planes[2], nullptr}, header.bitsPerChannel, width, height);
        if (!m_document->InsertLayerWithImage(QObject::tr("Background layer"), image, QPoint(), BlendNormal, 1.0,
                                              InsertIndex))
            Fail(StatusBroken);
    } else {
        Fail(StatusBroken);
    }
    // Reached on failure too, as some planes may have been loaded by then. The image does not
    // refer to them: its rows were built in a separate buffer.
    for (void* plane : planes)
        state.allocator.Free(plane);
}

void VLImagePSDReadProcessor::HandleRecord(ReadState& state)
{
    // The number is drawn when the task starts running, not when it is queued. So a task that
    // waits for its turn knows that the records before it are already held by running threads, and
    // the pool cannot fill up with waiters for a record still in the queue.
    const int index = state.next.fetch_add(1);
    psd::Layer& record = state.section->layers[index];
    {
        // Held for the loading only; the conversion below runs in parallel. The file has one read
        // position, so loads must not overlap.
        std::lock_guard<std::mutex> file(state.fileMutex);
        if (IsCancelled() || state.error) {
            // This way out does not raise done. The waiting tasks get away all the same, since
            // their condition also tests for cancel and error.
            state.turn.notify_all();
            return;
        }
        bool loaded = true;
        try {
            loaded = psd::LoadLayerChannels(state.header, &state.file, &state.allocator, &record);
        } catch (...) {
            // Whatever is thrown becomes the shared error, so that it does not leave the task and
            // the code below still wakes the others.
            loaded = false;
        }
        if (!loaded)
            state.error = true;
    }
    Prepared prepared;
    try {
        prepared = PrepareRecord(state, record);
    } catch (const std::exception& e) {
        VL_CODECS_DEBUG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        state.error = true;
    }
    std::unique_lock<std::mutex> order(state.orderMutex);
    // Record 3 waits here until 0, 1 and 2 have been inserted or skipped, even if it was ready
    // first. Cancel does not signal this condition itself; a waiter notices it when another record
    // ends and notifies.
    state.turn.wait(order, [&] { return state.done == index || IsCancelled() || state.error; });
    if (!IsCancelled() && !state.error) {
        try {
            // Called with the order lock held, so only one thread at a time changes the document.
            InsertRecord(state, record, prepared);
        } catch (const std::exception& e) {
            VL_CODECS_DEBUG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
            state.error = true;
        }
    }
    // Raised for skipped and failed records as well; if it were not, the record after a skipped
    // one would never get its turn.
    ++state.done;
    state.turn.notify_all();
}

// Runs in several threads at once: it reads the shared state and keeps its results in its own
// Prepared. It must not use the document.
VLImagePSDReadProcessor::Prepared VLImagePSDReadProcessor::PrepareRecord(const ReadState& state, psd::Layer& record)
{
    Prepared prepared;
    const uint32_t bits = state.header->bitsPerChannel;
    // InsertRecord makes the same test and skips such a record, so the empty result is never
    // inserted.
    if (!DepthSupported(bits))
        return prepared;
    if (record.kind == psd::KindAny) {
        const int width = int(Side(record.left, record.right));
        const int height = int(Side(record.top, record.bottom));
        const void* planes[4] = {};
        // Channel ids 0, 1 and 2 are red, green and blue, and -1 is transparency. Where an id
        // occurs twice, the first channel with a plane is used.
        const int16_t ids[4] = {0, 1, 2, -1};
        for (uint32_t c = 0; c < record.channelCount; ++c) {
            for (int k = 0; k < 4; ++k) {
                if (!planes[k] && record.channels[c].id == ids[k] && record.channels[c].plane)
                    planes[k] = record.channels[c].plane;
            }
        }
        // An empty rectangle leaves the image empty; the record still becomes a layer, which keeps
        // its name and settings.
        if (width > 0 && height > 0) {
            prepared.image = VLImage<KTRGBA32i, 128, 128>(width, height, true);
            prepared.image.SetDPI(72);
            // If even one colour is missing the layer is filled with opaque white, and its
            // transparency is not applied.
            if (!planes[0] || !planes[1] || !planes[2])
                prepared.image.Fill(KTRGBA32i(0xFFFFFFFFu));
            else
                FillFromPlanes(prepared.image, planes, bits, width, height);
        }
    }
    if (const psd::LayerMask* mask = MaskOf(record, true)) {
        prepared.hasMask = true;
        // The colour from the file is reduced to a yes or no at the middle: 127 hides the outside,
        // 128 reveals it.
        prepared.maskRevealsOutside = mask->defaultColor >= 128;
        prepared.maskEnabled = (mask->flags & psd::MaskDisabled) == 0;
        const int width = int(Side(mask->left, mask->right));
        const int height = int(Side(mask->top, mask->bottom));
        if (width <= 0 || height <= 0) {
            // An empty mask rectangle: the default colour over the whole
            // canvas (hide all or reveal all).
            prepared.mask = VLImage<KTRGBA32i, 128, 128>(int(state.header->width), int(state.header->height), true);
            // The mask's level is carried in alpha over white: 0 gives 00FFFFFF, 255 gives
            // FFFFFFFF. ApplyLayerMask picks the compose mode that turns it into grey.
            prepared.mask.Fill(KTRGBA32i(uint(mask->defaultColor) << 24 | 0x00FFFFFFu));
        } else {
            prepared.mask = VLImage<KTRGBA32i, 128, 128>(width, height, true);
            prepared.maskPosition = QPoint(mask->left, mask->top);
            const PlaneReader m{mask->plane, bits};
            std::vector<KTRGBA32i> row(static_cast<size_t>(width), KTRGBA32i());
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // A mask with a rectangle but no plane gets its default colour throughout.
                    const uint level = mask->plane ? m.At(int64_t(y) * width + x) : mask->defaultColor;
                    row[size_t(x)] = KTRGBA32i(level << 24 | 0x00FFFFFFu);
                }
                prepared.mask.WriteLine(y, 0, row.data(), int(row.size() * sizeof(KTRGBA32i)));
            }
        }
        prepared.mask.SetDPI(72);
    }
    return prepared;
}

// Expects its caller to hold the order lock and to have waited for its turn. Skipping a record
// logs it and goes on, while a layer the document refuses sets the error and ends the read.
void VLImagePSDReadProcessor::InsertRecord(ReadState& state, psd::Layer& record, Prepared& prepared)
{
    const QString name = record.unicodeName ? QString::fromUtf16(record.unicodeName)
                                            : QString::fromLatin1(record.name.c_str(), int(record.name.length));
    // Equals the record's number, because the caller waited until done had reached it.
    const int index = state.done;
    const int count = int(state.section->layerCount);
    // Counted from the record's start: record 3 of 8 reports 37, so the last one stays below 100.
    const auto progress = [&] { m_proxy->ChangeValue(count ? index * 100 / count : 100); };
    const auto skip = [&](const QString& message) {
        VL_CODECS_DEBUG(message);
        progress();
    };
    if (!DepthSupported(state.header->bitsPerChannel)) {
        skip(QStringLiteral("Unsupported channel depth [%1] layer name [%2]")
                 .arg(state.header->bitsPerChannel)
                 .arg(name));
        return;
    }
    bool inserted = false;
    switch (record.kind) {
    case psd::KindAny: {
        uint mode = BlendNormal;
        const uint32_t fileMode = psd::BlendModeOfKey(record.blendKey);
        if (!DocumentBlendModeOf(fileMode, &mode)) {
            VL_CODECS_DEBUG(QStringLiteral("Missing unsupported layer blend mode [%1] layer name [%2]")
                                .arg(QString::fromLatin1(psd::BlendModeName(fileMode)), name));
        }
        // Without layer effects, fill opacity dims the content as opacity does.
        const double fill = record.fillOpacity == 255 ? 1.0 : record.fillOpacity * (1.0 / 255);
        // Opacity and fill multiply: 128 and 128 give about 0.502 * 0.502 = 0.252. The full value
        // is treated apart so that it is exactly 1.
        const double opacity = (record.opacity == 255 ? 1.0 : record.opacity * (1.0 / 255)) * fill;
        inserted = m_document->InsertLayerWithImage(name, prepared.image, QPoint(record.left, record.top), mode,
                                                    opacity, InsertIndex);
        if (!inserted)
            VL_CODECS_DEBUG(QStringLiteral("Create layer [%1] error.").arg(name));
        break;
    }
    case psd::KindText:
        inserted = record.text && AddTextLayer(record, name, InsertIndex);
        if (!inserted)
            VL_CODECS_DEBUG(QStringLiteral("Create text layer [%1] error.").arg(name));
        break;
    case psd::KindAdjustment: {
        // A record without adjustment data is treated as an unknown type and is skipped below.
        const uint32_t type = record.adjustment ? record.adjustment->GetType() : uint32_t(psd::UNKNOWN_ADJ);
        const QString identifier = AdjustmentIdForType(type);
        VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
        // An adjustment the program does not have (or has not loaded) is
        // skipped, never inserted as an empty adjustment layer.
        if (identifier.isEmpty() || !manager || !manager->GetAdjustment(identifier)) {
            skip(QStringLiteral("Missing unsupported adjustment layer type [%1] layer name [%2]")
                     .arg(QString::fromLatin1(psd::AdjustmentTypeName(type)), name));
            return;
        }
        inserted = AddAdjustmentLayer(identifier, record, name, InsertIndex);
        if (!inserted)
            VL_CODECS_DEBUG(QStringLiteral("Create adjustment layer [%1] error.").arg(name));
        break;
    }
    // Folders, dividers and fill layers end here; the groups' visibility has already been worked
    // out by HiddenByGroups.
    default:
        skip(QStringLiteral("Missing unsupported layer type [%1] layer name [%2]")
                 .arg(QString::fromLatin1(KindName(record.kind)), name));
        return;
    }
    if (!inserted) {
        state.error = true;
        return;
    }
    // Groups are not kept: a layer inside a hidden group is hidden itself.
    m_document->SetLayerVisible(InsertIndex, record.visible && !state.hiddenByGroup[size_t(index)]);
    // Clipping value 1 ties the layer to the one below, which is already in the document as the
    // records come bottom first.
    if (record.clipping == 1)
        m_document->CreateClippingMasks({InsertIndex});
    progress();
    if (prepared.hasMask)
        ApplyLayerMask(state, prepared, name);
    // Locks last: they guard the layer against edits, the import's included.
    if (const uint locks = LocksOf(record.protection))
        m_document->SetLayerLocks(InsertIndex, locks);
}

// Needs the layer to be at InsertIndex already. The mask is created first, as its compose mode,
// position and state are set on it afterwards.
void VLImagePSDReadProcessor::ApplyLayerMask(ReadState& state, Prepared& prepared, const QString& name)
{
    if (m_document->CreateLayerMask(InsertIndex, prepared.mask, prepared.maskRevealsOutside)) {
        m_document->SetAdditionalMaskComposeMode(InsertIndex, MaskToGreyComposeMode);
        m_document->SetMaskPosition(InsertIndex, prepared.maskPosition);
        // A mask switched off in the file is kept and only disabled, so that it can be turned on
        // again.
        if (!prepared.maskEnabled)
            m_document->SetMaskEnabled(InsertIndex, false);
        return;
    }
    // A mask the document refuses is damage, not a user's cancel.
    VL_CODECS_DEBUG(QStringLiteral("Create layer mask [%1] error.").arg(name));
    state.error = true;
}

void VLImagePSDReadProcessor::ConvertToProfile(const VLCMSProfile& profile, bool convert)
{
    if (!m_document)
        return;
    // Uses a progress proxy of its own, since the one made in Read ended with that call; it shares
    // the same cancel flag.
    VLProgressProxy proxy(&m_lock, &m_cancelled);
    Connect(proxy);
    VLInternalReadProcessor::ConvertToProfile(m_document, profile, convert, &proxy);
}

// Without a document the stored image keeps what it held before.
void VLImagePSDReadProcessor::StoreFlattenedImage()
{
    if (m_document)
        m_image = m_document->GetFlattenedImage();
}

void VLImagePSDReadProcessor::RequestBlendAll()
{
    if (m_document)
        m_document->BlendAll();
}
