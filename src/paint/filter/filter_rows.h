#pragma once
// The per-pixel work of the tone-curve filters on rows of BGRA pixels. The fast rows take the
// curves composed per channel and divide through reciprocals; the plain twins in
// `paint::filter_reference` read the curves as given and convert through the HSV functions,
// and give the same bytes.
#include <cstdint>

namespace paint {

// The curves of the RGB filter composed: b[i] = master[blue[i]], likewise g and r; a = alpha.
struct filter_rgb_tables {
    uint8_t b[256], g[256], r[256], a[256];
};
filter_rgb_tables compose_rgb_tables(const uint8_t master[256], const uint8_t red[256], const uint8_t green[256],
                                     const uint8_t blue[256], const uint8_t alpha[256]);

// The curves of the HSV filter, widened for the rows: the hue map (360 entries, each clamped into
// 0..359), saturation and value.
struct filter_hsv_tables {
    int32_t hue[360];
    int32_t saturation[256];
    int32_t value[256];
};
filter_hsv_tables prepare_hsv_tables(const int32_t hue[360], const uint8_t saturation[256], const uint8_t value[256]);

// The filtered value F blended with the unfiltered O by the selection weight m (0..255): 255
// gives F, 0 gives O exactly.
inline int blend_by_selection(int filtered, int original, int m)
{
    const int h = 65535 - 257 * m;
    return filtered + (((original - filtered) * h + 256) >> 16);
}

// count pixels of src filtered into dst (which may be src). The masked forms blend each pixel
// by its selection weight; the HSV forms never write alpha and leave pixels of weight 0 as they
// are. The HSV rows take eight pixels at a time in AVX2 where the processor has it.
void filter_rgb_row(uint8_t* dst, const uint8_t* src, int count, const filter_rgb_tables& t);
void filter_rgb_row_masked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count,
                           const filter_rgb_tables& t);
void filter_hsv_row(uint8_t* dst, const uint8_t* src, int count, const filter_hsv_tables& t);
void filter_hsv_row_masked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count,
                           const filter_hsv_tables& t);

namespace filter_reference {
// The RGB filter pixel by pixel: master[red[R]], master[green[G]], master[blue[B]], alpha[A].
struct rgb_curves {
    const uint8_t *master, *red, *green, *blue, *alpha;
};
void filter_rgb_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const rgb_curves& c);
// The HSV filter through rgb_to_hsv and hsv_to_rgb_approx with the curves as given; mask may be
// null.
struct hsv_curves {
    const int32_t* hue;
    const uint8_t *saturation, *value;
};
void filter_hsv_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const hsv_curves& c);
}  // namespace filter_reference

// Keeps the rows to the baseline copy (tests compare both); returns the previous choice.
bool use_baseline_filter_rows(bool baseline);

namespace filter_avx2 {
// The HSV rows eight pixels at a time; mask may be null. Returns the pixels done (count rounded
// down to a multiple of 8).
int hsv_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const filter_hsv_tables& t);
}  // namespace filter_avx2

}  // namespace paint
