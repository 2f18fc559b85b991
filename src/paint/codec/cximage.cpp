/*
 * Keeps an image in one heap block of header, palette and bottom-up rows, with a separate alpha
 * plane of one byte per pixel. Create lays out the block, Copy duplicates it, TakeFrom moves it
 * and ShareFrom borrows it; a borrower has info_.ghost_of set and must not free the buffers.
 * header_ is the working header, and changes to it are copied into the block. Pixel and palette
 * access derives addresses from info_.bits, the stride and biClrUsed, where 0 colours means 24-bit
 * pixels.
 */
#include "paint/codec/cximage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kHeaderSize = sizeof(BITMAPINFOHEADER);

// Rounds up to a supported depth: 2 gives 4, 5 gives 8, and both 16 and 32 give 24.
uint32_t normalised_depth(uint32_t bits) {
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    return 24;
}

// Pixels per metre for a resolution, kept to what the header field holds.
int32_t pixels_per_meter(int32_t dpi) {
    // An inch is 254 tenths of a millimetre and a metre 10000: 96 dpi gives 3779.53, rounded to
    // 3780. Working in double lets the next line cap large values before they are converted to an
    // int.
    double ppm = std::floor(dpi * 10000.0 / 254.0 + 0.5);
    return static_cast<int32_t>(std::min<double>(ppm, INT32_MAX));
}

bool same_colour(RGBQUAD a, RGBQUAD b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

}  // namespace

CxImage::CxImage(uint32_t type) { ResetInfo(type); }

CxImage::CxImage(int32_t width, int32_t height, uint32_t bits, uint32_t type) : CxImage(type) {
    Create(width, height, bits, type);
}

CxImage::~CxImage() {
    // A borrower's buffers belong to the image it was shared from.
    if (!info_.ghost_of) ReleaseBuffers();
}

// Leaves dib_ and alpha_ alone, so it has to run before the image holds buffers, as in the
// constructor.
void CxImage::ResetInfo(uint32_t type) {
    info_ = Info();
    info_.type = type;
    header_ = BITMAPINFOHEADER();
    header_.biXPelsPerMeter = pixels_per_meter(96);
    header_.biYPelsPerMeter = pixels_per_meter(96);
}

// The block comes from calloc and the plane from new[], hence the two ways to free them. Nulling
// the pointers makes a second call harmless. Ownership is not checked here; callers test ghost_of
// first.
void CxImage::ReleaseBuffers() {
    free(dib_);
    delete[] alpha_;
    dib_ = nullptr;
    alpha_ = nullptr;
    info_.bits = nullptr;
}

// Only the buffers go: the header, resolution, codec options and error text remain. A borrower is
// refused.
bool CxImage::Destroy() {
    if (info_.ghost_of) return false;
    ReleaseBuffers();
    return true;
}

void CxImage::SetLastError(const char* text) {
    strncpy(info_.last_error, text, sizeof(info_.last_error) - 1);
    // strncpy adds no NUL when the text fills the buffer.
    info_.last_error[sizeof(info_.last_error) - 1] = '\0';
}

bool CxImage::Fail(const char* text) {
    SetLastError(text);
    return false;
}

uint8_t* CxImage::Create(int32_t width, int32_t height, uint32_t bits, uint32_t type) {
    // The old pixels go first, so they are lost even when the new size is refused below. A
    // borrower cannot create at all.
    if (!Destroy()) return nullptr;
    if (width <= 0 || height <= 0) {
        SetLastError("CxImage::Create : width and height must be greater than zero");
        return nullptr;
    }
    uint32_t depth = normalised_depth(bits);
    // The rows with their padding are what is allocated: check that, in 64 bits.
    uint64_t stride = (static_cast<uint64_t>(width) * depth + 31) / 32 * 4;
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes. For positive int sides this product fits in 64 bits, so the limit test sees the true
    // size.
    uint64_t image_size = stride * static_cast<uint64_t>(height);
    if (image_size > CXIMAGE_MAX_MEMORY) {
        SetLastError("CXIMAGE_MAX_MEMORY exceeded");
        return nullptr;
    }
    // 2, 16 or 256 palette entries of four bytes each; 24-bit images have none.
    uint32_t colours = depth == 24 ? 0 : 1u << depth;
    info_.type = type;
    info_.stride = static_cast<uint32_t>(stride);
    header_.biSize = kHeaderSize;
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biPlanes = 1;
    header_.biBitCount = static_cast<uint16_t>(depth);
    header_.biCompression = 0;
    header_.biSizeImage = static_cast<uint32_t>(image_size);
    header_.biClrUsed = colours;
    // Zeroed memory: no decoder can leave stale bytes in a picture, and large blocks come zeroed
    // from the system at no cost.
    dib_ = static_cast<uint8_t*>(calloc(kHeaderSize + colours * 4 + image_size, 1));
    if (!dib_) {
        SetLastError("CxImage::Create can't allocate memory");
        return nullptr;
    }
    memcpy(dib_, &header_, kHeaderSize);
    info_.bits = dib_ + kHeaderSize + colours * 4;
    return dib_;
}

