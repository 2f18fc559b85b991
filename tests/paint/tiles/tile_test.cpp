/*
 * Runs generated tiles through compressing, decoding, expanding and the one-bit and alpha
 * packings. A typical test puts raw pixels in a Tile, calls compress(), checks the resulting
 * state, size and buffer, and decodes into a separate buffer to compare with the pixels it began
 * with. The plain routines in tile_reference serve as a second opinion that must agree byte for
 * byte. Other tests build encoded tiles by hand, or make allocations fail to see that a tile stays
 * usable.
 */
#include "paint/tiles/tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/rle_plane.h"
#include "paint/tiles/tile_memory.h"
#include "paint/tiles/tile_samples.h"
#include "paint/tiles/wide_codec_scope.h"

using namespace paint;
using tile_samples::Pixels;

namespace {

// The 0xCD fill shows where nothing was written, since decode_rgba() leaves the output alone for a
// raw or empty tile.
Pixels decoded(const Tile& t) {
    Pixels out(Tile::kFullBytes, 0xCD);
    t.decode_rgba(out.data());
    return out;
}

Pixels tile_bytes(const Tile& t) { return Pixels(t.data, t.data + t.size); }

// A plane has 4096 values and a repeat packet holds up to 127 of them, so 32 packets cover 4064
// and a 33rd the last 32. At two bytes a packet that is 66 bytes a plane.
TEST(TileCodec, UniformTileCompressesTo264Bytes) {
    for (const Pixels& px : {tile_samples::flat(0, 0, 0, 0), tile_samples::flat(1, 2, 3, 255)}) {
        Tile t;
        tile_samples::make_raw(t, px);
        t.compress();
        EXPECT_EQ(t.state, TILE_RLE);
        EXPECT_EQ(t.size, 264u);  // 4 planes of 33 repeat packets
        // Compressing changes how the pixels are stored, not the pixels, so it does not count as a
        // revision.
        EXPECT_EQ(t.revision, 0);
        EXPECT_EQ(decoded(t), px);
    }
}

// Random bytes hardly ever repeat, so the planes add up to more than Tile::kRleLimit and
// compress() marks the tile instead of encoding it. The marked tile keeps its buffer and its raw
// pixels.
TEST(TileCodec, NoiseTileBecomesIncompressibleAndIsNeverTriedAgain) {
    const Pixels px = tile_samples::noise(1);
    Tile t;
    tile_samples::make_raw(t, px);
    uint8_t* const buffer = t.data;
    t.compress();
    EXPECT_EQ(t.state, TILE_INCOMPRESSIBLE);
    EXPECT_EQ(t.data, buffer);
    EXPECT_EQ(t.size, 16384u);
    EXPECT_EQ(tile_bytes(t), px);
    // Even once the pixels would compress, a state-1 tile is not examined again.
    std::memset(t.data, 0, Tile::kFullBytes);
    t.compress();
    EXPECT_EQ(t.state, TILE_INCOMPRESSIBLE);
    EXPECT_EQ(t.data, buffer);
}

// The buffers are all zeros and would compress very well, so it is the kind, the state or the lack
// of a buffer that makes compress() return without a change.
TEST(TileCodec, CompressLeavesOtherTilesAlone) {
    struct Case {
        uint8_t kind, state;
        bool with_buffer;
    };
    const Case cases[] = {{TILE_BITS, TILE_RAW, true},       {TILE_ALPHA, TILE_RAW, true},
                          {TILE_FULL, TILE_RAW, false},      {TILE_FULL, TILE_INCOMPRESSIBLE, true},
                          {TILE_FULL, TILE_COLOR_ALPHA, true}, {TILE_FULL, TILE_RLE, true}};
    for (const Case& c : cases) {
        Tile t;
        if (c.with_buffer) tile_samples::make_raw(t, tile_samples::flat(0, 0, 0, 0));
        // These go in after make_raw(), which sets kind and state itself.
        t.kind = c.kind;
        t.state = c.state;
        uint8_t* const buffer = t.data;
        const uint32_t size = t.size;
        t.compress();
        EXPECT_EQ(t.state, c.state);
        EXPECT_EQ(t.data, buffer);
        EXPECT_EQ(t.size, size);
    }
}

// Compression limit: the sum of the four plane sizes decides, at most 8191 bytes.
TEST(TileCodec, CompressesExactlyUpToTheLimit) {
    // The seeds go round flat, gradient, stroke and noise, so both sides of the limit are reached:
    // a flat tile needs 264 bytes, a noise tile far more than 8191.
    for (unsigned seed = 0; seed < 400; ++seed) {
        const Pixels px = tile_samples::sample(seed);
        int total = 0;
        // Starting at byte k and stepping by 4 measures one channel of the interleaved pixels.
        for (int k = 0; k < 4; ++k) total += rle_plane_size(px.data() + k, 4096, 4);
        Tile t;
        tile_samples::make_raw(t, px);
        t.compress();
        if (total <= Tile::kRleLimit) {
            ASSERT_EQ(t.state, TILE_RLE) << seed;
            ASSERT_EQ(t.size, static_cast<uint32_t>(total)) << seed;
            // Bit for bit the plain encoder's planes, one after the other.
            std::vector<uint8_t> plain(static_cast<size_t>(total));
            int at = 0;
            // Each call returns the bytes it wrote, which is where the next plane begins.
            for (int k = 0; k < 4; ++k) at += tile_reference::rle_encode_plane(plain.data() + at, px.data() + k, 4096, 4);
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), t.data)) << seed;
        } else {
            ASSERT_EQ(t.state, TILE_INCOMPRESSIBLE) << seed;
        }
    }
}

