/*
 * Supplies preview images for recent files through one shared instance, with the loading and
 * caching left to a background loader. When the loader reports a key as ready, RecentIconReady
 * passes it on, and a view can then call GetIcon again.
 */
#include "VLRecentsIconManager.h"

#include "VLBackgroundLoader.h"
#include "VLImageFileManager.h"

#include <QSharedPointer>

namespace {

QSharedPointer<VLRecentsIconManager> g_recentsIconManager;

} // namespace

VLRecentsIconManager* VLRecentsIconManager::GetInstance()
{
    if (!g_recentsIconManager)
        g_recentsIconManager.reset(new VLRecentsIconManager);
    return g_recentsIconManager.data();
}

VLRecentsIconManager::VLRecentsIconManager()
    : m_loader(new VLBackgroundLoader([](const QVariant& input) { return MakeThumbnail(input.toString()); }, this))
{
    connect(m_loader, &VLBackgroundLoader::Ready, this, &VLRecentsIconManager::RecentIconReady);
}

VLRecentsIconManager::~VLRecentsIconManager() = default;

bool VLRecentsIconManager::GetIcon(QImage& image, const QString& path)
{
    // The path is both the cache key and the input that MakeThumbnail receives.
    return m_loader->Get(path, path, image);
}

QImage VLRecentsIconManager::MakeThumbnail(const QString& path)
{
    return VLImageFileManager::ReadFittedPreview(path, QSize(kThumbnailWidth, kThumbnailHeight));
}
