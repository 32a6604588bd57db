/*
 * Fetches batch thumbnails through a background loader and tells listeners which node's picture
 * has become ready. GetThumbnail passes a key built from node and path to the loader, and the
 * Ready handler takes the node's address back out of that key for the signal.
 */
#include "KTBatchThumbnailManager.h"

#include <VLBackgroundLoader.h>
#include <VLImageFileManager.h>

#include <QSharedPointer>
#include <QSize>

namespace {

QSharedPointer<KTBatchThumbnailManager> g_batchThumbnailManager;

// The loader's key: the node's address in hexadecimal, a line end, the path.
QString ThumbnailKey(void* key, const QString& path)
{
    // For a node at 0x1a2b the key is "1a2b", a line end and the path; the handler cuts at the
    // first line end, so the path may hold anything.
    return QString::number(quintptr(key), 16) + QLatin1Char('\n') + path;
}

} // namespace

KTBatchThumbnailManager* KTBatchThumbnailManager::Instance()
{
    // Created at the first call and shared from then on.
    if (!g_batchThumbnailManager)
        g_batchThumbnailManager.reset(new KTBatchThumbnailManager);
    return g_batchThumbnailManager.data();
}

KTBatchThumbnailManager::KTBatchThumbnailManager()
    : m_loader(new VLBackgroundLoader(
          [](const QVariant& input) {
              return VLImageFileManager::ReadFittedPreview(input.toString(),
                                                           QSize(kThumbnailWidth, kThumbnailHeight));
          },
          this))
{
    connect(m_loader, &VLBackgroundLoader::Ready, this, [this](const QString& key) {
        bool ok = false;
        const quintptr node = key.section(QLatin1Char('\n'), 0, 0).toULongLong(&ok, 16);
        if (ok)
            emit ThumbnailReady(reinterpret_cast<void*>(node));
    });
}

KTBatchThumbnailManager::~KTBatchThumbnailManager() = default;

bool KTBatchThumbnailManager::GetThumbnail(QImage& image, const QString& path, void* key)
{
    return m_loader->Get(ThumbnailKey(key, path), path, image);
}

void KTBatchThumbnailManager::CancelPending()
{
    m_loader->DropPending();
}
