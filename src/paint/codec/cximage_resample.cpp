// Depth raising and resampling of the codec layer's image.
#include "paint/codec/cximage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "paint/codec/area_average.h"

namespace {

// Brings an index into 0..size - 1, so a position beyond an edge reads the edge pixel. The size
// must be at least 1, since 0 would give -1.
int32_t clamp_index(int32_t value, int32_t size) { return std::min(std::max(value, 0), size - 1); }

// Drops the fraction before limiting the range: 254.9 gives 254, -3.2 gives 0 and 260.0 gives 255.
uint8_t truncate_channel(float value) { return static_cast<uint8_t>(std::min(std::max(static_cast<int>(value), 0), 255)); }

}  // namespace

// Builds the deeper image separately and takes it over at the end, so a failed Create leaves these
// pixels as they were. The current depth succeeds without work; a lower one is refused.
bool CxImage::RaiseBpp(uint32_t bits) {
    if (!dib_ || (bits != 4 && bits != 8 && bits != 24)) return false;
    if (bits == header_.biBitCount) return true;
    if (bits < header_.biBitCount) return false;
    CxImage raised;
    raised.CopyInfoFrom(*this);
    if (!raised.Create(GetWidth(), GetHeight(), bits, info_.type)) return Fail(raised.GetLastError());
    int32_t width = GetWidth();
    int32_t height = GetHeight();
    if (bits < 24) {
        // Entries take 4 bytes, and the smaller count bounds the copy: going from 2 entries to 16
        // copies 8 bytes.
        memcpy(raised.GetPalette(), GetPalette(), 4 * std::min(header_.biClrUsed, raised.header_.biClrUsed));
        // The palette was filled through its pointer, so nearest-colour answers kept from before
        // would no longer match it.
        raised.ClearNearestCache();
        raised.CopyAlphaFrom(*this);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) raised.SetPixelIndexAt(x, y, PixelIndexAt(x, y));
    } else {
        // A 24-bit pixel has no index to compare with, so the transparent index is turned into its
        // palette colour. An index past the palette becomes the zero colour.
        if (info_.transparent_index >= 0) {
            raised.info_.transparent_color = info_.transparent_index < static_cast<int32_t>(header_.biClrUsed)
                                                 ? GetPaletteColor(static_cast<uint8_t>(info_.transparent_index))
                                                 : RGBQUAD();
        }
        raised.CopyAlphaFrom(*this);
        // Palette alpha needs a plane of its own once the palette is gone. An existing alpha plane
        // wins over it, here and in the pixel loop.
        if (HasPaletteAlpha() && !alpha_) raised.CreateAlpha();
        // Every index has a colour: entries past the palette read as zero.
        RGBQUAD colours[256] = {};
        memcpy(colours, GetPalette(), 4 * std::min<uint32_t>(header_.biClrUsed, 256));
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = raised.GetRow(static_cast<uint32_t>(y));
            // Alpha rows are width bytes long without padding, unlike pixel rows, so their offset
            // is y * width; the 64-bit product keeps large images from overflowing.
            const uint8_t* alpha_row = alpha_ ? alpha_ + static_cast<int64_t>(y) * width : nullptr;
            uint8_t* new_alpha = raised.alpha_ ? raised.alpha_ + static_cast<int64_t>(y) * width : nullptr;
            for (int32_t x = 0; x < width; ++x) {
                const RGBQUAD& colour = colours[PixelIndexAt(x, y)];
                row[3 * x] = colour.rgbBlue;
                row[3 * x + 1] = colour.rgbGreen;
                row[3 * x + 2] = colour.rgbRed;
                if (new_alpha) new_alpha[x] = alpha_row ? alpha_row[x] : colour.rgbReserved;
            }
        }
    }
    TakeFrom(raised);
    return true;
}

// Cubic B-spline weight built from truncated cubes: 4/6 at 0, 1/6 at -1 and 1, and 0 from 2
// outwards. The early return is needed because the sum leaves out its fifth term, p(x - 2): at x =
// 3 it would be 125 - 256 + 162 - 32 = -1 instead of 0.
float CxImage::BSplineKernel(float x) {
    if (x > 2.0f) return 0.0f;
    auto p = [](float t) { return t > 0.0f ? t * t * t : 0.0f; };
    return (p(x + 2.0f) - 4.0f * p(x + 1.0f) + 6.0f * p(x) - 4.0f * p(x - 1.0f)) * 0.16666667f;
}

