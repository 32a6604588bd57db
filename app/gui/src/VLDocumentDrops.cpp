#include "VLDocumentDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace VLDocumentDrops {

bool Accepts(const QMimeData* data)
{
    return data && (data->hasImage() || data->hasUrls());
}

void AcceptIfWanted(QDragMoveEvent* event)
{
    if (Accepts(event->mimeData()))
        event->acceptProposedAction();
}

Dropped Read(const QDropEvent* event)
{
    Dropped result;
    const QMimeData* data = event->mimeData();
    if (!data)
        return result;
    result.mouseButtons = int(event->mouseButtons());
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        for (const QUrl& url : urls) {
            if (url.isLocalFile())
                result.files << url.toLocalFile();
        }
        // An image beside the addresses is not taken: the addresses say what
        // was dropped.
        if (!result.files.isEmpty())
            result.kind = Dropped::Files;
        return result;
    }
    if (data->hasImage()) {
        const QVariant value = data->imageData();
        if (value.canConvert<QImage>())
            result.image = value.value<QImage>();
        else if (value.canConvert<QPixmap>())
            result.image = value.value<QPixmap>().toImage();
        result.kind = Dropped::Image;
    }
    return result;
}

} // namespace VLDocumentDrops
