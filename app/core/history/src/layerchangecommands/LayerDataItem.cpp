/*
 * Copies a document's layer into a LayerDataItem, puts such a copy back as a new layer, and writes
 * or reads it as a stream. The item's kind steers this: it selects the insert function and the
 * record layout. Capture reads the settings through the document's getters first and copies pixels
 * last, under one lock. Insertion creates the layer, then restores mask, clipping and properties
 * in a set order. The Write and Read functions come in pairs that must name the same fields in the
 * same order, because nothing in the stream marks them.
 */
#include "LayerDataItem.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestRecordFields.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLStandInAdjustment.h>

namespace {

// The pixels of a layer and its mask, copied with shared tiles under the
// layer's read lock. Everything else of the layer is read before through the
// document's getters, which take that lock themselves: it is not recursive,
// and a second read lock would wait behind a writer waiting for the first.
void CopyPixels(KTDocumentInterface* document, unsigned int index, bool withImage, LayerDataItem& item)
{
    // item.hasMask must be set by now, as it decides whether the mask is copied. The lock lasts
    // until the function returns, so image and mask come from the same moment.
    KTDocumentLayerLockerForRead locker(document, index);
    if (withImage)
        if (const VLImageRGBA32* image = document->GetLayerImageForRead(index))
            item.layerImage = *image;
    if (item.hasMask)
        if (const VLImageRGBA32* mask = document->GetLayerMaskForRead(index))
            item.maskImage = *mask;
}

// Takes the kind, the fill type and a copy of the fill data. The kind is set once the fill type is
// known, so a layer whose type cannot be read leaves item.kind as it was.
void CaptureFill(unsigned int index, KTDocumentInterface* document, LayerDataItem& item)
{
    int fillType = -1;
    if (!document->GetFillType(index, fillType) || fillType == -1) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong color fill layer type. Unable to init data from document."));
        return;
    }
    item.kind = KTDocumentInterface::ColorFillLayer;
    item.fillType = fillType;
    FillLayerDataBase* fill = nullptr;
    if (!document->GetFillData(index, fill) || !fill) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong color fill layer id. Unable to init data from document."));
        return;
    }
    // The class of the fill data and its type number must agree, 0 with a solid colour and 1 with
    // a gradient; otherwise the item keeps the colour or gradient it had.
    if (auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill)) {
        if (fillType == 0)
            item.fillColor = solid->color;
    } else if (auto* gradient = dynamic_cast<GradientFillLayerData*>(fill)) {
        if (fillType == 1)
            item.gradient = *gradient;
    }
}

// The steps every kind takes after its layer exists, in the order the
// document needs them: the mask first (creating it enables it), then the
// clipping, the group (whose colour label a layer without one takes over)
// and the properties that override what those steps set.
void RestoreMask(KTDocumentInterface* document, const LayerDataItem& item)
{
    if (!item.hasMask)
        return;
    // CreateLayerMask takes no position, so the recorded one follows in a call of its own.
    document->CreateLayerMask(item.index, item.maskImage, item.maskType);
    document->SetMaskPosition(item.index, item.maskOffset);
}

void RestoreClipping(KTDocumentInterface* document, const LayerDataItem& item)
{
    if (item.clippingMask)
        document->CreateClippingMasks({item.index});
}

void RestoreProperties(KTDocumentInterface* document, const LayerDataItem& item)
{
    document->SetLayerGroup(item.index, item.group, false);
    document->SetLayerBlendMode(item.index, int(item.blendMode));
    document->SetLayerColor(item.index, item.colorLabel);
    document->SetLayerOpacity(item.index, item.opacity);
    document->SetLayerVisible(item.index, item.visible);
}

