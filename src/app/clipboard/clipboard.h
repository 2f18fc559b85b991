#pragma once
// Area app/clipboard: copy, cut and paste through the system clipboard, and what scripts ask of
// it. It may use app/core and the areas below it.
//
// What scripts ask of the clipboard: whether it holds an image, and its size; and the text
// that the brush commands exchange (code page 932 inside the program).
#include <cstdint>
#include <string>

namespace paint {

// A device-independent bitmap is on the clipboard (the clipboard is not opened).
bool clipboard_has_image();
// (height << 32) | width of the clipboard's bitmap; 0 without one, or for a bitmap that would
// not paste (damaged, cut short, of another depth or compression, or sides beyond 30000).
uint64_t clipboard_image_size();

// Text is on the clipboard (the clipboard is not opened).
bool clipboard_has_text();
// The clipboard's text up to its first zero byte; false, leaving the text empty, without one.
bool clipboard_text(std::string* text);
// Places the text, which the clipboard keeps with a terminating zero; false when the clipboard
// could not be opened or the memory had.
bool put_text_on_clipboard(const std::string& text);

}  // namespace paint
