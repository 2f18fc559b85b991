// The letter type's tip, rendered through the platform's text drawing.
#include "paint/brush_engine/letter_glyph.h"

#include "paint/bitmap/dib.h"
#include "paint/brush/brush_bitmap.h"
#include "platform/cp932.h"
#include "platform/win32_gdi.h"

namespace paint {

namespace {

// A memory device context with a bitmap and a font selected, put back and freed on leaving.
class glyph_dc {
public:
    // Owns the font from here on, even when no device context could be made: the destructor then
    // frees the font alone.
    glyph_dc(HBITMAP bitmap, HFONT font) : dc_(CreateCompatibleDC(nullptr)), font_(font) {
        if (!dc_) return;
        old_bitmap_ = SelectObject(dc_, bitmap);
        if (font_) old_font_ = SelectObject(dc_, font_);
    }
    ~glyph_dc() {
        if (dc_) {
            // The old objects go back in first: GDI does not free a font properly while a context
            // still has it selected, and the bitmap belongs to the caller.
            if (font_) SelectObject(dc_, old_font_);
            SelectObject(dc_, old_bitmap_);
            DeleteDC(dc_);
        }
        if (font_) DeleteObject(font_);
    }
    glyph_dc(const glyph_dc&) = delete;
    glyph_dc& operator=(const glyph_dc&) = delete;

    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_bitmap_ = nullptr;
    HGDIOBJ old_font_ = nullptr;
};

}  // namespace

std::unique_ptr<BrushBitmap> next_glyph_tip(const std::string& text, int32_t& pos, int32_t side,
                                            const letter_font& font, bool repeat) {
    if (pos < 0 || static_cast<size_t>(pos) >= text.size() || side <= 0) return nullptr;
    // A lead byte that ends the text is taken alone, so pos never passes the end. A two-byte
    // character at pos 4 of a 6-byte text moves pos to 6, or to 0 with repeat.
    const size_t length = kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(text[pos])) && pos + 1u < text.size() ? 2 : 1;
    const std::string character = text.substr(pos, length);
    pos += static_cast<int32_t>(length);
    if (static_cast<size_t>(pos) >= text.size() && repeat) pos = 0;

    c_dib24 image;
    if (!image.create(side, side)) return nullptr;
    // The text is drawn with a transparent background, so the white around the strokes has to be
    // laid down here.
    image.fill_rgb(255, 255, 255);
    // The fraction is dropped: an italic side of 50 gives 42.
    const int height = font.italic ? static_cast<int>(side * 0.85) : side;
    HFONT handle = CreateFontA(height, 0, 0, 0, font.bold ? FW_BOLD : 0, font.italic ? 1 : 0, 0, 0, DEFAULT_CHARSET, 0,
                               0, 0, 0, font.face.c_str());
    {
        // The inner scope ends before the image is read, so the bitmap is out of the context by
        // then.
        glyph_dc dc(image.bitmap, handle);
        if (dc.dc()) {
            SetBkMode(dc.dc(), TRANSPARENT);
            SetTextColor(dc.dc(), RGB(0, 0, 0));
            TextOutA(dc.dc(), 0, 0, character.c_str(), static_cast<int>(character.size()));
        }
    }
    return std::make_unique<BrushBitmap>(image);
}

}  // namespace paint
