/*
 * Runs tone curves over rows of four-byte pixels: a table lookup per channel for RGB, an integer
 * conversion without branches for HSV. Callers first turn the curves into tables with
 * compose_rgb_tables or prepare_hsv_tables and pass those to the row functions. An HSV row goes to
 * the AVX2 copy first when use_avx2 allows it, and the scalar loop finishes the pixels left over.
 * The twins in filter_reference are meant to give equal bytes, so a change of rounding has to be
 * made in every copy.
 */
#include "paint/filter/filter_rows.h"

#include <algorithm>
#include <atomic>

#include "paint/base/cpu_features.h"
#include "paint/base/hsv.h"

namespace paint {

namespace {

// ceil(2^32 / d) for d in 1..255: for every n below 2^16, (n x that) >> 32 is n / d truncated,
// since the error it adds stays below 2^-16 and the fraction of n / d below 1 - 1/255.
struct filter_reciprocals {
    // Rounding up matters for exact quotients: for d = 3 the entry is 1431655766, and 9 times it
    // shifted by 32 gives 3, while an entry rounded down would give 2.
    uint64_t of[256];
    filter_reciprocals()
    {
        // Dividing by 0 through this entry gives 0, so black gets saturation 0 and greys magnitude
        // 0 without a test.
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

inline int clamped_hue(int32_t hue) { return hue < 0 ? 0 : hue > 359 ? 359 : hue; }

// Which of v, p, q, t each sector gives as red, green, blue.
constexpr uint8_t kSectorPick[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};

// The HSV filter of one pixel: out = red, green, blue. Written without branches on the pixel's
// values (random colours would mispredict them): the cases are selected, not jumped to.
inline void hsv_filter_pixel(const uint8_t* bgr, const filter_hsv_tables& t, const uint64_t* recip, int out[3])
{
    const int r = bgr[2], g = bgr[1], b = bgr[0];
    const int max = std::max(r, std::max(g, b)), d = max - std::min(r, std::min(g, b));
    const int sat = divide(static_cast<uint32_t>(d * 255), recip[max]);
    // The sector of the maximum, tested green, blue, red.
    const bool green_max = g == max, blue_max = !green_max && b == max;
    // Ties agree between the cases: red and green at 200 with blue 0 take the green case, 120 - 60
    // = 60, and the red case would give 0 + 60.
    const int num = green_max ? b - r : blue_max ? r - g : g - b;
    const int base = green_max ? 120 : blue_max ? 240 : (g < b ? 360 : 0);
    // (num x 60) / d truncated toward zero.
    const int sign = num >> 31;
    const int magnitude = divide(static_cast<uint32_t>(((num ^ sign) - sign) * 60), recip[d]);
    int hue = base + ((magnitude ^ sign) - sign);
    // With red largest and green just below blue the quotient can truncate to 0: red 200, green
    // 99, blue 100 gives 360, which must wrap because the hue table ends at 359.
    hue = hue == 360 || d == 0 ? 0 : hue;
    const int h = t.hue[hue], s = t.saturation[sat], v = t.value[max];
    // The position within the sector in 256ths: hue 90 gives 98408 >> 8 = 384, masked to 128, half
    // way. The added 128 makes hue 60 give 256 and so 0; without it the result would be 255.
    const int f = ((h * 1092 + 128) >> 8) & 255;
    const int values[4] = {v, ((255 - s) * v) >> 8, ((255 - ((s * f) >> 8)) * v) >> 8,
                           ((255 - (((255 - f) * s) >> 8)) * v) >> 8};
    const uint8_t* pick = kSectorPick[h / 60];
    // Tested after the saturation curve, so a curve that lifts entry 0 colours greys. The products
    // alone would be inexact: for s = 0 and v = 200 they give (255 * 200) >> 8 = 199.
    const bool grey = s == 0;
    for (int k = 0; k < 3; ++k)
        out[k] = grey ? v : values[pick[k]];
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
        // Points into the memo: the next call with another colour overwrites it.
        return out_;
    }

private:
    const filter_hsv_tables& t_;
    const uint64_t* recip_;
    // No 24-bit colour has this key, so the first pixel is always converted.
    uint32_t key_ = 0xffffffffu;
    int out_[3] = {0, 0, 0};
};

std::atomic<bool> g_filter_baseline_only{false};

bool use_avx2()
{
    // The processor is asked once, the flag on each call, so a switch takes effect from the next
    // row.
    static const bool avx2 = cpu_has_avx2();
    return avx2 && !g_filter_baseline_only.load(std::memory_order_relaxed);
}

}  // namespace

bool use_baseline_filter_rows(bool baseline) { return g_filter_baseline_only.exchange(baseline); }

// The clamp keeps h / 60 a valid row of kSectorPick: 400 becomes 359, sector 5, and -5 becomes 0.
filter_hsv_tables prepare_hsv_tables(const int32_t hue[360], const uint8_t saturation[256], const uint8_t value[256])
{
    filter_hsv_tables t;
    for (int j = 0; j < 360; ++j)
        t.hue[j] = clamped_hue(hue[j]);
    for (int i = 0; i < 256; ++i) {
        t.saturation[i] = saturation[i];
        t.value[i] = value[i];
    }
    return t;
}

// Master acts on the result of the channel curve, and alpha bypasses it. With blue[10] = 40 and
// master[40] = 90, b[10] is 90.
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
        // Weight 0 still writes the source's bytes here, unlike the HSV form. At m = 128, filtered
        // 200 over original 100 gives 200 + ((-100 * 32639 + 256) >> 16) = 150.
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
    // Of 19 pixels the AVX2 copy does 16, and the loop below does the last 3.
    const int done = use_avx2() ? filter_avx2::hsv_row(dst, src, nullptr, count, t) : 0;
    src += 4 * done;
    dst += 4 * done;
    hsv_pixel_memo convert(t);
    for (int i = done; i < count; ++i, src += 4, dst += 4) {
        const int* rgb = convert(src);
        dst[0] = static_cast<uint8_t>(rgb[2]);
        dst[1] = static_cast<uint8_t>(rgb[1]);
        dst[2] = static_cast<uint8_t>(rgb[0]);
    }
}

void filter_hsv_row_masked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count,
                           const filter_hsv_tables& t)
{
    // The mask is not advanced with src and dst, since it is indexed by i, which starts at done.
    const int done = use_avx2() ? filter_avx2::hsv_row(dst, src, mask, count, t) : 0;
    src += 4 * done;
    dst += 4 * done;
    hsv_pixel_memo convert(t);
    for (int i = done; i < count; ++i, src += 4, dst += 4) {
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

// The hue is clamped per pixel because these curves come unprepared.
void filter_hsv_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const hsv_curves& t)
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
