// The meta text of a velx file: its JSON description of layers and guides
// and the CBOR frame around it.

#include "VLInternalFormat.h"

#include "VLCodecsCommon.h"

#include <FillLayerDataBase.h>
#include <GradientFillLayerData.h>
#include <GuideItem.h>
#include <KTDocumentInterface.h>
#include <Utils.h>
#include <VLCborSafeReader.h>

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QFont>
#include <QJsonObject>

namespace VLInternalFormat {

// Turns the layers and guides of a document into the JSON meta text of a velx file, and reads that
// text and its CBOR frame back. For writing, the entry functions first gather one JSON object per
// layer or guide in meta.layers, then BuildMetaJson serialises that array with the versions and
// stores the CRC, and WrapMetaCbor frames the bytes. Reading runs the other way: UnwrapMetaCbor
// yields the bytes and ParseMetaJson fills a MetaData from them. Entries added after BuildMetaJson
// are missing from the text it returned.
QString ColorText(const QColor& color)
{
    // Alpha comes first and is kept even when opaque: opaque red gives "#ffff0000",
    // Qt::transparent gives "#00000000". The default name format would drop it.
    return color.name(QColor::HexArgb).toLower();
}

// Expects meta.layers to be complete and overwrites the other three fields of meta. The format
// decides only the white space, but that is enough to change the CRC.
QByteArray BuildMetaJson(MetaData& meta, int formatVersion, QJsonDocument::JsonFormat format)
{
    meta.formatVersion = formatVersion;
    meta.appVersion = AppVersion;
    QJsonObject root;
    root.insert(QStringLiteral("FmtVersion"), meta.formatVersion);
    root.insert(QStringLiteral("AppVersion"), meta.appVersion);
    root.insert(QStringLiteral("Layers"), meta.layers);
    const QByteArray json = QJsonDocument(root).toJson(format);
    // Taken over the exact bytes returned, so the text must be stored as it is; serialising it
    // again in another format would no longer match.
    meta.jsonCrc = Utils::CRC32(0, json.constData(), size_t(json.size()));
    return json;
}

// The layers are taken over unchecked: only the top level is tested here, not the keys of the
// entries. An empty root leaves meta untouched, while a later failure leaves it partly filled, so
// the result has to be looked at before meta is used.
bool ParseMetaJson(MetaData& meta, const QByteArray& json)
{
    // Text that does not parse, and text whose top level is an array, both give an empty object
    // here and fail the same way as "{}".
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (root.isEmpty()) {
        VL_CODECS_DEBUG(QStringLiteral("JSON meta data is empty."));
        return false;
    }
    // toInt gives 0 for a missing key, a string or a fraction, which is why 0 counts as no version
    // in the final test.
    meta.formatVersion = root.value(QStringLiteral("FmtVersion")).toInt();
    meta.appVersion = root.value(QStringLiteral("AppVersion")).toString();
    const QJsonValue layers = root.value(QStringLiteral("Layers"));
    meta.layers = layers.toArray();
    // Computed from the bytes as they were read, not from the parsed object, so it is comparable
    // with the CRC that BuildMetaJson stored.
    meta.jsonCrc = Utils::CRC32(0, json.constData(), size_t(json.size()));
    // An empty list is what the writer gives a picture without layers above
    // the bottom one and without guides: a usable text with no entry.
    return meta.formatVersion != 0 && !meta.appVersion.isEmpty() && layers.isArray();
}

QByteArray WrapMetaCbor(const QByteArray& json)
{
    QByteArray cbor;
    QCborStreamWriter writer(&cbor);
    // Without a length the array is indefinite: one opening byte, the items, one closing byte. A
    // text of 300 bytes becomes 1 + 3 + 300 + 1 = 305 bytes, the 3 being the header of the byte
    // string.
    writer.startArray();
    // A QByteArray is written as a byte string, the one item type UnwrapMetaCbor takes the text
    // from; a QString would become a text string and be skipped there.
    writer.append(json);
    writer.endArray();
    return cbor;
}

namespace {

// Skips one item without letting the stream reader allocate what a crafted
// length claims (its own skipping reads strings whole).
bool SkipItem(QCborStreamReader& reader, qint64 total, int depth)
{
    // Bounds the recursion, as nesting costs a crafted file only a byte a level. Items directly in
    // the outer container have depth 0, so depth 64 still passes and an item at 65 fails the whole
    // frame.
    if (depth > 64)
        return false;
    if (reader.isString() || reader.isByteArray()) {
        QByteArray ignored;
        return VLCborSafeReader::ReadString(reader, total, &ignored);
    }
    if (reader.isContainer()) {
        if (!reader.enterContainer())
            return false;
        while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
            if (!SkipItem(reader, total, depth + 1))
                return false;
        }
        // Leaving moves the reader past the container in its parent; without it the caller's loop
        // would not reach the next sibling.
        return reader.lastError() == QCborError::NoError && reader.leaveContainer();
    }
    return reader.next();
}

} // namespace

