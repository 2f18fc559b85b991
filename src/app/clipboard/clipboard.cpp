// Part of c_app0.
// Copy, cut and paste through the clipboard. Every access opens the clipboard with the current
// main window's window as owner. A copy places a device-independent bitmap for other programs
// and keeps the copied pixels in clip_source, so a paste into the main window that copied takes
// them back exactly, alpha included; otherwise the clipboard's bitmap is read, after checking
// that the block holds everything its header announces.
#include <cstring>

#include "app/core/app_object.h"
#include "app/core/windows.h"
#include "app/clipboard/clipboard.h"
#include "paint/bitmap/clipboard_dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_qt.h"

namespace paint {

namespace {

HWND main_window()
{
    c_windows* windows = get_windows();
    return windows ? kvplatform::window_for_widget(windows->current_window()) : nullptr;
}

// The clipboard's bitmap block, locked for the scope of the clipboard opened by the caller.
struct clipboard_block {
    clipboard_block() : handle(GetClipboardData(CF_DIB)), lock(handle) {}
    uint64_t size() const { return lock.ptr ? GlobalSize(handle) : 0; }

    HGLOBAL handle;
    c_global_lock lock;
};

}  // namespace

void c_app0::copy_to_clipboard(Pic* pic)
{
    place_on_clipboard(pic, 24, false);
}

void c_app0::copy_to_clipboard_with_alpha(Pic* pic)
{
    place_on_clipboard(pic, 32, false);
}

void c_app0::cut_to_clipboard(Pic* pic)
{
    place_on_clipboard(pic, 24, true);
}

void c_app0::place_on_clipboard(Pic* pic, int bits, bool cut)
{
    if (!pic)
        return;
    clip_source.reset();
    c_clipboard clipboard;
    if (!clipboard.open(main_window()))
        return;
    EmptyClipboard();
    clip_source.reset(cut ? pic->cut_selection() : pic->copy_selection());
    clip_rect content;
    if (!clip_source || !content_rect(*clip_source->tiles, &content))
        return;
    const uint64_t size = dib_block_size(content.w, content.h, bits);
    // Too large for the clipboard: nothing is placed, the paste in this window still works.
    if (size > kClipboardMaxBlock)
        return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return;
    {
        c_global_lock lock(block);
        if (!lock.ptr) {
            GlobalFree(block);
            return;
        }
        write_dib_block(lock.ptr, *clip_source->tiles, content, bits);
    }
    if (!SetClipboardData(CF_DIB, block))
        GlobalFree(block);
}

Layer* c_app0::paste_clipboard(Pic* pic, int with_alpha)
{
    if (!pic)
        return nullptr;
    const HWND owner = main_window();
    if (clip_source && owner && GetClipboardOwner() == owner)
        return pic->paste_as_new_layer(clip_source.get());
    if (!IsClipboardFormatAvailable(CF_DIB))
        return nullptr;
    c_clipboard clipboard;
    if (!clipboard.open(owner))
        return nullptr;
    clipboard_block block;
    clipboard_dib dib;
    Layer* current = pic->current_layer();
    if (!current || !check_clipboard_dib(block.lock.ptr, block.size(), &dib))
        return nullptr;
    Layer* layer = pic->new_layer(pic->index_of(current) + 1);
    if (!layer)
        return nullptr;
    import_clipboard_dib(dib, *layer->image->base, *pic->tile_mgr, with_alpha != 0);
    pic->invalidate_layer(layer);
    pic->set_current_layer(layer);
    return layer;
}

bool clipboard_has_image()
{
    return IsClipboardFormatAvailable(CF_DIB) != 0;
}

uint64_t clipboard_image_size()
{
    if (!IsClipboardFormatAvailable(CF_DIB))
        return 0;
    c_clipboard clipboard;
    if (!clipboard.open(main_window()))
        return 0;
    clipboard_block block;
    return block.lock.ptr ? clipboard_dib_size(block.lock.ptr, block.size()) : 0;
}

bool clipboard_has_text()
{
    return IsClipboardFormatAvailable(CF_TEXT) != 0;
}

bool clipboard_text(std::string* text)
{
    text->clear();
    if (!clipboard_has_text())
        return false;
    c_clipboard clipboard;
    if (!clipboard.open(main_window()))
        return false;
    const HGLOBAL handle = GetClipboardData(CF_TEXT);
    const c_global_lock lock(handle);
    if (!lock.ptr)
        return false;
    const char* bytes = static_cast<const char*>(lock.ptr);
    const uint64_t size = GlobalSize(handle);
    uint64_t length = 0;
    while (length < size && bytes[length] != '\0')
        ++length;
    text->assign(bytes, length);
    return true;
}

bool put_text_on_clipboard(const std::string& text)
{
    c_clipboard clipboard;
    if (!clipboard.open(main_window()))
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block)
        return false;
    {
        const c_global_lock lock(block);
        if (!lock.ptr) {
            GlobalFree(block);
            return false;
        }
        std::memcpy(lock.ptr, text.c_str(), text.size() + 1);
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

}  // namespace paint
