#include "VLBrushRandom.h"

VLBrushRandom::VLBrushRandom()
{
    std::random_device device;
    m_engine.seed(device());
}

double VLBrushRandom::Uniform()
{
    return std::generate_canonical<double, 32>(m_engine);
}
