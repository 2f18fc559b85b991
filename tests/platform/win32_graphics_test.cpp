// The Direct2D, DirectWrite and WIC stand-ins without the plug-in: every failure is a failing
// result, targets draw only between BeginDraw and an EndDraw inside the window's paint event,
// and wide text from code page 932 never overruns its buffer.
#include <QImage>
#include <QWidget>

#include <fstream>

#include "common/temp_dir.h"
#include "platform/win32_d2d.h"
#include "platform/win32_qt.h"
#include "platform/win32_text.h"

namespace {

// Owns one reference and releases it at the end of the scope. Calls fill it through &p, and p
// stays null when a creation fails, so the release must accept null. Pass it by reference, because
// a copy would release the same pointer twice. Holders in one scope are destroyed in reverse
// order, so a target goes before the factory that made it.
template <class T>
struct Held {
    ~Held() { kv_release(p); }
    T* p = nullptr;
};

TEST(Win32GraphicsTest, FactoriesRefuseWhatTheyDoNotOffer) {
    void* object = nullptr;
    // With no place to store the result, the call must report a pointer error instead of writing.
    EXPECT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory, nullptr),
              E_POINTER);
    Held<IWICImagingFactory> wic;
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(&wic.p)),
              S_OK);
    // A non-null outer object asks for aggregation, which is refused, and the output pointer stays
    // null.
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_WICImagingFactory, wic.p, 0, IID_IWICImagingFactory, &object)));
    EXPECT_EQ(object, nullptr);

    Held<ID2D1Factory> d2d;
    ASSERT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &d2d.p), S_OK);
    Held<ID2D1HwndRenderTarget> target;
    const D2D1_RENDER_TARGET_PROPERTIES props{};
    // The size is valid, so the null window is what makes this fail.
    EXPECT_TRUE(FAILED(d2d.p->CreateHwndRenderTarget(props, {nullptr, {10, 10}, D2D1_PRESENT_OPTIONS_NONE}, &target.p)));
    EXPECT_EQ(target.p, nullptr);

    Held<IDWriteFactory> a, b;
    ASSERT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &a.p), S_OK);
    ASSERT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &b.p), S_OK);
    EXPECT_EQ(a.p, b.p);  // one shared factory, a reference each
    Held<IDWriteTextFormat> format;
    // A font size of 0 is refused, even though an unknown family name is accepted below.
    EXPECT_TRUE(FAILED(a.p->CreateTextFormat(L"Verdana", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                             DWRITE_FONT_STRETCH_NORMAL, 0, L"", &format.p)));
    ASSERT_EQ(a.p->CreateTextFormat(L"NoSuchFamilyAnywhere", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                    DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 12, L"", &format.p),
              S_OK);  // a missing family falls back to an installed face
    Held<IDWriteTextLayout> layout;
    // The 8 characters are "ab", the line break, "abcd" and a trailing space. The 1000-wide box
    // leaves no need to wrap, so the break alone makes the two lines.
    ASSERT_EQ(a.p->CreateTextLayout(L"ab\nabcd ", 8, format.p, 1000, 100, &layout.p), S_OK);
    DWRITE_TEXT_METRICS m{};
    ASSERT_EQ(layout.p->GetMetrics(&m), S_OK);
    EXPECT_EQ(m.lineCount, 2u);
    // The trailing space counts in one width and not in the other.
    EXPECT_GT(m.widthIncludingTrailingWhitespace, m.width);
    EXPECT_GT(m.height, 12);
}

TEST(Win32GraphicsTest, ImagesThatCannotBeReadFailAtTheirStep) {
    temp_dir dir;
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before it is opened again.
    std::ofstream(dir.native("junk.png")) << "not an image";
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 128));
    ASSERT_TRUE(image.save(QString::fromStdString(dir.native("half.png"))));

    Held<IWICImagingFactory> wic;
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(&wic.p)),
              S_OK);
    // Only the result of opening the file is returned. The stream object itself is created either
    // way, so a test can hand on one whose file was not found.
    auto open = [&](const std::string& name, Held<IWICStream>& stream) {
        wic.p->CreateStream(&stream.p);
        const std::wstring wide = QString::fromStdString(name).toStdWString();
        return stream.p->InitializeFromFilename(wide.c_str(), GENERIC_READ_ACCESS);
    };
    Held<IWICStream> missing, junk, good;
    EXPECT_TRUE(FAILED(open(dir.native("none.png"), missing)));
    Held<IWICBitmapDecoder> decoder;
    // A stream that never opened a file is refused here as well.
    EXPECT_TRUE(FAILED(wic.p->CreateDecoderFromStream(missing.p, nullptr, WICDecodeMetadataCacheOnLoad, &decoder.p)));
    // Opening does not look at the content, so the bad data only shows up when a decoder is made
    // from it.
    ASSERT_EQ(open(dir.native("junk.png"), junk), S_OK);
    EXPECT_TRUE(FAILED(wic.p->CreateDecoderFromStream(junk.p, nullptr, WICDecodeMetadataCacheOnLoad, &decoder.p)));
    // The holder must still be null here, because the next successful call stores into it without
    // releasing anything.
    EXPECT_EQ(decoder.p, nullptr);

    ASSERT_EQ(open(dir.native("half.png"), good), S_OK);
    ASSERT_EQ(wic.p->CreateDecoderFromStream(good.p, nullptr, WICDecodeMetadataCacheOnLoad, &decoder.p), S_OK);
    Held<IWICBitmapFrameDecode> frame, second;
    // The image has a single frame, so index 1 is already past the end.
    EXPECT_TRUE(FAILED(decoder.p->GetFrame(1, &second.p)));
    ASSERT_EQ(decoder.p->GetFrame(0, &frame.p), S_OK);
    Held<IWICFormatConverter> converter;
    ASSERT_EQ(wic.p->CreateFormatConverter(&converter.p), S_OK);
    UINT w = 0, h = 0;
    // The converter has no size until Initialize gives it a source.
    EXPECT_TRUE(FAILED(converter.p->GetSize(&w, &h)));  // not initialised
    ASSERT_EQ(converter.p->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeMedianCut),
              S_OK);
    ASSERT_EQ(converter.p->GetSize(&w, &h), S_OK);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    uint8_t pixels[3 * 2 * 4];
    // A row of 3 pixels at 4 bytes needs 12 bytes, so 8 is too short, although the buffer itself
    // is large enough.
    EXPECT_TRUE(FAILED(converter.p->CopyPixels(8, sizeof pixels, pixels)));  // a stride shorter than a row
    ASSERT_EQ(converter.p->CopyPixels(12, sizeof pixels, pixels), S_OK);
    EXPECT_EQ(pixels[0], 0);    // B
    // The file holds red 255 with alpha 128, and premultiplying gives 255 * 128 / 255 = 128.
    EXPECT_EQ(pixels[2], 128);  // R, premultiplied
    EXPECT_EQ(pixels[3], 128);  // A
}

