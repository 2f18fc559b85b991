#pragma once
// The conversion of the program's previews (bottom-up rows of blue, green, red) into top-down
// rows of red, green, blue and opaque alpha, and its plain twin that the tests compare it with.
#include <cstdint>

#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

// Writes desc.height rows of desc.width * 4 bytes to out; desc must describe valid pixels.
void bgr_rows_to_rgba(const KvPixelDesc& desc, uint8_t* out);
void bgr_rows_to_rgba_reference(const KvPixelDesc& desc, uint8_t* out);

}  // namespace kvdevu
