#pragma once

// Recording effects for the layer-style tests: adjustments registered under
// the layer-effect flag that log the order they run in and the size of what
// they process, and fill the picture with their own colour so previews show
// which effect ran. Blobs "refuse" are refused.

#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <KTResource.h>

#include <QThreadPool>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

namespace VLStyleTest {

// The built-in theme constants with the pictures of the Medium theme on the
// "theme:" search path, for one test.
class StyleTheme
{
public:
    StyleTheme() : m_paths(QDir::searchPaths(QStringLiteral("theme")))
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {});
        KTResource::InitResource();
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Medium")});
    }
    ~StyleTheme() { QDir::setSearchPaths(QStringLiteral("theme"), m_paths); }

private:
    const QStringList m_paths;
};

struct EffectLog
{
    QMutex mutex;
    QStringList order;
    QList<QSize> pictureSizes;
    QList<QSize> outputSizes;

    void Add(const QString& id, const QSize& picture, const QSize& output)
    {
        QMutexLocker locker(&mutex);
        order << id;
        pictureSizes << picture;
        outputSizes << output;
    }
    QStringList Order()
    {
        QMutexLocker locker(&mutex);
        return order;
    }
    void Clear()
    {
        QMutexLocker locker(&mutex);
        order.clear();
        pictureSizes.clear();
        outputSizes.clear();
    }
};

class RecordingEffect : public VLAdjustment
{
public:
    RecordingEffect(const QString& id, const QString& name, int flags, QRgb color, EffectLog* log)
        : m_id(id), m_name(name), m_flags(flags), m_color(color), m_log(log)
    {
    }
    QString GetPluginName() const override { return m_name; }
    QString GetPluginID() const override { return m_id + "-plugin"; }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return m_flags; }
    QString CreateSession() override { return QStringLiteral("%1-%2").arg(m_id).arg(++m_next); }
    bool ReleaseSession(const QString&) override { return true; }
    bool SetSessionBlob(const QString&, const QByteArray& blob) override { return blob != "refuse"; }
    QByteArray GetSessionBlob(const QString&) const override { return QByteArray(); }
    bool Process(const QString&, QImage* image, const QRect&, const QSize& size) override
    {
        m_log->Add(m_id, image->size(), size);
        image->fill(m_color);
        return true;
    }
    bool Process(const QString&, RGBAImage* image, const QRect&, const QSize& size) override
    {
        m_log->Add(m_id, image->Size(), size);
        return true;
    }

private:
    QString m_id;
    QString m_name;
    int m_flags;
    QRgb m_color;
    EffectLog* m_log;
    std::atomic<int> m_next { 0 };
};

// Registers the effects for a test and takes them away again.
class EffectSet
{
public:
    EffectSet()
    {
        // A task that reads the registry (a batch preview's of an earlier
        // test) ends before the registry is made or replaced.
        QThreadPool::globalInstance()->waitForDone();
        m_madeManager = !VLAdjustmentManager::GetInstance();
        if (m_madeManager)
            VLAdjustmentManager::InitInstance();
    }
    ~EffectSet()
    {
        for (const auto& effect : m_effects)
            VLAdjustmentManager::GetInstance()->Unregister(effect->GetID());
        QThreadPool::globalInstance()->waitForDone();
        m_effects.clear();
        if (m_madeManager)
            VLAdjustmentManager::ReleaseInstance();
    }
    RecordingEffect* Add(const QString& id, const QString& name, int flags, QRgb color)
    {
        m_effects.emplace_back(new RecordingEffect(id, name, flags, color, &log));
        VLAdjustmentManager::GetInstance()->Register(m_effects.back().get());
        return m_effects.back().get();
    }

    EffectLog log;

private:
    bool m_madeManager = false;
    std::vector<std::unique_ptr<RecordingEffect>> m_effects;
};

} // namespace VLStyleTest
