#pragma once

// The process-wide maker of the batch input's thumbnails: each file's
// preview through the program's readers, on the global thread pool, fitted
// into 93 x 80 and kept in a bounded cache keyed by the input node and the
// file's path (a node reused for another file, or a new node at a freed
// address, never gets another's picture). The delegates ask while painting;
// ThumbnailReady tells the node whose picture arrived. A view that goes
// drops the jobs still waiting.
//
// GUI thread only.

#include <QImage>
#include <QObject>
#include <QString>

class VLBackgroundLoader;

class KTBatchThumbnailManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kThumbnailWidth = 93;
    static constexpr int kThumbnailHeight = 80;

    static KTBatchThumbnailManager* Instance();
    ~KTBatchThumbnailManager() override;

    // True with the cached thumbnail of (key, path); otherwise queues it
    // (once) and answers false, image left as it was.
    bool GetThumbnail(QImage& image, const QString& path, void* key);
    // Drops the waiting jobs; the batch in flight ends and is cached.
    void CancelPending();
    VLBackgroundLoader* Loader() const { return m_loader; }

signals:
    void ThumbnailReady(void* pKey);

private:
    KTBatchThumbnailManager();
    VLBackgroundLoader* m_loader;
};
