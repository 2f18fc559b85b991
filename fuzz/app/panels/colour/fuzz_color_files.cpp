// The colour files a person may edit or damage: any bytes read as an ".act" swatch palette give
// 256 entries whose hue, saturation and value match their colour (white past the data), and
// every line of any text read as the named colour list either parses to a colour or is skipped,
// never throwing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/panels/colour/named_color_line.h"
#include "app/panels/colour/palette_file.h"
#include "paint/base/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    paint::Color entries[kPaletteEntries];
    const int read = read_palette(new memory_stream(bytes), entries);
    if (read != static_cast<int>(std::min<size_t>(size / 3, kPaletteEntries)))
        __builtin_trap();
    for (int i = 0; i < kPaletteEntries; ++i) {
        const paint::Hsv hsv = paint::rgb_to_hsv(entries[i].rgb);
        if (hsv.hue != entries[i].hsv.hue || hsv.saturation != entries[i].hsv.saturation ||
            hsv.value != entries[i].hsv.value || entries[i].hsv.hue < 0 || entries[i].hsv.hue > 359)
            __builtin_trap();
        if (i >= read && (entries[i].rgb.r & entries[i].rgb.g & entries[i].rgb.b) != 255)
            __builtin_trap();
    }
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        named_color_line line;
        if (parse_named_color_line(bytes.substr(start, end - start), &line) && line.name.size() > end - start)
            __builtin_trap();
        start = end + 1;
    }
    return 0;
}