// Link and enabled state come after RestoreMask, since creating the mask would switch a disabled
// one on again. The pixels go in last.
void InsertRaster(KTDocumentInterface* document, const LayerDataItem& item)
{
    const unsigned int i = item.index;
    document->InsertLayer(item.name, i);
    // The offset was recorded as the layer's top-left corner, yet it is applied as a move, which
    // counts on a new layer starting at (0,0): a recorded (30,12) then ends at (30,12).
    document->TranslateLayer(i, item.layerOffset);
    // Moves the mask position for a layer without a mask as well. With a mask, RestoreMask then
    // sets the same position outright, so the move is not counted twice.
    document->TranslateMask(i, item.maskOffset);
    RestoreMask(document, item);
    RestoreClipping(document, item);
    RestoreProperties(document, item);
    document->SetMaskLinked(i, item.maskLinked);
    document->SetMaskEnabled(i, item.maskEnabled);
    document->SetLayerImage(i, item.layerImage);
}

// Brings back the stored pixels together with the text settings, so the layer has its image
// without being rendered here.
void InsertText(KTDocumentInterface* document, const LayerDataItem& item)
{
    const unsigned int i = item.index;
    document->InsertTextLayer(item.name, i);
    document->TranslateLayer(i, item.layerOffset);
    RestoreMask(document, item);
    RestoreClipping(document, item);
    RestoreProperties(document, item);
    document->SetMaskLinked(i, item.maskLinked);
    document->SetMaskEnabled(i, item.maskEnabled);
    document->SetLayerImage(i, item.layerImage);
    document->SetLayerText(i, item.text);
    document->SetLayerFont(i, item.font);
    document->SetLayerTextBrush(i, item.textBrush);
    document->SetTextPosition(i, item.textPosition);
    document->SetDeformationStyle(i, item.deformationStyle);
    document->SetDeformationOrientation(i, item.deformationOrientation);
    document->SetDeformationBend(i, item.deformationBend);
    document->SetDeformationHDistortion(i, item.deformationHDistortion);
    document->SetDeformationVDistortion(i, item.deformationVDistortion);
    document->SetTextTransformation(i, item.textTransformation);
    // Without these the text tool would render the restored layer anew in
    // another way than the pixels it brought back.
    document->SetTextRenderMode(i, item.renderMode);
    document->SetLineSpacing(i, item.lineSpacing);
    document->SetHorizontalStretch(i, item.horizontalStretch);
    document->SetVerticalStretch(i, item.verticalStretch);
    document->SetParagraphParams(i, item.paragraphs);
    document->SetTextArea(i, item.textArea);
}

void InsertAdjustment(KTDocumentInterface* document, const LayerDataItem& item)
{
    const unsigned int i = item.index;
    document->InsertAdjustmentLayer(item.name, i, item.adjustment);
    QString session;
    // The adjustment takes its settings under a session id, and the document can name the id of
    // this layer once it is inserted, so the blob is handed over after the insertion.
    if (item.adjustment && document->GetAdjustmentID(i, session))
        item.adjustment->SetSessionBlob(session, item.sessionBlob);
    // Enabled and link state are restored with a mask alone, matching the adjustment record, which
    // stores them just in that case.
    if (item.hasMask) {
        RestoreMask(document, item);
        document->SetMaskEnabled(i, item.maskEnabled);
        document->SetMaskLinked(i, item.maskLinked);
    }
    RestoreClipping(document, item);
    RestoreProperties(document, item);
}

// Creates the group with an empty member list: the members are not part of this item. Blend mode,
// label and opacity go in with the creation call, so RestoreProperties is not used; visibility and
// the enclosing group are set singly.
void InsertGroup(KTDocumentInterface* document, const LayerDataItem& item)
{
    const unsigned int i = item.index;
    document->CreateGroupFromLayers(item.name, int(item.blendMode), item.colorLabel, item.opacity, QList<uint>(), i);
    document->SetLayerVisible(i, item.visible);
    RestoreClipping(document, item);
    document->SetLayerGroup(i, item.group, false);
    document->TranslateMask(i, item.maskOffset);
    RestoreMask(document, item);
    document->SetMaskLinked(i, item.maskLinked);
    document->SetMaskEnabled(i, item.maskEnabled);
    RestoreClipping(document, item);
    document->SetGroupCollapsed(i, item.collapsed);
}

