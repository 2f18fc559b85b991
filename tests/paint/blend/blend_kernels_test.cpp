/*
 * Compares the row and tile blend kernels, byte for byte, with slow formulas written out here and
 * with the plain versions in paint::blend_reference. Pixels are four bytes in the order blue,
 * green, red, alpha. A row blend takes a separate weight per pixel and leaves the backdrop's alpha
 * alone, while a tile blend combines two alphas, each mapped through a table, and computes a new
 * one. The kernel copy in use is a process-wide setting, which for_each_kernel_copy switches
 * around a test body and then puts back. The plug-in tests at the end use stub functions that
 * record their arguments in globals instead of blending.
 */
#include "paint/blend/blend_kernels.h"

#include "paint/blend/blend_arith.h"
#include "paint/blend/blend_func_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<uint8_t>;

// Members are int so that test tables need no casts; their order is the byte order in memory.
struct Bgra {
    int b, g, r, a;
};

Pixels pixels(std::initializer_list<Bgra> list) {
    Pixels p;
    for (const Bgra& x : list)
        for (int v : {x.b, x.g, x.r, x.a}) p.push_back(static_cast<uint8_t>(v));
    return p;
}

// Takes the low byte of each generator output. A fixed seed repeats the same bytes on every run,
// so a failure can be reproduced.
Pixels random_blend_bytes(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    Pixels p(count);
    for (uint8_t& v : p) v = static_cast<uint8_t>(gen());
    return p;
}

int count_of(const Pixels& p) { return static_cast<int>(p.size() / 4); }

// Packs the first character into the lowest byte, so "mul " gives 0x206C756D. The text needs at
// least four characters. The cast to uint8_t keeps a character such as \x80 from spreading its
// sign bit over the rest of the key.
uint32_t key_of(const char* text) {
    uint32_t key = 0;
    for (int i = 3; i >= 0; --i) key = key << 8 | static_cast<uint8_t>(text[i]);
    return key;
}

// Undoes key_of, for comparing keys as text and for failure messages.
std::string key_name(uint32_t key) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(key >> (8 * i));
    return s;
}

// ---- Independent reference, written from the formulas ----

int R(int x) { return (x * 257 + 255) >> 16; }

// Blends one colour channel, with s from the source and b from the backdrop, both 0 to 255. R
// divides by 255 and truncates, exactly for 0 to 65025, so R(255 * b) is b again. A key without a
// branch of its own returns the source, which is what the normal blend needs.
int reference_channel(const std::string& key, int s, int b) {
    if (key == "mul ") return R(s * b);
    if (key == "scrn") return 255 - R((255 - s) * (255 - b));
    if (key == "over" || key == "hLit") {
        // Both keys share one formula and differ in which operand picks the half. For s = 200 and
        // b = 100, "over" takes the low half and gives 156, while "hLit" takes the high half and
        // gives 189. The doubling comes before the shift, so this is not the same as 2 * R(s * b).
        const bool low = key == "over" ? b < 128 : s < 128;
        return low ? (2 * s * b * 257 + 255) >> 16 : 255 - ((2 * (255 - b) * (255 - s) * 257 + 255) >> 16);
    }
    if (key == "lLit") return std::clamp(b + 2 * s - 255, 0, 255);
    if (key == "vLit") {
        // At s = 255 the divisor would be 0, but b < 0 never holds and the result is 255 without
        // dividing. For s = 200 and b = 100 the divisor is 110 and the result 25500 / 110 = 231.
        if (s >= 128) return b < 510 - 2 * s ? b * 255 / (510 - 2 * s) : 255;
        // At s = 0 the condition b > 255 fails, which keeps the division by 2 * s from being
        // reached.
        return b > 255 - 2 * s ? (b + 2 * s - 255) * 255 / (2 * s) : 0;
    }
    if (key == "pLit") return s >= 128 ? std::max(b, 2 * s - 255) : std::min(b, 2 * s);
    // The divisor is at least 1. With s = 255 a backdrop of 0 stays 0, while a backdrop of 1 gives
    // 256 and is capped at 255.
    if (key == "div ") return std::min(255, b * 256 / (256 - s));
    // The order of the tests matters: once s + b exceeds 254, s = 0 is possible only with b = 255,
    // and that case is answered before the division by s. For s = 100 and b = 200 the result is
    // 255 - 14025 / 100 = 115.
    if (key == "idiv") return s + b <= 254 ? 0 : s == 0 ? 255 : 255 - (255 - b) * 255 / s;
    if (key == "lddg") return std::min(s + b, 255);
    if (key == "lbrn") return s + b < 255 ? 0 : s + b - 255;
    if (key == "sub ") return std::max(b - s, 0);
    if (key == "dark") return std::min(s, b);
    if (key == "lite") return std::max(s, b);
    if (key == "diff") return std::abs(b - s);
    if (key == "smud") return R((255 - s) * b + (255 - b) * s);
    return s;
}

