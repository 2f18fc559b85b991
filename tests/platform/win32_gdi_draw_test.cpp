#include <QImage>
#include <cstring>

#include "platform/win32_gdi_objects.h"
#include "window_fixture.h"

namespace {

// The client pixels of a window as a Qt image (a copy).
QImage pixels(HWND w) {
    HDC dc = GetDC(w);
    RECT r;
    GetClientRect(w, &r);
    QImage image(r.right, r.bottom, QImage::Format_RGB32);
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ReleaseDC(w, dc);
    return image;
}

// Fills the window with a pattern that shows any pixel drawn once too often.
void fill_pattern(HWND w) {
    HDC dc = GetDC(w);
    RECT r;
    GetClientRect(w, &r);
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) SetPixel(dc, x, y, RGB(x * 7, y * 13, (x ^ y) * 5));
    ReleaseDC(w, dc);
}

int count_differences(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

TEST_F(WindowTest, RubberBandFiguresDrawnTwiceRestoreTheBackingStore) {
    const HWND w = child(0, 0, 90, 70);
    fill_pattern(w);
    const QImage before = pixels(w);
    HDC dc = GetDC(w);
    LOGBRUSH hollow{BS_HOLLOW, 0xFFFFFF, 0};
    HBRUSH brush = CreateBrushIndirect(&hollow);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    auto draw = [&] {
        EXPECT_EQ(SetROP2(dc, R2_MERGEPENNOT), R2_COPYPEN);
        MoveToEx(dc, 3, 4, nullptr);
        LineTo(dc, 80, 60);  // steep and shallow lines, joined
        LineTo(dc, 85, 2);
        LineTo(dc, 3, 4);
        Ellipse(dc, 10, 10, 61, 44);
        Ellipse(dc, 40, 40, 43, 41);  // tiny
        Rectangle(dc, 5, 50, 50, 66);
        MoveToEx(dc, 20, 30, nullptr);  // a closed rectangle of lines
        LineTo(dc, 20, 60);
        LineTo(dc, 70, 60);
        LineTo(dc, 70, 30);
        LineTo(dc, 20, 30);
        SetROP2(dc, R2_COPYPEN);
    };
    draw();
    const QImage once = pixels(w);
    EXPECT_GT(count_differences(before, once), 300);
    // Where the black pen drew, the pixel is the inverse of what lay there.
    const QRgb under = before.pixel(20, 45), drawn = once.pixel(20, 45);
    EXPECT_EQ(qRed(drawn), 255 - qRed(under));
    draw();
    EXPECT_EQ(count_differences(before, pixels(w)), 0);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
}

TEST_F(WindowTest, FiguresCoverTheirPixelsExactly) {
    const HWND w = child(0, 0, 40, 30);
    HDC dc = GetDC(w);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    EXPECT_EQ(SetDCBrushColor(dc, RGB(255, 0, 0)), RGB(255, 255, 255));
    Rectangle(dc, 2, 3, 8, 9);  // outline 2..7 x 3..8, red inside
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 7, 8), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(255, 0, 0));
    // A filled ellipse stays inside its box; its middle has the brush colour.
    Ellipse(dc, 10, 2, 30, 22);
    EXPECT_EQ(GetPixel(dc, 20, 12), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 10, 12), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 30, 12), RGB(255, 255, 255));
    // A line leaves out its last pixel.
    MoveToEx(dc, 0, 25, nullptr);
    LineTo(dc, 5, 25);
    EXPECT_EQ(GetPixel(dc, 4, 25), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 25), RGB(255, 255, 255));
    // Pattern rows as the toolkit draws its marks: only the named pixels change.
    SetPixel(dc, 11, 27, RGB(0, 0, 0));
    SetPixel(dc, 12, 27, RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 11, 27), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 27), RGB(255, 255, 255));
    // A frame in a system colour, the way a class background names one.
    RECT frame{30, 24, 36, 29};
    FrameRect(dc, &frame, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(GetPixel(dc, 30, 24), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, 32, 26), RGB(255, 255, 255));
    ReleaseDC(w, dc);
}

TEST_F(WindowTest, SavedContextStateComesBack) {
    const HWND w = child(0, 0, 10, 10);
    HDC dc = GetDC(w);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, red);
    SetROP2(dc, R2_NOT);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_FALSE(RestoreDC(dc, -1));
    // A pen deleted while selected leaves the context with the default pen.
    EXPECT_TRUE(DeleteObject(red));
    MoveToEx(dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(dc, 3, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    ReleaseDC(w, dc);
    // A context that outlives its window draws nowhere harmful.
    HDC stale = GetDC(w);
    DestroyWindow(w);
    EXPECT_TRUE(Rectangle(stale, 0, 0, 5, 5));
    EXPECT_EQ(ReleaseDC(w, stale), 1);
}

TEST_F(WindowTest, AnOddWidthBottomUpDibBlitsPixelForPixel) {
    const int width = 13, height = 7;
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bits(static_cast<size_t>(stride) * height, 0xEE);  // padding bytes set too
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = bits.data() + (height - 1 - y) * stride + x * 3;  // row 0 is the bottom
            p[0] = static_cast<unsigned char>(x * 19);
            p[1] = static_cast<unsigned char>(y * 37);
            p[2] = static_cast<unsigned char>(x + y * 16);
        }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const HWND w = child(0, 0, 40, 30);
    HDC dc = GetDC(w);
    // Straight from the DIB, and through a DIB section in a memory context.
    EXPECT_EQ(StretchDIBits(dc, 2, 3, width, height, 0, 0, width, height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), height);
    void* section_bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &section_bits, nullptr, 0);
    std::memcpy(section_bits, bits.data(), bits.size());
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    EXPECT_TRUE(BitBlt(dc, 20, 3, width, height, memory, 0, 0, SRCCOPY));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF want = RGB(x + y * 16, y * 37, x * 19);
            ASSERT_EQ(GetPixel(dc, 2 + x, 3 + y), want) << x << "," << y;
            ASSERT_EQ(GetPixel(dc, 20 + x, 3 + y), want) << x << "," << y;
        }
    EXPECT_EQ(GetPixel(dc, 2 + width, 3), RGB(255, 255, 255));  // nothing past the last column
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    ReleaseDC(w, dc);
}

TEST_F(WindowTest, JapaneseTextIsDrawnAndMeasured) {
    const HWND w = child(0, 0, 160, 40);
    HDC dc = GetDC(w);
    HFONT font = CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ 明朝");
    HGDIOBJ old = SelectObject(dc, font);
    const std::string one = "\x82\xa0", three = "\x82\xa0\x82\xa2\x82\xa4";  // あ, あいう
    SIZE s1{}, s3{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, one.c_str(), static_cast<int>(one.size()), &s1));
    ASSERT_TRUE(GetTextExtentPoint32A(dc, three.c_str(), static_cast<int>(three.size()), &s3));
    EXPECT_GT(s1.cx, 6);
    EXPECT_EQ(s3.cx, 3 * s1.cx);  // a fixed-pitch face
    EXPECT_GE(s1.cy, 12);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(dc, 4, 4, three.c_str(), static_cast<int>(three.size())));
    int ink = 0, outside = 0;
    const QImage shown = pixels(w);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == qRgb(255, 255, 255)) continue;
            const bool in_cell = x >= 4 && x < 4 + s3.cx + 2 && y >= 4 && y < 4 + s3.cy;
            (in_cell ? ink : outside) += 1;
        }
    EXPECT_GT(ink, 30);
    EXPECT_EQ(outside, 0);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(w, dc);
}
