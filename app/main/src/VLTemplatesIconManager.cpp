/*
 * Finds the icon that suits a template's type and proportions and loads it through a background
 * loader. GetIcon copies the relevant fields into a job, whose Key serves for caching and whose
 * IconName gives the picture. Items whose icon is not cached wait in m_waiting under that key, and
 * when the loader reports it ready, IconReady is emitted once for each.
 */
#include "VLTemplatesIconManager.h"

#include "TemplateEnums.h"
#include "VLBackgroundLoader.h"
#include "VLTemplateItem.h"

#include <QImageReader>
#include <QSharedPointer>

// Needed so that a job can travel to the loader inside a QVariant.
Q_DECLARE_METATYPE(VLTemplatesIconManager::TemplateIconJob)

namespace {

QSharedPointer<VLTemplatesIconManager> g_templatesIconManager;

QImage LoadTemplateIcon(const QVariant& input)
{
    return QImage(VLTemplatesIconManager::IconName(input.value<VLTemplatesIconManager::TemplateIconJob>()));
}

} // namespace

VLTemplatesIconManager* VLTemplatesIconManager::GetInstance()
{
    if (!g_templatesIconManager)
        g_templatesIconManager.reset(new VLTemplatesIconManager);
    return g_templatesIconManager.data();
}

VLTemplatesIconManager::VLTemplatesIconManager() : m_loader(new VLBackgroundLoader(LoadTemplateIcon, this))
{
    connect(m_loader, &VLBackgroundLoader::Ready, this, [this](const QString& key) {
        // take() empties the entry before the signals go out, so a slot that calls GetIcon can
        // register again without altering the list being walked.
        const QList<void*> waiting = m_waiting.take(key);
        for (void* address : waiting)
            emit IconReady(address);
    });
}

VLTemplatesIconManager::~VLTemplatesIconManager() = default;

VLTemplatesIconManager::TemplateIconJob VLTemplatesIconManager::JobOf(const VLTemplateItem& item)
{
    return {item.templateType, item.width, item.height, item.iconType, item.clipboard};
}

QString VLTemplatesIconManager::Key(const TemplateIconJob& job)
{
    // Seventeen significant digits tell any two different doubles apart. The icon type is inserted
    // last, so a percent sign in it cannot be mistaken for a placeholder of a later arg.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(job.templateType)
        .arg(job.width, 0, 'g', 17)
        .arg(job.height, 0, 'g', 17)
        .arg(job.clipboard ? 1 : 0)
        .arg(job.iconType.toLower());
}

QString VLTemplatesIconManager::IconName(const TemplateIconJob& job)
{
    const QString type = job.iconType.toLower();
    // The order matters: a clipboard item gets its own picture and a Mobile one ignores
    // proportions. Otherwise equal sides mean square, 1920 by 1080 (about 1.78) landscape and 1080
    // by 1920 (about 0.56) portrait.
    if (job.clipboard)
        return QStringLiteral("theme:preset_clipboard_square.png");
    if (job.templateType == TemplateEnums::Mobile)
        return QStringLiteral("theme:preset_mobile_%1.png").arg(type);
    if (job.width == job.height)
        return QStringLiteral("theme:preset_%1_square.png").arg(type);
    if (job.width / job.height > 1)
        return QStringLiteral("theme:preset_%1_landscape.png").arg(type);
    return QStringLiteral("theme:preset_%1_portrait.png").arg(type);
}

bool VLTemplatesIconManager::GetIcon(QImage& image, const QString& name, const VLTemplateItem* item)
{
    Q_UNUSED(name)
    if (!item)
        return false;
    const TemplateIconJob job = JobOf(*item);
    const QString key = Key(job);
    if (m_loader->Get(key, QVariant::fromValue(job), image))
        return true;
    if (!m_loader->IsCached(key)) {
        QList<void*>& waiting = m_waiting[key];
        // The address only identifies the item to receivers and is not dereferenced here. The
        // check below keeps repeated paints from queueing it twice.
        void* address = const_cast<VLTemplateItem*>(item);
        if (!waiting.contains(address))
            waiting.append(address);
    }
    return false;
}
