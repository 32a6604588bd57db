/*
 * Copies a document's state into plain values and names the first difference between two such
 * copies. Take settles pending opacity changes, then reads each layer's settings through the
 * getters and its pixels under a read lock, followed by channels, selection, paths and samplers.
 * Difference goes through them in the same order and checks the counts before it walks two lists
 * together. The blending functions at the end read the document's thread instead, which is no part
 * of a snapshot.
 */
#include "KestDocumentSnapshot.h"

// The document's blending thread is its child; its state is read for the
// tests of the commands that hold it back.
#include "KTBlendingThread.h"
#include "KTDocumentParamProxy.h"
#include "KTDocumentParamProxyObject.h"

#include <KTColorSampleModel.h>
#include <KTDocumentChannelLockerForRead.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentSelectionLockerForRead.h>
#include <KTPathsListModel.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>

#include <sstream>

namespace {

// Chooses the layers whose pixels Take copies. Groups and adjustment layers keep an empty image in
// the snapshot, so they are compared by their settings and mask alone.
bool HasOwnImage(int kind)
{
    return kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::TextLayer ||
           kind == KTDocumentInterface::ColorFillLayer;
}

std::string Rect(const QRect& rect)
{
    std::ostringstream out;
    // A 200 x 120 rectangle at (10, 20) reads "(10,20 200x120)".
    out << '(' << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height() << ')';
    return out.str();
}

// What the document's getters answer of the layer, each under its own lock.
void TakeProperties(KTDocumentInterface* document, uint i, KestLayerSnapshot& layer)
{
    // The caller must have set kind and hasMask in the snapshot already, as they decide which
    // getters are asked below.
    layer.blendMode = document->GetLayerBlendMode(i);
    layer.opacity = document->GetLayerOpacity(i);
    layer.visible = document->IsLayerVisible(i);
    layer.locks = document->GetLayerLocks(i);
    layer.colorLabel = document->GetLayerColor(i);
    // Without a mask the mask's flags say nothing: making one sets them.
    if (layer.hasMask) {
        layer.maskLinked = document->IsMaskLinked(i);
        layer.maskEnabled = document->IsMaskEnabled(i);
        document->GetMaskType(i, layer.maskType);
    }
    layer.clipping = document->IsClippingMask(i);
    layer.group = document->GetLayerGroup(i);
    layer.collapsed = document->IsGroupCollapsed(i);
    // Only the settings of the layer's own kind are read. The fields of the other kinds keep their
    // defaults and so compare equal.
    switch (layer.kind) {
    case KTDocumentInterface::TextLayer:
        layer.text = document->GetLayerText(i);
        layer.font = document->GetLayerFont(i);
        layer.brush = document->GetLayerTextBrush(i);
        layer.deformationStyle = document->GetDeformationStyle(i);
        layer.deformationOrientation = document->GetDeformationOrientation(i);
        layer.bend = document->GetDeformationBend(i);
        layer.hDistortion = document->GetDeformationHDistortion(i);
        layer.vDistortion = document->GetDeformationVDistortion(i);
        layer.renderMode = document->GetTextRenderMode(i);
        layer.lineSpacing = document->GetLineSpacing(i);
        layer.horizontalStretch = document->GetHorizontalStretch(i);
        layer.verticalStretch = document->GetVerticalStretch(i);
        layer.paragraphs = document->GetParagraphParams(i);
        // A null area (no text area) carries the layer's place, which says
        // nothing of it.
        layer.textArea = document->GetTextArea(i);
        // QRect::isNull looks only at the size, so a 0 x 0 area at (40, 150) is null yet unequal
        // to QRect(). Without the reset, two such areas at different places would count as a
        // difference.
        if (layer.textArea.isNull())
            layer.textArea = QRect();
        break;
    case KTDocumentInterface::AdjustmentLayer: {
        VLAdjustment* adjustment = nullptr;
        QString session;
        // The session blob is asked for by the identifier found here, so when one of the lookups
        // fails both fields stay empty.
        if (document->GetAdjustment(i, adjustment) && adjustment && document->GetAdjustmentID(i, session)) {
            layer.adjustment = adjustment->GetID();
            layer.session = adjustment->GetSessionBlob(session);
        }
        break;
    }
    case KTDocumentInterface::ColorFillLayer: {
        FillLayerDataBase* fill = nullptr;
        document->GetFillType(i, layer.fillType);
        // Only solid and gradient data are copied. For a fill of another class the snapshots can
        // differ in the fill type alone.
        if (document->GetFillData(i, fill)) {
            if (auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill))
                layer.fillColor = solid->color;
            else if (auto* gradient = dynamic_cast<GradientFillLayerData*>(fill))
                layer.gradient = *gradient;
        }
        break;
    }
    default:
        break;
    }
}