// Thousands of generated tiles of every kind round-trip bit for bit, and the fast decoder
// agrees with the plain one.
TEST(TileCodec, GeneratedTilesRoundTripInAllKinds) {
    int compressed = 0;
    // Both copies of the codec: AVX-512 where the processor has it, and the 16-byte one.
    for (const bool wide : {true, false}) {
        const wide_codec_scope scope(wide);
        for (unsigned seed = 0; seed < 3000; ++seed) {
            const Pixels px = tile_samples::sample(seed);
            Tile full;
            tile_samples::make_raw(full, px);
            full.compress();
            // Noise samples stay raw and skip this block. For the others expand_tile_rgba() brings
            // the raw form back, so the comparison after the block holds for both.
            if (full.state == TILE_RLE) {
                ++compressed;
                Pixels plain(Tile::kFullBytes, 0xCD);
                tile_reference::decode_rgba(&full, plain.data());
                ASSERT_EQ(decoded(full), px) << wide << " " << seed;
                ASSERT_EQ(plain, px) << wide << " " << seed;
                expand_tile_rgba(&full);
                ASSERT_EQ(full.state, TILE_RAW);
            }
            ASSERT_EQ(tile_bytes(full), px) << wide << " " << seed;

            // One-bit and alpha kinds keep alpha (thresholded for one bit) and the tile colour.
            Tile bits, alpha;
            bits.kind = TILE_BITS;
            alpha.kind = TILE_ALPHA;
            // The pack methods do not allocate, so the buffer and its size have to be in place
            // before they are called.
            bits.data = static_cast<uint8_t*>(tile_malloc(Tile::kBitsBytes));
            bits.size = Tile::kBitsBytes;
            alpha.data = static_cast<uint8_t*>(tile_malloc(Tile::kAlphaBytes));
            alpha.size = Tile::kAlphaBytes;
            bits.r = alpha.r = 11;
            bits.g = alpha.g = 22;
            bits.b = alpha.b = 33;
            bits.pack_bits_from_rgba(px.data());
            alpha.pack_alpha_from_rgba(px.data());
            Pixels from_bits(Tile::kFullBytes), from_alpha(Tile::kFullBytes);
            bits.unpack_bits_to_rgba(from_bits.data());
            alpha.unpack_alpha_to_rgba(from_alpha.data());
            Pixels want_bits(Tile::kFullBytes), want_alpha(Tile::kFullBytes);
            for (int i = 0; i < Tile::kPixels; ++i) {
                // Blue, green, red: the byte order of the pixels, so the r, g and b set above come
                // reversed.
                const uint8_t colour[3] = {33, 22, 11};
                std::memcpy(&want_bits[4 * i], colour, 3);
                std::memcpy(&want_alpha[4 * i], colour, 3);
                // One bit keeps just whether alpha is 0 or not, so alpha 1 comes back as 255. The
                // alpha kind keeps the value itself.
                want_bits[4 * i + 3] = px[4 * i + 3] ? 255 : 0;
                want_alpha[4 * i + 3] = px[4 * i + 3];
            }
            ASSERT_EQ(from_bits, want_bits) << wide << " " << seed;
            ASSERT_EQ(from_alpha, want_alpha) << wide << " " << seed;
        }
    }
    // The count proves that the compressed branch really ran: 3000 seeds less 750 noise ones leave
    // 2250 per copy.
    EXPECT_EQ(compressed, 2 * 2250);  // flat, gradient and stroke samples all compress, in both copies
}