// Stores one colour in the form the image uses: the nearest palette index, or blue, green and red
// bytes when there is no palette, which is taken to mean 24 bits. The direct write checks no
// bounds, so x and y must lie inside the image. Alpha is not written.
void CxImage::WriteColor(int32_t x, int32_t y, RGBQUAD colour) {
    if (header_.biClrUsed) {
        SetPixelIndexAt(x, y, FindNearestIndex(colour));
        return;
    }
    uint8_t* p = info_.bits + static_cast<int64_t>(y) * info_.stride + static_cast<int64_t>(x) * 3;
    p[0] = colour.rgbBlue;
    p[1] = colour.rgbGreen;
    p[2] = colour.rgbRed;
}

// Takes for each new pixel the source pixel at its scaled, truncated position. Halving a width of
// 4 (scale 2) reads columns 0 and 2; doubling a width of 2 (scale 0.5) reads 0, 0, 1, 1.
void CxImage::ResampleNearest(CxImage& out, float x_scale, float y_scale) const {
    for (int32_t y = 0; y < out.GetHeight(); ++y) {
        int32_t sy = static_cast<int32_t>(static_cast<float>(y) * y_scale);
        for (int32_t x = 0; x < out.GetWidth(); ++x) {
            int32_t sx = static_cast<int32_t>(static_cast<float>(x) * x_scale);
            out.WriteColor(x, y, GetPixelColor(sx, sy, true));
        }
    }
}

// Weights the 4 × 4 source pixels around each position with BSplineKernel. The weights add up to
// about 1, so the sums need no division. The spline smooths: even at unchanged positions
// neighbours contribute.
void CxImage::ResampleBicubic(CxImage& out, float x_scale, float y_scale) const {
    int32_t width = GetWidth();
    int32_t height = GetHeight();
    for (int32_t y = 0; y < out.GetHeight(); ++y) {
        float fy = static_cast<float>(y) * y_scale - 0.5f;
        // The half-pixel shift can make the position negative, where a plain cast would round
        // towards zero. For -0.5, floor gives -1 and a fraction of 0.5, keeping the fraction in
        // 0..1.
        int32_t iy = static_cast<int32_t>(std::floor(fy));
        float a = fy - std::floor(fy);
        for (int32_t x = 0; x < out.GetWidth(); ++x) {
            float fx = static_cast<float>(x) * x_scale - 0.5f;
            int32_t ix = static_cast<int32_t>(std::floor(fx));
            float b = fx - std::floor(fx);
            float r = 0, g = 0, bl = 0;
            for (int m = -1; m <= 2; ++m) {
                for (int n = -1; n <= 2; ++n) {
                    // Near the border the neighbourhood leaves the image; clamping repeats the
                    // edge pixel. With ix = -1 the four columns are 0, 0, 0 and 1.
                    RGBQUAD c = PixelColorAt(clamp_index(ix + n, width), clamp_index(iy + m, height));
                    float w = BSplineKernel(static_cast<float>(m) - a) * BSplineKernel(b - static_cast<float>(n));
                    r += static_cast<float>(c.rgbRed) * w;
                    g += static_cast<float>(c.rgbGreen) * w;
                    bl += static_cast<float>(c.rgbBlue) * w;
                }
            }
            RGBQUAD colour = {};
            colour.rgbRed = truncate_channel(r);
            colour.rgbGreen = truncate_channel(g);
            colour.rgbBlue = truncate_channel(bl);
            out.WriteColor(x, y, colour);
        }
    }
}

