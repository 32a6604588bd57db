#include "VLBrushRandom.h"

#include <atomic>

namespace {

// One draw from the random device per process (opening it costs more than a
// brush's other set-up), then a different seed for every brush: the draw
// and a counter mixed by the SplitMix64 finaliser.
quint32 NextSeed()
{
    static const quint64 base = [] {
        std::random_device device;
        return (quint64(device()) << 32) | device();
    }();
    static std::atomic<quint64> counter{0};
    quint64 z = base + 0x9E3779B97F4A7C15ULL * (counter.fetch_add(1, std::memory_order_relaxed) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return quint32((z ^ (z >> 31)) >> 16);
}

} // namespace

VLBrushRandom::VLBrushRandom()
{
    m_engine.seed(NextSeed());
}

double VLBrushRandom::Uniform()
{
    return std::generate_canonical<double, 32>(m_engine);
}
