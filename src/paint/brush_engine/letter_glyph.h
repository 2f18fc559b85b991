#pragma once
// The letter type's tip: the next character of a text, drawn black on white through the
// platform's text drawing into a square image whose ink becomes the tip's coverage.
#include <cstdint>
#include <memory>
#include <string>

namespace paint {

class BrushBitmap;

// The letter font settings.
struct letter_font {
    std::string face;
    bool bold = false;
    bool italic = false;
};

// The tip of the character at byte pos of text (code page 932: a lead byte takes the byte
// after it), side x side pixels, the font side high (0.85 side when italic). pos moves past the
// character, and back to 0 at the end of the text when repeat is on. Null, pos unchanged, when
// pos lies at or past the end of the text or side is not positive.
std::unique_ptr<BrushBitmap> next_glyph_tip(const std::string& text, int32_t& pos, int32_t side,
                                            const letter_font& font, bool repeat);

}  // namespace paint
