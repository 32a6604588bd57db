#include "VLBrushTip.h"

#include <atomic>

namespace {
std::atomic<quint64> s_nextTipSerial{1};
}

VLBrushTip::VLBrushTip() : m_serial(s_nextTipSerial.fetch_add(1, std::memory_order_relaxed)) {}

VLBrushTip::~VLBrushTip() = default;
