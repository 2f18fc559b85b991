#pragma once
// The holders of the Direct2D, DirectWrite and WIC objects the back end keeps, each releasing
// its one object; the holder of the three graphics factories that every loaded library shares
// through the program's factory record; and the conversion of the program's 8-bit text.
#include <memory>
#include <string>

#include "kv_devu_qt/toolkit/ltypes.h"
#include "platform/win32_d2d.h"
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

// Holds one reference to an object and releases it with itself.
template <class T>
class ComHolder {
public:
    ComHolder() = default;
    explicit ComHolder(T* held) : ptr(held) {}
    ~ComHolder() { kv_release(ptr); }
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;

    T* ptr = nullptr;
};

using WICStream = ComHolder<IWICStream>;
using WICBitmapDecoder = ComHolder<IWICBitmapDecoder>;
using WICBitmapFrameDecode = ComHolder<IWICBitmapFrameDecode>;
using WICFormatConverter = ComHolder<IWICFormatConverter>;

// The back end's one brush, recoloured before each operation.
class D2dSolidColorBrush {
public:
    D2dSolidColorBrush() = default;
    ~D2dSolidColorBrush() { kv_release(brush); }
    D2dSolidColorBrush(const D2dSolidColorBrush&) = delete;
    D2dSolidColorBrush& operator=(const D2dSolidColorBrush&) = delete;

    LColor color{1, 1, 1, 1};
    ID2D1SolidColorBrush* brush = nullptr;
};

// A text format cached under a key, with the family and size it was made with.
class D2dTextFormat {
public:
    D2dTextFormat() = default;
    ~D2dTextFormat() { kv_release(format); }
    D2dTextFormat(const D2dTextFormat&) = delete;
    D2dTextFormat& operator=(const D2dTextFormat&) = delete;

    std::string key;
    IDWriteTextFormat* format = nullptr;
    float size = 0;
    std::wstring family;
};

// The three factories in the program's record. The first library to draw creates them and owns
// them: it releases them (DirectWrite, Direct2D, then WIC, clearing each entry) when its holder
// goes; a library that found them made only uses them.
class D2d {
public:
    // A holder for the record; creates the factories when the record has no Direct2D factory.
    // Without a record nothing can be created and nothing is ever drawn.
    static std::shared_ptr<D2d> create(KvDevuFactories* record);
    ~D2d();
    D2d(const D2d&) = delete;
    D2d& operator=(const D2d&) = delete;

    ID2D1Factory* d2d_factory() const { return record ? record->d2d_factory : nullptr; }
    IDWriteFactory* dwrite_factory() const { return record ? record->dwrite_factory : nullptr; }
    IWICImagingFactory* wic_factory() const { return record ? record->wic_factory : nullptr; }

    bool owns = false;
    KvDevuFactories* record = nullptr;

private:
    D2d() = default;
};

// The library's holder, made on first use for the record the program gave the library.
std::shared_ptr<D2d> get_shared_d2d();
// Releases the library's holder (with the factories when it made them), as the plug-in object
// does when it goes.
void release_shared_d2d();

// 8-bit code page 932 text as wide characters; invalid bytes become the replacement character.
std::wstring to_utf16(const std::string& text);

}  // namespace kvdevu
