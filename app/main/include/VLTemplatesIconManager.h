#pragma once

// The process-wide maker of template previews: theme pictures chosen by a
// template's kind and proportions, loaded on the global thread pool and
// kept in a bounded cache across new-file dialogs.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class VLBackgroundLoader;
class VLTemplateItem;

class VLTemplatesIconManager : public QObject
{
    Q_OBJECT
public:
    static VLTemplatesIconManager* GetInstance();
    ~VLTemplatesIconManager() override;

    // The fields a preview depends on; they travel with the job and key the
    // cache, so a template deleted while its job runs is never read.
    struct TemplateIconJob
    {
        int templateType = 0;
        double width = 0;
        double height = 0;
        QString iconType;
        bool clipboard = false;
    };
    static TemplateIconJob JobOf(const VLTemplateItem& item);
    static QString Key(const TemplateIconJob& job);
    // The theme picture of a template ("theme:preset_photo_landscape.png").
    static QString IconName(const TemplateIconJob& job);

    // True with the preview when it is cached; otherwise queues it (once)
    // and answers false. GUI thread only.
    bool GetIcon(QImage& image, const QString& name, const VLTemplateItem* item);
    VLBackgroundLoader* Loader() const { return m_loader; }

signals:
    // The preview of the template at that address entered the cache.
    void IconReady(void* pKey);

private:
    VLTemplatesIconManager();
    VLBackgroundLoader* m_loader;
    // The addresses that asked for a key while its job waited or ran.
    QHash<QString, QList<void*>> m_waiting;
};