TEST(Win32GraphicsTest, ATargetDrawsOnlyInsideItsWindowsPaintEvent) {
    QWidget widget;
    widget.resize(20, 10);
    Held<ID2D1Factory> d2d;
    ASSERT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &d2d.p), S_OK);
    Held<ID2D1HwndRenderTarget> target, empty;
    const D2D1_RENDER_TARGET_PROPERTIES props{};
    ASSERT_EQ(d2d.p->CreateHwndRenderTarget(props, {kvplatform::window_for_widget(&widget), {20, 10}, {}}, &target.p),
              S_OK);
    // Ending without a matching BeginDraw is an error of its own.
    EXPECT_TRUE(FAILED(target.p->EndDraw()));  // never begun

    // Outside a paint event the buffer is drawn but cannot be shown.
    target.p->BeginDraw();
    // BeginDraw has no result to return, so the failure surfaces here.
    EXPECT_TRUE(FAILED(target.p->EndDraw()));

    // A zero-sized target can be created; the error is put off until its first drawing ends.
    ASSERT_EQ(d2d.p->CreateHwndRenderTarget(props, {kvplatform::window_for_widget(&widget), {0, 0}, {}}, &empty.p),
              S_OK);
    empty.p->BeginDraw();  // no buffer to paint on
    EXPECT_TRUE(FAILED(empty.p->EndDraw()));

    Held<ID2D1Bitmap> bitmap;
    // An unknown pixel format is refused, while the same call with a named format succeeds below.
    EXPECT_TRUE(FAILED(target.p->CreateBitmap({2, 2}, nullptr, 0, {{DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN}, 96, 96},
                                              &bitmap.p)));
    ASSERT_EQ(target.p->CreateBitmap({2, 2}, nullptr, 0,
                                     {{DXGI_FORMAT_R8G8B8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96, 96}, &bitmap.p),
              S_OK);
    const uint8_t px[16] = {};
    // The edges are left 1, top 1, right 3, bottom 2, so the box reaches one column past the
    // 2-pixel-wide bitmap. The pitch of 8 bytes fits its two pixels, which leaves the position as
    // the only fault.
    const D2D1_RECT_U outside{1, 1, 3, 2};
    EXPECT_TRUE(FAILED(bitmap.p->CopyFromMemory(&outside, px, 8)));
    // A null rectangle is passed here together with null source memory, and the copy must fail
    // without reading it.
    EXPECT_TRUE(FAILED(bitmap.p->CopyFromMemory(nullptr, nullptr, 8)));
    EXPECT_EQ(bitmap.p->GetPixelSize().width, 2u);
}

TEST(Win32GraphicsTest, WideTextFromCodePage932FitsItsBuffer) {
    // Four double-byte characters and one single byte make 9 bytes, which become 5 wide
    // characters.
    const char* text = "\x83\x8C\x83\x43\x83\x84\x81\x5B!";  // レイヤー!
    // A null buffer of size 0 asks only for the length needed.
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, 9, nullptr, 0), 5);
    WCHAR out[8] = {};
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, 9, out, 4), 0);  // too small: nothing
    // The buffer was zeroed beforehand, so this shows that no partial text was written when 5
    // characters did not fit in 4.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, 9, out, 8), 5);
    // The length is given explicitly, since the count of 5 includes no terminator.
    EXPECT_EQ(std::wstring(out, 5), L"レイヤー!");
    // The cut-off character still yields one wide character, and nothing past the single input
    // byte may be read.
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x83", 1, out, 8), 1);  // a lead byte alone
    EXPECT_EQ(out[0], WCHAR(0x30FB));
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, out, 8), 0);  // a code page not offered
    // Two UTF-8 bytes combine into one character, so the count is in wide characters and not in
    // bytes.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", 2, out, 8), 1);
    EXPECT_EQ(out[0], WCHAR(0xE9));
}

}  // namespace
