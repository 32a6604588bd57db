/*
 * Holds the PNG options, writes them as a version 2 block, reads blocks of both versions and
 * describes them in words. The tag at the head of a block decides how its colour value is treated;
 * the layout is otherwise read the same way.
 */
#include "VLPNGCompressionSettings.h"

#include "VLCompressionBlock_p.h"

#include <QObject>

const QString VLPNGCompressionSettings::m_dataHeader = QStringLiteral("PNGCompressionSettings 2.000000");
const QString VLPNGCompressionSettings::m_dataHeader1 = QStringLiteral("PngCompressWidgetData 1.000000");

VLPNGCompressionSettings::VLPNGCompressionSettings()
{
    SetToDefault();
}

void VLPNGCompressionSettings::SetToDefault()
{
    m_compression = 0;
    m_interlace = 0;
    m_colorType = RGBAColor;
    m_embedICCProfile = true;
}

QByteArray VLPNGCompressionSettings::Serialize() const
{
    VLCompressionBlock::Writer block(m_dataHeader);
    // The tag takes 66 bytes and the fields 4 + 1 + 4 + 4 = 13, together 79. Restore reads in this
    // same order, with the profile flag between compression and colour type.
    block.Stream() << qint32(m_compression) << m_embedICCProfile << qint32(m_colorType) << qint32(m_interlace);
    return block.Bytes();
}

void VLPNGCompressionSettings::Restore(const QByteArray& data)
{
    // Done first, so an empty block or an unknown tag leaves the defaults and not the previous
    // values.
    SetToDefault();
    if (data.isEmpty())
        return;
    VLCompressionBlock::Reader block(data);
    if (!block.Accepts({m_dataHeader1, m_dataHeader}, __FILE__, __LINE__))
        return;
    qint32 compression = 0, colorType = 0, interlace = 0;
    bool embed = false;
    // The colour value is read for version 1 too, because the stream must move past it to reach
    // the interlace value.
    block.Stream() >> compression >> embed >> colorType;
    // Version 1 stored a colour value of another meaning; it is dropped.
    if (block.Tag() != m_dataHeader)
        colorType = RGBAColor;
    block.Stream() >> interlace;
    // Values are taken over without a range check; a colour type of 1, for example, is kept and
    // described as "unknown".
    m_compression = compression;
    m_embedICCProfile = embed;
    m_colorType = colorType;
    m_interlace = interlace;
}

QString VLPNGCompressionSettings::GetInterlaceName() const
{
    switch (m_interlace) {
    case 0:
        return QObject::tr("Not interlaced");
    case 1:
        return QObject::tr("Interlaced");
    default:
        return QObject::tr("unknown");
    }
}

QString VLPNGCompressionSettings::GetColorSpaceName() const
{
    switch (m_colorType) {
    case GrayscaleColor:
        return QObject::tr("Greyscale");
    case RGBColor:
        return QObject::tr("RGB 8 bit");
    case RGBAColor:
        return QObject::tr("RGB 8 bit + alpha");
    default:
        return QObject::tr("unknown");
    }
}

QString VLPNGCompressionSettings::DecodeCompressionSettings() const
{
    // Compression 6, interlace 1 and colour type 2 give "6, Interlaced, RGB 8 bit".
    return QStringLiteral("%1, %2, %3").arg(m_compression).arg(GetInterlaceName(), GetColorSpaceName());
}
