/*
 * Checks a run-length codec for byte planes against hand-written packets and a plain reference
 * implementation. A control byte n from 1 to 127 repeats the next byte n times; a negative one,
 * -m, is followed by m literal bytes. Random planes go through sizing, encoding, capped encoding
 * and then the decoders, which must agree on both the values and the number of input bytes
 * consumed. Decoders that need AVX-512 run only where the processor has it, and further tests
 * cover malformed input and the interleaving of four planes into pixels.
 */
#include "paint/tiles/rle_plane.h"
#include "paint/tiles/tile_codec_avx512.h"
#include "paint/base/cpu_features.h"
#include "paint/tiles/wide_codec_scope.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <vector>

using namespace paint;

namespace {

using Bytes = std::vector<uint8_t>;

// Sizes the plane first and then encodes into a buffer of exactly that size, so the two passes
// must agree and the encoder has no spare room to write into.
Bytes encode(const Bytes& values) {
    const int n = static_cast<int>(values.size());
    Bytes out(static_cast<size_t>(rle_plane_size(values.data(), n, 1)));
    EXPECT_EQ(rle_encode_plane(out.data(), values.data(), n, 1), static_cast<int>(out.size()));
    return out;
}

Bytes run(int n, uint8_t v) { return Bytes(static_cast<size_t>(n), v); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Control bytes are signed: -m is written as 256 - m.
uint8_t lit(int m) { return static_cast<uint8_t>(-m); }

struct PacketCase {
    const char* name;
    Bytes values;
    Bytes packets;
};

// The first value goes out as a repeat, even a repeat of 1, and so does the end of the plane. A
// literal between them runs up to and including the first value of the next run, which leaves that
// run one shorter.
TEST(RlePlane, EmitsExactPackets) {
    const uint8_t A = 10, B = 20, C = 30, D = 40;
    Bytes ramp200(200);
    for (int i = 0; i < 200; ++i) ramp200[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // In AABB the pair of A is one repeat of 2, the first B a literal of 1 and the second B a
    // repeat of 1. In ABCCC the literal takes B and the first C, leaving a repeat of 2.
    const PacketCase cases[] = {
        {"AABB", {A, A, B, B}, {2, A, lit(1), B, 1, B}},
        {"ABCCC", {A, B, C, C, C}, {1, A, lit(2), B, C, 2, C}},
        {"single", {A}, {1, A}},
        {"ABCD ends with a repeat", {A, B, C, D}, {1, A, lit(2), B, C, 1, D}},
        {"run of 127", run(127, A), {127, A}},
        {"run of 128", run(128, A), {127, A, 1, A}},
        {"run of 300", run(300, B), {127, B, 127, B, 46, B}},
        // 1 repeat for value 0, a literal of 198 split 127 + 71, the last value as a repeat.
        {"long literal",
         ramp200,
         cat({{1, 0, lit(127)}, Bytes(ramp200.begin() + 1, ramp200.begin() + 128), {lit(71)},
              Bytes(ramp200.begin() + 128, ramp200.begin() + 199), {1, 199}})},
    };
    for (const PacketCase& c : cases) EXPECT_EQ(encode(c.values), c.packets) << c.name;
}

// 4096 is 32 repeats of 127 plus one of 32, and each of the 33 packets takes two bytes.
TEST(RlePlane, UniformPlaneOf4096Takes33Packets) {
    EXPECT_EQ(encode(run(4096, 9)).size(), 66u);
}

// Planes of every shape: packed, and interleaved at each of the four byte offsets of a pixel
// buffer of exactly the plane's pixels (so that reading past it is caught by the sanitizer).
TEST(RlePlane, CodecAgreesWithReferenceAndRoundTrips) {
    for (const bool wide : {true, false}) {
    // Selects the codec for one round and lasts until the end of that round's body.
    const wide_codec_scope scope(wide);
    // Seeded anew in each round, so both codecs meet the same planes and a failing trial number
    // can be reproduced.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 600);
        // Every fifth trial is a packed plane; the others step through pixels of four bytes, with
        // the offset cycling from 0 to 3.
        const int stride = trial % 5 ? 4 : 1;
        const int offset = stride == 4 ? trial % 4 : 0;
        // Few distinct values, so that runs and literals of every length occur.
        const unsigned spread = 1 + rng() % 6;
        Bytes pixels(static_cast<size_t>(n) * stride);
        // With a spread of 1 each byte is 0 and the plane is a single run; larger spreads mix
        // short runs with literals.
        for (auto& v : pixels) v = static_cast<uint8_t>(rng() % spread);
        const uint8_t* plane = pixels.data() + offset;
        const int size = rle_plane_size(plane, n, stride);
        ASSERT_EQ(size, tile_reference::rle_plane_size(plane, n, stride));
        // A cap equal to the size still counts as fitting.
        ASSERT_EQ(rle_plane_size_capped(plane, n, stride, size), size);
        if (size > 2) {
            // Over the cap only "more than the cap" is promised, not the true size.
            ASSERT_GT(rle_plane_size_capped(plane, n, stride, size / 2), size / 2);
        }
        Bytes enc(static_cast<size_t>(size)), plain_enc(enc.size());
        ASSERT_EQ(rle_encode_plane(enc.data(), plane, n, stride), size);
        ASSERT_EQ(tile_reference::rle_encode_plane(plain_enc.data(), plane, n, stride), size);
        ASSERT_EQ(enc, plain_enc) << trial;
        // The one-pass capped encoder: the same bytes within its budget, a value above it when
        // the plane does not fit.
        for (const int limit : {size, size / 2}) {
            // Unlike the exact buffer used for enc, this one has room past the limit, which the
            // capped encoder is allowed to overshoot.
            Bytes capped(static_cast<size_t>(limit + kRleEncodeOvershoot(n)));
            const int got = rle_encode_plane_capped(capped.data(), plane, n, stride, limit);
            if (limit < size) {
                ASSERT_GT(got, limit) << trial;
                continue;
            }
            ASSERT_EQ(got, size) << trial;
            // Compares only the encoded bytes, as the buffer is longer than the result.
            ASSERT_TRUE(std::equal(enc.begin(), enc.end(), capped.begin())) << trial;
        }

        // The plane's values are at most 5, so 0xEE marks bytes that were not written. The packed
        // decoder gets slack after its n bytes.
        Bytes fast(pixels.size(), 0xEE), plain(pixels.size(), 0xEE), packed(static_cast<size_t>(n) + kRleDecodeSlack);
        EXPECT_EQ(rle_decode_plane(fast.data() + offset, enc.data(), enc.size(), n, stride), size);
        EXPECT_EQ(tile_reference::rle_decode_plane(plain.data() + offset, enc.data(), enc.size(), n, stride), size);
        EXPECT_EQ(rle_decode_plane_packed(packed.data(), enc.data(), enc.size(), n), size);
        // From here on the name wide means the output buffer, of exactly n bytes, and no longer
        // the loop's flag. The padded variant gets kPadding more bytes to write into.
        Bytes packed16(packed.size()), wide(static_cast<size_t>(n), 0xEE), padded(static_cast<size_t>(n) + tile_avx512::kPadding);
        EXPECT_EQ(rle_decode_plane_packed_16(packed16.data(), enc.data(), enc.size(), n), size);
        if (cpu_has_avx512bw()) {
            EXPECT_EQ(tile_avx512::rle_decode_plane_packed(wide.data(), enc.data(), enc.size(), n), size);
            EXPECT_EQ(tile_avx512::rle_decode_plane_padded(padded.data(), enc.data(), enc.size(), n), size);
        }
        // Comparing the whole buffers also covers the bytes between the plane's values: a decoder
        // with stride 4 must leave the other three channels at 0xEE.
        EXPECT_EQ(fast, plain);
        for (int i = 0; i < n; ++i) {
            // The plane pointer already includes the offset, while fast starts at the first pixel
            // and needs it added.
            ASSERT_EQ(fast[static_cast<size_t>(i) * stride + offset], plane[static_cast<size_t>(i) * stride]) << trial;
            ASSERT_EQ(packed[static_cast<size_t>(i)], plane[static_cast<size_t>(i) * stride]) << trial;
            ASSERT_EQ(packed16[static_cast<size_t>(i)], plane[static_cast<size_t>(i) * stride]) << trial;
            if (cpu_has_avx512bw()) {
                ASSERT_EQ(wide[static_cast<size_t>(i)], plane[static_cast<size_t>(i) * stride]) << trial;
                ASSERT_EQ(padded[static_cast<size_t>(i)], plane[static_cast<size_t>(i) * stride]) << trial;
            }
        }
    }
    }
}

TEST(RlePlane, DecodeStopsAtCountAndAtEndOfInput) {
    struct Case {
        const char* name;
        Bytes in;
        int count;
        Bytes out;
        int consumed;
    };
    // The consumed count covers whole packets, even when the plane needs only part of one: a
    // literal of 4 read for 2 values still consumes 5 bytes. A packet after the plane is full is
    // left unread, so {5, 7, 1, 9} with a count of 3 stops after 2.
    const Case cases[] = {
        // A repeat longer than the plane writes only count values.
        {"repeat past count", {5, 7, 1, 9}, 3, {7, 7, 7}, 2},
        {"literal past count", {lit(4), 1, 2, 3, 4}, 2, {1, 2}, 5},
        // Missing values are 0; a cut literal takes what is there.
        {"cut literal", {lit(4), 1, 2}, 4, {1, 2, 0, 0}, 3},
        {"repeat without value", {3}, 2, {0, 0}, 1},
        {"empty input", {}, 3, {0, 0, 0}, 0},
        // 0 and -128 carry no values and are skipped.
        {"no-op controls", {0, 0x80, 2, 5}, 2, {5, 5}, 4},
    };
    for (const Case& c : cases) {
        // Two marker bytes follow the plane, and the reference starts from an equal copy, so the
        // later comparison covers them too.
        Bytes out(static_cast<size_t>(c.count) + 2, 0xEE);
        Bytes plain = out;
        EXPECT_EQ(rle_decode_plane(out.data(), c.in.data(), c.in.size(), c.count, 1), c.consumed) << c.name;
        EXPECT_EQ(tile_reference::rle_decode_plane(plain.data(), c.in.data(), c.in.size(), c.count, 1), c.consumed)
            << c.name;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.count), c.out) << c.name;
        EXPECT_EQ(out[static_cast<size_t>(c.count)], 0xEE) << c.name << ": wrote past the plane";
        EXPECT_EQ(out, plain) << c.name;
        // The packed decoders may write into the slack, so only the first count bytes are
        // compared.
        Bytes packed(static_cast<size_t>(c.count) + kRleDecodeSlack);
        EXPECT_EQ(rle_decode_plane_packed(packed.data(), c.in.data(), c.in.size(), c.count), c.consumed) << c.name;
        EXPECT_EQ(Bytes(packed.begin(), packed.begin() + c.count), c.out) << c.name;
        EXPECT_EQ(rle_decode_plane_packed_16(packed.data(), c.in.data(), c.in.size(), c.count), c.consumed) << c.name;
        EXPECT_EQ(Bytes(packed.begin(), packed.begin() + c.count), c.out) << c.name;
        if (!cpu_has_avx512bw())
            continue;
        // The wide copy writes exactly the plane: a byte past it stays as it was.
        Bytes wide(static_cast<size_t>(c.count) + 1, 0xEE);
        EXPECT_EQ(tile_avx512::rle_decode_plane_packed(wide.data(), c.in.data(), c.in.size(), c.count), c.consumed) << c.name;
        EXPECT_EQ(Bytes(wide.begin(), wide.begin() + c.count), c.out) << c.name;
        EXPECT_EQ(wide.back(), 0xEE) << c.name << ": wrote past the plane";
        Bytes padded(static_cast<size_t>(c.count) + tile_avx512::kPadding);
        EXPECT_EQ(tile_avx512::rle_decode_plane_padded(padded.data(), c.in.data(), c.in.size(), c.count), c.consumed) << c.name;
        EXPECT_EQ(Bytes(padded.begin(), padded.begin() + c.count), c.out) << c.name;
    }
}

// Byte k of pixel i comes from plane k at index i; for example, value 5 of plane 2 lands at 4 * 5
// + 2 = 22.
TEST(RlePlane, WideInterleaveGivesThePlainPixels) {
    if (!cpu_has_avx512bw())
        GTEST_SKIP() << "the processor has no AVX-512";
    std::mt19937 rng(5);
    for (const int n : {64, 4096}) {
        Bytes planes[4];
        for (Bytes& p : planes) {
            p.resize(static_cast<size_t>(n));
            for (uint8_t& v : p) v = static_cast<uint8_t>(rng());
        }
        // Both buffers carry one extra 0xEE at the end, so comparing them whole also catches a
        // write past the last pixel.
        Bytes out(static_cast<size_t>(4 * n) + 1, 0xEE), plain(static_cast<size_t>(4 * n) + 1, 0xEE);
        tile_avx512::interleave_planes(out.data(), planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k) plain[static_cast<size_t>(4 * i + k)] = planes[k][static_cast<size_t>(i)];
        EXPECT_EQ(out, plain) << n;
    }
}

}  // namespace