// Header, palette and rows lie next to each other, so one copy moves them all. This block must
// already have the same size and depth, which Copy ensures through Create.
void CxImage::CopyRowsFrom(const CxImage& source) {
    memcpy(dib_, source.dib_, kHeaderSize + source.PaletteBytes() + source.GetImageSize());
}

void CxImage::Copy(const CxImage& source) {
    // Copying a borrower gives another borrower, not a separate set of pixels.
    if (source.info_.ghost_of) {
        ShareFrom(source);
        return;
    }
    if (!Destroy()) return;
    info_ = source.info_;
    header_ = source.header_;
    if (!source.dib_) return;
    if (!Create(source.GetWidth(), source.GetHeight(), source.header_.biBitCount, source.info_.type)) return;
    // Create set biClrUsed to the full palette for the depth, so the source's header is taken once
    // more before the rows follow.
    header_ = source.header_;
    CopyRowsFrom(source);
    if (source.alpha_) CopyAlphaFrom(source);
}

// Borrows the source's buffers without copying, so the source must outlive this image and keep its
// buffers meanwhile.
void CxImage::ShareFrom(const CxImage& source) {
    if (!info_.ghost_of) ReleaseBuffers();
    header_ = source.header_;
    info_ = source.info_;
    dib_ = source.dib_;
    alpha_ = source.alpha_;
    // Set last, since the copy of info_ above overwrites the mark.
    info_.ghost_of = &source;
}

void CxImage::TakeFrom(CxImage& source) {
    if (!Destroy()) return;
    header_ = source.header_;
    info_ = source.info_;
    dib_ = source.dib_;
    alpha_ = source.alpha_;
    // Both images hold the same pointers at this point; clearing the source's leaves this image as
    // the one that frees them.
    source.dib_ = nullptr;
    source.alpha_ = nullptr;
    source.header_ = BITMAPINFOHEADER();
    source.info_ = Info();
    source.info_.type = 0;
    source.info_.transparent_index = 0;
    source.info_.jpeg_quality = 0;
    source.info_.x_dpi = source.info_.y_dpi = 0;
}

void CxImage::CopyInfoFrom(const CxImage& source) {
    // An image with pixels keeps its own info, because its stride and bits pointer describe its
    // own block.
    if (dib_) return;
    info_ = source.info_;
    // These fields describe the source's buffers and ownership, neither of which is taken over.
    info_.ghost_of = nullptr;
    info_.bits = nullptr;
    info_.stride = 0;
}

uint8_t* CxImage::GetRow(uint32_t row) const {
    // Row 0 is the bottom row of the picture. The result is null without pixels or past the top
    // row.
    if (!dib_ || row >= static_cast<uint32_t>(GetHeight())) return nullptr;
    return info_.bits + static_cast<uint64_t>(row) * info_.stride;
}

void CxImage::SetPixelsPerMeter(int32_t x, int32_t y) {
    header_.biXPelsPerMeter = x;
    header_.biYPelsPerMeter = y;
    // The block carries its own header, which has to follow the change.
    if (dib_) memcpy(dib_, &header_, kHeaderSize);
}

