/*
 * Guards the path from LGraphics calls to the D2dGraphics back end. Shape, text and image drawing
 * goes through drawing_back_end(), which throws without a back end and gives null when there is no
 * target, so those calls then do nothing. Measuring text and loading a file's image need only the
 * back end, not a target. LGraphics and its back end point at each other, and construction and
 * destruction keep that link correct.
 */
#include "kv_devu_qt/toolkit/lgraphics.h"

#include "kv_devu_qt/toolkit/debug_log.h"
#include "platform/win32_files.h"

namespace kvdevu {

namespace {

bool file_exists(const std::string& file) {
    const DWORD attributes = GetFileAttributesA(file.c_str());
    // A directory of that name counts as not found, since only a file can be loaded as an image.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::shared_ptr<LTextFormat> make_default_text_format() {
    auto format = std::make_shared<LTextFormat>();
    format->family = L"Verdana";
    format->size = 12;
    return format;
}

D2dBitmap* LBitmap::device() const {
    const auto* held = std::get_if<std::shared_ptr<D2dBitmap>>(&image);
    return held ? held->get() : nullptr;
}

LSize LBitmap::size() const {
    const D2dBitmap* bitmap = device();
    return bitmap ? bitmap->size() : LSize{};
}

void LBitmap::copy_pixels(const KvPixelDesc& src) {
    D2dBitmap* bitmap = device();
    // Copying without a device image or without source pixels is a silent no-op, so callers need
    // not test first.
    if (!bitmap || !src.bits) return;
    bitmap->copy_from_memory(nullptr, src.bits, static_cast<uint32_t>(src.stride));
}

void LBitmap::copy_pixels(const KvPixelDesc& src, LRect area) {
    D2dBitmap* bitmap = device();
    if (!bitmap || !src.bits) return;
    // Both edges are truncated after the float sum, so the copied width can differ from the
    // truncated width: x 1.5 and width 2.5 give columns 1 up to 4, three in all.
    const D2dRectU rect{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.x + area.width),
                        static_cast<int>(area.y + area.height)};
    bitmap->copy_from_memory(&rect, src.bits, static_cast<uint32_t>(src.stride));
}

LGraphics::LGraphics(std::shared_ptr<D2dGraphics> back) : back_end(std::move(back)) {
    if (back_end) back_end->owner = this;
}

LGraphics::~LGraphics() {
    // Another LGraphics built later on the same back end has taken over the owner link, so it is
    // cleared only while it still names this object.
    if (back_end && back_end->owner == this) back_end->owner = nullptr;
}

D2dGraphics& LGraphics::require_back_end() const {
    // The thrown value is a string literal, so a handler has to catch const char*, not
    // std::exception.
    if (!back_end) throw "no_impl";
    return *back_end;
}

D2dGraphics* LGraphics::drawing_back_end() const {
    D2dGraphics& back = require_back_end();
    return back.has_target() ? &back : nullptr;
}

void LGraphics::fill_rect(LRect r, LColor c) {
    if (D2dGraphics* back = drawing_back_end()) back->fill_rect(r, c);
}

void LGraphics::draw_rect(LRect r, LColor c) {
    if (D2dGraphics* back = drawing_back_end()) back->draw_rect(r, c);
}

void LGraphics::draw_line(LPoint a, LPoint b, float width, LColor c) {
    if (D2dGraphics* back = drawing_back_end()) back->draw_line(a, b, width, c);
}

void LGraphics::draw_ellipse(LPoint centre, float radius_x, float radius_y, LColor c, float width) {
    if (D2dGraphics* back = drawing_back_end()) back->draw_ellipse(centre, radius_x, radius_y, c, width);
}

void LGraphics::draw_text(std::string text, LRect r, LColor c, int align, const LTextFormat* format) {
    if (D2dGraphics* back = drawing_back_end()) back->draw_text(text, r, c, align, format);
}

LSize LGraphics::measure_text(std::string text, LSize max, const LTextFormat* format) {
    return require_back_end().measure_text(text, max, format).value_or(LSize{});
}

void LGraphics::draw_bitmap(std::shared_ptr<LBitmap> bitmap, LRect r, float opacity) {
    D2dGraphics* back = drawing_back_end();
    if (back && bitmap && bitmap->device()) back->draw_bitmap(*bitmap, r, opacity);
}

std::shared_ptr<LBitmap> LGraphics::get_bitmap(std::string file) {
    auto cached = bitmap_cache.find(file);
    if (cached != bitmap_cache.end()) {
        // An entry whose image has been released fails to lock and falls through to a fresh load.
        if (std::shared_ptr<LBitmap> live = cached->second.lock()) return live;
    }
    D2dGraphics& back = require_back_end();
    std::shared_ptr<LBitmap> result;
    if (file_exists(file)) {
        result = back.load_bitmap(file);
    } else {
        debug_log("Error: " + file + " not found.");
    }
    // For a missing file this stores an empty weak pointer, so the next request looks at the disk
    // again. The cache itself keeps no image alive; the returned pointer does.
    bitmap_cache[file] = result;
    return result;
}

std::shared_ptr<LBitmap> LGraphics::create_bitmap(unsigned width, unsigned height) {
    D2dGraphics* back = drawing_back_end();
    return back ? back->create_bitmap(width, height) : nullptr;
}

}  // namespace kvdevu