void InsertFill(KTDocumentInterface* document, const LayerDataItem& item)
{
    const unsigned int i = item.index;
    // The document gets newly made fill data built from the item's copy, so the item stays
    // unchanged and can be inserted again.
    if (item.fillType == 0) {
        document->InsertFillLayer(item.name, i, 0, new SolidColorFillLayerData(item.fillColor));
    } else if (item.fillType == 1) {
        document->InsertFillLayer(item.name, i, 1, new GradientFillLayerData(item.gradient));
    } else {
        KEST_LOG_DEBUG(QStringLiteral("Wrong color fill layer type."));
        // Leaves before the shared steps, which would otherwise change whatever layer already
        // stands at this index.
        return;
    }
    if (item.hasMask) {
        RestoreMask(document, item);
        document->SetMaskEnabled(i, item.maskEnabled);
        document->SetMaskLinked(i, item.maskLinked);
    }
    RestoreClipping(document, item);
    RestoreProperties(document, item);
    document->BlendRect(QRect());
}

// Turns a bool into an int so that the call picks the writer's int overload. Where the reader
// expects an unsigned value, the call sites wrap this in unsigned().
int Flag(bool value)
{
    return value ? 1 : 0;
}

// The sixteen values that raster and text records open with.
bool WritePixelLayer(IWriter* w, const LayerDataItem& item)
{
    // Mask offset and image are stored even without a mask, so the layout does not depend on
    // hasMask; adjustment records differ in this. ReadPixelLayer must take the values in the same
    // order, with the flags as int.
    return w->Write(item.name) && w->Write(item.layerOffset) && w->Write(item.layerImage) &&
           w->Write(item.maskOffset) && w->Write(item.maskImage) && w->Write(item.blendMode) &&
           KestWriteColor(w, item.colorLabel) && w->Write(item.opacity) && w->Write(Flag(item.visible)) &&
           w->Write(Flag(item.hasMask)) && w->Write(Flag(item.maskLinked)) && w->Write(Flag(item.maskEnabled)) &&
           w->Write(Flag(item.clippingMask)) && w->Write(item.group) && w->Write(item.reserved) &&
           w->Write(Flag(item.maskType));
}

// Counterpart of the flags written as unsigned; those written as a plain int go through
// KestReadFlag. On a failed read value stays unchanged.
bool ReadUnsignedFlag(IReader* r, bool& value)
{
    unsigned int stored = 0;
    if (!r->Read(stored))
        return false;
    value = stored != 0;
    return true;
}

bool ReadPixelLayer(IReader* r, LayerDataItem& item)
{
    return r->Read(item.name) && r->Read(item.layerOffset) && r->Read(item.layerImage) && r->Read(item.maskOffset) &&
           r->Read(item.maskImage) && r->Read(item.blendMode) && KestReadColor(r, item.colorLabel) &&
           r->Read(item.opacity) && KestReadFlag(r, item.visible) && KestReadFlag(r, item.hasMask) &&
           KestReadFlag(r, item.maskLinked) && KestReadFlag(r, item.maskEnabled) &&
           KestReadFlag(r, item.clippingMask) && r->Read(item.group) && r->Read(item.reserved) &&
           KestReadFlag(r, item.maskType);
}

bool WriteText(IWriter* w, const LayerDataItem& item)
{
    // The brush is reduced to its colour; ReadText makes a solid brush of it.
    const QColor brush = item.textBrush.color();
    // The font goes out twice: first as single values, then whole at the end. The bold value is
    // derived from the weight, where 57 still gives 0 and 58 gives 1; italic is 1 for an oblique
    // font too, as that is not StyleNormal either.
    bool ok = w->Write(item.text) && w->Write(item.font.family()) && w->Write(item.font.pointSize()) &&
              w->Write(item.font.weight()) && w->Write(unsigned(item.font.weight() > 57 ? 1 : 0)) &&
              w->Write(unsigned(item.font.style() != QFont::StyleNormal ? 1 : 0)) && w->Write(brush.red()) &&
              w->Write(brush.green()) && w->Write(brush.blue()) && w->Write(brush.alpha()) &&
              w->Write(item.textPosition) && w->Write(item.deformationStyle) &&
              w->Write(unsigned(item.deformationOrientation ? 1 : 0)) && w->Write(item.deformationBend) &&
              w->Write(item.deformationHDistortion) && w->Write(item.deformationVDistortion);
    // Sixteen doubles, row by row, widened from the matrix's floats, so nothing is lost when
    // ReadText narrows them again.
    for (int row = 0; ok && row < 4; ++row) {
        const QVector4D values = item.textTransformation.row(row);
        for (int column = 0; ok && column < 4; ++column)
            ok = w->Write(double(values[column]));
    }
    // The whole font (letter spacing, stretch, underline and the rest) and
    // the layout settings, so the layer renders again as it did.
    return ok && w->Write(item.font) && w->Write(item.renderMode) && w->Write(item.lineSpacing) &&
           w->Write(item.horizontalStretch) && w->Write(item.verticalStretch) && w->Write(item.textArea) &&
           KestWriteParagraphs(w, item.paragraphs);
}