void CxImage::SetXDpi(int32_t dpi) {
    if (dpi < 1) dpi = 96;
    info_.x_dpi = dpi;
    SetPixelsPerMeter(pixels_per_meter(dpi), header_.biYPelsPerMeter);
}

void CxImage::SetYDpi(int32_t dpi) {
    if (dpi < 1) dpi = 96;
    info_.y_dpi = dpi;
    SetPixelsPerMeter(header_.biXPelsPerMeter, pixels_per_meter(dpi));
}

// The slot numbers must match those in SetCodecOption; slot 0 serves all the other types.
uint32_t CxImage::GetCodecOption(uint32_t type) const {
    switch (type) {
        case CXIMAGE_FORMAT_BMP: return info_.codec_options[1];
        case CXIMAGE_FORMAT_JPG: return info_.codec_options[2];
        case CXIMAGE_FORMAT_PNG: return info_.codec_options[3];
        default: return info_.codec_options[0];
    }
}

void CxImage::SetCodecOption(uint32_t option, uint32_t type) {
    switch (type) {
        case CXIMAGE_FORMAT_BMP: info_.codec_options[1] = option; break;
        case CXIMAGE_FORMAT_JPG: info_.codec_options[2] = option; break;
        case CXIMAGE_FORMAT_PNG: info_.codec_options[3] = option; break;
        default: info_.codec_options[0] = option; break;
    }
}

// Palette.

RGBQUAD* CxImage::GetPalette() const {
    // With 0 colours the rows start right after the header, so there is no palette to point to.
    if (!dib_ || header_.biClrUsed == 0) return nullptr;
    return reinterpret_cast<RGBQUAD*>(dib_ + kHeaderSize);
}

RGBQUAD CxImage::GetPaletteColor(uint8_t index) const {
    RGBQUAD* palette = GetPalette();
    if (!palette || index >= header_.biClrUsed) return RGBQUAD();
    return palette[index];
}

void CxImage::SetPaletteColor(uint8_t index, RGBQUAD colour) {
    RGBQUAD* palette = GetPalette();
    if (!palette || index >= header_.biClrUsed) return;
    palette[index] = colour;
    // A remembered nearest match may no longer be the nearest after a colour changes.
    info_.nearest_cache_valid = false;
}

void CxImage::MakeGrayPalette() {
    RGBQUAD* palette = GetPalette();
    uint32_t n = header_.biClrUsed;
    if (!palette || n < 2) return;
    for (uint32_t i = 0; i < n; ++i) {
        // Spreads the levels evenly from 0 to 255: 16 entries step by 17, 2 entries give 0 and
        // 255. Fewer than 2 entries were turned away above, as n - 1 would be 0.
        uint8_t level = static_cast<uint8_t>(i * (255 / (n - 1)));
        palette[i].rgbBlue = palette[i].rgbGreen = palette[i].rgbRed = level;
    }
    info_.nearest_cache_valid = false;
}

bool CxImage::IsGrayPalette() const {
    RGBQUAD* palette = GetPalette();
    if (!palette) return false;
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
        // Only the ramp in which entry i has level i counts. The 16-colour ramp of MakeGrayPalette
        // does not, since its entry 1 has level 17.
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i) return false;
    }
    return true;
}

uint8_t CxImage::FindNearestIndex(RGBQUAD colour) {
    RGBQUAD* palette = GetPalette();
    if (!palette) return 0;
    // Remembers one colour, which pays off when neighbouring pixels repeat it. Code that changes
    // the palette has to clear the flag.
    if (info_.nearest_cache_valid && same_colour(colour, info_.nearest_cache_color)) return info_.nearest_cache_index;
    info_.nearest_cache_color = colour;
    info_.nearest_cache_valid = true;
    // A nonzero biClrImportant limits the search to the first entries of the palette.
    uint32_t n = header_.biClrImportant ? std::min(header_.biClrImportant, header_.biClrUsed) : header_.biClrUsed;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
    // accepted. Among equally near entries the lowest index wins.
    int32_t best_distance = 200000;
    uint32_t best = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t db = palette[i].rgbBlue - colour.rgbBlue;
        int32_t dg = palette[i].rgbGreen - colour.rgbGreen;
        int32_t dr = palette[i].rgbRed - colour.rgbRed;
        int32_t distance = db * db + dg * dg + dr * dr;
        if (distance == 0) {
            best = i;
            break;
        }
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    info_.nearest_cache_index = static_cast<uint8_t>(best);
    return info_.nearest_cache_index;
}