// Blends the four source pixels around each position, which has no half-pixel shift, so the first
// output pixel equals the first source pixel. Palette images are blended as colours and WriteColor
// then looks up the nearest index, because indices themselves cannot be averaged.
void CxImage::ResampleBilinear(CxImage& out, float x_scale, float y_scale) const {
    int32_t width = GetWidth();
    int32_t height = GetHeight();
    bool palette = header_.biClrUsed != 0;
    auto colour_at = [&](int32_t x, int32_t y) {
        if (!palette) return PixelColorAt(x, y);
        uint8_t index = GetPixelIndex(x, y);
        return index < header_.biClrUsed ? GetPaletteColor(index) : RGBQUAD();
    };
    // Blends down the left pair (c1, c3) and the right pair (c2, c4) by dy, then across by dx.
    // With 100 on the left, 200 on the right and dx = 0.25 the result is 125. The byte differences
    // are computed as int, so they may be negative.
    auto mix = [](uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, float dx, float dy) {
        float s = static_cast<float>(c1) + static_cast<float>(c3 - c1) * dy;
        float t = static_cast<float>(c2) + static_cast<float>(c4 - c2) * dy;
        return static_cast<uint8_t>(static_cast<int>(s + (t - s) * dx));
    };
    for (int32_t y = 0; y < out.GetHeight(); ++y) {
        float fy = static_cast<float>(y) * y_scale;
        int32_t iy = clamp_index(static_cast<int32_t>(fy), height);
        // On the last row both rows are the same one, so nothing is read below the image; ix1 does
        // this for columns.
        int32_t iy1 = std::min(height - 1, iy + 1);
        float dy = fy - static_cast<float>(iy);
        for (int32_t x = 0; x < out.GetWidth(); ++x) {
            float fx = static_cast<float>(x) * x_scale;
            int32_t ix = clamp_index(static_cast<int32_t>(fx), width);
            int32_t ix1 = std::min(width - 1, ix + 1);
            float dx = fx - static_cast<float>(ix);
            RGBQUAD c1 = colour_at(ix, iy), c2 = colour_at(ix1, iy), c3 = colour_at(ix, iy1), c4 = colour_at(ix1, iy1);
            RGBQUAD colour = {};
            colour.rgbBlue = mix(c1.rgbBlue, c2.rgbBlue, c3.rgbBlue, c4.rgbBlue, dx, dy);
            colour.rgbGreen = mix(c1.rgbGreen, c2.rgbGreen, c3.rgbGreen, c4.rgbGreen, dx, dy);
            colour.rgbRed = mix(c1.rgbRed, c2.rgbRed, c3.rgbRed, c4.rgbRed, dx, dy);
            out.WriteColor(x, y, colour);
        }
    }
}

// Works on the raw rows as 24-bit pixels, so both images must have that depth. Resample comes here
// only for such images shrunk in both directions.
bool CxImage::ResampleAreaAverage(CxImage& out) const {
    paint::area_average_24(info_.bits, GetWidth(), GetHeight(), info_.stride, out.info_.bits, out.GetWidth(),
                           out.GetHeight(), out.info_.stride);
    return true;
}

// Mode 1 is nearest and mode 2 bicubic; any other mode averages areas or blends bilinearly. At 24
// bits, 800 × 600 to 400 × 300 is averaged, but 400 × 600 is blended because the height does not
// shrink. The result keeps the source depth and goes to target, or replaces this image when target
// is null.
bool CxImage::Resample(int32_t new_width, int32_t new_height, int mode, CxImage* target) {
    if (new_width <= 0 || new_height <= 0 || !dib_) return false;
    if (new_width == GetWidth() && new_height == GetHeight()) {
        if (target) target->Copy(*this);
        return true;
    }
    // Source pixels per new pixel: 800 to 200 gives 4, so multiplying a new coordinate by it gives
    // the source coordinate.
    float x_scale = static_cast<float>(GetWidth()) / static_cast<float>(new_width);
    float y_scale = static_cast<float>(GetHeight()) / static_cast<float>(new_height);
    CxImage out;
    out.CopyInfoFrom(*this);
    if (!out.Create(new_width, new_height, header_.biBitCount, info_.type)) return Fail(out.GetLastError());
    if (header_.biClrUsed) {
        memcpy(out.GetPalette(), GetPalette(), std::min<uint32_t>(header_.biClrUsed * 4, 1024));
        out.ClearNearestCache();
    }
    if (mode == 1) {
        ResampleNearest(out, x_scale, y_scale);
    } else if (mode == 2) {
        ResampleBicubic(out, x_scale, y_scale);
    } else if (GetWidth() > new_width && GetHeight() > new_height && header_.biBitCount == 24) {
        ResampleAreaAverage(out);
    } else {
        ResampleBilinear(out, x_scale, y_scale);
    }
    // Alpha is picked from the nearest pixel in every mode, since the colour paths above do not
    // carry it. The clamps keep float rounding from stepping past the last row or column.
    if (alpha_ && out.CreateAlpha()) {
        for (int32_t y = 0; y < new_height; ++y) {
            int32_t sy = clamp_index(static_cast<int32_t>(static_cast<float>(y) * y_scale), GetHeight());
            for (int32_t x = 0; x < new_width; ++x) {
                int32_t sx = clamp_index(static_cast<int32_t>(static_cast<float>(x) * x_scale), GetWidth());
                out.alpha_[static_cast<int64_t>(y) * new_width + x] = alpha_[static_cast<int64_t>(sy) * GetWidth() + sx];
            }
        }
    }
    (target ? target : this)->TakeFrom(out);
    return true;
}
