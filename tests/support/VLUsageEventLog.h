#pragma once

// A usage-event service for tests: every event the worker delivers, as
// "name" or "name:type" (the event's "type" property), in arrival order.
// Install it with VLStatisticsService::Install; Take and TakeNames send a
// marker and wait for it, so everything sent before the call has arrived,
// and start the log anew.

#include <VLApplication.h>
#include <VLStatisticsService.h>

#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

class VLUsageEventLog : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        const QString name = event.value(QStringLiteral("event")).toString();
        const QString type
            = event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("type")).toString();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << (type.isEmpty() ? name : name + QLatin1Char(':') + type);
        m_names << name;
        m_arrived.notify_all();
    }
    // The events sent so far as "name" or "name:type".
    QStringList Take() { return TakeUpToMarker(false); }
    // The names of the events sent so far.
    QStringList TakeNames() { return TakeUpToMarker(true); }
    // Waits until everything sent so far has arrived here, before the log is
    // taken out of service: the worker delivers to whatever service is
    // installed when it gets to an event, so an event of this test still on
    // its way would land in the next test's log.
    void Settle() { TakeUpToMarker(true); }

private:
    QStringList TakeUpToMarker(bool names)
    {
        const QString marker = QStringLiteral("test_marker_%1").arg(++m_markers);
        VLApplication::SendStatisticsEvent(marker);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_names.contains(marker); });
        QStringList taken = names ? m_names : m_events;
        m_events.clear();
        m_names.clear();
        const int at = taken.indexOf(marker);
        return at >= 0 ? taken.mid(0, at) : taken;
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QStringList m_events;
    QStringList m_names;
    int m_markers = 0;
};
