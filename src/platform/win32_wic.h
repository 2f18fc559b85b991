#pragma once
// The Windows Imaging Component as far as the plug-in loads icons: a stream opened by file name,
// a decoder (Qt's image readers: PNG, BMP, JPEG and what else Qt reads), its first frame and a
// converter to 32-bit premultiplied BGRA. File names are wide strings of the system's path
// ("\" is turned into "/"). Every failure is a failing result.
#include "platform/win32_com.h"

class IWICBitmapFrameDecode;

constexpr DWORD GENERIC_READ_ACCESS = 0x80000000u;

enum WICDecodeOptions { WICDecodeMetadataCacheOnDemand = 0, WICDecodeMetadataCacheOnLoad = 1 };
enum WICBitmapDitherType { WICBitmapDitherTypeNone = 0 };
enum WICBitmapPaletteType { WICBitmapPaletteTypeCustom = 0, WICBitmapPaletteTypeMedianCut = 1 };
// The one target format of the converter.
enum class kv_wic_pixel_format { pbgra32 };
constexpr kv_wic_pixel_format GUID_WICPixelFormat32bppPBGRA = kv_wic_pixel_format::pbgra32;

class IWICPalette;

// A source of pixels: 32-bit premultiplied BGRA rows once the converter is initialised.
class IWICBitmapSource : public IUnknown {
public:
    virtual HRESULT GetSize(UINT* width, UINT* height) = 0;
    // Rows of width x 4 bytes, stride bytes apart, into buffer (size bytes); the whole image.
    virtual HRESULT CopyPixels(UINT stride, UINT size, BYTE* buffer) = 0;
};

class IWICStream : public IUnknown {
public:
    virtual HRESULT InitializeFromFilename(const WCHAR* file, DWORD access) = 0;
};

class IWICBitmapFrameDecode : public IWICBitmapSource {};

class IWICBitmapDecoder : public IUnknown {
public:
    virtual HRESULT GetFrame(UINT index, IWICBitmapFrameDecode** out) = 0;
};

class IWICFormatConverter : public IWICBitmapSource {
public:
    virtual HRESULT Initialize(IWICBitmapSource* source, kv_wic_pixel_format format, WICBitmapDitherType dither,
                               IWICPalette* palette, double alpha_threshold, WICBitmapPaletteType palette_type) = 0;
};

class IWICImagingFactory : public IUnknown {
public:
    virtual HRESULT CreateStream(IWICStream** out) = 0;
    // The vendor must be null. Fails for data that no reader takes.
    virtual HRESULT CreateDecoderFromStream(IWICStream* stream, const void* vendor, WICDecodeOptions options,
                                            IWICBitmapDecoder** out) = 0;
    virtual HRESULT CreateFormatConverter(IWICFormatConverter** out) = 0;
};