// Exchanges the two colours and the pixels that use them, so the picture looks the same for
// indexes within the palette.
void CxImage::SwapPaletteIndex(uint8_t a, uint8_t b) {
    RGBQUAD* palette = GetPalette();
    if (!palette) return;
    RGBQUAD colour_a = GetPaletteColor(a);
    RGBQUAD colour_b = GetPaletteColor(b);
    if (a < header_.biClrUsed) palette[a] = colour_b;
    if (b < header_.biClrUsed) palette[b] = colour_a;
    info_.nearest_cache_valid = false;
    for (int32_t y = 0; y < GetHeight(); ++y) {
        for (int32_t x = 0; x < GetWidth(); ++x) {
            uint8_t index = PixelIndexAt(x, y);
            if (index == a) SetPixelIndexAt(x, y, b);
            else if (index == b) SetPixelIndexAt(x, y, a);
        }
    }
}

void CxImage::SetImportantColors(int64_t count) {
    // A count outside 1 to 256 resets the field to 0, which FindNearestIndex takes as the whole
    // palette. Otherwise the count is capped at what the depth can hold; a 24-bit image keeps its
    // old value.
    if (count < 1 || count > 256) {
        header_.biClrImportant = 0;
    } else if (header_.biBitCount == 1) {
        header_.biClrImportant = static_cast<uint32_t>(std::min<int64_t>(count, 2));
    } else if (header_.biBitCount == 4) {
        header_.biClrImportant = static_cast<uint32_t>(std::min<int64_t>(count, 16));
    } else if (header_.biBitCount == 8) {
        header_.biClrImportant = static_cast<uint32_t>(count);
    }
    if (dib_) memcpy(dib_, &header_, kHeaderSize);
}

bool CxImage::HasPaletteAlpha() const {
    RGBQUAD* palette = GetPalette();
    if (!palette) return false;
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
        if (palette[i].rgbReserved) return true;
    }
    return false;
}

// Pixels.

uint8_t CxImage::PixelIndexAt(int32_t x, int32_t y) const {
    const uint8_t* row = info_.bits + static_cast<int64_t>(y) * info_.stride;
    switch (header_.biBitCount) {
        case 8: return row[x];
        // The leftmost pixel has the highest bits: at 4 bits x = 5 is the low half of byte 2, at 1
        // bit x = 10 is bit 5 of byte 1. Coordinates are not checked here, so callers must do it.
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        default: return 0;
    }
}

void CxImage::SetPixelIndexAt(int32_t x, int32_t y, uint8_t index) {
    uint8_t* row = info_.bits + static_cast<int64_t>(y) * info_.stride;
    switch (header_.biBitCount) {
        case 8: row[x] = index; break;
        case 4: {
            int shift = (x & 1) ? 0 : 4;
            uint8_t& byte = row[x >> 1];
            // Clears this pixel's bits before setting them, leaving its neighbour in the same byte
            // intact.
            byte = static_cast<uint8_t>((byte & ~(0x0F << shift)) | ((index & 0x0F) << shift));
            break;
        }
        case 1: {
            int shift = 7 - (x & 7);
            uint8_t& byte = row[x >> 3];
            byte = static_cast<uint8_t>((byte & ~(1 << shift)) | ((index & 1) << shift));
            break;
        }
        default: break;
    }
}

RGBQUAD CxImage::PixelColorAt(int32_t x, int32_t y) const {
    RGBQUAD colour = {};
    if (header_.biClrUsed) {
        colour = GetPaletteColor(PixelIndexAt(x, y));
    } else {
        const uint8_t* p = info_.bits + static_cast<int64_t>(y) * info_.stride + static_cast<int64_t>(x) * 3;
        colour.rgbBlue = p[0];
        colour.rgbGreen = p[1];
        colour.rgbRed = p[2];
    }
    // The alpha plane overrides the reserved byte that came with a palette colour. The plane has
    // no row padding, so it is indexed by width rather than stride.
    if (alpha_) colour.rgbReserved = alpha_[static_cast<int64_t>(y) * GetWidth() + x];
    return colour;
}

