/*
 * Lays a full-strength stroke over the earlier content in integer arithmetic, rewriting the
 * stroke's pixels in place. Each pixel is mixed by the brush's mode, with separate branches for
 * tiles that had no content.
 */
#include "paint/picture/stroke_opacity.h"

namespace paint {

namespace {

// What every pixel of a tile without content reads as for the multiply and screen mixes.
constexpr uint8_t kBlankWhite[4] = {255, 255, 255, 0};

void mix_normal(uint8_t* s, const uint8_t* o, int32_t v)
{
    // Stroke alpha at opacity v: 200 at 128 gives 100, and 256 leaves it unchanged.
    const int32_t d = s[3] * v >> 8;
    const int32_t c = o[3];
    // The resulting alpha times 255, also the divisor for the colours. With c = d = 100 it is
    // 41000, which the last line turns into alpha 160.
    const int32_t e = (255 - c) * d + 255 * c;
    if (e == 0)
        return;
    for (int i = 0; i < 3; ++i)
        s[i] = static_cast<uint8_t>(((s[i] * 255 - o[i] * c) * d + o[i] * c * 255) / e);
    s[3] = static_cast<uint8_t>((e * 257 + 255) >> 16);
}

void mix_multiply_or_screen(uint8_t* s, const uint8_t* o, int32_t v, bool screen)
{
    const int32_t h = (v * s[3] * 257 + 255) >> 16;
    const int32_t b = o[3];
    const int32_t m = (b + h) * 255 - b * h;
    // Both alphas are 0, so m is 0 and could not divide below.
    if ((b + h) * 255 == b * h)
        return;
    for (int i = 0; i < 3; ++i) {
        const int32_t mixed = screen ? screen_8(s[i], o[i]) * b : ((s[i] * b * 257 + 255) >> 16) * o[i];
        const int64_t num = int64_t(b) * (255 - h) * o[i] + int64_t(h) * (s[i] * (255 - b) + mixed);
        s[i] = static_cast<uint8_t>(num / m);
    }
    s[3] = static_cast<uint8_t>((m * 257 + 255) >> 16);
}

void mix_pixel(uint8_t* s, const uint8_t* o, int32_t v, StrokeMix mix)
{
    if (mix == StrokeMix::normal)
        mix_normal(s, o, v);
    else
        mix_multiply_or_screen(s, o, v, mix == StrokeMix::screen);
}

}  // namespace

void apply_stroke_opacity(uint8_t* stroke, const uint8_t* before, int64_t count, int32_t v,
                          StrokeMix mix, bool protect_alpha)
{
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* s = stroke + i * 4;
        if (before) {
            const uint8_t* o = before + i * 4;
            mix_pixel(s, o, v, mix);
            // The colour is still mixed by the stroke's own alpha; only the resulting alpha is
            // replaced.
            if (protect_alpha)
                s[3] = o[3];
        } else if (protect_alpha) {
            s[3] = 0;
        } else if (mix != StrokeMix::normal) {
            // With the blank pixel's alpha of 0 the formula gives back the stroke's colour and
            // scales only its alpha.
            mix_pixel(s, kBlankWhite, v, mix);
        } else {
            // Nothing lies beneath, so the colour stays: alpha 255 at v = 128 becomes 127.
            s[3] = static_cast<uint8_t>(s[3] * v >> 8);
        }
    }
}

}  // namespace paint