// Colour: the source's hue and saturation with the backdrop's luminosity, clipped into 0-1.
void reference_color(const uint8_t* s, const uint8_t* b, int out[3]) {
    auto lum = [](double blue, double green, double red) { return 0.299 * red + 0.587 * green + 0.114 * blue; };
    const double sb = s[0] / 255.0, sg = s[1] / 255.0, sr = s[2] / 255.0;
    const double d = lum(b[0] / 255.0, b[1] / 255.0, b[2] / 255.0) - lum(sb, sg, sr);
    // Adding the same amount to all three channels moves the luminosity to the backdrop's and
    // keeps the differences between the channels, but may push some of them out of 0-1.
    double c[3] = {sb + d, sg + d, sr + d};
    const double l = lum(c[0], c[1], c[2]);
    const double n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    // Pulls the channels towards the luminosity until the lowest one reaches 0. The source's
    // channels span at most 1 and the shift keeps that span, so, rounding aside, no colour needs
    // both this clip and the next.
    if (n < 0)
        for (double& v : c) v = l + (v - l) * l / (l - n);
    // The tiny threshold keeps out greys, where x and l differ by rounding alone and the division
    // would be by almost nothing.
    if (x > 1 && x - l > 2.220446049250313e-16)
        for (double& v : c) v = l + (v - l) * (1 - l) / (x - l);
    // Truncates rather than rounds, and the kernels are held to exactly that.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(static_cast<int>(c[i] * 255));
}

// "colr" needs all three channels at once, so it cannot go through reference_channel.
void reference_mix(const std::string& key, const uint8_t* s, const uint8_t* b, int out[3]) {
    if (key == "colr") return reference_color(s, b, out);
    for (int c = 0; c < 3; ++c) out[c] = reference_channel(key, s[c], b[c]);
}

bool has_function(uint32_t key) {
    return std::find(std::begin(paint::blend_function_keys), std::end(paint::blend_function_keys), key) !=
           std::end(paint::blend_function_keys);
}

// Applies the row rule to its own copy of the backdrop and returns that copy. A key that is
// neither normal nor in the function table leaves the row unchanged, unlike in expected_tile,
// where it blends as normal. The weight of pixel i is weights[i * step], and the alpha byte is not
// touched.
Pixels expected_row(Pixels back, const Pixels& src, const uint8_t* weights, int step, uint32_t key) {
    const std::string k = key_name(key);
    const bool normal = k == "norm" || k == "qass";
    if (!normal && !has_function(key)) return back;
    for (int i = 0; i < count_of(back); ++i) {
        uint8_t* b = &back[4 * static_cast<size_t>(i)];
        const uint8_t* s = &src[4 * static_cast<size_t>(i)];
        const int w = weights[i * step];
        int m[3];
        reference_mix(k, s, b, m);
        for (int c = 0; c < 3; ++c) {
            // The two forms round differently and must stay apart. For b = 2, s = 0, w = 128 the
            // normal form shifts -65792 + 256 = -65536 to -1 and gives 1; the other form with m =
            // 0 gives R(254) = 0.
            const int v = normal ? b[c] + (((s[c] - b[c]) * w * 257 + 256) >> 16) : R(b[c] * (255 - w) + w * m[c]);
            b[c] = static_cast<uint8_t>(v);
        }
    }
    return back;
}

// Applies the tile rule: btab maps the backdrop's alphas and ttab the top's before anything is
// blended. Keys outside the function table blend as "norm".
Pixels expected_tile(const Pixels& back, const Pixels& top, const uint8_t* btab, const uint8_t* ttab,
                     uint32_t key) {
    const std::string k = has_function(key) ? key_name(key) : "norm";
    Pixels out(back.size());
    for (size_t i = 0; i < back.size(); i += 4) {
        const int ba = btab[back[i + 3]], ta = ttab[top[i + 3]];
        // A top that maps to alpha 0 keeps the backdrop's colours, even when the backdrop is
        // transparent too. It also keeps u from being 0 below: with ta at least 1, u is at least
        // 255.
        if (ta == 0) {
            std::copy_n(&back[i], 3, &out[i]);
            out[i + 3] = static_cast<uint8_t>(ba);
            continue;
        }
        // u is 255 times the resulting alpha, and kk is the backdrop's share of it, so 255 * ta +
        // kk = u. White at alpha 128 over opaque black gives u = 65025 and a colour of 255 * 255 *
        // 128 / 65025 = 128.
        const int u = 255 * (ta + ba) - ta * ba, kk = ba * (255 - ta);
        int m[3];
        reference_mix(k, &top[i], &back[i], m);
        for (size_t c = 0; c < 3; ++c) {
            // In the function form the blended colour counts only as far as the backdrop is
            // opaque. With ba = 0 the fraction reduces to the top's own colour.
            const int v = k == "norm" ? (top[i + c] * 255 * ta + kk * back[i + c]) / u
                                      : (ta * (top[i + c] * (255 - ba) + ba * m[c]) + kk * back[i + c]) / u;
            out[i + c] = static_cast<uint8_t>(v);
        }
        out[i + 3] = static_cast<uint8_t>(R(u));
    }
    return out;
}

