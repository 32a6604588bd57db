#pragma once

// A cheap, well-mixed hash of a pixel position: pictures for the benchmarks
// that no compressor or sampler can take a short cut through.

#include <QtGlobal>

inline quint32 Noise(quint32 x, quint32 y)
{
    quint32 h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
