/*
 * Turns the first image of a cursor file into a one-entry icon file in memory. The helpers handle
 * little-endian numbers byte by byte, whatever the host's byte order, and leave bounds to
 * parse_cursor_file. Its outputs are written only once the checks have passed, so a false result
 * leaves them untouched.
 */
#include "platform/cursor_file.h"

#include <cstdint>

namespace {

unsigned read_u16(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8);
}

uint32_t read_u32(const std::string& b, size_t at) { return read_u16(b, at) | (static_cast<uint32_t>(read_u16(b, at + 2)) << 16); }

void put_u16(std::string* b, size_t at, unsigned v) {
    (*b)[at] = static_cast<char>(v & 0xFF);
    (*b)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put_u32(std::string* b, size_t at, uint32_t v) {
    put_u16(b, at, v & 0xFFFF);
    put_u16(b, at + 2, v >> 16);
}

}  // namespace

namespace kvplatform {

bool parse_cursor_file(const std::string& bytes, int* hotspot_x, int* hotspot_y, std::string* icon_bytes) {
    constexpr size_t kHeader = 6, kEntry = 16;
    if (bytes.size() < kHeader + kEntry) return false;
    if (read_u16(bytes, 0) != 0 || read_u16(bytes, 2) != 2 || read_u16(bytes, 4) == 0) return false;
    // Held in 64 bits so that the sum below cannot wrap: offset 0xFFFFFFF0 plus size 0x20 would be
    // 0x10 in 32 bits and pass.
    const uint64_t size = read_u32(bytes, kHeader + 8);
    const uint64_t offset = read_u32(bytes, kHeader + 12);
    if (size == 0 || offset < kHeader + kEntry || offset + size > bytes.size()) return false;
    *hotspot_x = static_cast<int>(read_u16(bytes, kHeader + 4));
    *hotspot_y = static_cast<int>(read_u16(bytes, kHeader + 6));
    // One entry, type 1 (icon), one plane, the bit depth left to the image's own header.
    std::string icon = bytes.substr(0, kHeader + kEntry);
    put_u16(&icon, 2, 1);
    put_u16(&icon, 4, 1);
    // A cursor entry keeps its hotspot in the two fields where an icon entry has planes and bit
    // depth.
    put_u16(&icon, kHeader + 4, 1);
    put_u16(&icon, kHeader + 6, 0);
    // The image now follows the single entry directly, at 6 + 16 = 22; the copied size field still
    // holds.
    put_u32(&icon, kHeader + 12, static_cast<uint32_t>(kHeader + kEntry));
    icon.append(bytes, static_cast<size_t>(offset), static_cast<size_t>(size));
    *icon_bytes = std::move(icon);
    return true;
}

}  // namespace kvplatform
