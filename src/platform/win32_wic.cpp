/*
 * Loads an image file into memory and hands its pixels on through a chain of objects: the factory
 * makes a stream, the stream's bytes become a decoder, the decoder gives one frame, and a
 * converter copies the frame's pixels. The image is turned into premultiplied 32-bit form when the
 * decoder is created, so the later steps just copy rows. The calls must follow that order, since
 * an unopened stream or an uninitialised converter answers with a failure.
 */
#include "platform/win32_wic.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <QtCore/QString>

#include "platform/graphics_qt.h"

namespace {

constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = static_cast<HRESULT>(0x88982F50u);
constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = static_cast<HRESULT>(0x88982F0Cu);
constexpr HRESULT WINCODEC_ERR_WRONGSTATE = static_cast<HRESULT>(0x88982F04u);
constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

// The pixels of a frame or a converter, as 32-bit premultiplied BGRA (QImage's premultiplied
// ARGB32 on this little-endian machine).
HRESULT copy_image(const QImage& image, UINT stride, UINT size, BYTE* buffer) {
    if (image.isNull()) return WINCODEC_ERR_NOTINITIALIZED;
    if (!buffer) return E_POINTER;
    const size_t row = size_t(image.width()) * 4;
    // The last row needs no padding after it: a 10 x 3 image has rows of 40 bytes, so with a
    // stride of 48 the buffer must hold 48 * 2 + 40 = 136 bytes.
    if (stride < row || size < size_t(stride) * (image.height() - 1) + row) return E_INVALIDARG;
    for (int y = 0; y < image.height(); ++y) std::memcpy(buffer + size_t(y) * stride, image.constScanLine(y), row);
    return S_OK;
}

// A null image means that the converter has not been initialised, and this is reported before the
// pointers are checked.
HRESULT image_size(const QImage& image, UINT* width, UINT* height) {
    if (image.isNull()) return WINCODEC_ERR_NOTINITIALIZED;
    if (!width || !height) return E_POINTER;
    *width = static_cast<UINT>(image.width());
    *height = static_cast<UINT>(image.height());
    return S_OK;
}

class stream final : public IWICStream {
public:
    HRESULT InitializeFromFilename(const WCHAR* file, DWORD) override {
        if (!file) return E_INVALIDARG;
        // A stream is opened once. A failed attempt leaves it unopened, so another name can still
        // be tried.
        if (opened) return WINCODEC_ERR_WRONGSTATE;
        // The program's name widened: "\" separators become "/", the characters UTF-8.
        std::string name = QString::fromWCharArray(file).toUtf8().toStdString();
        std::replace(name.begin(), name.end(), '\\', '/');
        std::ifstream in(name, std::ios::binary);
        if (!in) return E_FILE_NOT_FOUND;
        std::ostringstream all;
        all << in.rdbuf();
        if (in.bad()) return E_FILE_NOT_FOUND;
        const std::string data = all.str();
        bytes = QByteArray(data.data(), int(data.size()));
        opened = true;
        return S_OK;
    }

    QByteArray bytes;
    bool opened = false;
};

class frame final : public IWICBitmapFrameDecode {
public:
    explicit frame(QImage i) : image(std::move(i)) {}
    HRESULT GetSize(UINT* w, UINT* h) override { return image_size(image, w, h); }
    HRESULT CopyPixels(UINT stride, UINT size, BYTE* buffer) override {
        return copy_image(image, stride, size, buffer);
    }

    QImage image;  // premultiplied ARGB32
};

class decoder final : public IWICBitmapDecoder {
public:
    explicit decoder(QImage i) : image(std::move(i)) {}
    // There is one frame, index 0. It shares the decoder's pixels through QImage's reference
    // counting, so it copies nothing and does not depend on the decoder staying alive.
    HRESULT GetFrame(UINT index, IWICBitmapFrameDecode** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return E_INVALIDARG;
        *out = new frame(image);
        return S_OK;
    }

    QImage image;
};

class converter final : public IWICFormatConverter {
public:
    HRESULT Initialize(IWICBitmapSource* source, kv_wic_pixel_format format, WICBitmapDitherType, IWICPalette*, double,
                       WICBitmapPaletteType) override {
        if (!source || format != GUID_WICPixelFormat32bppPBGRA) return E_INVALIDARG;
        UINT w = 0, h = 0;
        HRESULT hr = source->GetSize(&w, &h);
        if (FAILED(hr)) return hr;
        // The pixels go into a local image first, so a source that fails leaves the converter with
        // the image it had before.
        QImage out(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull()) return E_INVALIDARG;
        // A 32-bit QImage has no padding between its rows, so stride and size fit copy_image's
        // check exactly.
        hr = source->CopyPixels(static_cast<UINT>(out.bytesPerLine()), static_cast<UINT>(out.sizeInBytes()), out.bits());
        if (FAILED(hr)) return hr;
        image = out;
        return S_OK;
    }
    HRESULT GetSize(UINT* w, UINT* h) override { return image_size(image, w, h); }
    HRESULT CopyPixels(UINT stride, UINT size, BYTE* buffer) override {
        return copy_image(image, stride, size, buffer);
    }

    QImage image;
};

class imaging_factory final : public IWICImagingFactory {
public:
    HRESULT CreateStream(IWICStream** out) override {
        if (!out) return E_POINTER;
        *out = new stream;
        return S_OK;
    }

    HRESULT CreateDecoderFromStream(IWICStream* source, const void* vendor, WICDecodeOptions,
                                    IWICBitmapDecoder** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The cast relies on the stream coming from CreateStream of this factory; another
        // implementation of IWICStream would be read as the wrong type.
        auto* s = static_cast<stream*>(source);
        if (!s || vendor) return E_INVALIDARG;
        if (!s->opened) return WINCODEC_ERR_NOTINITIALIZED;
        QImage image;
        // Qt picks the reader from the data itself, not from the file name.
        if (!image.loadFromData(s->bytes)) return WINCODEC_ERR_COMPONENTNOTFOUND;
        *out = new decoder(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return S_OK;
    }

    HRESULT CreateFormatConverter(IWICFormatConverter** out) override {
        if (!out) return E_POINTER;
        *out = new converter;
        return S_OK;
    }
};

}  // namespace

namespace kvplatform {

IWICImagingFactory* new_wic_imaging_factory() { return new imaging_factory; }

}  // namespace kvplatform
