// User channels: renaming, moving and the thumbnail. Channels take no part
// in the composite, so none of these asks for a recomposition.

#include "KTDocumentRGBA32i.h"

#include "KTDocumentGuard.h"

#include <KTTCGrayscaleFromRGBA32iAlpha.h>
#include <VLTransformImage.h>

#include <QReadLocker>
#include <QTransform>
#include <QWriteLocker>

bool KTDocumentRGBA32i::SetChannelName(uint channel, const QString& name)
{
    KT_DOC_TRY
    {
        // For writing: readers hold the list's lock for reading and never
        // see a name half replaced.
        const KTTableEdit list = m_container.EditChannels(false);
        if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
            return false;
        m_container.channels[int(channel)]->name = name;
    }
    EmitChannelNameChanged(channel, name);
    return true;
    KT_DOC_CATCH(false)
}

void KTDocumentRGBA32i::SetChannelPosition(uint channel, const QPoint& offset)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
        return;
    KTChannelEntry* entry = m_container.channels[int(channel)];
    QWriteLocker locker(entry->GetLock());
    if (entry->position != offset)
        entry->position = offset;
    KT_DOC_CATCH()
}

QImage KTDocumentRGBA32i::GetChannelThumbnail(uint channel, const QSize& size) const
{
    KT_DOC_TRY
    // Held to the end, so the channel cannot be deleted under the drawing.
    QReadLocker table(&m_container.channelLock);
    if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
        return QImage();
    const KTChannelEntry* entry = m_container.channels[int(channel)];
    VLImageRGBA32 image;
    QPoint offset;
    {
        QReadLocker locker(entry->GetLock());
        image = entry->image;
        offset = entry->position;
    }
    QImage thumbnail(size, QImage::Format_ARGB32);
    thumbnail.fill(0);
    const QSize canvas = GetDocumentSize();
    if (canvas.isNull() || canvas.width() <= 0 || canvas.height() <= 0 || thumbnail.isNull())
        return thumbnail;
    const double s = std::min(double(size.height()) / canvas.height(), double(size.width()) / canvas.width());
    // Image pixel (x, y) lands at ((x + offset.x) * s, (y + offset.y) * s):
    // the canvas fills the thumbnail's top-left corner, aspect kept.
    QTransform transform;
    transform.translate(offset.x() * s, offset.y() * s);
    transform.scale(s, s);
    TransformImage(image, transform, thumbnail);
    KTTCGrayscaleFromRGBA32iAlpha()(thumbnail);
    return thumbnail;
    KT_DOC_CATCH(QImage())
}
