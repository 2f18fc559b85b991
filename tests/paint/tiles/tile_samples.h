#pragma once
// Generated 64 x 64 BGRA tiles of the kinds of content a painting holds, shared by the tile
// tests and the tile benchmarks. Deterministic for a given seed.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "paint/tiles/tile.h"
#include "paint/tiles/tile_memory.h"

namespace tile_samples {

using Pixels = std::vector<uint8_t>;
constexpr int kSide = 64;
constexpr int kBytes = kSide * kSide * 4;

inline void put(Pixels& px, int x, int y, int b, int g, int r, int a) {
    uint8_t* p = &px[static_cast<size_t>(4 * (y * kSide + x))];
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
    p[3] = static_cast<uint8_t>(a);
}

inline Pixels flat(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    Pixels px(kBytes);
    for (int i = 0; i < kSide * kSide; ++i) put(px, i % kSide, i / kSide, b, g, r, a);
    return px;
}

// A smooth colour ramp, as a gradient across a large picture looks inside one tile; its
// direction and steepness depend on the seed.
inline Pixels gradient(unsigned seed) {
    Pixels px(kBytes);
    const int sx = 1 + seed % 4, sy = (seed / 4) % 3, base = static_cast<int>(seed % 97);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            put(px, x, y, base + (x * sx + y * sy) / 8, base + y * 3 / 8, 200 - x / 16, 255);
    return px;
}

// An anti-aliased brush stroke of one colour across a transparent tile.
inline Pixels stroke(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, 64.0), width(2.0, 12.0);
    const double x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng), w = width(rng);
    const int b = static_cast<int>(rng() & 255), g = static_cast<int>(rng() & 255), r = static_cast<int>(rng() & 255);
    Pixels px(kBytes, 0);
    const double dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0);
            const double d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
            const double cover = std::clamp(w - d, 0.0, 1.0);
            if (cover > 0) put(px, x, y, b, g, r, static_cast<int>(cover * 255));
        }
    return px;
}

inline Pixels noise(unsigned seed) {
    std::mt19937 rng(seed);
    Pixels px(kBytes);
    for (auto& v : px) v = static_cast<uint8_t>(rng());
    return px;
}

// The sample of a number: flat, gradient, stroke and noise in turn.
inline Pixels sample(unsigned n) {
    switch (n % 4) {
    case 0: return flat(static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 2), 7, static_cast<uint8_t>(n * 5));
    case 1: return gradient(n);
    case 2: return stroke(n);
    default: return noise(n);
    }
}

// A stand-alone raw kind-0 tile holding the pixels (buffer from the C allocator, as a pool
// buffer would be).
inline void make_raw(paint::Tile& t, const Pixels& px) {
    t.data = static_cast<uint8_t*>(paint::tile_malloc_or_throw(kBytes + paint::Tile::kAllocPad));
    std::memcpy(t.data, px.data(), kBytes);
    t.size = kBytes;
    t.state = paint::TILE_RAW;
    t.kind = paint::TILE_FULL;
}

}  // namespace tile_samples