TEST(TileCodec, PlanesFollowEachOtherInTheBuffer) {
    // Blue varies, the other planes are uniform: plane 0 is long, planes 1-3 take 66 bytes each.
    Pixels px = tile_samples::flat(0, 5, 6, 255);
    // Each blue value lasts three pixels and then steps by one, which keeps the encoded plane long
    // yet under the limit.
    for (int i = 0; i < 4096; ++i) px[static_cast<size_t>(4 * i)] = static_cast<uint8_t>(i / 3);
    Tile t;
    tile_samples::make_raw(t, px);
    t.compress();
    ASSERT_EQ(t.state, TILE_RLE);
    std::vector<uint8_t> blue(4096);
    // The return value is the number of encoded bytes consumed, and so the offset of the green
    // plane. Decoding stops at 4096 values although the buffer goes on.
    const int first = rle_decode_plane(blue.data(), t.data, t.size, 4096, 1);
    EXPECT_EQ(t.size, static_cast<uint32_t>(first + 3 * 66));
    EXPECT_EQ(t.data[first], 127);
    EXPECT_EQ(t.data[first + 1], 5);  // green plane starts right after blue
}

// This state holds one colour for the whole tile, then an alpha byte per pixel, with pixel i at
// offset 3 + i.
TEST(TileCodec, ColorAlphaStateDecodes) {
    Tile t;
    t.state = TILE_COLOR_ALPHA;
    t.size = Tile::kColorAlphaBytes;
    t.data = static_cast<uint8_t*>(tile_malloc(t.size));
    t.data[0] = 1;  // blue
    t.data[1] = 2;
    t.data[2] = 3;
    for (int i = 0; i < 4096; ++i) t.data[3 + i] = static_cast<uint8_t>(i);
    const Pixels out = decoded(t);
    for (int i = 0; i < 4096; ++i) {
        const uint8_t want[4] = {1, 2, 3, static_cast<uint8_t>(i)};
        ASSERT_EQ(std::memcmp(&out[4 * static_cast<size_t>(i)], want, 4), 0) << i;
    }
    expand_tile_rgba(&t);
    EXPECT_EQ(t.state, TILE_RAW);
    EXPECT_EQ(t.size, 16384u);
    EXPECT_EQ(tile_bytes(t), out);
}

// A raw tile has its pixels in data already, and an encoded state without a buffer has nothing to
// decode, so both leave the 0xCD fill.
TEST(TileCodec, DecodeLeavesOutputAloneForRawOrEmptyTiles) {
    Tile empty;
    empty.state = TILE_RLE;
    EXPECT_EQ(decoded(empty), Pixels(Tile::kFullBytes, 0xCD));
    Tile raw;
    tile_samples::make_raw(raw, tile_samples::flat(1, 1, 1, 1));
    EXPECT_EQ(decoded(raw), Pixels(Tile::kFullBytes, 0xCD));
}

