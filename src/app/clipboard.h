#pragma once
// What scripts ask of the clipboard: whether it holds an image, and its size.
#include <cstdint>

namespace paint {

// A device-independent bitmap is on the clipboard (the clipboard is not opened).
bool clipboard_has_image();
// (height << 32) | width of the clipboard's bitmap; 0 without one, or for a bitmap that would
// not paste (damaged, cut short, of another depth or compression, or sides beyond 30000).
uint64_t clipboard_image_size();

}  // namespace paint
