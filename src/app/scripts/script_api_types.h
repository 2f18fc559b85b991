#pragma once
// The value types scripts pass by value, as the engine lays them out, and the handle lookups
// the script functions share.
#include <cstdint>

namespace AngelScript {
class asIScriptEngine;
}

namespace paint {
class CanvasView;
class Layer;
class Pic;
}  // namespace paint

namespace paint::nas {

using AngelScript::asIScriptEngine;

struct kv_image {
    int32_t id;
};
struct kv_layer {
    int32_t id;
};
struct kv_canvas {
    int32_t id;
};
struct kv_point {
    double x, y;
};
struct kv_rgb {
    int32_t r, g, b;
};
struct kv_hsv {
    int32_t h, s, v;
};
struct kv_time {
    int32_t year, month, day, hour, minute, second;
};
struct kv_size {
    int32_t width, height;
};

// The object of a handle; null for an index outside its table or an invalidated handle.
Pic* script_picture(kv_image image);
Layer* script_layer(kv_layer layer);
CanvasView* script_canvas(kv_canvas canvas);

// Registers the drawing functions (lines, shapes, fills and selections).
void register_drawing(asIScriptEngine* engine);

}  // namespace paint::nas
