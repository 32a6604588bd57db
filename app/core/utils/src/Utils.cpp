/*
 * Computes the common reflected CRC-32 one byte at a time, with a table built at compile time. A
 * long input can be passed in pieces: start with 0 and hand each result to the next call, whose
 * first inversion undoes the last one of the call before.
 */
#include "Utils.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

} // namespace

namespace Utils {

unsigned int CRC32(unsigned int previous, const void* data, size_t length)
{
    if (!data || length == 0)
        return previous;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t crc = ~std::uint32_t(previous);
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFFu];
    return ~crc;
}

} // namespace Utils
