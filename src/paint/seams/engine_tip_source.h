#pragma once
// Hands the current brush's tip image to the brush engine's tip factories. The engine installs
// its receiver when it is created and removes it when it is destroyed; while there is none (at
// start-up, before the engine exists) the hand-off does nothing.
#include <functional>

namespace paint {
class BrushBitmap;
}

using engine_tip_receiver = std::function<void(paint::BrushBitmap* tip)>;

// Installs the receiver (an empty one removes it) and returns the one it replaces.
engine_tip_receiver set_engine_tip_receiver(engine_tip_receiver receiver);
bool brush_engine_exists();
void engine_set_tip_source(paint::BrushBitmap* tip);
