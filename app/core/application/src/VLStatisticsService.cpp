/*
 * Keeps one process-wide service behind a mutex. Installed hands out a shared_ptr copy, so a
 * service that Install replaces stays alive while a caller still holds it.
 */
#include "VLStatisticsService.h"

#include <mutex>

namespace {
std::mutex g_serviceMutex;
std::shared_ptr<VLStatisticsService> g_service;
} // namespace

VLStatisticsService::~VLStatisticsService() = default;

void VLStatisticsService::Install(std::shared_ptr<VLStatisticsService> service)
{
    std::lock_guard<std::mutex> lock(g_serviceMutex);
    g_service = std::move(service);
}

std::shared_ptr<VLStatisticsService> VLStatisticsService::Installed()
{
    std::lock_guard<std::mutex> lock(g_serviceMutex);
    return g_service;
}
