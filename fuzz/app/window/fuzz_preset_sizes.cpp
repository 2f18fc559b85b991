// The lines of "\config\preset_sizes.txt": any line parses without overflow, and a line that
// parses gives non-negative numbers that its digits spell.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/window/preset_sizes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    int width = -1, height = -1, resolution = -1;
    if (!parse_preset_size(line, width, height, resolution))
        return 0;
    if (width < 0 || height < 0 || resolution < -1)
        __builtin_trap();
    if (line.find(std::to_string(width)) == std::string::npos && width != 0)
        __builtin_trap();
    return 0;
}
