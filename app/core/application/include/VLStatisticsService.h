#pragma once

// The usage-reporting service that receives the program's usage events. It
// lives outside the core: whoever provides one installs it here. While none
// is installed, usage events are dropped as they are sent, so nothing piles
// up and no thread waits for a service that will never come.

#include <QJsonObject>

#include <memory>

class VLStatisticsService
{
public:
    virtual ~VLStatisticsService();

    // Whether the service accepts events now; asked about once a second
    // while events wait, from the usage-event worker's thread.
    virtual bool IsReady() = 0;
    // Takes one event {"event": name[, "properties": {...}]}; called from the
    // usage-event worker's thread.
    virtual void Deliver(const QJsonObject& event) = 0;

    // Installs the process-wide service; null removes it.
    static void Install(std::shared_ptr<VLStatisticsService> service);
    static std::shared_ptr<VLStatisticsService> Installed();
};
