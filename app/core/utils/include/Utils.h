#pragma once

#include <cstddef>

namespace Utils {

// The standard CRC-32 (reflected polynomial 0xEDB88320). Start with 0 and
// pass the previous result to continue over further data; a length of 0
// returns the previous value.
unsigned int CRC32(unsigned int previous, const void* data, size_t length);

} // namespace Utils
