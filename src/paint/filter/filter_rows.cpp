#include "paint/filter/filter_rows.h"

#include <algorithm>

#include "paint/base/hsv.h"

namespace paint {

namespace {

// ceil(2^32 / d) for d in 1..255: for every n below 2^16, (n x that) >> 32 is n / d truncated,
// since the error it adds stays below 2^-16 and the fraction of n / d below 1 - 1/255.
struct filter_reciprocals {
    uint64_t of[256];
    filter_reciprocals()
    {
        of[0] = 0;
        for (uint64_t d = 1; d < 256; ++d)
            of[d] = ((uint64_t{1} << 32) + d - 1) / d;
    }
};

const filter_reciprocals& reciprocals()
{
    static const filter_reciprocals table;
    return table;
}

inline int divide(uint32_t n, uint64_t reciprocal) { return static_cast<int>((n * reciprocal) >> 32); }
// Truncates toward zero, as C division does.
inline int divide_signed(int n, uint64_t reciprocal)
{
    return n >= 0 ? divide(static_cast<uint32_t>(n), reciprocal) : -divide(static_cast<uint32_t>(-n), reciprocal);
}

inline int clamped_hue(int32_t hue) { return hue < 0 ? 0 : hue > 359 ? 359 : hue; }

// The HSV filter of one pixel: out = red, green, blue.
inline void hsv_filter_pixel(const uint8_t* bgr, const filter_hsv_tables& t, const uint64_t* recip, int out[3])
{
    const int r = bgr[2], g = bgr[1], b = bgr[0];
    const int max = std::max(r, std::max(g, b)), d = max - std::min(r, std::min(g, b));
    int hue = 0, sat = 0;
    if (d != 0) {
        sat = divide(static_cast<uint32_t>(d * 255), recip[max]);
        if (g == max)
            hue = divide_signed((b - r) * 60, recip[d]) + 120;
        else if (b == max)
            hue = divide_signed((r - g) * 60, recip[d]) + 240;
        else
            hue = divide_signed((g - b) * 60, recip[d]) + (g < b ? 360 : 0);
        if (hue == 360)
            hue = 0;
    }
    const int h = clamped_hue(t.hue[hue]), s = t.saturation[sat], v = t.value[max];
    if (s == 0) {
        out[0] = out[1] = out[2] = v;
        return;
    }
    const int f = ((h * 1092 + 128) >> 8) & 255;
    const int p = ((255 - s) * v) >> 8;
    const int q = ((255 - ((s * f) >> 8)) * v) >> 8;
    const int u = ((255 - (((255 - f) * s) >> 8)) * v) >> 8;
    switch (h / 60) {
    case 0: out[0] = v, out[1] = u, out[2] = p; break;
    case 1: out[0] = q, out[1] = v, out[2] = p; break;
    case 2: out[0] = p, out[1] = v, out[2] = u; break;
    case 3: out[0] = p, out[1] = q, out[2] = v; break;
    case 4: out[0] = u, out[1] = p, out[2] = v; break;
    default: out[0] = v, out[1] = p, out[2] = q; break;
    }
}

// Runs of one colour convert once.
class hsv_pixel_memo {
public:
    explicit hsv_pixel_memo(const filter_hsv_tables& t) : t_(t), recip_(reciprocals().of) {}
    const int* operator()(const uint8_t* bgr)
    {
        const uint32_t key = uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
        if (key != key_) {
            hsv_filter_pixel(bgr, t_, recip_, out_);
            key_ = key;
        }
        return out_;
    }

private:
    const filter_hsv_tables& t_;
    const uint64_t* recip_;
    uint32_t key_ = 0xffffffffu;
    int out_[3] = {0, 0, 0};
};

}  // namespace

filter_rgb_tables compose_rgb_tables(const uint8_t master[256], const uint8_t red[256], const uint8_t green[256],
                                     const uint8_t blue[256], const uint8_t alpha[256])
{
    filter_rgb_tables t;
    for (int i = 0; i < 256; ++i) {
        t.b[i] = master[blue[i]];
        t.g[i] = master[green[i]];
        t.r[i] = master[red[i]];
        t.a[i] = alpha[i];
    }
    return t;
}

void filter_rgb_row(uint8_t* dst, const uint8_t* src, int count, const filter_rgb_tables& t)
{
    for (int i = 0; i < count; ++i, src += 4, dst += 4) {
        const uint8_t b = t.b[src[0]], g = t.g[src[1]], r = t.r[src[2]], a = t.a[src[3]];
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
        dst[3] = a;
    }
}

void filter_rgb_row_masked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count,
                           const filter_rgb_tables& t)
{
    for (int i = 0; i < count; ++i, src += 4, dst += 4) {
        const int m = mask[i];
        const int b = src[0], g = src[1], r = src[2], a = src[3];
        dst[0] = static_cast<uint8_t>(blend_by_selection(t.b[b], b, m));
        dst[1] = static_cast<uint8_t>(blend_by_selection(t.g[g], g, m));
        dst[2] = static_cast<uint8_t>(blend_by_selection(t.r[r], r, m));
        dst[3] = static_cast<uint8_t>(blend_by_selection(t.a[a], a, m));
    }
}

void filter_hsv_row(uint8_t* dst, const uint8_t* src, int count, const filter_hsv_tables& t)
{
    hsv_pixel_memo convert(t);
    for (int i = 0; i < count; ++i, src += 4, dst += 4) {
        const int* rgb = convert(src);
        dst[0] = static_cast<uint8_t>(rgb[2]);
        dst[1] = static_cast<uint8_t>(rgb[1]);
        dst[2] = static_cast<uint8_t>(rgb[0]);
    }
}

void filter_hsv_row_masked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count,
                           const filter_hsv_tables& t)
{
    hsv_pixel_memo convert(t);
    for (int i = 0; i < count; ++i, src += 4, dst += 4) {
        const int m = mask[i];
        if (m == 0)
            continue;
        const int* rgb = convert(src);
        const int b = src[0], g = src[1], r = src[2];
        dst[0] = static_cast<uint8_t>(blend_by_selection(rgb[2], b, m));
        dst[1] = static_cast<uint8_t>(blend_by_selection(rgb[1], g, m));
        dst[2] = static_cast<uint8_t>(blend_by_selection(rgb[0], r, m));
    }
}

namespace filter_reference {

void filter_rgb_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const rgb_curves& c)
{
    for (int i = 0; i < count; ++i) {
        const uint8_t* o = src + 4 * i;
        const int f[4] = {c.master[c.blue[o[0]]], c.master[c.green[o[1]]], c.master[c.red[o[2]]], c.alpha[o[3]]};
        for (int k = 0; k < 4; ++k)
            dst[4 * i + k] = static_cast<uint8_t>(mask ? blend_by_selection(f[k], o[k], mask[i]) : f[k]);
    }
}

void filter_hsv_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const filter_hsv_tables& t)
{
    for (int i = 0; i < count; ++i) {
        const uint8_t* o = src + 4 * i;
        if (mask && mask[i] == 0)
            continue;
        const Hsv hsv = rgb_to_hsv(Rgb{o[2], o[1], o[0]});
        const Rgb rgb = hsv_to_rgb_approx(
            Hsv{clamped_hue(t.hue[hsv.hue]), t.saturation[hsv.saturation], t.value[hsv.value]});
        const int f[3] = {rgb.b, rgb.g, rgb.r};
        for (int k = 0; k < 3; ++k)
            dst[4 * i + k] = static_cast<uint8_t>(mask ? blend_by_selection(f[k], o[k], mask[i]) : f[k]);
    }
}

}  // namespace filter_reference

}  // namespace paint
