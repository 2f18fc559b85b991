// The zoom and brush-size lists ("\config\scale.txt", "\config\brush_size.txt"): any text read
// as a list gives steps that are the value asked about or a finite number of the list, and
// never throws.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/list_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringList list;
    list.append_text(std::string(reinterpret_cast<const char*>(data), size));
    for (double x : {0.0, 0.33333, 1.0, 3.0005, 16.0, 350.0, -2.0}) {
        const double steps[] = {paint::next_zoom_step(list, x), paint::prev_zoom_step(list, x),
                                paint::next_brush_size(list, x), paint::prev_brush_size(list, x)};
        for (double step : steps)
            if (step != x && !std::isfinite(step))
                __builtin_trap();
    }
    if (!std::isfinite(paint::max_zoom_step(list)) || !std::isfinite(paint::min_zoom_step(list)))
        __builtin_trap();
    return 0;
}