TEST(TileCodec, DamagedEncodedTileDecodesWithinBounds) {
    // A state-4 tile whose buffer ends in the middle of the first plane: the missing values
    // decode as 0 and nothing is read past the buffer (checked by the address sanitizer).
    Tile t;
    t.state = TILE_RLE;
    t.size = 4;
    t.data = static_cast<uint8_t*>(tile_malloc(t.size));
    // Two repeat packets of 127 give blue for pixels 0 to 253, then the input ends. Blue of pixel
    // 254 and the three planes that never began must come out as 0.
    const uint8_t enc[4] = {127, 9, 127, 9};
    std::memcpy(t.data, enc, 4);
    Pixels fast = decoded(t), plain(Tile::kFullBytes, 0xCD);
    tile_reference::decode_rgba(&t, plain.data());
    EXPECT_EQ(fast, plain);
    EXPECT_EQ(fast[0], 9);
    EXPECT_EQ(fast[4 * 253], 9);
    EXPECT_EQ(fast[4 * 254], 0);
    EXPECT_EQ(fast[3], 0);
}

TEST(TileCodec, ExpandLeavesRawTilesAlone) {
    for (uint8_t state : {TILE_RAW, TILE_INCOMPRESSIBLE}) {
        Tile t;
        tile_samples::make_raw(t, tile_samples::gradient(3));
        t.state = state;
        uint8_t* const buffer = t.data;
        expand_tile_rgba(&t);
        EXPECT_EQ(t.data, buffer);
        EXPECT_EQ(t.state, state);
    }
    expand_tile_rgba(nullptr);
}

TEST(TileCodec, BitsUnpackMostSignificantBitFirst) {
    Tile t;
    t.kind = TILE_BITS;
    t.size = Tile::kBitsBytes;
    t.data = static_cast<uint8_t*>(tile_malloc(t.size));
    std::memset(t.data, 0, t.size);
    t.data[0] = 0x80;
    // The lowest bit of byte 511 is pixel 511 * 8 + 7 = 4095, the last one.
    t.data[511] = 0x01;
    std::vector<uint8_t> u8(4096);
    t.unpack_bits_to_u8(u8.data());
    EXPECT_EQ(u8[0], 255);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(u8[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(u8[4095], 255);
    EXPECT_EQ(std::count(u8.begin(), u8.end(), 255), 2);
    // Packing back from bytes: not 0 means set.
    u8.assign(4096, 0);
    // Pixel 9 is the second bit from the top of byte 1, hence 0x40. The two bits set earlier must
    // be cleared by the packing.
    u8[9] = 1;
    t.pack_bits_from_u8(u8.data());
    EXPECT_EQ(t.data[0], 0);
    EXPECT_EQ(t.data[1], 0x40);
    EXPECT_EQ(t.data[511], 0);
}

// The missing buffer decides, whatever the kind: the alpha calls are made on a one-bit tile too.
TEST(TileCodec, PackAndUnpackNeedABuffer) {
    Tile t;
    t.kind = TILE_BITS;
    Pixels out(Tile::kFullBytes, 0xCD);
    t.unpack_bits_to_rgba(out.data());
    t.unpack_alpha_to_rgba(out.data());
    t.pack_bits_from_rgba(out.data());
    t.pack_alpha_from_rgba(out.data());
    EXPECT_EQ(out, Pixels(Tile::kFullBytes, 0xCD));
    EXPECT_EQ(t.data, nullptr);
}

// compress() gives up quietly, as the raw pixels are still good, while expand_tile_rgba() throws
// because it cannot deliver raw pixels. Either way the tile keeps its old buffer and state.
TEST(TileCodec, OutOfMemoryLeavesTilesValid) {
    const Pixels px = tile_samples::gradient(1);
    Tile t;
    tile_samples::make_raw(t, px);
    {
        // With 0 the very first allocation fails. The scope ends before the checks, so later
        // allocations work again.
        FailingAllocator fail(0);
        t.compress();  // stays raw and may be offered again
    }
    EXPECT_EQ(t.state, TILE_RAW);
    EXPECT_EQ(tile_bytes(t), px);
    t.compress();
    ASSERT_EQ(t.state, TILE_RLE);
    uint8_t* const encoded = t.data;
    {
        FailingAllocator fail(0);
        EXPECT_THROW(expand_tile_rgba(&t), kv_bad_alloc);
    }
    EXPECT_EQ(t.state, TILE_RLE);
    EXPECT_EQ(t.data, encoded);
    EXPECT_EQ(decoded(t), px);
}

}  // namespace