uint8_t CxImage::GetPixelIndex(int32_t x, int32_t y) const {
    if (!dib_ || header_.biClrUsed == 0) return 0;
    if (!IsInside(x, y)) {
        if (info_.transparent_index >= 0) return static_cast<uint8_t>(info_.transparent_index);
        return info_.bits[0];
    }
    return PixelIndexAt(x, y);
}

RGBQUAD CxImage::GetPixelColor(int32_t x, int32_t y, bool with_alpha) const {
    if (!dib_) return RGBQUAD();
    if (!IsInside(x, y)) {
        // Outside the image and without a transparent index, the colour is that of stored pixel
        // (0, 0), the bottom left corner.
        if (info_.transparent_index < 0) return PixelColorAt(0, 0);
        if (header_.biClrUsed) return GetPaletteColor(static_cast<uint8_t>(info_.transparent_index));
        return info_.transparent_color;
    }
    RGBQUAD colour = PixelColorAt(x, y);
    // PixelColorAt has already put plane alpha in the reserved byte. These lines choose again: the
    // transparent colour's value for 24 bits, the palette's own for indexed images when alpha was
    // not asked for, and the plane's value when it was.
    if (header_.biClrUsed == 0) colour.rgbReserved = info_.transparent_color.rgbReserved;
    if (header_.biClrUsed && !with_alpha && alpha_) colour.rgbReserved = GetPaletteColor(PixelIndexAt(x, y)).rgbReserved;
    if (alpha_ && with_alpha) colour.rgbReserved = alpha_[static_cast<int64_t>(y) * GetWidth() + x];
    return colour;
}

// Alpha plane.

bool CxImage::CreateAlpha() {
    // An existing plane is kept with its contents, not reset.
    if (alpha_) return true;
    if (!dib_) return false;
    uint64_t size = static_cast<uint64_t>(GetWidth()) * static_cast<uint64_t>(GetHeight());
    alpha_ = new (std::nothrow) uint8_t[size];
    if (!alpha_) return false;
    // 255 is opaque, so adding a plane does not change how the picture looks.
    memset(alpha_, 255, size);
    return true;
}

bool CxImage::CopyAlphaFrom(const CxImage& source) {
    // The plane is copied as one piece, which needs equal sides. A missing plane in this image is
    // created first.
    if (!source.alpha_ || source.GetWidth() != GetWidth() || source.GetHeight() != GetHeight()) return false;
    if (!CreateAlpha()) return false;
    memcpy(alpha_, source.alpha_, static_cast<uint64_t>(GetWidth()) * static_cast<uint64_t>(GetHeight()));
    return true;
}

void CxImage::DeleteAlpha() {
    // A borrowed plane belongs to another image.
    if (info_.ghost_of) return;
    delete[] alpha_;
    alpha_ = nullptr;
}

uint8_t* CxImage::GetAlphaPointer(int32_t x, int32_t y) const {
    if (!alpha_ || !IsInside(x, y)) return nullptr;
    return alpha_ + static_cast<int64_t>(y) * GetWidth() + x;
}

bool CxImage::FlipRows() {
    if (!dib_) return false;
    const int64_t height = GetHeight(), stride = info_.stride, width = GetWidth();
    // Swaps from both ends towards the middle: of 5 rows, 0 with 4 and 1 with 3, while row 2
    // stays. Padding moves along with each row.
    for (int64_t i = 0; i < height / 2; ++i) {
        uint8_t* a = info_.bits + i * stride;
        std::swap_ranges(a, a + stride, info_.bits + (height - 1 - i) * stride);
    }
    if (!alpha_) return true;
    // The alpha rows have to move too, or transparency would end up on the wrong pixels; their
    // length is the width, without padding.
    for (int64_t i = 0; i < height / 2; ++i) {
        uint8_t* a = alpha_ + i * width;
        std::swap_ranges(a, a + width, alpha_ + (height - 1 - i) * width);
    }
    return true;
}
