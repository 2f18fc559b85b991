// The Direct2D back end on a real widget: frames drawn in its paint event and read back from a
// grab, text through DirectWrite, icons through WIC, the shared factories and the target's life.
#include <QImage>
#include <QPainter>

#include <fstream>

#include "common/temp_dir.h"
#include "frame_widget.h"
#include "platform/test_hooks.h"

namespace kvdevu_test {
namespace {

// The bounding box of the pixels in a row band that differ from the background.
QRect ink_box(const QImage& image, QRect band, QRgb background) {
    // Starts empty and grows by one pixel at a time, so a band without ink returns an empty
    // rectangle. The comparison is exact, so faint antialiased edges count as ink. QRect's right()
    // and bottom() are the last pixels inside, which is why callers add 1 for an edge.
    QRect box;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

// The largest difference in a single channel, so a limit of 1 allows each channel to be off by
// one.
int channel_distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(D2dBackEndTest, RectanglesFillsAndClipLayersLandOnTheirPixels) {
    DrawnWindow w(100, 60);
    w.add_painter({10, 10, 10, 10}, [](LGraphics* g) { g->draw_rect({0, 0, 10, 10}, {0, 0, 0, 1}); });
    w.add_painter({40, 10, 20, 20}, [](LGraphics* g) { g->fill_rect({0, 0, 20, 20}, {1, 0, 0, 0.5f}); });
    // A child painted inside a clip layer of its own rectangle cannot spill out of it.
    auto clipped = w.add_painter({70, 10, 10, 10}, nullptr);
    clipped->clip_with_layer = true;
    // In the child's coordinates the fill runs from -5 to 25. In the window that is 65 to 95
    // across, of which the layer lets only pixels 70 to 79 through.
    auto spill = w.add_painter({0, 0, 10, 10}, [](LGraphics* g) { g->fill_rect({-5, -5, 30, 30}, {0, 0, 1, 1}); });
    clipped->add_child(spill);
    spill->set_rect({0, 0, 10, 10});

    const QImage image = w.widget.frame();
    // The background is sampled from an untouched corner, so the test does not depend on the
    // system's particular grey.
    const QRgb grey = image.pixel(5, 50);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x) {
            // The outline fills the outermost pixels of its own rectangle, 10 and 19, with full
            // black. A line centred on the edge would have spread over the neighbours 9 and 20 and
            // been blended.
            const bool ring = x == 10 || x == 19 || y == 10 || y == 19;
            EXPECT_EQ(image.pixel(x, y), ring ? qRgb(0, 0, 0) : grey) << x << "," << y;
        }
    }
    EXPECT_EQ(image.pixel(9, 15), grey);
    EXPECT_EQ(image.pixel(20, 15), grey);

    const QRgb blend = image.pixel(50, 20);
    // Half-opaque red averages with the background. With a grey of 240, red would be (255 + 240) /
    // 2 = 247 and the other channels 120; the limit of 1 allows for rounding.
    const QRgb expected = qRgb((255 + qRed(grey)) / 2, qGreen(grey) / 2, qBlue(grey) / 2);
    EXPECT_LE(channel_distance(blend, expected), 1);

