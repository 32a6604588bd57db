#pragma once

// The process-wide maker of recent-file thumbnails: each file's preview
// through the program's readers, on the global thread pool, fitted into
// 165 x 123 and kept in a bounded cache.

#include <QImage>
#include <QObject>
#include <QString>

class VLBackgroundLoader;

class VLRecentsIconManager : public QObject
{
    Q_OBJECT
public:
    static VLRecentsIconManager* GetInstance();
    ~VLRecentsIconManager() override;

    static constexpr int kThumbnailWidth = 165;
    static constexpr int kThumbnailHeight = 123;

    // True with the thumbnail when it is cached; otherwise queues the file
    // (once) and answers false. GUI thread only.
    bool GetIcon(QImage& image, const QString& path);
    // The thumbnail of one file, as the pool threads make it.
    static QImage MakeThumbnail(const QString& path);
    VLBackgroundLoader* Loader() const { return m_loader; }

signals:
    void RecentIconReady(QString fileName);

private:
    VLRecentsIconManager();
    VLBackgroundLoader* m_loader;
};
