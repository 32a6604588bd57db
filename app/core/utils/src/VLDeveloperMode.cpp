/*
 * Keeps one process-wide on/off flag, off at start, atomic so that threads may share it.
 */
#include "VLDeveloperMode.h"

#include <atomic>

namespace {
std::atomic<bool> s_developerMode{false};
} // namespace

const char* const VLDeveloperMode::kUserValueKey = "Debug/DeveloperMode";

bool VLDeveloperMode::IsOn()
{
    return s_developerMode.load();
}

void VLDeveloperMode::SetOn(bool on)
{
    s_developerMode.store(on);
}