    EXPECT_EQ(image.pixel(75, 15), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(69, 15), grey);
    EXPECT_EQ(image.pixel(80, 15), grey);
    EXPECT_EQ(image.pixel(75, 9), grey);
    EXPECT_EQ(image.pixel(75, 20), grey);
    // Each layer pushed during the frame must have been popped by its end.
    EXPECT_TRUE(w.back->layers.empty());
}

TEST(D2dBackEndTest, TextIsAlignedMeasuredAndConvertedFromCodePage932) {
    DrawnWindow w(120, 130);
    // By the checks below, 0 is left, 1 and 5 are centred and 2 is right.
    const int aligns[] = {0, 1, 5, 2};
    for (int i = 0; i < 4; ++i) {
        const int align = aligns[i];
        // The alignment is captured by value because the painter runs later, in frame(), when the
        // loop's variable no longer exists.
        w.add_painter({10, 10.0f + 20 * i, 100, 20},
                      [align](LGraphics* g) { g->draw_text("Hello", {0, 0, 100, 20}, {0, 0, 0, 1}, align, nullptr); });
    }
    w.add_painter({10, 90, 100, 20}, [](LGraphics* g) {
        g->draw_text("\x83\x8C\x83\x43\x83\x84\x81\x5B", {0, 0, 100, 20}, {0, 0, 0, 1}, 0, nullptr);  // レイヤー
    });
    w.add_painter({10, 110, 100, 20}, [](LGraphics* g) {
        // The bytes hold a lead byte with an impossible trail byte, an unassigned byte and a lead
        // byte cut off by the end. Drawing must still produce text.
        g->draw_text("a\x81\x20\xFF\x85", {0, 0, 100, 20}, {0, 0, 0, 1}, 0, nullptr);  // invalid in CP932
    });
    const QImage image = w.widget.frame();
    const QRgb grey = image.pixel(2, 2);

    QRect boxes[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = ink_box(image, QRect(10, 10 + 20 * i, 100, 20), grey);
        ASSERT_FALSE(boxes[i].isEmpty()) << aligns[i];
        // Row i starts at 10 + 20 * i and is 20 high, so its middle is 20 + 20 * i. The tolerance
        // of 3 allows for glyphs that do not fill the line evenly.
        EXPECT_NEAR((boxes[i].top() + boxes[i].bottom() + 1) / 2.0, 20 + 20 * i, 3) << "vertically centred";
    }
    EXPECT_LE(boxes[0].left() - 10, 1);
    EXPECT_GE(boxes[0].left(), 10);
    // The box runs from 10 to 110, so its middle is 60. The same edges bound the left and right
    // cases, each with at most one pixel of space.
    for (int i : {1, 2}) EXPECT_LE(std::abs((boxes[i].left() + boxes[i].right() + 1) / 2.0 - 60), 1.0) << aligns[i];
    EXPECT_GE(110 - (boxes[3].right() + 1), 0);
    EXPECT_LE(110 - (boxes[3].right() + 1), 1);
    EXPECT_EQ(boxes[1].left(), boxes[2].left());
    EXPECT_EQ(boxes[1].right(), boxes[2].right());

    EXPECT_FALSE(ink_box(image, QRect(10, 90, 100, 20), grey).isEmpty());
    EXPECT_FALSE(ink_box(image, QRect(10, 110, 100, 20), grey).isEmpty());
    EXPECT_EQ(to_utf16("\x83\x8C\x83\x43\x83\x84\x81\x5B"), L"レイヤー");
    // An invalid byte becomes U+30FB, the katakana middle dot, and the text before it is kept.
    EXPECT_EQ(to_utf16("a\xFF"), std::wstring(L"a") + wchar_t(0x30FB));
    EXPECT_EQ(to_utf16(""), L"");

    LGraphics& g = *w.root->graphics;
    // The wide limit keeps the text on one line, so the widths can be compared.
    const LSize ab = g.measure_text("ab", {1000, 100}, nullptr);
    const LSize ab_space = g.measure_text("ab ", {1000, 100}, nullptr);
    EXPECT_GT(ab.width, 0);
    EXPECT_GT(ab.height, 0);
    // The trailing space must count. DirectWrite's plain width leaves trailing white space out, so
    // a measurement based on that alone would fail here.
    EXPECT_GT(ab_space.width, ab.width);
}

TEST(D2dBackEndTest, TextFormatsAreCachedByKeyAndRebuiltWhenFamilyOrSizeChange) {
    DrawnWindow w;
    D2dHwndGraphics& back = *w.back;
    // Both formats have the same family and size and differ only in key, so separate objects show
    // that the key alone selects the cache entry.
    LTextFormat a{"a", L"DejaVu Sans", 14};
    LTextFormat b{"b", L"DejaVu Sans", 14};
    const std::shared_ptr<D2dTextFormat> fa = back.get_text_format(&a);
    const std::shared_ptr<D2dTextFormat> fb = back.get_text_format(&b);
    ASSERT_TRUE(fa && fb && fa->format && fb->format);
    EXPECT_NE(fa, fb);
    EXPECT_NE(fa->format, fb->format);
    EXPECT_EQ(back.get_text_format(&a), fa);
    EXPECT_EQ(back.text_formats.size(), 2u);

    a.size = 14.5f;
    // The cached object stays the same and its inner DirectWrite format is replaced. A caller that
    // holds fa therefore sees the new size, and the cache stays at two entries.
    EXPECT_EQ(back.get_text_format(&a), fa);
    EXPECT_FLOAT_EQ(fa->size, 14.5f);
    EXPECT_NEAR(fa->format->GetFontSize(), 14.5f, 0.01f);
    a.family = L"Liberation Serif";
    back.get_text_format(&a);
    EXPECT_EQ(fa->family, L"Liberation Serif");
    EXPECT_EQ(back.text_formats.size(), 2u);

    // The default is Verdana 12, centred; a format that cannot be made draws in it.
    const std::shared_ptr<D2dTextFormat> fallback = back.get_text_format(nullptr);
    ASSERT_TRUE(fallback && fallback->format);
    EXPECT_EQ(fallback->family, L"Verdana");
    EXPECT_EQ(fallback->format->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    // DirectWrite refuses a font size of 0, which makes this format fall back to the default.
    LTextFormat broken{"broken", L"DejaVu Sans", 0};
    EXPECT_EQ(back.get_text_format(&broken), fallback);
}

TEST(D2dBackEndTest, BitmapsRoundTripTheirPixelsAndIconsLoadFromFiles) {
    temp_dir dir;
    QImage icon(6, 4, QImage::Format_RGB32);
    icon.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(icon.save(QString::fromStdString(dir.native("icon.png"))));
    ASSERT_TRUE(icon.save(QString::fromStdString(dir.native("icon.bmp"))));
    ASSERT_TRUE(icon.save(QString::fromStdString(dir.native("アイコン.png")), "PNG"));
    std::ofstream(dir.native("corrupt.png")) << "\x89PNG not really";

    DrawnWindow w(100, 60);
    // 13 pixels a row: four at a time and the rest one by one; opaque, so that drawing keeps them.
    std::vector<uint8_t> pixels(13 * 3 * 4);
    // Every fourth byte is an alpha of 255. The rest wrap around at 256, for example byte 40 gives
    // 280 + 8 = 288, stored as 32, so swapped channels or shifted rows would show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : uint8_t(i * 7 + i / 5);
    std::shared_ptr<LBitmap> png, bmp, japanese, copied;
    // The bitmaps are captured by reference because they do not exist yet; the resources callback
    // fills them in before the painter draws.
    auto painter = w.add_painter({0, 0, 100, 60}, [&](LGraphics* g) {
        g->draw_bitmap(copied, {10, 10, 13, 3}, 1);
        g->draw_bitmap(png, {30, 10, 6, 4}, 1);
        g->draw_bitmap(bmp, {40, 10, 6, 4}, 1);
    });
    painter->resources = [&](LGraphics* g) {
        copied = g->create_bitmap(13, 3);
        // A failed ASSERT in a lambda leaves only the lambda, so the test checks the other bitmaps
        // again after the frame.
        ASSERT_NE(copied, nullptr);
        // A row is 13 pixels of 4 bytes, which gives the stride of 52.
        copied->copy_pixels(KvPixelDesc{pixels.data(), 13, 3, 52, 0});
        png = g->get_bitmap(dir.path("icon.png"));
        bmp = g->get_bitmap(dir.path("icon.bmp"));
        // The back end takes paths in code page 932, while Qt saved the same file under its native
        // name.
        japanese = g->get_bitmap(dir.path("\x83\x41\x83\x43\x83\x52\x83\x93.png"));  // アイコン in CP932
    };
    const QImage image = w.widget.frame();
    ASSERT_TRUE(png && bmp);
    EXPECT_EQ(png->size(), (LSize{6, 4}));
    EXPECT_EQ(bmp->size(), (LSize{6, 4}));
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->size(), (LSize{6, 4}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x) {
            // Pixel (1, 2) is number 2 * 13 + 1 = 27 and starts at byte 108.
            const uint8_t* p = &pixels[size_t(y * 13 + x) * 4];  // R, G, B, A
            EXPECT_EQ(image.pixel(10 + x, 10 + y), qRgb(p[0], p[1], p[2])) << x << "," << y;
        }
    EXPECT_EQ(image.pixel(32, 12), qRgb(10, 200, 30));
    EXPECT_EQ(image.pixel(42, 12), qRgb(10, 200, 30));

    LGraphics& g = *w.root->graphics;
    const std::string missing = dir.path("none.png");
    kvplatform::clear_trace_buffer();
    // Asking twice must trace twice: a missing file gives null and the failure is not remembered.
    // A file that exists but cannot be decoded throws instead.
    EXPECT_EQ(g.get_bitmap(missing), nullptr);
    EXPECT_EQ(g.get_bitmap(missing), nullptr);
    EXPECT_EQ(kvplatform::trace_buffer(), "Error: " + missing + " not found.\nError: " + missing + " not found.\n");
    EXPECT_THROW(g.get_bitmap(dir.path("corrupt.png")), std::exception);
}

TEST(D2dBackEndTest, TheFirstLibraryMakesTheFactoriesAndAnotherOnlyUsesThem) {
    KvDevuFactories record{};
    std::shared_ptr<D2d> first = D2d::create(&record);
    EXPECT_TRUE(first->owns);
    ASSERT_TRUE(record.d2d_factory && record.dwrite_factory && record.wic_factory);
    // A copy of the pointers, to compare with after each holder is released.
    const KvDevuFactories made = record;
    std::shared_ptr<D2d> second = D2d::create(&record);
    EXPECT_FALSE(second->owns);
    EXPECT_EQ(second->d2d_factory(), made.d2d_factory);
    // Releasing a holder that does not own the factories must leave the record as it was; only the
    // owner's release sets its pointers to null.
    second.reset();
    EXPECT_EQ(record.d2d_factory, made.d2d_factory);
    EXPECT_EQ(record.dwrite_factory, made.dwrite_factory);
    EXPECT_EQ(record.wic_factory, made.wic_factory);
    first.reset();
    EXPECT_EQ(record.d2d_factory, nullptr);
    EXPECT_EQ(record.dwrite_factory, nullptr);
    EXPECT_EQ(record.wic_factory, nullptr);

    // The library's own holder takes the record the program gave it.
    set_factory_record(&record);
    // Drops a holder that an earlier test may have left, so the next request builds one from this
    // record.
    release_shared_d2d();
    EXPECT_EQ(get_shared_d2d(), get_shared_d2d());
    EXPECT_TRUE(get_shared_d2d()->owns);
    release_shared_d2d();
    EXPECT_EQ(record.d2d_factory, nullptr);
    // The record is a local variable, so the library must let go of it before the test returns.
    set_factory_record(nullptr);
}

TEST(D2dBackEndTest, WithoutATargetNothingIsDrawnAndAResizeWaitsForTheNextTarget) {
    DrawnWindow w(100, 60);
    LGraphics& g = *w.root->graphics;
    EXPECT_FALSE(w.back->has_target());
    // Drawing is tried through LGraphics and directly on the back end, since both can be called
    // before the first paint has made a target.
    EXPECT_NO_THROW(g.fill_rect({0, 0, 10, 10}, {1, 0, 0, 1}));
    EXPECT_NO_THROW(w.back->fill_rect({0, 0, 10, 10}, {1, 0, 0, 1}));
    EXPECT_NO_THROW(w.back->draw_text("a", {0, 0, 10, 10}, {1, 0, 0, 1}, 0, nullptr));
    EXPECT_EQ(g.create_bitmap(2, 2), nullptr);
    EXPECT_EQ(w.back->brush, nullptr);

    w.back->resize({30, 30});  // no target: nothing
    EXPECT_FALSE(w.back->has_target());
    // The widget changes size before a target exists, so the first frame must create it at 80 x
    // 50, not at the original 100 x 60.
    w.widget.resize(80, 50);
    w.widget.frame();
    ASSERT_TRUE(w.back->has_target());
    const D2D1_SIZE_U size = w.back->hwnd_target->GetPixelSize();
    EXPECT_EQ(size.width, 80u);
    EXPECT_EQ(size.height, 50u);
    // Fractions are cut off, so 40.9 x 20.2 becomes 40 x 20 pixels.
    w.back->resize({40.9f, 20.2f});
    EXPECT_EQ(w.back->hwnd_target->GetPixelSize().width, 40u);
    EXPECT_EQ(w.back->hwnd_target->GetPixelSize().height, 20u);
}

TEST(D2dBackEndTest, AFailedEndDiscardsTheTargetAndTheNextFrameDrawsAgain) {
    DrawnWindow w(60, 40);
    // The painter captures this by reference, so each frame uses the colour set just before it.
    LColor colour{0, 1, 0, 1};
    w.add_painter({0, 0, 60, 40}, [&](LGraphics* g) { g->fill_rect({0, 0, 60, 40}, colour); });
    EXPECT_EQ(w.widget.frame().pixel(5, 5), qRgb(0, 255, 0));
    ASSERT_TRUE(w.back->has_target());

    // One EndDraw fails. The target and the brush made from it must both go, because device
    // resources cannot be used with another target; the following frame then creates them anew.
    kvplatform::fail_next_end_draws(1);
    colour = {0, 0, 1, 1};
    w.widget.frame();
    EXPECT_FALSE(w.back->has_target());
    EXPECT_EQ(w.back->brush, nullptr);
    EXPECT_EQ(w.widget.frame().pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_TRUE(w.back->has_target());
}

TEST(D2dBackEndTest, APaintThatThrowsLosesOnlyItsFrame) {
    temp_dir dir;
    std::ofstream(dir.native("corrupt.bmp")) << "BM broken";
    DrawnWindow w(60, 40);
    bool corrupt = true;
    auto painter = w.add_painter({0, 0, 60, 40}, [](LGraphics* g) { g->fill_rect({0, 0, 60, 40}, {1, 0, 0, 1}); });
    painter->resources = [&](LGraphics* g) {
        // The exception leaves through the resources callback in the middle of a frame, so the
        // layers already pushed have to be unwound on the way out.
        if (corrupt) g->get_bitmap(dir.path("corrupt.bmp"));
    };
    w.widget.frame();
    EXPECT_EQ(w.widget.failed_frames, 1);
    EXPECT_TRUE(w.back->layers.empty());

    corrupt = false;
    painter->graphics_id = -1;  // its resources are asked for again
    EXPECT_EQ(w.widget.frame().pixel(5, 5), qRgb(255, 0, 0));
    // The count stays at 1: the earlier failure did not carry over into this frame.
    EXPECT_EQ(w.widget.failed_frames, 1);
    EXPECT_TRUE(w.back->layers.empty());
}

}  // namespace
}  // namespace kvdevu_test
