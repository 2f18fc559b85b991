// libFuzzer target: the .cur file directory reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int x = 0, y = 0;
    std::string icon;
    // A refused file passes whatever icon holds; an accepted one must give 22 to size + 22 bytes,
    // so 100 bytes of input allow 22 to 122.
    if (kvplatform::parse_cursor_file(bytes, &x, &y, &icon) && (icon.size() < 22 || icon.size() > size + 22)) __builtin_trap();
    return 0;
}
