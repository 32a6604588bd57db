#include "VLBlurPaintFunction.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "VLConvolution.h"
#include "VLDabMask.h"
#include "VLImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

VLDabMask& SourceDabMask()
{
    thread_local VLDabMask mask;
    return mask;
}

// Straight-alpha source-over of colour at level k (0..1) onto under.
quint32 OverAtLevel(quint32 under, quint32 colour, double k)
{
    const double sa = double(colour >> 24) / 255.0 * k;
    const double ua = double(under >> 24) / 255.0;
    const double outA = sa + ua * (1.0 - sa);
    if (outA <= 0.0)
        return 0u;
    quint32 out = quint32(std::lround(outA * 255.0)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double s = double((colour >> shift) & 0xFF);
        const double u = double((under >> shift) & 0xFF);
        const double v = (s * sa + u * ua * (1.0 - sa)) / outA;
        out |= quint32(std::clamp(std::lround(v), 0L, 255L)) << shift;
    }
    return out;
}

} // namespace

VLSourceDabPaintFunction::VLSourceDabPaintFunction() = default;
VLSourceDabPaintFunction::~VLSourceDabPaintFunction() = default;

void VLSourceDabPaintFunction::SetSourceDocument(KTDocumentInterface* document)
{
    m_sourceDocument = document;
}

void VLSourceDabPaintFunction::SetSourceLayer(int index)
{
    m_sourceLayer = index;
}

QRect VLSourceDabPaintFunction::PaintDab(IBrush* brush, const QPointF& point, int)
{
    KTDocumentInterface* source = m_sourceDocument ? m_sourceDocument : m_document;
    const int sourceLayer = m_sourceLayer >= 1 ? m_sourceLayer : m_layerIndex;
    if (!m_document || !source || m_layerIndex < 1 || sourceLayer < 1)
        return QRect();
    VLDabMask& mask = SourceDabMask();
    double opacity = 1.0;
    double flow = 1.0;
    if (!RenderDab(brush, point, mask, opacity, flow))
        return QRect();
    const int reach = std::max(0, Reach());
    const uint from = uint(sourceLayer);
    // Rectangles are asked for before any lock is taken (their queries take
    // the layer's lock themselves).
    const QRect layerRect = m_maskSelected ? source->GetMaskRect(from) : source->GetLayerRect(from);
    const QRect dab = mask.Rect();
    const QRect read = dab.adjusted(-reach, -reach, reach, reach) & layerRect;
    const uint index = uint(m_layerIndex);
    const QRect place =
        m_maskSelected ? m_document->GetAdditionalMaskRect(index) : m_document->GetAdditionalLayerRect(index);
    const QRect paint = dab & layerRect & place;
    if (paint.isEmpty() || read.isEmpty())
        return QRect();
    VLImageRGBA32 pixels;
    {
        KTDocumentLayerLockerForRead locker(source, from);
        const VLImageRGBA32* image = m_maskSelected ? source->GetLayerMask(from) : source->GetLayerImage(from);
        if (!image)
            return QRect();
        pixels = image->Crop(read.translated(-layerRect.topLeft()));
    }
    Rework(pixels);

    VLImageRGBA32* target =
        m_maskSelected ? m_document->GetAdditionalMaskImage(index) : m_document->GetAdditionalLayerImage(index);
    if (!target)
        return QRect();
    const double level = opacity * flow / 255.0;
    thread_local std::vector<KTRGBA32i> reworked;
    thread_local std::vector<KTRGBA32i> row;
    reworked.resize(std::size_t(paint.width()));
    row.resize(std::size_t(paint.width()));
    const int bytes = paint.width() * int(sizeof(KTRGBA32i));
    if (m_maskSelected)
        m_document->LockAdditionalMaskForWrite(index);
    else
        m_document->LockAdditionalLayerForWrite(index);
    for (int y = paint.top(); y <= paint.bottom(); ++y) {
        const quint8* coverage = mask.Row(y - dab.top()) + (paint.left() - dab.left());
        if (std::all_of(coverage, coverage + paint.width(), [](quint8 c) { return c == 0; }))
            continue;
        pixels.ReadLine(y - read.top(), paint.left() - read.left(), reworked.data(), bytes);
        target->ReadLine(y - place.top(), paint.left() - place.left(), row.data(), bytes);
        for (int x = 0; x < paint.width(); ++x)
            if (coverage[x])
                row[std::size_t(x)].value =
                    OverAtLevel(row[std::size_t(x)].value, reworked[std::size_t(x)].value, coverage[x] * level);
        target->WriteLine(y - place.top(), paint.left() - place.left(), row.data(), bytes);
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

int VLBlurPaintFunction::KernelReach(int strength)
{
    strength = std::clamp(strength, 0, 255);
    return strength == 0 ? 0 : 1 + strength * 4 / 255;
}

void VLBlurPaintFunction::Rework(VLImageRGBA32& pixels) const
{
    const int reach = Reach();
    if (reach <= 0)
        return;
    VLIterativeConvolutionFast2D<VLImageRGBA32> blur(VLBlur::CreateSimpleBoxKernel(reach), pixels, QRect());
    blur.SetPremultiply(true);
    blur.Run(nullptr, {});
}