// json must not be null. True does not promise a text: an empty container, or one that ends with
// another kind of item, gives true and an empty json, which ParseMetaJson then refuses.
bool UnwrapMetaCbor(const QByteArray& cbor, QByteArray* json)
{
    json->clear();
    QCborStreamReader reader(cbor);
    if (!reader.isArray() && !reader.isMap()) {
        VL_CODECS_DEBUG(QStringLiteral("CBOR container error."));
        return false;
    }
    if (!reader.enterContainer()) {
        VL_CODECS_DEBUG(QStringLiteral("Enter to CBOR container error."));
        return false;
    }
    // The last item counts; only a byte string carries the meta text.
    bool ok = true;
    while (ok && reader.lastError() == QCborError::NoError && reader.hasNext()) {
        if (reader.isByteArray()) {
            ok = VLCborSafeReader::ReadString(reader, cbor.size(), json);
        } else {
            // Drops the text of an earlier byte string: an array of a byte string and then the
            // number 5 ends with json empty.
            json->clear();
            ok = SkipItem(reader, cbor.size(), 0);
        }
    }
    // The tests run in this order so that the container is left only when its items were read
    // without error. json is cleared on failure so that no partly read text remains.
    if (!ok || reader.lastError() != QCborError::NoError || !reader.leaveContainer()) {
        json->clear();
        VL_CODECS_DEBUG(QStringLiteral("Leave from CBOR container error."));
        return false;
    }
    return true;
}

// ---- entries ----------------------------------------------------------

void AddCommonKeys(MetaData& meta, QJsonObject& entry, uint index, const KTDocumentInterface* document)
{
    entry.insert(QStringLiteral("LayerIndex"), int(index));
    entry.insert(QStringLiteral("ClippingMask"), document->IsClippingMask(index));
    // A layer without a label may hold an invalid colour (a group made with
    // none): written as transparent, the document's own "no label", not as
    // the opaque black an invalid colour's number reads as.
    const QColor label = document->GetLayerColor(index);
    entry.insert(QStringLiteral("Color"), ColorText(label.isValid() ? label : QColor(Qt::transparent)));
    entry.insert(QStringLiteral("GroupIndex"), int(document->GetLayerGroup(index)));
    // The array takes a copy of the entry, so this call has to come last: keys inserted into the
    // entry afterwards do not reach meta.
    meta.layers.append(entry);
}

// A plain layer's entry holds just the common keys and has no "Type", unlike text (1), group (3)
// and fill (4) entries.
void AddLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document)
{
    QJsonObject entry;
    AddCommonKeys(meta, entry, index, document);
}

void AddTextLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("Type"), 1);
    entry.insert(QStringLiteral("LineSpacing"), document->GetLineSpacing(index));
    entry.insert(QStringLiteral("LetterSpacing"), document->GetLayerFont(index).letterSpacing());
    entry.insert(QStringLiteral("HorizontalStretch"), document->GetHorizontalStretch(index));
    entry.insert(QStringLiteral("VerticalStretch"), document->GetVerticalStretch(index));
    // One object per paragraph, in the order the document gives them; without paragraphs the key
    // is still written, with an empty array.
    QJsonArray paragraphs;
    for (const TextParagraphParams& p : document->GetParagraphParams(index)) {
        QJsonObject paragraph;
        paragraph.insert(QStringLiteral("Alignment"), p.alignment);
        paragraph.insert(QStringLiteral("LeftIndent"), p.leftIndent);
        paragraph.insert(QStringLiteral("RightIndent"), p.rightIndent);
        paragraph.insert(QStringLiteral("FirstLineLeftIndent"), p.firstLineLeftIndent);
        paragraph.insert(QStringLiteral("SpaceBeforeParagraph"), p.spaceBefore);
        paragraph.insert(QStringLiteral("SpaceAfterParagraph"), p.spaceAfter);
        paragraphs.append(paragraph);
    }
    entry.insert(QStringLiteral("Paragraph"), paragraphs);
    const QRect area = document->GetTextArea(index);
    entry.insert(QStringLiteral("TextAreaX"), area.x());
    entry.insert(QStringLiteral("TextAreaY"), area.y());
    entry.insert(QStringLiteral("TextAreaWidth"), area.width());
    entry.insert(QStringLiteral("TextAreaHeight"), area.height());
    AddCommonKeys(meta, entry, index, document);
}

namespace {

// Blend mode, opacity, locks, visibility and name of a group or fill entry.
void AddLayerKeys(QJsonObject& entry, uint index, const KTDocumentInterface* document)
{
    // LayerHeader has fields for these values, but its kinds are raster, text and adjustment, so
    // groups and fills carry them in the JSON.
    entry.insert(QStringLiteral("Mode"), document->GetLayerBlendMode(index));
    entry.insert(QStringLiteral("Opacity"), document->GetLayerOpacity(index));
    entry.insert(QStringLiteral("Locks"), int(document->GetLayerLocks(index)));
    entry.insert(QStringLiteral("Visibility"), document->IsLayerVisible(index));
    entry.insert(QStringLiteral("Name"), document->GetLayerName(index));
}

// A mask without pixels (a crop took them all) keeps its keys with the
// size 0: outside its pixels a mask still hides or shows the layer.
void AddMaskKeys(QJsonObject& entry, bool hasMask, const MaskHeader& mask, const QByteArray& maskPng)
{
    if (!hasMask && maskPng.isEmpty())
        return;
    entry.insert(QStringLiteral("MaskX"), mask.x);
    entry.insert(QStringLiteral("MaskY"), mask.y);
    entry.insert(QStringLiteral("MaskType"), int(mask.maskType));
    // Written as the number 0 or 1, while "MaskEnabled" is a JSON boolean. The two need different
    // conversions on reading, since toInt on a boolean returns its default.
    entry.insert(QStringLiteral("MaskLinked"), mask.linked ? 1 : 0);
    entry.insert(QStringLiteral("MaskEnabled"), mask.enabled != 0);
    // The size of the PNG itself, as decimal text, not that of its Base64 form: a PNG of 300 bytes
    // gives "300" beside a blob of 400 characters.
    entry.insert(QStringLiteral("MaskDataSize"), QString::number(maskPng.size()));
    entry.insert(QStringLiteral("MaskBlob"), QString::fromLatin1(maskPng.toBase64()));
}

void AddGradientKeys(QJsonObject& entry, const GradientFillLayerData& gradient)
{
    // The stops are numbered from 0 up to this count less one: two stops give GradientPoint0,
    // GradientColor0, GradientPoint1 and GradientColor1. Their order rests on the number in the
    // key, as the object sorts its keys as text and puts GradientPoint10 before GradientPoint2.
    entry.insert(QStringLiteral("GradientSize"), gradient.gradientStops.size());
    for (int i = 0; i < gradient.gradientStops.size(); ++i) {
        entry.insert(QStringLiteral("GradientPoint%0").arg(i), gradient.gradientStops[i].first);
        entry.insert(QStringLiteral("GradientColor%0").arg(i), ColorText(gradient.gradientStops[i].second));
    }
    entry.insert(QStringLiteral("GradientBaseLineX1"), gradient.baseLine.x1());
    entry.insert(QStringLiteral("GradientBaseLineY1"), gradient.baseLine.y1());
    entry.insert(QStringLiteral("GradientBaseLineX2"), gradient.baseLine.x2());
    entry.insert(QStringLiteral("GradientBaseLineY2"), gradient.baseLine.y2());
    entry.insert(QStringLiteral("GradientAdditionalValue"), gradient.additionalValue);
    entry.insert(QStringLiteral("GradientStyle"), gradient.gradientStyle);
    entry.insert(QStringLiteral("GradientAngle"), gradient.gradientAngle);
    entry.insert(QStringLiteral("GradientScale"), gradient.gradientScale);
    entry.insert(QStringLiteral("GradientReverse"), gradient.gradientReverse ? 1 : 0);
    entry.insert(QStringLiteral("GradientDrawOutside"), gradient.gradientDrawOutside ? 1 : 0);
}

} // namespace

void AddGroupLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document, const MaskHeader& mask,
                        const QByteArray& maskPng)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("Type"), 3);
    AddLayerKeys(entry, index, document);
    entry.insert(QStringLiteral("Collapsed"), document->IsGroupCollapsed(index));
    AddMaskKeys(entry, document->HasLayerMask(index), mask, maskPng);
    AddCommonKeys(meta, entry, index, document);
}

void AddFillLayerEntry(MetaData& meta, uint index, const KTDocumentInterface* document, const MaskHeader& mask,
                       const QByteArray& maskPng)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("Type"), 4);
    AddLayerKeys(entry, index, document);
    // Stays -1 if the document sets no type; neither fill branch then matches, and the entry
    // carries -1 without fill keys.
    int fillType = -1;
    document->GetFillType(index, fillType);
    entry.insert(QStringLiteral("FillLayerType"), fillType);
    FillLayerDataBase* data = nullptr;
    // Missing fill data is logged but does not drop the layer: its entry is still appended, with
    // mask and common keys but without colour or gradient.
    if (!document->GetFillData(index, data) || !data) {
        VL_CODECS_DEBUG(QStringLiteral("Wrong color fill layer id. Unable to init data from document."));
    } else if (fillType == 0) {
        QColor color;
        document->GetFillColor(index, color);
        entry.insert(QStringLiteral("SolidColorFillLayerColor"), ColorText(color));
    } else if (fillType == 1) {
        // The cast checks that the data really is a gradient; if it is not, the gradient keys are
        // left out and the entry still says type 1.
        if (const auto* gradient = dynamic_cast<const GradientFillLayerData*>(data))
            AddGradientKeys(entry, *gradient);
    }
    AddMaskKeys(entry, document->HasLayerMask(index), mask, maskPng);
    AddCommonKeys(meta, entry, index, document);
}

void AddGuideEntry(MetaData& meta, const GuideItem& guide)
{
    QJsonObject entry;
    const QLineF line = guide.GetLine();
    entry.insert(QStringLiteral("ColorGuide"), ColorText(guide.GetColor()));
    entry.insert(QStringLiteral("X1"), line.x1());
    entry.insert(QStringLiteral("Y1"), line.y1());
    entry.insert(QStringLiteral("X2"), line.x2());
    entry.insert(QStringLiteral("Y2"), line.y2());
    entry.insert(QStringLiteral("Orientation"), int(guide.GetOrientation()));
    // Appended directly, as a guide has no layer index, group or label for AddCommonKeys to write.
    // Guides share the array with the layers, so its length is not the number of layers.
    meta.layers.append(entry);
}

} // namespace VLInternalFormat
