#include "VLDodgePaintFunction.h"

#include "VLDodgeBurn.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"

#include <QMutex>

#include <algorithm>
#include <cstring>
#include <vector>

// The corrected pixels of one stroke, in blocks of Side x Side pixels of a
// grid laid from the source rectangle's top left corner (blocks at its
// right and bottom edges cut to it); a block is made whole by the first dab
// that reads any of its pixels. The changed areas merged while the stroke
// goes on leave the layer's own pixels as they were, so the blocks stay
// good to the stroke's end; they go once the stroke is recorded (and at
// the start of the next, for strokes that end otherwise).
struct VLDodgePaintFunction::Kept
{
    static constexpr int Side = 128;

    QMutex lock;
    KTDocumentInterface* source = nullptr;
    uint layer = 0;
    bool mask = false;
    QRect layerRect;
    int columns = 0;
    std::vector<std::vector<quint32>> blocks;

    void Clear()
    {
        source = nullptr;
        layerRect = QRect();
        columns = 0;
        blocks.clear();
        blocks.shrink_to_fit();
    }
    // Made for that source (the blocks let go when it is another).
    void Follow(KTDocumentInterface* from, uint index, bool readMask, const QRect& rect)
    {
        if (from == source && index == layer && readMask == mask && rect == layerRect)
            return;
        Clear();
        source = from;
        layer = index;
        mask = readMask;
        layerRect = rect;
        columns = (rect.width() + Side - 1) / Side;
        const int rows = (rect.height() + Side - 1) / Side;
        blocks.resize(std::size_t(columns) * std::size_t(rows));
    }
    // The block at column, row of the grid (layer rectangle's coordinates).
    QRect BlockRect(int column, int row) const
    {
        return QRect(column * Side, row * Side, Side, Side) & QRect(QPoint(0, 0), layerRect.size());
    }
};

VLDodgePaintFunction::VLDodgePaintFunction() = default;
VLDodgePaintFunction::~VLDodgePaintFunction() = default;

void VLDodgePaintFunction::SetStrength(int percent)
{
    m_exposure = std::clamp(percent, 0, 100);
}

void VLDodgePaintFunction::SetRange(int range)
{
    m_range = range >= 0 && range <= 2 ? range : 2;
}

void VLDodgePaintFunction::Rework(quint32* pixels, int width, int height) const
{
    // The table made once for the settings a thread last met, not for
    // every dab.
    struct Made
    {
        int exposure = -1;
        int range = -1;
        bool burn = false;
        VLToneCorrectionTable table;
    };
    thread_local Made made;
    if (made.exposure != m_exposure || made.range != m_range || made.burn != m_burn) {
        const double exposure = m_exposure / 100.0;
        if (m_burn)
            made.table = VLBurnCorrection(exposure, m_range);
        else
            made.table = VLDodgeCorrection(exposure, m_range);
        made.exposure = m_exposure;
        made.range = m_range;
        made.burn = m_burn;
    }
    DodgeBurnBlendRow(pixels, width * height, made.table);
}

void VLDodgePaintFunction::StrokeBegins()
{
    if (!m_kept)
        m_kept = std::make_unique<Kept>();
    QMutexLocker guard(&m_kept->lock);
    m_kept->Clear();
}

std::size_t VLDodgePaintFunction::KeptBytes() const
{
    if (!m_kept)
        return 0;
    QMutexLocker guard(&m_kept->lock);
    std::size_t bytes = 0;
    for (const std::vector<quint32>& block : m_kept->blocks)
        bytes += block.capacity() * sizeof(quint32);
    return bytes;
}

void VLDodgePaintFunction::StrokeRecorded()
{
    // Up to four bytes for every pixel the stroke crossed: not held while
    // no stroke needs them.
    if (!m_kept)
        return;
    QMutexLocker guard(&m_kept->lock);
    m_kept->Clear();
}

bool VLDodgePaintFunction::ReadReworked(KTDocumentInterface* source, uint layer, bool mask, const QRect& layerRect,
                                        const QRect& read, const QRect& target, quint32* pixels)
{
    Q_UNUSED(target);
    if (!m_kept)
        m_kept = std::make_unique<Kept>();
    Kept& kept = *m_kept;
    QMutexLocker guard(&kept.lock);
    kept.Follow(source, layer, mask, layerRect);
    // read in the layer rectangle's coordinates
    const QRect wanted = read.translated(-layerRect.topLeft());
    const int firstColumn = wanted.left() / Kept::Side;
    const int lastColumn = wanted.right() / Kept::Side;
    const int firstRow = wanted.top() / Kept::Side;
    const int lastRow = wanted.bottom() / Kept::Side;
    // The blocks not made yet, read and corrected under one lock.
    bool missing = false;
    for (int row = firstRow; row <= lastRow && !missing; ++row)
        for (int column = firstColumn; column <= lastColumn && !missing; ++column)
            missing = kept.blocks[std::size_t(row) * std::size_t(kept.columns) + std::size_t(column)].empty();
    if (missing) {
        KTDocumentLayerLockerForRead locker(source, layer);
        const VLImageRGBA32* image = mask ? source->GetLayerMask(layer) : source->GetLayerImage(layer);
        if (!image)
            return false;
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                std::vector<quint32>& block =
                    kept.blocks[std::size_t(row) * std::size_t(kept.columns) + std::size_t(column)];
                if (!block.empty())
                    continue;
                const QRect at = kept.BlockRect(column, row);
                block.resize(std::size_t(at.width()) * std::size_t(at.height()));
                const int bytes = at.width() * int(sizeof(KTRGBA32i));
                for (int y = 0; y < at.height(); ++y)
                    image->ReadLine(at.top() + y, at.left(),
                                    reinterpret_cast<KTRGBA32i*>(block.data() + std::size_t(y) * std::size_t(at.width())),
                                    bytes);
                // Pixel by pixel: the block's correction is the dab's.
                Rework(block.data(), at.width(), at.height());
            }
        }
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRect at = kept.BlockRect(column, row);
            const QRect part = at & wanted;
            const std::vector<quint32>& block =
                kept.blocks[std::size_t(row) * std::size_t(kept.columns) + std::size_t(column)];
            const std::size_t bytes = std::size_t(part.width()) * sizeof(quint32);
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::memcpy(pixels + std::size_t(y - wanted.top()) * std::size_t(wanted.width()) +
                                std::size_t(part.left() - wanted.left()),
                            block.data() + std::size_t(y - at.top()) * std::size_t(at.width()) +
                                std::size_t(part.left() - at.left()),
                            bytes);
        }
    }
    return true;
}