bool ReadText(IReader* r, LayerDataItem& item)
{
    QString family;
    int pointSize = 0;
    int weight = 0;
    unsigned int bold = 0;
    unsigned int italic = 0;
    int red = 0, green = 0, blue = 0, alpha = 0;
    // weight is read to keep the stream in step; the font built below takes its weight from the
    // bold value.
    if (!r->Read(item.text) || !r->Read(family) || !r->Read(pointSize) || !r->Read(weight) || !r->Read(bold) ||
        !r->Read(italic) || !r->Read(red) || !r->Read(green) || !r->Read(blue) || !r->Read(alpha) ||
        !r->Read(item.textPosition) || !r->Read(item.deformationStyle) ||
        !ReadUnsignedFlag(r, item.deformationOrientation) || !r->Read(item.deformationBend) ||
        !r->Read(item.deformationHDistortion) || !r->Read(item.deformationVDistortion))
        return false;
    QFont font(family, -1, -1, false);
    // A font sized in pixels reports a point size of -1, and setPointSize wants a value above 0,
    // so the default size stays in that case.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    // Holds until the whole font is read further down, which replaces it.
    item.font = font;
    // The components are clamped, so a stored 300 becomes 255 and -5 becomes 0; QColor would treat
    // values outside 0 to 255 as an invalid colour.
    item.textBrush = QBrush(QColor(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255),
                                   qBound(0, alpha, 255)),
                            Qt::SolidPattern);
    QMatrix4x4 matrix;
    for (int row = 0; row < 4; ++row) {
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        for (double& value : values)
            if (!r->Read(value))
                return false;
        // Filled in the row order of WriteText; the item gets the matrix after the sixteenth value
        // was read, so a short stream leaves the item's transformation alone.
        matrix.setRow(row, QVector4D(float(values[0]), float(values[1]), float(values[2]), float(values[3])));
    }
    item.textTransformation = matrix;
    return r->Read(item.font) && r->Read(item.renderMode) && r->Read(item.lineSpacing) &&
           r->Read(item.horizontalStretch) && r->Read(item.verticalStretch) && r->Read(item.textArea) &&
           KestReadParagraphs(r, item.paragraphs);
}

// The raw transfer answers the byte count: success is exactly the blob's
// length, so an empty blob passes and a short or failed one does not.
bool WriteBlob(IWriter* w, const QByteArray& blob)
{
    return w->Write(int(blob.size())) && w->Write(blob.constData(), blob.size()) == blob.size();
}

bool ReadBlob(IReader* r, QByteArray& blob)
{
    int length = 0;
    // The 1 is the size of one element, a byte, just as the paragraph and stop readers pass the
    // smallest size of theirs.
    if (!r->ReadCount(length, 1))
        return false;
    // The buffer gets its full length first, since the raw read fills existing memory and does not
    // grow the array.
    blob = QByteArray(length, '\0');
    return r->Read(blob.data(), length) == length;
}

