#pragma once
// Area app/clipboard: copy, cut and paste through the system clipboard, and what scripts ask of
// it. It may use app/core and the areas below it.
//
// What scripts ask of the clipboard: whether it holds an image, and its size; and the text
// that the brush commands exchange (code page 932 inside the program).
//
// Copy and paste. c_app0::copy_to_clipboard (24 bits), copy_to_clipboard_with_alpha (32 bits) and
// cut_to_clipboard open the clipboard with the current main window's handle, empty it (that window
// becomes its owner), keep the picture's copy_selection/cut_selection object as clip_source, and
// place a DIB block of its content rectangle (bitmap/clipboard_dib.h). The platform's clipboard
// keeps the block in a mime data of its own with an owner mark; other programs are offered an image
// made from the block only when they ask. paste_clipboard in the window that owns the clipboard
// pastes clip_source as a new layer above the current one (the pixels exactly at their places);
// otherwise it reads the clipboard's DIB (another program's image arrives as a 32-bit DIB with
// alpha), checks the block against its header (check_clipboard_dib) before the picture changes, and
// imports it at (0, 0) into a new layer.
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
