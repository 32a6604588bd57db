#pragma once

// The random numbers of one brush's dynamics: a standard 32-bit Mersenne
// Twister, seeded from the random device (drawn once per process, mixed with
// a count of the brushes made) unless a seed is given. Copies go
// on with the same sequence.

#include <QtGlobal>

#include <random>

class VLBrushRandom
{
public:
    VLBrushRandom();
    explicit VLBrushRandom(quint32 seed) : m_engine(seed) {}

    void Seed(quint32 seed) { m_engine.seed(seed); }
    // Uniform in [0, 1).
    double Uniform();
    std::mt19937& Engine() { return m_engine; }

private:
    std::mt19937 m_engine;
};