// Unlike the raster, group and fill records, this one holds the mask fields just when there is a
// mask, and it stores its flags as unsigned.
bool WriteAdjustment(IWriter* w, const LayerDataItem& item)
{
    bool ok = w->Write(item.name) && w->Write(item.opacity) && w->Write(item.blendMode) &&
              KestWriteColor(w, item.colorLabel) && w->Write(unsigned(Flag(item.visible))) &&
              w->Write(unsigned(Flag(item.hasMask)));
    // The link of the mask is kept too: the layer comes back as it was.
    if (ok && item.hasMask)
        ok = w->Write(item.maskImage) && w->Write(unsigned(Flag(item.maskEnabled))) &&
             w->Write(unsigned(Flag(item.maskType))) && w->Write(item.maskOffset) &&
             w->Write(unsigned(Flag(item.maskLinked)));
    const QString id = item.adjustment ? item.adjustment->GetID() : QString();
    return ok && w->Write(unsigned(Flag(item.clippingMask))) && w->Write(item.group) && w->Write(id) &&
           WriteBlob(w, item.sessionBlob);
}

bool ReadAdjustment(IReader* r, LayerDataItem& item)
{
    if (!r->Read(item.name) || !r->Read(item.opacity) || !r->Read(item.blendMode) ||
        !KestReadColor(r, item.colorLabel) || !ReadUnsignedFlag(r, item.visible) || !ReadUnsignedFlag(r, item.hasMask))
        return false;
    if (item.hasMask &&
        (!r->Read(item.maskImage) || !ReadUnsignedFlag(r, item.maskEnabled) || !ReadUnsignedFlag(r, item.maskType) ||
         !r->Read(item.maskOffset) || !ReadUnsignedFlag(r, item.maskLinked)))
        return false;
    QString id;
    if (!ReadUnsignedFlag(r, item.clippingMask) || !r->Read(item.group) || !r->Read(id))
        return false;
    item.adjustment = nullptr;
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        item.adjustment = manager->GetAdjustment(id);
    // An adjustment that is not installed (the layer came from a file) is
    // put back through its stand-in, which keeps the session data: without
    // it the layer came back empty and could no longer be saved.
    if (!item.adjustment && !id.isEmpty())
        item.adjustment = VLStandInAdjustment::For(id);
    // Read whether or not an adjustment was found, since the blob ends this block and mergeFlag
    // follows it in the stream.
    return ReadBlob(r, item.sessionBlob);
}

bool WriteGroup(IWriter* w, const LayerDataItem& item)
{
    // The mask's offset and image stand before hasMask here, so the reader takes them before it
    // knows whether there is a mask; they are therefore written in either case.
    return w->Write(item.name) && w->Write(item.blendMode) && KestWriteColor(w, item.colorLabel) &&
           w->Write(item.opacity) && w->Write(Flag(item.visible)) && w->Write(Flag(item.clippingMask)) &&
           w->Write(item.group) && w->Write(Flag(item.collapsed)) && w->Write(item.maskOffset) &&
           w->Write(item.maskImage) && w->Write(Flag(item.hasMask)) && w->Write(Flag(item.maskLinked)) &&
           w->Write(Flag(item.maskEnabled)) && w->Write(Flag(item.maskType));
}

bool ReadGroup(IReader* r, LayerDataItem& item)
{
    // Clipping, group and collapsed state come before the mask fields, an order different from the
    // raster record, so the two readers cannot replace each other.
    return r->Read(item.name) && r->Read(item.blendMode) && KestReadColor(r, item.colorLabel) &&
           r->Read(item.opacity) && KestReadFlag(r, item.visible) && KestReadFlag(r, item.clippingMask) &&
           r->Read(item.group) && KestReadFlag(r, item.collapsed) && r->Read(item.maskOffset) &&
           r->Read(item.maskImage) && KestReadFlag(r, item.hasMask) && KestReadFlag(r, item.maskLinked) &&
           KestReadFlag(r, item.maskEnabled) && KestReadFlag(r, item.maskType);
}

// A common part that ends with the fill type, then a tail that depends on it: one colour for 0,
// the gradient for 1, nothing for other values.
bool WriteFill(IWriter* w, const LayerDataItem& item)
{
    bool ok = w->Write(item.name) && w->Write(item.blendMode) && w->Write(item.maskOffset) &&
              w->Write(item.maskImage) && w->Write(Flag(item.maskType)) && KestWriteColor(w, item.colorLabel) &&
              w->Write(item.opacity) && w->Write(Flag(item.visible)) && w->Write(Flag(item.hasMask)) &&
              w->Write(Flag(item.maskLinked)) && w->Write(Flag(item.maskEnabled)) &&
              w->Write(Flag(item.clippingMask)) && w->Write(item.group) && w->Write(item.fillType);
    if (ok && item.fillType == 0)
        ok = KestWriteColor(w, item.fillColor);
    else if (ok && item.fillType == 1)
        ok = KestWriteGradientLine(w, item.gradient) && w->Write(item.gradientReserved) &&
             KestWriteGradientLook(w, item.gradient);
    return ok;
}

