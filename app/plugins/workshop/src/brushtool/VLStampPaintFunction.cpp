/*
 * Supplies the pixels a stamp dab paints with, taken at a fixed offset from the dab, and can blend
 * them into the layer being painted. A read of layer 0 is answered from a composite held for the
 * stroke when one fits; other reads go to the base class. With healing on, ReworkAt changes the
 * pixels that were read, in place, so that they suit what already lies under the dab.
 * SetSourceComposite starts the use of the held composite and StrokeRecorded ends it.
 */
#include "VLStampPaintFunction.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "VLHealingSolver.h"
#include "VLImage.h"

#include <algorithm>
#include <utility>
#include <vector>

VLStampPaintFunction::VLStampPaintFunction() = default;
VLStampPaintFunction::~VLStampPaintFunction() = default;

void VLStampPaintFunction::SetSourcePoint(const QPointF& point)
{
    m_sourcePoint = point;
}

void VLStampPaintFunction::SetAlignedOffset(const QPointF& point)
{
    m_alignedOffset = point;
}

void VLStampPaintFunction::SetSourceComposite(VLImageRGBA32 image)
{
    m_sourceComposite = std::move(image);
}

void VLStampPaintFunction::StrokeRecorded()
{
    // An empty image fails the test in ReadReworked, so later reads go to the base class until a
    // new composite is set.
    m_sourceComposite = VLImageRGBA32();
}

bool VLStampPaintFunction::ReadReworked(KTDocumentInterface* source, uint layer, bool mask, const QRect& layerRect,
                                        const QRect& read, const QRect& target, quint32* pixels)
{
    // Layer 0 is the canvas-sized composite: the copy composed at the press
    // stands in for it.
    if (layer != 0 || mask || m_sourceComposite.IsEmpty() || layerRect != QRect(QPoint(0, 0), m_sourceComposite.Size()))
        return VLSourceDabPaintFunction::ReadReworked(source, layer, mask, layerRect, read, target, pixels);
    const int readBytes = read.width() * int(sizeof(KTRGBA32i));
    // Rows are packed without padding, so row y starts at y * read.width() pixels in the buffer.
    for (int y = 0; y < read.height(); ++y)
        m_sourceComposite.ReadLine(read.top() - layerRect.top() + y, read.left() - layerRect.left(),
                                   reinterpret_cast<KTRGBA32i*>(pixels + std::size_t(y) * std::size_t(read.width())),
                                   readBytes);
    // This path bypasses the base class, so the rework has to be called here.
    ReworkAt(pixels, read.width(), read.height(), target);
    return true;
}

QPoint VLStampPaintFunction::ReadOffset() const
{
    // The difference is rounded to whole pixels: a source point at x 110 and an aligned offset of
    // 10.4 give 99.6, which becomes 100.
    return (m_sourcePoint - m_alignedOffset).toPoint();
}

bool VLStampPaintFunction::ReadsMask(KTDocumentInterface* source, uint layer) const
{
    return m_maskSelected && layer > 0 && source->HasLayerMask(layer);
}

void VLStampPaintFunction::ReworkAt(quint32* pixels, int width, int height, const QRect& target)
{
    Q_UNUSED(height);
    if (!m_heal || !m_document || m_layerIndex < 1)
        return;
    const uint index = uint(m_layerIndex);
    const bool mask = m_maskSelected;
    const QRect layerRect = mask ? m_document->GetMaskRect(index) : m_document->GetLayerRect(index);
    // Only the part of the dab on the layer is healed; pixels beyond it stay as they were read.
    const QRect part = target & layerRect;
    if (part.isEmpty())
        return;
    // The buffers keep their capacity between dabs, and each thread has its own.
    thread_local std::vector<quint32> under;
    thread_local std::vector<quint32> healed;
    under.resize(std::size_t(part.width()) * std::size_t(part.height()));
    healed.resize(under.size());
    {
        // The lock covers only the copy into under; the solving below works on that copy without
        // it.
        KTDocumentLayerLockerForRead locker(m_document, index);
        const VLImageRGBA32* image = mask ? m_document->GetLayerMask(index) : m_document->GetLayerImage(index);
        if (!image)
            return;
        const int bytes = part.width() * int(sizeof(KTRGBA32i));
        for (int y = 0; y < part.height(); ++y)
            image->ReadLine(part.top() - layerRect.top() + y, part.left() - layerRect.left(),
                            reinterpret_cast<KTRGBA32i*>(under.data() + std::size_t(y) * std::size_t(part.width())),
                            bytes);
    }
    // The buffer's first pixel belongs to target's top left corner. With target.left() at -3 and
    // part.left() at 0, each row starts 3 pixels in.
    quint32* source = pixels + std::size_t(part.top() - target.top()) * std::size_t(width) +
                      std::size_t(part.left() - target.left());
    thread_local std::vector<float> grid;
    thread_local std::vector<float> scratch;
    // The grid holds source minus what lies under it; Solve smooths that and AddBack applies it.
    // Solve takes the height before the width.
    VLHealing::Difference(source, width, under.data(), part.width(), part.width(), part.height(), grid);
    VLHealing::Solve(part.height(), part.width(), grid, scratch);
    // At the canvas edge the outermost row or column has no outside to
    // hold it: it repeats its inner neighbour.
    const QRect canvas(QPoint(0, 0), m_document->GetDocumentSize());
    // The grid has four floats per pixel, so a row of 5 pixels is 20 floats long.
    const std::size_t row = std::size_t(part.width()) * 4;
    // A single column has no inner neighbour to copy from.
    if (part.width() > 1) {
        for (int y = 0; y < part.height(); ++y) {
            float* line = grid.data() + std::size_t(y) * row;
            if (part.left() == canvas.left())
                std::copy(line + 4, line + 8, line);
            if (part.right() == canvas.right())
                std::copy(line + row - 8, line + row - 4, line + row - 4);
        }
    }
    // Running after the columns lets a corner take its value from the pixel diagonally inside it.
    if (part.height() > 1) {
        if (part.top() == canvas.top())
            std::copy(grid.begin() + std::ptrdiff_t(row), grid.begin() + std::ptrdiff_t(2 * row), grid.begin());
        if (part.bottom() == canvas.bottom())
            std::copy(grid.end() - std::ptrdiff_t(2 * row), grid.end() - std::ptrdiff_t(row), grid.end() - std::ptrdiff_t(row));
    }
    VLHealing::AddBack(source, width, grid, part.width(), part.height(), source, width);
}
