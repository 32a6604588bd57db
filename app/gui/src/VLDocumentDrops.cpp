#include "VLDocumentDrops.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace VLDocumentDrops {

namespace {

// The local files the data names, in its order, each once. Only absolute
// paths count: "file:a.png" names a file relative to wherever the program
// was started, not one the user dragged.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QDir::isAbsolutePath(path))
            files << path;
    }
    files.removeDuplicates();
    return files;
}

} // namespace

bool Accepts(const QMimeData* data)
{
    if (!data)
        return false;
    // Addresses say what was dropped: without a local file among them the
    // drop brings nothing, even with an image beside them.
    if (data->hasUrls())
        return !LocalFiles(data).isEmpty();
    return data->hasImage();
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
    result.files = LocalFiles(data);
    if (!result.files.isEmpty()) {
        // An image beside the files is not taken: the files say what was
        // dropped.
        result.kind = Dropped::Files;
        return result;
    }
    // An image beside addresses that name no local file is not taken
    // either (the drag was refused for it).
    if (!data->hasUrls() && data->hasImage()) {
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
