// DrawIcon: a cursor's image drawn into a device context through its mask.
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "platform/cursor_file_maker.h"
#include "platform/win32_gdi.h"
#include "platform/win32_input.h"

namespace {

// A 4 x 4 cursor file: opaque green on the left half, transparent on the right.
std::string half_green_cursor()
{
    return make_cursor_file(4, 4, [](int col, int) { return col < 2 ? 0xFF00FF00u : 0u; });
}

}  // namespace

TEST(DrawIcon, TheCursorImageLandsThroughItsMaskAndClipsAtTheEdges)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("half.cur").toStdString();
    std::ofstream(path, std::ios::binary) << half_green_cursor();
    HCURSOR cursor = LoadCursorFromFileA(path.c_str());
    ASSERT_NE(cursor, nullptr);

    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 8, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, RGB(9, 9, 9));

    EXPECT_TRUE(DrawIcon(dc, 5, 2, cursor));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool covered = x >= 5 && x < 7 && y >= 2 && y < 6;
            EXPECT_EQ(GetPixel(dc, x, y), covered ? RGB(0, 255, 0) : RGB(9, 9, 9)) << x << "," << y;
        }
    EXPECT_TRUE(DrawIcon(dc, -1, -3, cursor));  // partly outside: only the inside is drawn
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(9, 9, 9));
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadCursorA(nullptr, IDC_ARROW)));  // a system cursor: nothing
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 9, 9));

    DestroyCursor(cursor);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, cursor));
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, LoadCursorA(nullptr, IDC_ARROW)));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}