// The function keys, then keys that must fall back: plug-in, soft light, pass, unknown.
std::vector<uint32_t> all_keys() {
    std::vector<uint32_t> keys(std::begin(paint::blend_function_keys), std::end(paint::blend_function_keys));
    // The last key has a byte above 127, which sets the highest bit of the 32-bit key.
    for (const char* k : {"qass", "sLit", "pass", "xyz\x80"}) keys.push_back(key_of(k));
    return keys;
}

// Scales alpha by opacity and truncates: opacity 100 maps 255 to 100 and 128 to 50. Entry 255 is
// therefore the opacity itself.
std::vector<uint8_t> opacity_table(int opacity) {
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i * opacity / 255);
    return t;
}

// Every (source, backdrop) pair of byte values in one row: pixel i holds source i >> 8 and
// backdrop i & 255 in all three channels.
void every_value_pair(Pixels& src, Pixels& back) {
    // Alpha stays 0, since the tests using these pairs pass their weights separately.
    src.assign(65536 * 4, 0);
    back.assign(65536 * 4, 0);
    for (size_t i = 0; i < 65536; ++i)
        for (size_t c = 0; c < 3; ++c) {
            src[4 * i + c] = static_cast<uint8_t>(i >> 8);
            back[4 * i + c] = static_cast<uint8_t>(i);
        }
}

// Runs the body once with each copy of the kernels that this processor runs.
template <class F>
void for_each_kernel_copy(F body) {
    using paint::blend_kernel_copy;
    const std::pair<blend_kernel_copy, const char*> copies[] = {
        {blend_kernel_copy::baseline, "baseline kernels"}, {blend_kernel_copy::avx2, "AVX2 kernels"}, {blend_kernel_copy::avx512, "AVX-512 kernels"}};
    for (const auto& [copy, name] : copies) {
        // Running a copy whose instructions the processor lacks would end the whole test program.
        if (!paint::processor_runs(copy)) continue;
        SCOPED_TRACE(name);
        const blend_kernel_copy before = paint::use_blend_kernel_copy(copy);
        // A failed ASSERT in a lambda returns from that lambda only, so the earlier copy is still
        // restored and the remaining copies are still tried.
        body();
        paint::use_blend_kernel_copy(before);
    }
}

// ---- Tests ----

TEST(BlendArith, FloatDivisionTruncatesExactly) {
    // Rounding is monotonic, so checking both ends of every quotient's range covers all n.
    for (int d = 1; d <= 65025; ++d) {
        // d goes up to 65025 because that is the largest u of the tile rule. The largest
        // numerator, 255 * 65025 = 16581375, lies below 2^24, so a float holds every one of them
        // exactly.
        for (int k = 0; k < 255; ++k) {
            ASSERT_EQ(paint::div_trunc(k * d, d), k) << "d=" << d;
            ASSERT_EQ(paint::div_trunc(k * d + d - 1, d), k) << "d=" << d;
        }
        // Quotient 255 is checked at its lower end only, because a blended channel never exceeds
        // 255.
        ASSERT_EQ(paint::div_trunc(255 * d, d), 255) << "d=" << d;
    }
}

TEST(BlendFunctions, EverySourceAndBackdropPairMatchesFormula) {
    for_each_kernel_copy([&] {
        // At full weight the row blend of a function key is R(255 B) = B itself.
        Pixels src, back;
        every_value_pair(src, back);
        const Pixels weights(65536, 255);
        for (uint32_t key : paint::blend_function_keys) {
            if (key == paint::blend_keys::color) continue;  // non-separable: its own test
            Pixels out = back, ref = back;
            paint::blend_row_by_key(out.data(), src.data(), weights.data(), 1, 65536, key);
            paint::blend_reference::blend_row_by_key(ref.data(), src.data(), weights.data(), 1, 65536, key);
            for (size_t i = 0; i < 65536; ++i) {
                // Only the first channel is held against the formula, since all three carry the
                // same values; comparing whole buffers with the reference afterwards covers the
                // other channels and the alpha.
                const int want = reference_channel(key_name(key), static_cast<int>(i >> 8), static_cast<int>(i & 255));
                ASSERT_EQ(out[4 * i], want) << key_name(key) << " s=" << (i >> 8) << " b=" << (i & 255);
            }
            EXPECT_EQ(ref, out) << key_name(key);
        }
    });
}

