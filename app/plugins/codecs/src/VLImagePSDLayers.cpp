// The PSD read processor's text and adjustment layers: which settings of a
// type layer survive and how, and which adjustment each adjustment block
// becomes with the raw values it is handed.

#include "VLImagePSDReadProcessor.h"

#include "VLCodecsCommon.h"
#include "psd/PsdLayers.h"

#include <KTDocumentInterface.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLUID.h>

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QFontDatabase>

// Needs record.text to be set, which InsertRecord checks first. The layer is inserted before
// anything else because the setters address it by index; once it is in, a missing font or an odd
// value no longer makes this fail.
bool VLImagePSDReadProcessor::AddTextLayer(const psd::Layer& record, const QString& name, uint index)
{
    const psd::TextData& text = *record.text;
    if (!m_document->InsertTextLayer(name, index))
        return false;
    const QPoint position(record.left, record.top);
    m_document->SetLayerPosition(index, position);
    // The length is given explicitly, and as 0 for a null pointer, so the text does not have to
    // end with a zero.
    m_document->SetLayerText(index, QString::fromUtf16(text.text, text.text ? int(text.textLength) : 0));

    const QString fileFont = QString::fromLatin1(text.fontName.c_str(), int(text.fontName.length));
    QString family;
    // Family names are compared without their spaces, as the file's font name usually has none:
    // "Open Sans" is found for "OpenSans", but not for "OpenSans-Bold". Case matters, and the
    // first family that contains the name wins.
    for (const QString& candidate : QFontDatabase().families()) {
        if (QString(candidate).remove(QLatin1Char(' ')).contains(fileFont)) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty())
        VL_CODECS_DEBUG(QStringLiteral("Missing unsupported text style [%1] layer name [%2]").arg(fileFont, name));
    QFont font(family);
    // Fractions are cut off, so 12.7 becomes 12 points; a size below 1 leaves the default of
    // QFont.
    const int points = int(text.fontSize);
    if (points > 0)
        font.setPointSize(points);
    font.setWeight(text.bold ? QFont::Bold : QFont::Normal);
    font.setStyle(text.italic ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(text.underline);
    m_document->SetLayerFont(index, font);
    // The file's colour has alpha first, while QColor takes it last.
    m_document->SetLayerTextBrush(
        index, QBrush(QColor(text.fillColor[1], text.fillColor[2], text.fillColor[3], text.fillColor[0])));
    m_document->SetTextRenderMode(index, 2);

    // Any style but "warpNone" turns the deformation on, whatever its name; the kind of warp
    // itself is not carried over.
    m_document->SetDeformationStyle(index, text.warpStyle == "warpNone" ? 0 : 1);
    m_document->SetTextPosition(index, position);
    m_document->SetDeformationOrientation(index, !text.warpRotationHorizontal);
    m_document->SetDeformationHDistortion(index, text.warpPerspective);
    m_document->SetDeformationVDistortion(index, text.warpPerspectiveOther);
    m_document->SetDeformationBend(index, text.warpValue);
    // Rendering comes last so that it works with the text, font, brush and deformation set above.
    RenderText(m_document, index);
    return true;
}

// An empty string means that there is no counterpart; InsertRecord then skips the record instead
// of failing the read. The old and the new hue and saturation blocks share one adjustment.
QString VLImagePSDReadProcessor::AdjustmentIdForType(uint32_t type)
{
    switch (type) {
    case psd::BRIGHTNESS: return VLUID::ADJ_BRIGHTNESS_CONTRAST;
    case psd::LEVELS: return VLUID::ADJ_LEVELS;
    case psd::CURVES: return VLUID::ADJ_CURVES;
    case psd::EXPOSURE: return VLUID::ADJ_EXPOSURE;
    case psd::OLD_HUE_SATURATION:
    case psd::NEW_HUE_SATURATION: return VLUID::ADJ_HUE_SATURATION;
    case psd::COLOR_BALANCE: return VLUID::ADJ_COLOR_BALANCE;
    case psd::BLACK_AND_WHITE: return VLUID::ADJ_BLACK_AND_WHITE;
    case psd::PHOTO_FILTER: return VLUID::ADJ_PHOTO_FILTER;
    case psd::INVERT: return VLUID::ADJ_INVERT;
    case psd::POSTERIZE: return VLUID::ADJ_POSTERIZE;
    case psd::THRESHOLD: return VLUID::ADJ_THRESHOLD;
    default: return QString();
    }
}

// The layer goes in before its parameters, because SendAdjustmentValue asks the document for the
// adjustment session of the layer at this index.
bool VLImagePSDReadProcessor::AddAdjustmentLayer(const QString& identifier, const psd::Layer& record,
                                                 const QString& name, uint index)
{
    VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
    VLAdjustment* adjustment = manager ? manager->GetAdjustment(identifier) : nullptr;
    if (!m_document->InsertAdjustmentLayer(name, index, adjustment))
        return false;
    SetAdjustmentParameters(identifier, record, index);
    return true;
}

// Packs the settings into a byte array for the adjustment's SetValue. The order and width of the
// fields are the whole format, with no names or tags in it, so a changed cast or a swapped value
// changes the meaning of all that follows.
void VLImagePSDReadProcessor::SetAdjustmentParameters(const QString& identifier, const psd::Layer& record, uint index)
{
    const psd::AdjustmentLayer* adjustment = record.adjustment;
    // Curves and invert layers are inserted but get no values from here.
    if (!adjustment || identifier == VLUID::ADJ_CURVES || identifier == VLUID::ADJ_INVERT)
        return;
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    // The type decides which class the pointer is cast to, so each case may only cast to the class
    // of its own type.
    switch (adjustment->GetType()) {
    case psd::BRIGHTNESS: {
        const auto* a = static_cast<const psd::BrightnessAdjustment*>(adjustment);
        out << qint32(a->brightness) << qint32(a->contrast);
        break;
    }
    case psd::EXPOSURE: {
        const auto* a = static_cast<const psd::ExposureAdjustment*>(adjustment);
        out << double(a->exposure) << double(a->offset);
        break;
    }
    case psd::POSTERIZE:
        out << qint32(static_cast<const psd::PosterizeAdjustment*>(adjustment)->levels);
        break;
    case psd::THRESHOLD:
        out << qint32(static_cast<const psd::ThresholdAdjustment*>(adjustment)->level);
        break;
    case psd::OLD_HUE_SATURATION:
    case psd::NEW_HUE_SATURATION: {
        const auto* a = static_cast<const psd::HueSaturationAdjustment*>(adjustment);
        if (a->colorize) {
            // Saturation is spread from 0..100 to -100..100: 25 becomes -50. The last number tells
            // the two forms apart, 1 for colorize and 0 for the master values.
            out << qint32(uint16_t(a->colorizeHue)) << qint32(2 * a->colorizeSaturation - 100)
                << qint32(a->colorizeLightness) << qint32(1);
        } else {
            // A negative hue is turned into its angle on the full circle: -30 becomes 330.
            out << qint32(a->masterHue < 0 ? a->masterHue + 360 : a->masterHue) << qint32(a->masterSaturation)
                << qint32(a->masterLightness) << qint32(0);
        }
        break;
    }
    case psd::LEVELS:
        // Five numbers a record with gamma first, and the records in the order in which the parser
        // holds them.
        for (const psd::LevelsRecord& r : static_cast<const psd::LevelsAdjustment*>(adjustment)->records) {
            out << qint32(r.gamma) << qint32(r.inputFloor) << qint32(r.inputCeiling) << qint32(r.outputFloor)
                << qint32(r.outputCeiling);
        }
        break;
    case psd::COLOR_BALANCE:
        for (const auto& range : static_cast<const psd::ColorBalanceAdjustment*>(adjustment)->values) {
            for (int16_t value : range)
                out << qint32(value);
        }
        break;
    case psd::BLACK_AND_WHITE: {
        const auto* a = static_cast<const psd::BlackAndWhiteAdjustment*>(adjustment);
        // Maps -200..300 to 0..1: 40 gives 240 * 0.002 = 0.48. Only these three of the weights are
        // passed on.
        for (int32_t value : {a->red, a->green, a->blue})
            out << double(float(value + 200) * 0.002f);
        break;
    }
    case psd::PHOTO_FILTER:
        out << qint32(static_cast<const psd::PhotoFilterAdjustment*>(adjustment)->density);
        break;
    default:
        return;
    }
    SendAdjustmentValue(identifier, blob, index);
}

void VLImagePSDReadProcessor::SendAdjustmentValue(const QString& identifier, const QByteArray& blob, uint index)
{
    VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
    VLAdjustment* adjustment = manager ? manager->GetAdjustment(identifier) : nullptr;
    QString session;
    // The adjustment is looked up by identifier and not by layer; the session says which layer the
    // values are for. Without either of them the values are dropped and the layer stays as
    // inserted.
    if (!adjustment || !m_document->GetAdjustmentID(index, session))
        return;
    adjustment->SetValue(session, blob);
}