bool ReadFill(IReader* r, LayerDataItem& item)
{
    if (!r->Read(item.name) || !r->Read(item.blendMode) || !r->Read(item.maskOffset) || !r->Read(item.maskImage) ||
        !KestReadFlag(r, item.maskType) || !KestReadColor(r, item.colorLabel) || !r->Read(item.opacity) ||
        !KestReadFlag(r, item.visible) || !KestReadFlag(r, item.hasMask) || !KestReadFlag(r, item.maskLinked) ||
        !KestReadFlag(r, item.maskEnabled) || !KestReadFlag(r, item.clippingMask) || !r->Read(item.group) ||
        !r->Read(item.fillType))
        return false;
    // The fill type just read selects the tail, as in WriteFill. For a gradient, gradientReserved
    // must be read between line and look, or the fields after it would shift.
    if (item.fillType == 0)
        return KestReadColor(r, item.fillColor);
    if (item.fillType == 1)
        return KestReadGradientLine(r, item.gradient) && r->Read(item.gradientReserved) &&
               KestReadGradientLook(r, item.gradient);
    // Other types have no tail, so the record is complete here; InsertFill refuses them later.
    return true;
}

} // namespace

// Fills the item without clearing it first, so a field that the layer's kind does not use keeps
// its earlier value. What the kinds have in common comes first, then the switch adds the rest. The
// document is used untested and must not be null.
void InitLayerDataItem(unsigned int index, KTDocumentInterface* document, LayerDataItem& item)
{
    item.index = index;
    item.name = document->GetLayerName(index);
    item.blendMode = unsigned(document->GetLayerBlendMode(index));
    item.colorLabel = document->GetLayerColor(index);
    item.opacity = document->GetLayerOpacity(index);
    item.visible = document->IsLayerVisible(index);
    item.hasMask = document->HasLayerMask(index);
    // The corner is what is kept of the rectangle; the size comes back with the mask image.
    item.maskOffset = document->GetMaskRect(index).topLeft();
    item.maskEnabled = document->IsMaskEnabled(index);
    item.clippingMask = document->IsClippingMask(index);
    item.group = document->GetLayerGroup(index);
    item.maskLinked = document->IsMaskLinked(index);
    document->GetMaskType(index, item.maskType);
    item.reserved = 0;

    const int kind = document->GetLayerType(index);
    switch (kind) {
    case KTDocumentInterface::RasterLayer:
    case KTDocumentInterface::TextLayer:
        item.kind = unsigned(kind);
        item.layerOffset = document->GetLayerRect(index).topLeft();
        if (kind == KTDocumentInterface::TextLayer) {
            item.text = document->GetLayerText(index);
            item.font = document->GetLayerFont(index);
            item.textBrush = document->GetLayerTextBrush(index);
            item.textPosition = document->GetTextPosition(index);
            item.deformationStyle = document->GetDeformationStyle(index);
            item.deformationOrientation = document->GetDeformationOrientation(index);
            item.deformationBend = document->GetDeformationBend(index);
            item.deformationHDistortion = document->GetDeformationHDistortion(index);
            item.deformationVDistortion = document->GetDeformationVDistortion(index);
            item.textTransformation = document->GetTextTransformation(index);
            item.renderMode = document->GetTextRenderMode(index);
            item.lineSpacing = document->GetLineSpacing(index);
            item.horizontalStretch = document->GetHorizontalStretch(index);
            item.verticalStretch = document->GetVerticalStretch(index);
            item.paragraphs = document->GetParagraphParams(index);
            item.textArea = document->GetTextArea(index);
        }
        CopyPixels(document, index, true, item);
        break;
    case KTDocumentInterface::AdjustmentLayer: {
        item.kind = unsigned(kind);
        // Null first, so that a failed GetAdjustment cannot leave the pointer of an earlier
        // capture.
        item.adjustment = nullptr;
        document->GetAdjustment(index, item.adjustment);
        QString session;
        document->GetAdjustmentID(index, session);
        // The settings are fetched as a blob under this layer's session id. The id itself is not
        // kept, because InsertAdjustment asks the document for the id of the restored layer.
        item.sessionBlob = item.adjustment ? item.adjustment->GetSessionBlob(session) : QByteArray();
        CopyPixels(document, index, false, item);
        break;
    }
    case KTDocumentInterface::GroupLayer:
        item.kind = unsigned(kind);
        item.collapsed = document->IsGroupCollapsed(index);
        // Passing false leaves the group's image out, as it is a composite and not pixels of the
        // group's own; the mask is still copied.
        CopyPixels(document, index, false, item);
        break;
    case KTDocumentInterface::ColorFillLayer:
        // CaptureFill sets the kind itself; when it gives up, the mask pixels are still copied.
        CaptureFill(index, document, item);
        CopyPixels(document, index, false, item);
        break;
    default:
        break;
    }
}