TEST(BlendFunctions, ColorMatchesFormula) {
    for_each_kernel_copy([&] {
        // Every pair of grey levels, then random colour pairs.
        Pixels src, back;
        every_value_pair(src, back);
        // Different seeds keep source and backdrop unrelated.
        Pixels rs = random_blend_bytes(4 * 200000, 11), rb = random_blend_bytes(4 * 200000, 12);
        src.insert(src.end(), rs.begin(), rs.end());
        back.insert(back.end(), rb.begin(), rb.end());
        const Pixels weights(src.size() / 4, 255);
        Pixels out = back;
        paint::blend_row_by_key(out.data(), src.data(), weights.data(), 1, count_of(out), paint::blend_keys::color);
        for (size_t i = 0; i < out.size(); i += 4) {
            int want[3];
            reference_color(&src[i], &back[i], want);
            for (size_t c = 0; c < 3; ++c) ASSERT_EQ(out[i + c], want[c]) << "pixel " << i / 4 << " channel " << c;
        }
    });
}

TEST(BlendRowKernel, SampledWeightsMatchFormulaAndReference) {
    for_each_kernel_copy([&] {
        const int n = 20000;
        // Four weight bytes per pixel are enough for the widest step: at step 4 the last index
        // read is 79996 of 80000.
        const Pixels src = random_blend_bytes(4 * n, 1), back = random_blend_bytes(4 * n, 2), weights = random_blend_bytes(4 * n, 3);
        for (uint32_t key : all_keys())
            for (int step : {1, 3, 4}) {
                const Pixels want = expected_row(back, src, weights.data(), step, key);
                Pixels out = back, ref = back;
                paint::blend_row_by_key(out.data(), src.data(), weights.data(), step, n, key);
                paint::blend_reference::blend_row_by_key(ref.data(), src.data(), weights.data(), step, n, key);
                EXPECT_EQ(out, want) << key_name(key) << " step " << step;
                EXPECT_EQ(ref, want) << key_name(key) << " step " << step;
            }
    });
}

TEST(BlendRowKernel, EdgeCases) {
    for_each_kernel_copy([&] {
        struct Case {
            const char* key;
            int s, b, w, want;
        };
        // These sit where a formula divides by zero, saturates or rounds down a negative
        // difference. "sLit" has no row function, so its backdrop of 200 stays, and "qass" must
        // give the same as "norm".
        const Case cases[] = {
            {"norm", 0, 2, 128, 1},     {"norm", 77, 200, 255, 77}, {"norm", 77, 200, 0, 200},
            {"mul ", 255, 93, 255, 93}, {"scrn", 0, 93, 255, 93},   {"div ", 255, 0, 255, 0},
            {"div ", 255, 1, 255, 255}, {"idiv", 0, 255, 255, 255}, {"idiv", 0, 254, 255, 0},
            {"sLit", 10, 200, 255, 200}, {"qass", 0, 2, 128, 1},
        };
        for (const Case& c : cases) {
            // The backdrop's alpha of 9 must come back unchanged. The source's alpha is 0, so a
            // kernel that weighted by it instead of by w would show up.
            Pixels back = pixels({{c.b, c.b, c.b, 9}});
            const Pixels src = pixels({{c.s, c.s, c.s, 0}});
            const uint8_t w = static_cast<uint8_t>(c.w);
            paint::blend_row_by_key(back.data(), src.data(), &w, 1, 1,
                                    key_of(c.key));
            EXPECT_EQ(back, pixels({{c.want, c.want, c.want, 9}})) << c.key << " s=" << c.s << " b=" << c.b;
        }
    });
}

// Supplies 65536 pixel pairs, built anew for each test, so a test may overwrite the alphas.
class BlendTileKernel : public testing::Test {
protected:
    // Every (top alpha, backdrop alpha) pair, with random colours.
    void SetUp() override {
        back = random_blend_bytes(4 * 65536, 7);
        top = random_blend_bytes(4 * 65536, 8);
        for (size_t i = 0; i < 65536; ++i) {
            top[4 * i + 3] = static_cast<uint8_t>(i >> 8);
            back[4 * i + 3] = static_cast<uint8_t>(i);
        }
    }
    Pixels back, top;
};

TEST_F(BlendTileKernel, EveryAlphaPairMatchesFormulaAndReference) {
    for_each_kernel_copy([&] {
        const std::vector<uint8_t> half = opacity_table(128), most = opacity_table(200);
        // Each pair is the backdrop's table, then the top's, in the order the kernels take them.
        const uint8_t* tables[][2] = {{paint::identity_alpha_table, paint::identity_alpha_table},
                                      {paint::identity_alpha_table, half.data()},
                                      {most.data(), half.data()}};
        for (uint32_t key : all_keys())
            for (const auto& t : tables) {
                const Pixels want = expected_tile(back, top, t[0], t[1], key);
                Pixels out(back.size()), ref(back.size()), in_place = back;
                paint::blend_tile_by_key(out.data(), back.data(), top.data(), 65536, t[0], t[1], key);
                paint::blend_reference::blend_tile_by_key(ref.data(), back.data(), top.data(), 65536, t[0], t[1], key);
                // Output and backdrop are the same buffer here, as when blend_tile writes its
                // result back, so a kernel must read a pixel before overwriting it.
                paint::blend_tile_by_key(in_place.data(), in_place.data(), top.data(), 65536, t[0], t[1], key);
                ASSERT_EQ(out, want) << key_name(key);
                ASSERT_EQ(ref, want) << key_name(key);
                ASSERT_EQ(in_place, want) << key_name(key);
            }
    });
}

