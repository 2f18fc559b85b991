/*
 * Checks the small owning wrappers around GDI fonts, the clipboard, global memory locks and memory
 * contexts, together with the colour and bitmap helpers used beside them. The tests watch state
 * shared by the whole process, namely the count of live GDI objects and the one clipboard, so a
 * scope that fails to clean up would also disturb later tests. Handles can be looked into here, so
 * a font's settings are read straight from its handle.
 */
#include "paint/bitmap/win_scope.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "paint/bitmap/dib.h"

namespace {
// Made-up handles that only tell one clipboard owner from another; window(1) is 0x1001, and no
// window is created for it.
HWND window(int n) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000 + n)); }
}  // namespace

TEST(Font, SameSettingsReuseOneFontAndAChangeReplacesIt) {
    const size_t before = kv_gdi_object_count();
    {
        c_font f;
        f.set("MS Gothic", 20, 0, false, false);
        HFONT first = f.font;
        ASSERT_NE(first, nullptr);
        f.set("MS Gothic", 20, 0, false, false);
        EXPECT_EQ(f.font, first);
        EXPECT_EQ(kv_gdi_object_count(), before + 1);
        f.set("MS Gothic", 20, 0, false, true);
        EXPECT_EQ(f.font->log.lfItalic, 1);
        EXPECT_EQ(kv_gdi_object_count(), before + 1);  // the old font was deleted
    }
    EXPECT_EQ(kv_gdi_object_count(), before);
}

TEST(Font, GdiFontIsShiftJisFixedPitchWithShortenedFace) {
    // Forty characters do not fit the 32-character face name of a LOGFONT, so 31 and the
    // terminator remain.
    HFONT f = create_gdi_font(7, -14, std::string(40, 'a'), 0, true, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->log.lfHeight, -14);
    EXPECT_EQ(f->log.lfWidth, 7);
    EXPECT_EQ(f->log.lfWeight, 700);
    EXPECT_EQ(f->log.lfItalic, 1);
    EXPECT_EQ(f->log.lfCharSet, 128);
    EXPECT_EQ(f->log.lfPitchAndFamily, 1);
    EXPECT_EQ(std::strlen(f->log.lfFaceName), 31u);
    EXPECT_TRUE(DeleteObject(f));
}

TEST(ResolveColor, NegativeValuesNameSystemColours) {
    // A system colour index is stored as index - 256, so -236 gives 20. Values from 0 up are plain
    // colours and pass through.
    EXPECT_EQ(resolve_color(-256 + 20), GetSysColor(20));
    EXPECT_EQ(resolve_color(-1 - 255 + COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(resolve_color(0x00FF00), 0x00FF00u);
}

TEST(Clipboard, FailedOpenDoesNotCloseAnotherOwnersClipboard) {
    ASSERT_TRUE(OpenClipboard(window(1)));
    {
        c_clipboard c;
        EXPECT_FALSE(c.open(window(2)));
    }
    EXPECT_FALSE(OpenClipboard(window(3)));  // still held by window 1
    // Succeeds only because the failed open inside the scope left window 1's hold alone.
    EXPECT_TRUE(CloseClipboard());
    {
        c_clipboard c;
        EXPECT_TRUE(c.open(window(2)));
    }
    EXPECT_FALSE(CloseClipboard());  // the scope closed it
}

TEST(GlobalLockScope, LocksForItsScope) {
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 8);
    {
        c_global_lock lock(b);
        EXPECT_EQ(lock.ptr, b);
        c_global_lock none(nullptr);
        EXPECT_EQ(none.ptr, nullptr);
    }
    EXPECT_FALSE(GlobalUnlock(b));  // the scope already unlocked it
    EXPECT_EQ(GlobalFree(b), nullptr);
}

TEST(QImageFromDib24, ReversesByteOrderTopRowFirst) {
    paint::c_dib24 d;
    ASSERT_TRUE(d.create(3, 2));
    // Row 0 becomes 1 to 9 as three blue, green, red pixels; the image stores red first, so 1, 2,
    // 3 turns into 3, 2, 1.
    for (int i = 0; i < 9; ++i) d.pixel_ptr(0, 0)[i] = static_cast<unsigned char>(i + 1);
    d.pixel_ptr(0, 1)[0] = 42;
    std::unique_ptr<QImage> img(qimage_from_dib24(&d));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format(), QImage::Format_RGB888);
    const unsigned char expect[9] = {3, 2, 1, 6, 5, 4, 9, 8, 7};
    EXPECT_EQ(std::memcmp(img->constScanLine(0), expect, 9), 0);
    EXPECT_EQ(img->constScanLine(1)[2], 42);
    paint::c_dib24 empty;
    EXPECT_EQ(qimage_from_dib24(&empty), nullptr);
    EXPECT_EQ(qimage_from_dib24(nullptr), nullptr);
}

TEST(BlitDib, CopiesIntoAMemoryContext) {
    paint::c_dib24 target, source;
    ASSERT_TRUE(target.create(8, 8));
    ASSERT_TRUE(source.create(3, 2));
    source.fill_rgb(9, 8, 7);
    c_dib_dc dc(nullptr, target);
    blit_dib_at(dc.dc, &source, 4, 5);
    blit_dib_at(dc.dc, nullptr, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
            EXPECT_EQ(target.pixel_ptr(x, y)[2], inside ? 9 : 0) << x << "," << y;
        }
    source.fill_rgb(1, 1, 1);
    blit_dib_rect(dc.dc, 1, 0, 1, 1, source);  // same coordinates on both sides
    EXPECT_EQ(target.pixel_ptr(1, 0)[0], 1);
    EXPECT_EQ(target.pixel_ptr(0, 0)[0], 0);
}

// A block from the clipboard is foreign data: its header may claim more rows than it carries.
TEST(ClipboardDib, ViewOverAClipboardBlockRefusesALyingHeader) {
    const HWND owner = window(7);
    for (const bool honest : {true, false}) {
        std::vector<unsigned char> bytes(40 + 4 * 4, 0);
        // The block holds 40 header bytes and one row of 16, 56 in all; a header of 5000 rows
        // would need 80040.
        const BITMAPINFOHEADER h{40, 4, honest ? 1 : 5000, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::memcpy(bytes.data(), &h, 40);
        {
            c_clipboard clip;
            ASSERT_TRUE(clip.open(owner));
            EmptyClipboard();
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
            // Writing through the handle works because a locked block's pointer equals its handle
            // here, as GlobalLockScope checks.
            std::memcpy(block, bytes.data(), bytes.size());
            // On success the clipboard owns the block, so nothing here frees it.
            ASSERT_NE(SetClipboardData(CF_DIB, block), nullptr);
        }
        c_clipboard clip;
        ASSERT_TRUE(clip.open(owner));
        HANDLE data = GetClipboardData(CF_DIB);
        // Declared after the clipboard scope, so it unlocks before the clipboard closes.
        c_global_lock lock(data);
        ASSERT_NE(lock.ptr, nullptr);
        paint::c_dib32b_base view;
        EXPECT_EQ(view.attach_block(lock.ptr, GlobalSize(data)), honest);
    }
}
