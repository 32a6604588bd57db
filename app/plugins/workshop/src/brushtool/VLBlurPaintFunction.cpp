/*
 * Paints dabs made of a layer's own pixels instead of a colour: the pixels around a dab are copied
 * out, reworked, and laid through the dab's coverage onto the technical layer. PaintDab works out
 * the rectangles and drives the steps, ReadReworked fills and reworks the buffer, and the blur
 * supplies a box blur as the rework. The source's read lock is released before the target's write
 * lock is taken. Source and target are the same layer unless another source was set.
 */
#include "VLBlurPaintFunction.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "VLBoxBlurPixels.h"
#include "VLDabMask.h"
#include "VLImage.h"
#include "VLSourceOverRow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each thread has its own mask, which is reused from dab to dab, so its contents hold only until
// the next dab on that thread.
VLDabMask& SourceDabMask()
{
    thread_local VLDabMask mask;
    return mask;
}

} // namespace

VLSourceDabPaintFunction::VLSourceDabPaintFunction() = default;
VLSourceDabPaintFunction::~VLSourceDabPaintFunction() = default;

// Null means that the painted document is also the one read.
void VLSourceDabPaintFunction::SetSourceDocument(KTDocumentInterface* document)
{
    m_sourceDocument = document;
}

// A negative index means the painted layer. Zero is accepted as a source, while painting needs an
// index of at least 1.
void VLSourceDabPaintFunction::SetSourceLayer(int index)
{
    m_sourceLayer = index;
}

bool VLSourceDabPaintFunction::ReadsMask(KTDocumentInterface*, uint) const
{
    return m_maskSelected;
}

// The read rectangle must lie within the layer rectangle, since lines are addressed relative to
// the layer's corner. The buffer has to hold read width times height pixels, packed without gaps.
// The lock covers only the copying; the rework runs on the buffer after it is released. False
// means the layer had no image, and the buffer is then not filled.
bool VLSourceDabPaintFunction::ReadReworked(KTDocumentInterface* source, uint layer, bool mask, const QRect& layerRect,
                                            const QRect& read, const QRect& target, quint32* pixels)
{
    {
        KTDocumentLayerLockerForRead locker(source, layer);
        const VLImageRGBA32* image = mask ? source->GetLayerMask(layer) : source->GetLayerImage(layer);
        if (!image)
            return false;
        const int readBytes = read.width() * int(sizeof(KTRGBA32i));
        for (int y = 0; y < read.height(); ++y)
            image->ReadLine(read.top() - layerRect.top() + y, read.left() - layerRect.left(),
                            reinterpret_cast<KTRGBA32i*>(pixels + std::size_t(y) * std::size_t(read.width())),
                            readBytes);
    }
    ReworkAt(pixels, read.width(), read.height(), target);
    return true;
}

QRect VLSourceDabPaintFunction::PaintDab(IBrush* brush, const QPointF& point, int)
{
    KTDocumentInterface* source = m_sourceDocument ? m_sourceDocument : m_document;
    const int sourceLayer = m_sourceLayer >= 0 ? m_sourceLayer : m_layerIndex;
    if (!m_document || !source || m_layerIndex < 1 || sourceLayer < 0)
        return QRect();
    VLDabMask& mask = SourceDabMask();
    double opacity = 1.0;
    double flow = 1.0;
    if (!RenderDab(brush, point, mask, opacity, flow))
        return QRect();
    const int reach = std::max(0, Reach());
    const uint from = uint(sourceLayer);
    const bool readMask = ReadsMask(source, from);
    const QPoint offset = ReadOffset();
    // Rectangles are asked for before any lock is taken (their queries take
    // the layer's lock themselves).
    const QRect layerRect = readMask ? source->GetMaskRect(from) : source->GetLayerRect(from);
    const QRect dab = mask.Rect();
    // The dab is widened by the reach so that pixels at its rim find their neighbours, then moved
    // to the source and cut to the layer. With a reach of 5, a dab over x 0 to 19 asks for -5 to
    // 24; a layer starting at 0 leaves 0 to 24, which is 25 pixels a row.
    const QRect read = dab.adjusted(-reach, -reach, reach, reach).translated(offset) & layerRect;
    const uint index = uint(m_layerIndex);
    const QRect place =
        m_maskSelected ? m_document->GetAdditionalMaskRect(index) : m_document->GetAdditionalLayerRect(index);
    // Moving the read area back by the offset keeps painting to places that have a source pixel in
    // the buffer.
    const QRect paint = dab & place & read.translated(-offset);
    if (paint.isEmpty() || read.isEmpty())
        return QRect();
    // The pixels read, flat (one buffer per thread, kept between dabs).
    thread_local std::vector<quint32> pixels;
    pixels.resize(std::size_t(read.width()) * std::size_t(read.height()));
    if (!ReadReworked(source, from, readMask, layerRect, read, read.translated(-offset), pixels.data()))
        return QRect();

    VLImageRGBA32* target =
        m_maskSelected ? m_document->GetAdditionalMaskImage(index) : m_document->GetAdditionalLayerImage(index);
    if (!target)
        return QRect();
    // Opacity and flow become one level from 0 to 255: 0.5 and 0.5 give 0.25, which rounds to 64.
    const int level = int(std::lround(std::clamp(opacity * flow, 0.0, 1.0) * 255.0));
    if (m_maskSelected)
        m_document->LockAdditionalMaskForWrite(index);
    else
        m_document->LockAdditionalLayerForWrite(index);
    static_assert(sizeof(KTRGBA32i) == sizeof(quint32), "a pixel is one word");
    // Laid straight into the technical layer's tiles, run by run.
    for (int y = paint.top(); y <= paint.bottom(); ++y) {
        const quint8* coverage = mask.Row(y - dab.top()) + (paint.left() - dab.left());
        // Rows the dab does not cover are passed over before a tile is asked for writing.
        if (std::all_of(coverage, coverage + paint.width(), [](quint8 c) { return c == 0; }))
            continue;
        const quint32* reworked = pixels.data() + std::size_t(y + offset.y() - read.top()) * std::size_t(read.width()) +
                                  std::size_t(paint.left() + offset.x() - read.left());
        int x = paint.left() - place.left();
        int done = 0;
        while (done < paint.width()) {
            int run = 0;
            // A row may cross several tiles, so RowForWrite reports how many pixels can be written
            // from here; the last run is cut to the paint's edge.
            quint32* into = reinterpret_cast<quint32*>(target->RowForWrite(x, y - place.top(), &run));
            run = std::min(run, paint.width() - done);
            VLSourceOverRow(into, reworked + done, coverage + done, run, level);
            x += run;
            done += run;
        }
    }
    if (m_maskSelected)
        m_document->UnlockAdditionalMask(index);
    else
        m_document->UnlockAdditionalLayer(index);
    AddChanged(paint);
    return paint;
}

void VLBlurPaintFunction::SetStrength(int strength)
{
    m_strength = std::clamp(strength, 0, 255);
}

// Strength 0 blurs nothing; from 1 up the reach is 1 to 5 pixels. The division drops the
// remainder: 63 gives 1, 64 gives 2, 128 gives 3, and only 255 gives 5.
int VLBlurPaintFunction::KernelReach(int strength)
{
    strength = std::clamp(strength, 0, 255);
    return strength == 0 ? 0 : 1 + strength * 4 / 255;
}

void VLBlurPaintFunction::Rework(quint32* pixels, int width, int height) const
{
    BoxBlurStraightPixels(pixels, width, height, Reach());
}