TEST_F(BlendTileKernel, NormalRowIsTileKernelWithIdentityTables) {
    for_each_kernel_copy([&] {
        const Pixels want = expected_tile(back, top, paint::identity_alpha_table, paint::identity_alpha_table,
                                          paint::blend_keys::normal);
        Pixels out(back.size()), ref(back.size());
        paint::blend_normal_row(out.data(), back.data(), top.data(), 65536);
        paint::blend_reference::blend_normal_row(ref.data(), back.data(), top.data(), 65536);
        EXPECT_EQ(out, want);
        EXPECT_EQ(ref, want);
        Pixels in_place = back;
        paint::blend_normal_row(in_place.data(), in_place.data(), top.data(), 65536);
        EXPECT_EQ(in_place, want);
    });
}

// Runs of 256 pixels in which one side's alpha stays the same (the run's number) while the other
// side's runs through every value: the kernels choose their fast paths per run of pixels, and
// these runs meet every such path with every alpha on the other side. With `broken`, one pixel of
// each run has a different alpha, which must turn the fast path down.
void alpha_runs(Pixels& uniform_side, Pixels& varying_side, bool broken) {
    for (size_t i = 0; i < 65536; ++i) {
        const size_t run = i >> 8, at = i & 255;
        // Run 1 has alpha 1 except at pixel 48, where it is 0; run 255 has a single 254. The
        // factor 37 moves the odd pixel to another place in each run.
        uniform_side[4 * i + 3] = static_cast<uint8_t>(broken && at == (run * 37 + 11) % 256 ? run ^ 1 : run);
        varying_side[4 * i + 3] = static_cast<uint8_t>(at);
    }
}

TEST_F(BlendTileKernel, RunsOfOneAlphaOnEitherSideMatchReference) {
    // The plain reference agrees with the formula on every alpha pair (above); here the fast
    // paths of each copy of the kernels must agree with it. A broken run starts off the run
    // boundaries too, so that runs straddle the kernels' pieces.
    const std::vector<uint8_t> half = opacity_table(128);
    const uint8_t* tables[][2] = {{paint::identity_alpha_table, paint::identity_alpha_table},
                                  {paint::identity_alpha_table, half.data()}};
    for (bool top_uniform : {true, false})
        for (bool broken : {false, true}) {
            // Only alpha bytes are rewritten; the random colours from SetUp stay.
            alpha_runs(top_uniform ? top : back, top_uniform ? back : top, broken);
            // Leaving off the last three pixels gives a length of 65533, or 65528 with the offset.
            // Neither is a multiple of 16, so the kernels also have to finish an incomplete group.
            const int offset = broken ? 5 : 0, n = 65536 - offset - 3;
            const Pixels b(back.begin() + 4 * offset, back.end() - 12), t(top.begin() + 4 * offset, top.end() - 12);
            for (uint32_t key : all_keys())
                for (const auto& tab : tables) {
                    Pixels want(b.size());
                    paint::blend_reference::blend_tile_by_key(want.data(), b.data(), t.data(), n, tab[0], tab[1], key);
                    for_each_kernel_copy([&] {
                        Pixels out(b.size()), in_place = b;
                        paint::blend_tile_by_key(out.data(), b.data(), t.data(), n, tab[0], tab[1], key);
                        paint::blend_tile_by_key(in_place.data(), in_place.data(), t.data(), n, tab[0], tab[1], key);
                        ASSERT_EQ(out, want) << key_name(key) << (top_uniform ? " top" : " backdrop") << " runs"
                                             << (broken ? ", broken" : "");
                        ASSERT_EQ(in_place, want) << key_name(key);
                    });
                }
        }
}

