#include "KestDocumentSnapshot.h"

// The document's blending thread is its child; its state is read for the
// tests of the commands that hold it back.
#include "KTBlendingThread.h"

#include <KTColorSampleModel.h>
#include <KTDocumentChannelLockerForRead.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentSelectionLockerForRead.h>
#include <KTPathsListModel.h>

#include <sstream>

namespace {

bool HasOwnImage(int kind)
{
    return kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::TextLayer ||
           kind == KTDocumentInterface::ColorFillLayer;
}

std::string Rect(const QRect& rect)
{
    std::ostringstream out;
    out << '(' << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height() << ')';
    return out.str();
}

} // namespace

KestDocumentSnapshot KestDocumentSnapshot::Take(KTDocumentInterface* document)
{
    KestDocumentSnapshot s;
    s.size = document->GetDocumentSize();
    s.dpi = document->GetDPI();
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        KestLayerSnapshot layer;
        layer.kind = document->GetLayerType(i);
        layer.name = document->GetLayerName(i);
        layer.rect = document->GetLayerRect(i);
        layer.hasMask = document->HasLayerMask(i);
        layer.maskRect = layer.hasMask ? document->GetMaskRect(i) : QRect();
        if (layer.kind == KTDocumentInterface::TextLayer) {
            layer.textTransformation = document->GetTextTransformation(i);
            layer.textPosition = document->GetTextPosition(i);
        }
        KTDocumentLayerLockerForRead locker(document, i);
        if (HasOwnImage(layer.kind))
            if (const VLImageRGBA32* image = document->GetLayerImageForRead(i))
                layer.image = *image;
        if (layer.hasMask)
            if (const VLImageRGBA32* mask = document->GetLayerMaskForRead(i))
                layer.mask = *mask;
        s.layers.append(layer);
    }
    for (uint c = 0; c < document->GetChannelCount(); ++c) {
        KestChannelSnapshot channel;
        channel.name = document->GetChannelName(c);
        channel.rect = document->GetChannelRect(c);
        KTDocumentChannelLockerForRead locker(document, c);
        if (const VLImageRGBA32* image = document->GetChannelImageForRead(c))
            channel.image = *image;
        s.channels.append(channel);
    }
    {
        KTDocumentSelectionLockerForRead locker(document);
        s.selection = document->GetSelectionMask();
    }
    s.selectionGeometry = document->GetSelectionGeometry();
    s.hasSelection = document->HasSelection();
    if (KTPathsListModel* paths = document->GetPathListModel()) {
        s.pathNames = paths->GetPathsNames();
        s.paths = paths->GetPaths();
    }
    if (KTColorSampleModel* samples = document->GetColorSamples()) {
        for (int row = 0; row < samples->rowCount(); ++row) {
            QPoint point;
            KTColorSampleModel::SampleFormat format = KTColorSampleModel::SampleRGB;
            samples->GetPoint(row, point);
            samples->GetDisplayFormat(row, format);
            s.samplePoints.append(point);
            s.sampleFormats.append(format);
        }
    }
    return s;
}

std::string KestDocumentSnapshot::Difference(const KestDocumentSnapshot& o) const
{
    std::ostringstream out;
    if (size != o.size)
        out << "canvas " << size.width() << 'x' << size.height() << " vs " << o.size.width() << 'x' << o.size.height();
    else if (dpi != o.dpi)
        out << "resolution " << dpi << " vs " << o.dpi;
    else if (layers.size() != o.layers.size())
        out << "layer count " << layers.size() << " vs " << o.layers.size();
    if (!out.str().empty())
        return out.str();
    for (int i = 0; i < layers.size(); ++i) {
        const KestLayerSnapshot& a = layers[i];
        const KestLayerSnapshot& b = o.layers[i];
        out << "layer " << i + 1 << ": ";
        if (a.kind != b.kind || a.name != b.name)
            return out.str() + "kind or name";
        if (a.rect != b.rect)
            return out.str() + "rect " + Rect(a.rect) + " vs " + Rect(b.rect);
        if (a.image != b.image)
            return out.str() + "pixels";
        if (a.hasMask != b.hasMask || a.maskRect != b.maskRect)
            return out.str() + "mask rect " + Rect(a.maskRect) + " vs " + Rect(b.maskRect);
        if (a.mask != b.mask)
            return out.str() + "mask pixels";
        if (a.textTransformation != b.textTransformation || a.textPosition != b.textPosition)
            return out.str() + "text transformation or position";
        out.str(std::string());
    }
    if (channels.size() != o.channels.size())
        return "channel count";
    for (int c = 0; c < channels.size(); ++c)
        if (channels[c].name != o.channels[c].name || channels[c].rect != o.channels[c].rect ||
            channels[c].image != o.channels[c].image)
            return "channel " + std::to_string(c);
    if (selection != o.selection || selectionGeometry != o.selectionGeometry || hasSelection != o.hasSelection)
        return "selection";
    if (pathNames != o.pathNames || paths != o.paths)
        return "paths";
    if (samplePoints != o.samplePoints || sampleFormats != o.sampleFormats)
        return "colour samples";
    return std::string();
}

bool KestBlendingSuspended(KTDocumentInterface* document)
{
    auto* thread = document->findChild<KTBlendingThread*>(QString(), Qt::FindDirectChildrenOnly);
    return thread && thread->IsSuspended();
}

QList<QRect> KestTakeBlendRequests(KTDocumentInterface* document)
{
    auto* thread = document->findChild<KTBlendingThread*>(QString(), Qt::FindDirectChildrenOnly);
    if (!thread)
        return {};
    const QList<QRect> posted = thread->GetPostedRects();
    thread->ClearPostedRects();
    return posted;
}