// The first property in which two snapshots of one layer differ; empty when
// none does.
std::string PropertyDifference(const KestLayerSnapshot& a, const KestLayerSnapshot& b)
{
    if (a.blendMode != b.blendMode)
        return "blend mode " + std::to_string(a.blendMode) + " vs " + std::to_string(b.blendMode);
    // The comparison is exact, but std::to_string prints six decimals, so 0.5 and 0.5000001 are
    // reported with the same text.
    if (a.opacity != b.opacity)
        return "opacity " + std::to_string(a.opacity) + " vs " + std::to_string(b.opacity);
    if (a.visible != b.visible)
        return "visibility";
    if (a.locks != b.locks)
        return "locks " + std::to_string(a.locks) + " vs " + std::to_string(b.locks);
    if (a.colorLabel != b.colorLabel)
        return "colour label " + a.colorLabel.name(QColor::HexArgb).toStdString() + " vs " +
               b.colorLabel.name(QColor::HexArgb).toStdString();
    if (a.maskLinked != b.maskLinked || a.maskEnabled != b.maskEnabled || a.maskType != b.maskType)
        return "mask link, state or type";
    if (a.clipping != b.clipping)
        return "clipping";
    // Two equal numbers in this message mean that the collapsed state is what differs.
    if (a.group != b.group || a.collapsed != b.collapsed)
        return "group " + std::to_string(a.group) + " vs " + std::to_string(b.group) + " or collapsed state";
    if (a.text != b.text || a.font != b.font || a.brush != b.brush)
        return "text, font or brush";
    if (a.deformationStyle != b.deformationStyle || a.deformationOrientation != b.deformationOrientation ||
        a.bend != b.bend || a.hDistortion != b.hDistortion || a.vDistortion != b.vDistortion)
        return "deformation";
    if (a.renderMode != b.renderMode || a.lineSpacing != b.lineSpacing || a.horizontalStretch != b.horizontalStretch ||
        a.verticalStretch != b.verticalStretch || a.paragraphs != b.paragraphs)
        return "text layout";
    if (a.textArea != b.textArea)
        return "text area " + Rect(a.textArea) + " vs " + Rect(b.textArea);
    if (a.adjustment != b.adjustment || a.session != b.session)
        return "adjustment session";
    if (a.fillType != b.fillType || a.fillColor != b.fillColor || !(a.gradient == b.gradient))
        return "fill";
    return std::string();
}

} // namespace

KestDocumentSnapshot KestDocumentSnapshot::Take(KTDocumentInterface* document)
{
    // Without this wait the opacity read below could still be the old value, and two snapshots of
    // one row would differ.
    KestSettleOpacity(document);
    KestDocumentSnapshot s;
    s.size = document->GetDocumentSize();
    s.dpi = document->GetDPI();
    // Starts at 1, so layer i of the document is layers[i - 1], and layer 0 is not part of a
    // snapshot.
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
        TakeProperties(document, i, layer);
        // The image pointers below are used only while this lock is held, and it ends with the
        // turn of the loop. A null pointer leaves the snapshot's image empty.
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
        // The inner block ends this lock before the geometry is asked for below.
        KTDocumentSelectionLockerForRead locker(document);
        s.selection = document->GetSelectionMask();
    }
    s.selectionGeometry = document->GetSelectionGeometry();
    s.hasSelection = document->HasSelection();
    // A document without this model gives empty lists.
    if (KTPathsListModel* paths = document->GetPathListModel()) {
        s.pathNames = paths->GetPathsNames();
        s.paths = paths->GetPaths();
    }
    if (KTColorSampleModel* samples = document->GetColorSamples()) {
        // A point and a format are appended for each row whatever the two getters return, so both
        // lists stay as long as the model.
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
    // The layer count is settled here, so the loop below can index o.layers with the same i. In
    // the messages the value of this snapshot stands left of "vs" and that of the other one right.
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
        // The list begins with layer 1 of the document, so layers[0] is reported as "layer 1".
        out << "layer " << i + 1 << ": ";
        if (a.kind != b.kind || a.name != b.name)
            return out.str() + "kind or name";
        // Comes before the pixels, so that a moved or resized layer is reported with its numbers
        // and not just as "pixels".
        if (a.rect != b.rect)
            return out.str() + "rect " + Rect(a.rect) + " vs " + Rect(b.rect);
        if (a.image != b.image)
            return out.str() + "pixels";
        // When only one of the two has a mask, the other's rectangle shows as (0,0 0x0).
        if (a.hasMask != b.hasMask || a.maskRect != b.maskRect)
            return out.str() + "mask rect " + Rect(a.maskRect) + " vs " + Rect(b.maskRect);
        if (a.mask != b.mask)
            return out.str() + "mask pixels";
        if (a.textTransformation != b.textTransformation || a.textPosition != b.textPosition)
            return out.str() + "text transformation or position";
        const std::string property = PropertyDifference(a, b);
        if (!property.empty())
            return out.str() + property;
        // Drops the prefix of a layer without differences; otherwise one in layer 3 would read
        // "layer 1: layer 2: layer 3: ".
        out.str(std::string());
    }
    // Checked before the loop, which indexes both lists with the same c. Channels are reported
    // from 0, unlike layers.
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

void KestSettleOpacity(KTDocumentInterface* document)
{
    // Without a proxy or worker there is nothing to wait for and the function returns at once. It
    // must not be called on the worker's own thread: a blocking queued call to the current thread
    // never returns.
    auto* proxy = document->findChild<KTDocumentParamProxy*>(QString(), Qt::FindDirectChildrenOnly);
    if (!proxy || !proxy->GetWorker())
        return;
    // The worker's events run in order: the first call waits for the batch
    // already asked for, the second for the one a batch in progress asks
    // for when values came in meanwhile.
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(proxy->GetWorker(), [] {}, Qt::BlockingQueuedConnection);
}

bool KestBlendingSuspended(KTDocumentInterface* document)
{
    auto* thread = document->findChild<KTBlendingThread*>(QString(), Qt::FindDirectChildrenOnly);
    // A document without a blending thread counts as not suspended.
    return thread && thread->IsSuspended();
}

QList<QRect> KestTakeBlendRequests(KTDocumentInterface* document)
{
    auto* thread = document->findChild<KTBlendingThread*>(QString(), Qt::FindDirectChildrenOnly);
    if (!thread)
        return {};
    // The list is taken before it is cleared, so asking twice in a row gives an empty second
    // answer unless requests came in between. A test can call this once to discard what its setup
    // posted.
    const QList<QRect> posted = thread->GetPostedRects();
    thread->ClearPostedRects();
    return posted;
}