// Chooses the insert function by kind; an unknown kind inserts nothing and reports nothing. The
// item is const throughout, so one record can serve repeated insertions.
void InsertLayerDataItem(KTDocumentInterface* document, const LayerDataItem& item)
{
    switch (item.kind) {
    case KTDocumentInterface::RasterLayer:
        InsertRaster(document, item);
        break;
    case KTDocumentInterface::TextLayer:
        InsertText(document, item);
        break;
    case KTDocumentInterface::AdjustmentLayer:
        InsertAdjustment(document, item);
        break;
    case KTDocumentInterface::GroupLayer:
        InsertGroup(document, item);
        break;
    case KTDocumentInterface::ColorFillLayer:
        InsertFill(document, item);
        break;
    default:
        break;
    }
}

bool WriteLayerDataItem(IWriter* writer, const LayerDataItem& item)
{
    // Index and kind open the record, so the reader knows the layout of the rest before it gets
    // there.
    bool ok = writer->Write(item.index) && writer->Write(item.kind);
    switch (item.kind) {
    case KTDocumentInterface::RasterLayer:
        ok = ok && WritePixelLayer(writer, item);
        break;
    case KTDocumentInterface::TextLayer:
        ok = ok && WritePixelLayer(writer, item) && WriteText(writer, item);
        break;
    case KTDocumentInterface::AdjustmentLayer:
        ok = ok && WriteAdjustment(writer, item);
        break;
    case KTDocumentInterface::GroupLayer:
        ok = ok && WriteGroup(writer, item);
        break;
    case KTDocumentInterface::ColorFillLayer:
        ok = ok && WriteFill(writer, item);
        break;
    // An unknown kind has no body: the record is then just index, kind and mergeFlag, and
    // ReadLayerDataItem expects the same.
    default:
        break;
    }
    return ok && writer->Write(unsigned(Flag(item.mergeFlag)));
}

bool ReadLayerDataItem(IReader* reader, LayerDataItem& item)
{
    // Starts from defaults, so fields the record does not hold, such as maskLinked of an
    // adjustment without a mask, do not carry over from an earlier read.
    item = LayerDataItem();
    bool ok = reader->Read(item.index) && reader->Read(item.kind);
    // If index or kind could not be read, ok is false and the branches read nothing further.
    switch (item.kind) {
    case KTDocumentInterface::RasterLayer:
        ok = ok && ReadPixelLayer(reader, item);
        break;
    case KTDocumentInterface::TextLayer:
        ok = ok && ReadPixelLayer(reader, item) && ReadText(reader, item);
        break;
    case KTDocumentInterface::AdjustmentLayer:
        ok = ok && ReadAdjustment(reader, item);
        break;
    case KTDocumentInterface::GroupLayer:
        ok = ok && ReadGroup(reader, item);
        break;
    case KTDocumentInterface::ColorFillLayer:
        ok = ok && ReadFill(reader, item);
        break;
    default:
        break;
    }
    return ok && ReadUnsignedFlag(reader, item.mergeFlag);
}
