#include "VLRecentsIconManager.h"

#include "VLBackgroundLoader.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"

#include <QFileInfo>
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
    return m_loader->Get(path, path, image);
}

QImage VLRecentsIconManager::MakeThumbnail(const QString& path)
{
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (path.isEmpty() || !files)
        return QImage();
    VLImageFileReader* reader = files->AcquireReader(QFileInfo(path).suffix());
    if (!reader)
        return QImage();
    const QImage preview = reader->ReadPreview(path);
    files->ReleaseAcquiredReader(reader);
    if (preview.isNull())
        return QImage();
    return preview.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
