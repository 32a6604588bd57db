/*
 * Holds the TIFF write options, turns them into a tagged block of bytes and back, and names them
 * for display. The tag at the front of a block tells Restore which of two field layouts follows.
 */
#include "VLTIFFCompressionSettings.h"

#include "VLCompressionBlock_p.h"

#include <QObject>

// Restore chooses the layout by these tags, so a change to the stored fields needs a new tag
// rather than an edited one.
const QString VLTIFFCompressionSettings::m_dataHeader = QStringLiteral("TIFFCompressionSettings 2.000000");
const QString VLTIFFCompressionSettings::m_dataHeader1 = QStringLiteral("TiffCompressWidgetData 1.000000");

VLTIFFCompressionSettings::VLTIFFCompressionSettings()
{
    SetToDefault();
}

void VLTIFFCompressionSettings::SetToDefault()
{
    m_compression = PackBitsCompression;
    m_colorSpace = RGBSpace;
    m_embedICCProfile = true;
}

QByteArray VLTIFFCompressionSettings::Serialize() const
{
    VLCompressionBlock::Writer block(m_dataHeader);
    // The casts to qint32 fix the stored width. Order and types must match the reads in Restore.
    block.Stream() << qint32(m_compression) << qint32(m_colorSpace) << m_embedICCProfile;
    return block.Bytes();
}

void VLTIFFCompressionSettings::Restore(const QByteArray& data)
{
    // Defaults come first, so empty or rejected data leaves a known state and not the earlier
    // values.
    SetToDefault();
    if (data.isEmpty())
        return;
    VLCompressionBlock::Reader block(data);
    if (!block.Accepts({m_dataHeader1, m_dataHeader}, __FILE__, __LINE__))
        return;
    // The older layout has no colour space, so RGBSpace set here is what such a block yields.
    qint32 compression = 0, colorSpace = RGBSpace;
    bool embed = false;
    block.Stream() >> compression;
    if (block.Tag() == m_dataHeader) {
        block.Stream() >> colorSpace;
    } else {
        // Version 1 kept one byte here that no longer means anything.
        qint8 dropped = 0;
        // The byte still has to be read, because the ICC flag comes right after it in the stream.
        block.Stream() >> dropped;
    }
    block.Stream() >> embed;
    m_compression = compression;
    m_colorSpace = colorSpace;
    m_embedICCProfile = embed;
}

QString VLTIFFCompressionSettings::GetCompresssionName() const
{
    switch (m_compression) {
    case NoCompression:
        return QObject::tr("uncompressed");
    case PackBitsCompression:
        return QObject::tr("pack bits");
    case LZWCompression:
        return QObject::tr("LZW");
    default:
        return QObject::tr("unknown");
    }
}

QString VLTIFFCompressionSettings::GetColorSpaceName() const
{
    switch (m_colorSpace) {
    case GrayscaleSpace:
        return QObject::tr("Greyscale");
    case RGBSpace:
        return QObject::tr("RGB 8 bit");
    case CMYKSpace:
        return QObject::tr("CMYK");
    default:
        return QObject::tr("unknown");
    }
}

QString VLTIFFCompressionSettings::DecodeCompressionSettings() const
{
    return QStringLiteral("%1, %2").arg(GetCompresssionName(), GetColorSpaceName());
}