TEST(BlendRowKernel, RunsOfOneWeightMatchReference) {
    // The weights are the source's own alphas (as the compositing passes them) or packed; runs
    // of 0, of 255 and of one value, broken by a pixel of another weight in the second pass.
    Pixels src = random_blend_bytes(4 * 65536, 31), back = random_blend_bytes(4 * 65536, 32);
    for (bool broken : {false, true}) {
        alpha_runs(src, back, broken);
        for (size_t i = 0; i < 65536; ++i) {
            const size_t run = i >> 8;
            // Runs are dealt out in threes: one keeps its own number, the next becomes 0, the next
            // 255. The comparison reads the old alpha and is true only for the odd pixel, which
            // thus becomes 1 or 254, as near to the run's value as possible.
            if (run % 3 != 0) src[4 * i + 3] = static_cast<uint8_t>(run % 3 == 1 ? 0 : 255) ^ (src[4 * i + 3] != run);
        }
        std::vector<uint8_t> packed(65536);
        for (size_t i = 0; i < 65536; ++i) packed[i] = src[4 * i + 3];
        const int offset = broken ? 5 : 0, n = 65536 - offset - 3;
        const Pixels s(src.begin() + 4 * offset, src.end() - 12), b(back.begin() + 4 * offset, back.end() - 12);
        for (uint32_t key : all_keys()) {
            Pixels want = b;
            paint::blend_reference::blend_row_by_key(want.data(), s.data(), s.data() + 3, 4, n, key);
            for_each_kernel_copy([&] {
                Pixels by_alpha = b, by_packed = b;
                paint::blend_row_by_key(by_alpha.data(), s.data(), s.data() + 3, 4, n, key);
                // The packed weights start at the same offset as the source copy, so both calls
                // give each pixel the same weight.
                paint::blend_row_by_key(by_packed.data(), s.data(), packed.data() + offset, 1, n, key);
                ASSERT_EQ(by_alpha, want) << key_name(key) << (broken ? ", broken" : "");
                ASSERT_EQ(by_packed, want) << key_name(key) << (broken ? ", broken" : "");
            });
        }
    }
}

TEST(BlendRowKernel, ByAlphaScaledByOpacityMatchesTheMappedWeights) {
    // The compositing's row blend: each source alpha through the layer's opacity table. Every
    // alpha with random colours, in runs of one alpha (so that the kernels' fast paths meet
    // every value) and mixed, at the opacities where the paths differ; for every key and copy.
    Pixels src = random_blend_bytes(4 * 65536, 41), back = random_blend_bytes(4 * 65536, 42);
    alpha_runs(src, back, false);
    for (size_t i = 32768; i < 65536; ++i) src[4 * i + 3] = static_cast<uint8_t>(src[4 * i + 3] * 97 + (i >> 9));
    for (int opacity : {0, 1, 2, 100, 128, 200, 254, 255}) {
        const std::vector<uint8_t> table = opacity_table(opacity);
        std::vector<uint8_t> weights(65536);
        // This is the weight that the kernel must work out by itself from the alpha and the
        // opacity.
        for (size_t i = 0; i < 65536; ++i) weights[i] = table[src[4 * i + 3]];
        for (uint32_t key : all_keys()) {
            const Pixels want = expected_row(back, src, weights.data(), 1, key);
            Pixels ref = back;
            paint::blend_reference::blend_row_by_alpha(ref.data(), src.data(), opacity, 65536, key);
            ASSERT_EQ(ref, want) << key_name(key) << " opacity " << opacity;
            // A length that ends inside a chunk, and the pixels after it left alone.
            Pixels cut = want;
            // The last 12 bytes are the three pixels that the shorter call must not write; they
            // keep the backdrop's values.
            std::copy(back.end() - 12, back.end(), cut.end() - 12);
            for_each_kernel_copy([&] {
                Pixels out = back;
                paint::blend_row_by_alpha(out.data(), src.data(), opacity, 65536 - 3, key);
                ASSERT_EQ(out, cut) << key_name(key) << " opacity " << opacity;
            });
        }
    }
}

TEST(BlendRowKernel, OpaqueNormalRowIsTheRowRuleAtFullWeight) {
    const Pixels top = random_blend_bytes(4 * 1000, 51), back = random_blend_bytes(4 * 1000, 52);
    const std::vector<uint8_t> full(1000, 255);
    // The row rule keeps the backdrop's alpha, so the opaque kernel must copy that alpha into an
    // output that starts as zeros, and must ignore the random alphas of the top.
    Pixels want = back, out(back.size());
    paint::blend_reference::blend_row_by_key(want.data(), top.data(), full.data(), 1, 1000, paint::blend_keys::normal);
    paint::blend_normal_row_opaque(out.data(), back.data(), top.data(), 1000);
    EXPECT_EQ(out, want);
}

TEST(PixelAlphas, ClearUntilTheFirstVisiblePixel) {
    Pixels p = random_blend_bytes(4 * 300, 53);
    // The colours stay random, so the check can succeed only by looking at alpha bytes alone.
    for (size_t i = 0; i < 300; ++i) p[4 * i + 3] = 0;
    EXPECT_TRUE(paint::pixel_alphas_clear(p.data(), 300));
    // First and last pixel, and both sides of a boundary at 64, each with the smallest visible
    // alpha.
    for (size_t at : {0, 63, 64, 299}) {
        Pixels q = p;
        q[4 * at + 3] = 1;
        EXPECT_FALSE(paint::pixel_alphas_clear(q.data(), 300)) << at;
        // A row that stops just before the visible pixel is clear; for position 0 this is the
        // empty row.
        EXPECT_TRUE(paint::pixel_alphas_clear(q.data(), static_cast<int>(at))) << at;
    }
}

