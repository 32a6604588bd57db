#pragma once

// Pictures made off the GUI thread for item views (template previews,
// thumbnails of recent files): a request that misses the cache is queued;
// one batch at a time runs as a mapped run on the global thread pool; each
// result enters a least-recently-used cache (cost: the picture's bytes + 8,
// 8 for a result without a picture) and is announced once with Ready.
//
// A job carries every input its work needs (the work never reaches back
// into the caller's objects), and the key names those inputs, so an object
// deleted while its job runs is never read and a new object at the same
// address never receives another's picture.
//
// GUI thread only, but for the work, which runs on pool threads.

#include <QCache>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class VLBackgroundLoader : public QObject
{
    Q_OBJECT
public:
    // Makes the picture of one job's input; a null image when there is none.
    using Work = std::function<QImage(const QVariant& input)>;

    static constexpr int kCacheCost = 10485760;

    explicit VLBackgroundLoader(Work work, QObject* parent = nullptr);
    // Drops the waiting jobs and waits for the batch in flight.
    ~VLBackgroundLoader() override;

    // True, with the picture, when the cache holds one for the key. A miss
    // queues a job for the key unless one is waiting or running already. A
    // cached result without a picture answers false and queues nothing.
    bool Get(const QString& key, const QVariant& input, QImage& image);
    // Whether the cache holds a result (with or without a picture).
    bool IsCached(const QString& key) const;
    // Drops the jobs still waiting (their view went); the batch in flight
    // ends and its results are cached.
    void DropPending() { m_pending.clear(); }
    int PendingCount() const { return m_pending.size(); }
    int RunningCount() const { return m_running.size(); }
    // Waits for the batch in flight and every batch that follows it, with
    // the results delivered (for tests and benchmarks).
    void WaitForIdle();

signals:
    void Ready(const QString& key);

private slots:
    void OnJobReadyAt(int index);
    void OnJobsFinished();

private:
    struct Job
    {
        QString key;
        QVariant input;
    };
    struct Result
    {
        QString key;
        QImage image;
    };
    bool IsQueued(const QString& key) const;

    Work m_work;
    QCache<QString, QImage> m_cache;
    QList<Job> m_running;
    QList<Job> m_pending;
    QFutureWatcher<Result> m_watcher;
};
