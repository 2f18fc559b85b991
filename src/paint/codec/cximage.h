#pragma once
// The image record of the codec layer: a Windows device-independent bitmap in one memory block
// (40-byte header, palette, bottom-up rows padded to 4 bytes), an information block and an
// optional alpha plane; its creation under a memory limit, copying and sharing, pixel, palette
// and alpha access, depth raising, resampling and the dispatch to the BMP, JPEG and PNG codecs.
// Nothing here throws or shows a message: failures answer false or null and leave a text in
// the last-error text.
#include <cstdint>
#include <string>

#include "platform/win32_gdi.h"

class CxFile;

// Image type ids.
enum : uint32_t {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
};

// The largest pixel block (rows × stride) an image may have.
constexpr uint64_t CXIMAGE_MAX_MEMORY = 268435456;

class CxImage {
public:
    struct Info {
        uint32_t stride = 0;
        uint8_t* bits = nullptr;
        const CxImage* ghost_of = nullptr;
        uint32_t type = 0;
        char last_error[256] = {};
        int32_t transparent_index = -1;
        RGBQUAD transparent_color = {};
        float jpeg_quality = 90.0f;
        int32_t x_dpi = 96;
        int32_t y_dpi = 96;
        bool alpha_palette = false;
        RGBQUAD nearest_cache_color = {};
        uint8_t nearest_cache_index = 0;
        bool nearest_cache_valid = false;
        uint32_t codec_options[4] = {};
    };

    explicit CxImage(uint32_t type = CXIMAGE_FORMAT_UNKNOWN);
    CxImage(int32_t width, int32_t height, uint32_t bits, uint32_t type);
    virtual ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // Replaces the pixels by a new block; null (with a text) for a side below 1, a block over
    // the memory limit, or a failed allocation. The palette and the rows are zeroed.
    uint8_t* Create(int32_t width, int32_t height, uint32_t bits, uint32_t type);
    // False for a ghost (nothing freed).
    bool Destroy();
    void Copy(const CxImage& source);
    void ShareFrom(const CxImage& source);
    void TakeFrom(CxImage& source);
    void CopyInfoFrom(const CxImage& source);

    bool IsValid() const { return dib_ != nullptr; }
    int32_t GetWidth() const { return header_.biWidth; }
    int32_t GetHeight() const { return header_.biHeight; }
    uint32_t GetRowStride() const { return info_.stride; }
    uint16_t GetBpp() const { return dib_ ? header_.biBitCount : 0; }
    uint32_t GetNumColors() const { return dib_ ? header_.biClrUsed : 0; }
    uint32_t GetType() const { return info_.type; }
    const BITMAPINFOHEADER& GetHeader() const { return header_; }
    // Stored row (0 is the bottom row); null without pixels or past the last row.
    uint8_t* GetRow(uint32_t row) const;
    uint8_t* GetBits() const { return info_.bits; }
    uint64_t GetImageSize() const { return static_cast<uint64_t>(info_.stride) * static_cast<uint32_t>(GetHeight()); }
    const char* GetLastError() const { return info_.last_error; }
    void SetLastError(const char* text);

    void SetJpegQuality(uint8_t quality) { info_.jpeg_quality = quality; }
    float GetJpegQuality() const { return info_.jpeg_quality; }
    void SetXDpi(int32_t dpi);
    void SetYDpi(int32_t dpi);
    int32_t GetXDpi() const { return info_.x_dpi; }
    int32_t GetYDpi() const { return info_.y_dpi; }
    int32_t GetTransparentIndex() const { return info_.transparent_index; }
    void SetTransparentIndex(int32_t index) { info_.transparent_index = index; }
    RGBQUAD GetTransparentColor() const { return info_.transparent_color; }
    void SetTransparentColor(RGBQUAD colour) { info_.transparent_color = colour; }
    bool GetAlphaPalette() const { return info_.alpha_palette; }
    void SetAlphaPalette(bool on) { info_.alpha_palette = on; }
    uint32_t GetCodecOption(uint32_t type) const;
    void SetCodecOption(uint32_t option, uint32_t type);

    // Palette access; nothing (or zero) without a palette or for an index past it.
    RGBQUAD* GetPalette() const;
    RGBQUAD GetPaletteColor(uint8_t index) const;
    void SetPaletteColor(uint8_t index, RGBQUAD colour);
    void MakeGrayPalette();
    bool IsGrayPalette() const;
    uint8_t FindNearestIndex(RGBQUAD colour);
    void SwapPaletteIndex(uint8_t a, uint8_t b);
    void SetImportantColors(int64_t count);
    bool HasPaletteAlpha() const;
    void ClearNearestCache() { info_.nearest_cache_valid = false; }

    // Stored-row coordinates (y = 0 is the bottom row), no bounds checks.
    uint8_t PixelIndexAt(int32_t x, int32_t y) const;
    void SetPixelIndexAt(int32_t x, int32_t y, uint8_t index);
    RGBQUAD PixelColorAt(int32_t x, int32_t y) const;
    // Bounded forms: outside the image they answer the transparent colour or index, or pixel
    // (0, 0).
    uint8_t GetPixelIndex(int32_t x, int32_t y) const;
    RGBQUAD GetPixelColor(int32_t x, int32_t y, bool with_alpha = true) const;
    bool IsInside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }

    bool HasAlpha() const { return alpha_ != nullptr; }
    bool CreateAlpha();
    bool CopyAlphaFrom(const CxImage& source);
    void DeleteAlpha();
    uint8_t* GetAlphaPointer(int32_t x, int32_t y) const;
    uint8_t* GetAlphaPlane() const { return alpha_; }

    bool RaiseBpp(uint32_t bits);
    // Modes: 1 nearest, 2 bicubic, any other bilinear (area average when shrinking a 24-bit
    // image on both sides). The result goes into target, or into this image without one.
    bool Resample(int32_t new_width, int32_t new_height, int mode = 0, CxImage* target = nullptr);
    bool FlipRows();
    static float BSplineKernel(float x);

    bool Load(const std::string& path, uint32_t type);
    // Writes beside the target and renames over it only when the whole file is written, so a
    // failed encoding leaves an existing file as it was.
    bool Save(const std::string& path, uint32_t type);
    bool Decode(CxFile* file, uint32_t type);
    bool Encode(CxFile* file, uint32_t type);

protected:
    // Stores a text for a failure and answers false.
    bool Fail(const char* text);
    void CopyRowsFrom(const CxImage& source);

    uint32_t PaletteBytes() const { return header_.biClrUsed * 4; }
    void SetPixelsPerMeter(int32_t x, int32_t y);

    uint8_t* dib_ = nullptr;
    BITMAPINFOHEADER header_ = {};
    Info info_;
    uint8_t* alpha_ = nullptr;

private:
    void ResetInfo(uint32_t type);
    void ReleaseBuffers();
    bool ResampleAreaAverage(CxImage& out) const;
    void ResampleBilinear(CxImage& out, float x_scale, float y_scale) const;
    void ResampleNearest(CxImage& out, float x_scale, float y_scale) const;
    void ResampleBicubic(CxImage& out, float x_scale, float y_scale) const;
    void WriteColor(int32_t x, int32_t y, RGBQUAD colour);
};