TEST(MapAlphaRow, OpacityTablesAreRecognised) {
    for (int opacity = 0; opacity <= 255; ++opacity) EXPECT_TRUE(paint::is_opacity_table(opacity_table(opacity).data()));
    std::vector<uint8_t> table = opacity_table(200);
    // Entry 77 changes from 60 to 61 while entry 255 still says 200, so looking at the last entry
    // is not enough.
    table[77] ^= 1;
    EXPECT_FALSE(paint::is_opacity_table(table.data()));
    // This reversed table ends in 0, but the table of opacity 0 holds nothing but zeros.
    for (size_t i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    EXPECT_FALSE(paint::is_opacity_table(table.data()));
}

TEST(BlendTileKernelCases, EdgeCases) {
    for_each_kernel_copy([&] {
        struct Case {
            const char* key;
            Bgra back, top, want;
        };
        // In the second case u is 255 * 128 and kk is 0, so the top's colour comes through
        // undimmed and only the alpha is 128.
        const Case cases[] = {
            {"norm", {10, 20, 30, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},  // opaque over nothing
            {"norm", {10, 20, 30, 0}, {200, 100, 50, 128}, {200, 100, 50, 128}},  // half over nothing
            {"norm", {10, 20, 30, 77}, {200, 100, 50, 0}, {10, 20, 30, 77}},      // transparent top
            {"norm", {10, 20, 30, 0}, {200, 100, 50, 0}, {10, 20, 30, 0}},        // both transparent
            {"norm", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
            {"sLit", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},  // soft light: normal
            {"mul ", {10, 20, 30, 99}, {200, 100, 50, 0}, {10, 20, 30, 99}},
            {"mul ", {100, 100, 100, 255}, {255, 255, 255, 255}, {100, 100, 100, 255}},
        };
        for (const Case& c : cases) {
            const Pixels back = pixels({c.back}), top = pixels({c.top});
            Pixels out(4);
            paint::blend_tile_by_key(out.data(), back.data(), top.data(), 1, paint::identity_alpha_table,
                                     paint::identity_alpha_table, key_of(c.key));
            EXPECT_EQ(out, pixels({c.want})) << c.key << " top alpha " << c.top.a << " back alpha " << c.back.a;
        }
    });
}

TEST(MapAlphaRow, MapsStridedAlphaThroughTable) {
    const std::vector<uint8_t> table = opacity_table(100);
    const Pixels src = pixels({{1, 2, 3, 255}, {4, 5, 6, 128}, {7, 8, 9, 0}});
    uint8_t out[3];
    paint::map_alpha_row(table.data(), out, src.data() + 3, 4, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{100, 50, 0}));
}

TEST(MapAlphaRow, WholeTilesMatchTheTableForEveryOpacityAndOthers) {
    // Every alpha, at steps 4 and 1, through each opacity's table and through tables that are
    // not an opacity's (which must still be looked up).
    Pixels src(4 * 4096);
    // The alpha of pixel p comes out as 29 * p + 21 modulo 256. As 29 is odd, any 256 pixels in a
    // row contain every alpha once.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 4);
    std::vector<std::vector<uint8_t>> tables;
    for (int opacity = 0; opacity < 256; ++opacity) tables.push_back(opacity_table(opacity));
    tables.push_back(random_blend_bytes(256, 41));
    tables.push_back(opacity_table(200));
    // Entry 17 goes from 13 to 12, so this table still ends like that of opacity 200 and must not
    // be computed as if it were one.
    tables.back()[17] ^= 1;
    for_each_kernel_copy([&] {
        for (const std::vector<uint8_t>& table : tables)
            for (int step : {4, 1}) {
                std::vector<uint8_t> out(4096);
                paint::map_alpha_row(table.data(), out.data(), src.data() + 3, step, 4096);
                for (size_t i = 0; i < 4096; ++i)
                    ASSERT_EQ(out[i], table[src[3 + i * static_cast<size_t>(step)]]) << "opacity " << int(table[255]) << " step " << step;
            }
    });
}

// ---- Plug-in blend functions ----

struct RowCall {
    uint8_t* backdrop = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* weights = nullptr;
    int pixel_step = 0, weight_step = 0, channels = 0, count = 0, user = 0;
} row_call;

// Holds the arguments of the latest plugin_tile call. The top weights are copied because they may
// lie in a buffer that does not outlast the call; the pointers are kept for comparison only.
struct TileCall {
    uint8_t* output = nullptr;
    const uint8_t *top = nullptr, *backdrop = nullptr, *backdrop_weights = nullptr;
    std::vector<uint8_t> top_weights;
    int pixel_step = 0, top_step = 0, back_step = 0, channels = 0, count = 0, user = 0;
} tile_call;

// Writes no pixels, so an unchanged backdrop shows that no kernel ran as well. The values must
// follow the member order of RowCall.
void plugin_row(uint8_t* b, const uint8_t* s, const uint8_t* w, int ps, int ws, int ch, int n, int32_t user) {
    row_call = {b, s, w, ps, ws, ch, n, user};
}

void plugin_tile(uint8_t* o, const uint8_t* t, const uint8_t* b, const uint8_t* tw, const uint8_t* bw, int ps,
                 int ts, int bs, int ch, int n, int32_t user) {
    // The empty braces drop the weights recorded by an earlier call.
    tile_call = {o, t, b, bw, {}, ps, ts, bs, ch, n, user};
    for (int i = 0; i < n; ++i) tile_call.top_weights.push_back(tw[i * ts]);  // reads every weight
}

TEST(PluginBlend, RowFunctionReplacesKernel) {
    // The last member, 42, is handed to the function as its final argument.
    const paint::c_blend_func_data f{"mine", plugin_row, nullptr, 42};
    Pixels back = pixels({{1, 2, 3, 4}}), before = back;
    const Pixels src = pixels({{9, 9, 9, 9}});
    const uint8_t w[8] = {255};
    paint::blend_layer_row(back.data(), src.data(), w, 8, 1, paint::blend_keys::plugin, &f);
    EXPECT_EQ(back, before);
    EXPECT_EQ(row_call.backdrop, back.data());
    EXPECT_EQ(row_call.source, src.data());
    EXPECT_EQ(row_call.weights, w);
    // A pixel is four bytes wide, but the function is told of three channels, the colours.
    EXPECT_EQ((std::vector<int>{row_call.pixel_step, row_call.weight_step, row_call.channels, row_call.count,
                                row_call.user}),
              (std::vector<int>{4, 8, 3, 1, 42}));
}

TEST(PluginBlend, WithoutFunctionLayerRowUsesKernel) {
    Pixels back = pixels({{2, 2, 2, 4}});
    const Pixels src = pixels({{0, 0, 0, 9}});
    const uint8_t w = 128;
    paint::blend_layer_row(back.data(), src.data(), &w, 1, 1, paint::blend_keys::normal, nullptr);
    // With no function given, the normal rule turns 2 under 0 at weight 128 into 1, and the alpha
    // stays 4.
    EXPECT_EQ(back, pixels({{1, 1, 1, 4}}));
}

TEST(PluginBlend, TileFunctionGetsPackedMappedWeights) {
    const paint::c_blend_func_data f{"mine", plugin_row, plugin_tile, 7};
    Pixels back = random_blend_bytes(4 * 4096, 21);
    const Pixels layer = random_blend_bytes(4 * 4096, 22);
    const std::vector<uint8_t> table = opacity_table(90);
    paint::blend_tile(back.data(), layer.data(), paint::blend_keys::plugin, table.data(), &f);
    EXPECT_EQ(tile_call.output, back.data());
    EXPECT_EQ(tile_call.top, layer.data());
    EXPECT_EQ(tile_call.backdrop, back.data());
    // The backdrop's weights are its own alpha bytes, read in place at step 4, while the top's
    // arrive already mapped and packed at step 1.
    EXPECT_EQ(tile_call.backdrop_weights, back.data() + 3);
    EXPECT_EQ((std::vector<int>{tile_call.pixel_step, tile_call.top_step, tile_call.back_step, tile_call.channels,
                                tile_call.count, tile_call.user}),
              (std::vector<int>{4, 1, 4, 3, 4096, 7}));
    ASSERT_EQ(tile_call.top_weights.size(), 4096u);
    for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(tile_call.top_weights[i], table[layer[4 * i + 3]]);
}

TEST(PluginBlend, TileWithoutTileFunctionUsesKernelOfKey) {
    // Having a row function does not help a tile: without a tile function the key decides, here
    // multiply.
    const paint::c_blend_func_data f{"mine", plugin_row, nullptr, 7};
    Pixels back = random_blend_bytes(4 * 4096, 23);
    const Pixels layer = random_blend_bytes(4 * 4096, 24);
    const std::vector<uint8_t> table = opacity_table(150);
    const Pixels want = expected_tile(back, layer, paint::identity_alpha_table, table.data(), paint::blend_keys::multiply);
    paint::blend_tile(back.data(), layer.data(), paint::blend_keys::multiply, table.data(), &f);
    EXPECT_EQ(back, want);
}

TEST(PluginBlend, RegistryFindsByExactName) {
    EXPECT_EQ(paint::find_blend_func_by_name("mine"), nullptr);  // nothing registered yet
    paint::c_blend_func_data f{"mine!", plugin_row, nullptr, 0};
    // The registry is shared and stores the address of a local, so the entry has to be removed
    // before the test returns. The checks in between are EXPECTs, which let a failing test reach
    // that removal.
    paint::registered_blend_funcs().push_back(&f);
    EXPECT_EQ(paint::find_blend_func_by_name("mine!"), &f);
    EXPECT_EQ(paint::find_blend_func_by_name("mine"), nullptr);
    paint::registered_blend_funcs().remove(&f);
}

}  // namespace
