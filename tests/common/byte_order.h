#pragma once
// Reading numbers back out of the bytes of a file the code under test wrote.
#include <cstddef>
#include <cstdint>
#include <string>

inline uint32_t read_be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}
// A signed 16-bit big-endian field (PSD stores its counts and modes this way).
inline int read_be16(const std::string& s, size_t at) { return int16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1])); }
inline uint32_t read_le32(const std::string& s, size_t at) {
    return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
