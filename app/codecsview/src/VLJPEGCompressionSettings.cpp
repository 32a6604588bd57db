/*
 * Holds the JPEG options and turns them into a tagged byte block, back again, and into a short
 * text. Serialize and Restore must agree on the tag and on the order and width of the fields.
 */
#include "VLJPEGCompressionSettings.h"

#include "VLCompressionBlock_p.h"

#include <QObject>

const QString VLJPEGCompressionSettings::m_dataHeader = QStringLiteral("JpegCompressWidgetData 1.000000");

VLJPEGCompressionSettings::VLJPEGCompressionSettings()
    : m_quality(75), m_reserved(0), m_dctMethod(NoMethod), m_progressive(false), m_optimizeHuffman(false)
{
}

QByteArray VLJPEGCompressionSettings::Serialize() const
{
    VLCompressionBlock::Writer block(m_dataHeader);
    // The tag takes 66 bytes (a 4-byte length and 31 UTF-16 characters) and the fields 4 + 4 + 1 +
    // 1 + 4 = 14, which gives the 80 bytes. Changing a field's type or place makes stored blocks
    // unreadable under the same tag.
    block.Stream() << qint32(m_quality) << qint32(m_reserved) << m_progressive << m_optimizeHuffman
                   << qint32(m_dctMethod);
    return block.Bytes();
}

void VLJPEGCompressionSettings::Restore(const QByteArray& data)
{
    *this = VLJPEGCompressionSettings();
    // The defaults are already set here, so both early returns leave a complete record.
    if (data.isEmpty())
        return;
    VLCompressionBlock::Reader block(data);
    if (!block.Accepts({m_dataHeader}, __FILE__, __LINE__))
        return;
    qint32 quality = 0, reserved = 0, method = 0;
    bool progressive = false, optimize = false;
    block.Stream() >> quality >> reserved >> progressive >> optimize >> method;
    m_quality = quality;
    m_reserved = reserved;
    m_progressive = progressive;
    m_optimizeHuffman = optimize;
    m_dctMethod = method;
}

QString VLJPEGCompressionSettings::DecodeCompressionSettings() const
{
    QString text = QStringLiteral("%1%").arg(m_quality);
    if (m_progressive)
        text += QStringLiteral(", %1").arg(QObject::tr("Progressive"));
    // Stays for NoMethod and for values outside the enum. Quality 90, progressive, with method 2
    // gives "90%, Progressive, float".
    const char* method = "fastest";
    switch (m_dctMethod) {
    case IntegerMethod:
        method = "islow";
        break;
    case FastIntegerMethod:
        method = "ifast";
        break;
    case FloatMethod:
        method = "float";
        break;
    default:
        break;
    }
    return text + QStringLiteral(", %1").arg(QLatin1String(method));
}
