/*
 * Checks the row blend that lays top pixels over a backdrop in the normal mode, four bytes per
 * pixel. Expected values come from a plain integer version of the rule, and both the main row
 * function and its reference counterpart must match it byte for byte. The division helper is
 * tested apart, up to the largest divisor the rule can produce.
 */
#include "paint/blend_kernels.h"

#include "paint/blend_arith.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Pixels = std::vector<uint8_t>;

// Ints rather than bytes, so the alphas in a failure message print as numbers and not as
// characters.
struct Bgra {
    int b, g, r, a;
};

Pixels pixels(std::initializer_list<Bgra> list) {
    Pixels p;
    for (const Bgra& x : list) {
        p.push_back(static_cast<uint8_t>(x.b));
        p.push_back(static_cast<uint8_t>(x.g));
        p.push_back(static_cast<uint8_t>(x.r));
        p.push_back(static_cast<uint8_t>(x.a));
    }
    return p;
}

Pixels random_pixels(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    Pixels p(count * 4);
    for (uint8_t& v : p) v = static_cast<uint8_t>(gen());
    return p;
}

int count_of(const Pixels& p) { return static_cast<int>(p.size() / 4); }

// The normal rule written out from its definition, one channel at a time.
Pixels expected_normal(const Pixels& back, const Pixels& top) {
    Pixels out = back;
    for (size_t i = 0; i < back.size(); i += 4) {
        const int s = top[i + 3], d = back[i + 3];
        if (s == 0) continue;
        // u is also the sum of the two weights, d * (255 - s) and 255 * s, so each colour is an
        // average and stays within 255. White at alpha 128 over opaque black: u = 65025, colour
        // 128 * 255 * 255 / 65025 = 128, alpha 255.
        const int u = 255 * (s + d) - s * d;
        for (size_t c = 0; c < 3; ++c)
            out[i + c] = static_cast<uint8_t>((back[i + c] * d * (255 - s) + s * top[i + c] * 255) / u);
        out[i + 3] = static_cast<uint8_t>((u * 257 + 255) >> 16);
    }
    return out;
}

// Every (top alpha, backdrop alpha) pair, colours sweeping all byte values across the row.
void every_alpha_pair(Pixels& back, Pixels& top) {
    back = random_pixels(65536, 7);
    top = random_pixels(65536, 8);
    for (int i = 0; i < 65536; ++i) {
        // The high byte of i is the top alpha and the low byte the backdrop alpha: i = 33023 gives
        // 128 over 255.
        top[4 * i + 3] = static_cast<uint8_t>(i >> 8);
        back[4 * i + 3] = static_cast<uint8_t>(i);
    }
}

TEST(BlendArith, FloatDivisionTruncatesExactly) {
    // Rounding is monotonic, so checking both ends of every quotient's range covers all n.
    for (int d = 1; d <= 65025; ++d) {
        for (int k = 0; k < 255; ++k) {
            ASSERT_EQ(paint::div_trunc_small(k * d, d), k) << "d=" << d;
            ASSERT_EQ(paint::div_trunc_small(k * d + d - 1, d), k) << "d=" << d;
        }
        // One check is enough for 255: a blended value cannot exceed it, so n ends at 255 * d.
        ASSERT_EQ(paint::div_trunc_small(255 * d, d), 255) << "d=" << d;
    }
}

TEST(BlendNormalRow, EdgeCases) {
    struct Case {
        Bgra back, top, want;
    };
    const Case cases[] = {
        {{10, 20, 30, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},   // opaque over nothing
        {{10, 20, 30, 0}, {200, 100, 50, 128}, {200, 100, 50, 128}},   // half over nothing
        {{10, 20, 30, 77}, {200, 100, 50, 0}, {10, 20, 30, 77}},       // transparent top
        {{10, 20, 30, 0}, {200, 100, 50, 0}, {10, 20, 30, 0}},         // both transparent
        {{10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}}, // opaque over opaque
        {{0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        const Pixels back = pixels({c.back}), top = pixels({c.top}), want = pixels({c.want});
        Pixels out(4);
        // The output starts as zeros, so a transparent top must still write the backdrop through.
        paint::blend_normal_row(out.data(), back.data(), top.data(), 1);
        EXPECT_EQ(out, want) << "top alpha " << c.top.a << " back alpha " << c.back.a;
    }
}

TEST(BlendNormalRow, MatchesDefinitionForEveryAlphaPair) {
    Pixels back, top;
    every_alpha_pair(back, top);
    const Pixels want = expected_normal(back, top);
    Pixels out(back.size()), ref(back.size());
    paint::blend_normal_row(out.data(), back.data(), top.data(), count_of(back));
    paint::blend_reference::blend_normal_row(ref.data(), back.data(), top.data(), count_of(back));
    EXPECT_EQ(out, want);
    EXPECT_EQ(ref, want);
    // Runs last because it overwrites the backdrop that the earlier calls read.
    paint::blend_normal_row(back.data(), back.data(), top.data(), count_of(back));  // in place
    EXPECT_EQ(back, want);
}

}  // namespace
