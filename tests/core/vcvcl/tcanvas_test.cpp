/*
 * Checks drawing by reading pixels back from a real window, then menus, message boxes and file
 * dialogs by replacing the platform's handlers. The canvas fixture paints a known background,
 * white with a grey band in rows 10 to 19, so a test can tell untouched, inverted and overdrawn
 * pixels apart. Drawing and reading share the context the canvas hands out, which has to be
 * released before the window goes. The menu and dialog tests need no surface and use the base
 * fixture directly.
 */
#include <optional>

#include "core/vcvcl/dib24.h"
#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/tctrl.h"
#include "core/vcvcl/tdialogs.h"
#include "core/vcvcl/tmenu.h"
#include "core/vcvcl/toolkit_fixture.h"

namespace {

class Surface : public sgui::TWinControl2 {};

}  // namespace

class TCanvasTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        surface_.set_bounds(0, 0, 40, 30);
        surface_.set_parent_window(host());
        canvas_ = surface_.canvas;
        // Drops the pending update region, so no later paint message is due that could cover what
        // the test draws.
        ValidateRect(surface_.window, nullptr);
        // A known background: white with a grey band.
        canvas_->brush_color = 0xFFFFFF;
        canvas_->fill_rect(RECT{0, 0, 40, 30});
        canvas_->brush_color = 0x808080;
        canvas_->fill_rect(RECT{0, 10, 40, 20});
    }
    void TearDown() override {
        // The context belongs to the surface's window, so it goes back before the base class
        // destroys the host.
        canvas_->release_fetched_dc();
        ToolkitTest::TearDown();
    }
    COLORREF pixel(int x, int y) { return GetPixel(canvas_->get_dc(), x, y); }

    // Destroyed only after TearDown has finished, so its destructor runs when the host widget and
    // the application are already gone.
    Surface surface_;
    TCanvas* canvas_ = nullptr;
};

TEST_F(TCanvasTest, ARubberBandDrawnTwiceRestoresTheWindow) {
    canvas_->pen.color = 0;
    canvas_->pen.set_mode(TCanvas::kRubberBandMode);
    // Both passes draw the same shapes. Where line and ellipse cross, a pixel may be inverted
    // twice within one pass, but over two passes the number of inversions is still even and the
    // background returns.
    for (int pass = 0; pass < 2; ++pass) {
        canvas_->move_to(0, 15);
        canvas_->line_to(40, 15);
        canvas_->ellipse(5, 2, 35, 28);
        // The inverting mode must be undone after each shape, or later drawing through this
        // context would invert too.
        EXPECT_EQ(GetROP2(canvas_->get_dc()), R2_COPYPEN);
        if (pass == 0) {
            EXPECT_EQ(pixel(20, 15), 0xFFFFFFu - 0x808080u);  // the grey inverted under the black pen
            EXPECT_EQ(pixel(20, 5), 0xFFFFFFu);               // white stays white under an inverting draw
            EXPECT_EQ(pixel(20, 2), 0x000000u);               // the ellipse's top edge
            EXPECT_EQ(pixel(20, 24), 0xFFFFFFu);              // not filled in this mode
        }
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(pixel(x, y), (y >= 10 && y < 20) ? 0x808080u : 0xFFFFFFu) << x << "," << y;
}

// The XOR rectangle inverts each pixel of its outline once (corners included), whatever the
// pen's mode, which it gives back; a second one restores the window, also when degenerate.
TEST_F(TCanvasTest, AnXorRectangleInvertsItsOutlineOnceAndKeepsThePenMode) {
    canvas_->pen.color = 0;
    canvas_->pen.set_mode(0);
    // A normal rectangle, one with its corners swapped, one without width and a single point.
    const RECT rects[] = {{5, 2, 35, 28}, {30, 25, 10, 4}, {12, 5, 12, 25}, {3, 3, 3, 3}};
    for (const RECT& r : rects) {
        canvas_->xor_rectangle(r);
        EXPECT_EQ(canvas_->pen.mode, 0);
        EXPECT_EQ(GetROP2(canvas_->get_dc()), R2_COPYPEN);
        canvas_->xor_rectangle(r);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(pixel(x, y), (y >= 10 && y < 20) ? 0x808080u : 0xFFFFFFu) << x << "," << y;
    }
    // Drawing twice would also restore the window if corners were inverted twice or not at all, so
    // only a single draw can show that each outline pixel is hit once.
    canvas_->xor_rectangle(RECT{5, 2, 35, 28});
    // The corner (35, 28) itself is part of the outline, whereas fill_rect leaves out its right
    // and bottom edges: filling 10 to 20 ends at row 19.
    for (const POINT p : {POINT{5, 2}, POINT{5, 28}, POINT{35, 28}, POINT{35, 2}, POINT{20, 2}, POINT{5, 5}})
        EXPECT_EQ(pixel(p.x, p.y), 0x000000u) << p.x << "," << p.y;
    EXPECT_EQ(pixel(5, 15), 0xFFFFFFu - 0x808080u);
    EXPECT_EQ(pixel(20, 15), 0x808080u);  // inside stays
}

TEST_F(TCanvasTest, OnlyBlackAndRedChooseStockPens) {
    // Selected into the very context the canvas draws with, so a green line proves that the canvas
    // chose no pen of its own.
    HDC dc = canvas_->get_dc();
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(dc, green);
    const struct {
        int32_t colour;
        COLORREF drawn;
    } cases[] = {{0x808080, RGB(0, 255, 0)}, {0, RGB(0, 0, 0)}, {0xFF0000, RGB(255, 0, 0)}};
    int y = 2;
    for (const auto& c : cases) {
        canvas_->pen.color = c.colour;
        canvas_->move_to(0, y);
        canvas_->line_to(30, y);
        EXPECT_EQ(pixel(10, y), c.drawn) << std::hex << c.colour;
        y += 2;
    }
    // GDI does not delete an object that is still selected, so the old pen goes back first.
    SelectObject(dc, old);
    DeleteObject(green);
}

TEST_F(TCanvasTest, AnEllipseOutsideModeSixIsFilledWithTheCurrentBrush) {
    HDC dc = canvas_->get_dc();
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, blue);
    canvas_->ellipse(5, 2, 35, 28);
    // The centre lies in the grey band, so blue here can only come from the fill.
    EXPECT_EQ(pixel(20, 15), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteObject(blue);
}

TEST_F(TCanvasTest, PatternRowsAndFramesTouchOnlyTheirPixels) {
    // One character per pixel starting at x = 10, so the '1' lands on 11. The row is white
    // beforehand, which is why '0' and '2' both read as white.
    canvas_->draw_pattern_row(10, 5, "0120");
    EXPECT_EQ(pixel(10, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(11, 5), 0x000000u);
    EXPECT_EQ(pixel(12, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(13, 5), 0xFFFFFFu);
    canvas_->fill_rect(RECT{0, 0, 40, 30});  // grey everywhere
    // Right and bottom are exclusive: with 10 and 8 the light edges lie at x = 9 and y = 7. The
    // lower left corner (2, 7) belongs to the dark left edge.
    canvas_->sunken_frame(2, 2, 10, 8);
    EXPECT_EQ(pixel(2, 7), RGB(20, 20, 20));
    EXPECT_EQ(pixel(5, 2), RGB(20, 20, 20));
    EXPECT_EQ(pixel(9, 4), RGB(240, 240, 240));
    EXPECT_EQ(pixel(5, 7), RGB(240, 240, 240));
    EXPECT_EQ(pixel(5, 5), 0x808080u);
    // Same rectangle with the two shades exchanged, drawn over the first frame.
    canvas_->raised_frame(2, 2, 10, 8);
    EXPECT_EQ(pixel(5, 2), RGB(240, 240, 240));
    EXPECT_EQ(pixel(9, 4), RGB(20, 20, 20));
    // A system colour names its index in the low byte.
    canvas_->brush_color = TCanvas::kButtonFace;
    EXPECT_NE(canvas_->fill_rect(RECT{0, 0, 4, 4}), -1);
    EXPECT_EQ(pixel(1, 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(TCanvasTest, ADibIsBlittedAtItsPlaceAndTextIsDrawn) {
    toolkit_dib dib(3, 2);
    // Bytes are in blue, green, red order, so index 2 is red and 1 is green. Pixels left alone
    // read as black after the blit.
    dib.at(0, 0)[2] = 255;  // top-left red
    dib.at(2, 1)[1] = 255;  // bottom-right green
    canvas_->blit_dib(&dib, 4, 6);
    canvas_->blit_dib(nullptr, 0, 0);
    EXPECT_EQ(pixel(4, 6), RGB(255, 0, 0));
    // DIB pixel (2, 1) blitted at (4, 6) lands on (6, 7).
    EXPECT_EQ(pixel(6, 7), RGB(0, 255, 0));
    EXPECT_EQ(pixel(5, 6), RGB(0, 0, 0));
    EXPECT_GT(canvas_->text_extent("123").cx, 0);
    // Unlike the pen colour, this is a COLORREF with red in the low byte.
    canvas_->font_color = RGB(255, 0, 0);
    canvas_->text_out(0, 0, "8888");
    int red = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) red += pixel(x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 0);
}

TEST_F(TCanvasTest, TheGuardHoldsAContextOnlyWhenNoneIsHeld) {
    canvas_->release_fetched_dc();
    {
        c_canvas guard(canvas_);
        EXPECT_NE(canvas_->dc, nullptr);
        // The guard's context is not marked as fetched, which sets it apart from one obtained
        // through get_dc(); leaving the scope clears it.
        EXPECT_FALSE(canvas_->dc_fetched);
    }
    EXPECT_EQ(canvas_->dc, nullptr);
    EXPECT_EQ(canvas_dc(nullptr), nullptr);
}

TEST_F(ToolkitTest, MenuItemsBecomeCommandsSeparatorsAndSubmenus) {
    TPopupMenu menu;
    menu.root.add("first", 100);
    menu.root.add("-");
    TMenuItem* sub = menu.root.add("-");  // children make a submenu whatever the caption
    sub->add("inner", 200);
    HMENU handle = menu.root.menu_handle();
    EXPECT_EQ(menu.root.menu_handle(), handle);  // built once
    ASSERT_EQ(handle->items.size(), 3u);
    EXPECT_EQ(handle->items[0].flags, MF_STRING);
    EXPECT_EQ(handle->items[0].id, 100u);
    EXPECT_EQ(handle->items[1].flags, MF_SEPARATOR);
    EXPECT_EQ(handle->items[2].flags, MF_POPUP);
    // Building the root also built the submenu, whose handle takes the place of a command id.
    EXPECT_EQ(reinterpret_cast<HMENU>(handle->items[2].id), sub->handle);

    // A chosen item comes back as a command with code 0.
    class Owner : public sgui::TWinControl2 {};
    Owner owner;
    owner.set_parent_window(host());
    static std::vector<int> ran;
    ran.clear();
    // The second member only has to be non-null here, since a handler without an object is not
    // run.
    TCommandHandler entry{[](void*, TCommandHandler*) { ran.push_back(100); }, &ran};
    toolkit_application()->set_command_handler(100, &entry);
    // Stands in for the user picking id 100. EXPECT is required in here, because ASSERT returns
    // void and this lambda returns a value.
    auto previous = kvplatform::set_popup_menu_handler([](HMENU, int x, int y, HWND) -> UINT {
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
        return 100;
    });
    menu.show(7, 9, owner.window);
    // Lets a queued command be delivered before the result is checked.
    QApplication::processEvents();
    kvplatform::set_popup_menu_handler(previous);
    EXPECT_EQ(ran, std::vector<int>{100});
}

TEST_F(ToolkitTest, MessageBoxesAndFileDialogs) {
    TApplication::show_message("hello");
    EXPECT_EQ(TApplication::message_box("text", "caption", MB_OK), IDOK);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"hello|", "text|caption"}));
    TApplication::destroy_global();
    TApplication::show_message("nobody");  // before the application exists: nothing
    EXPECT_EQ(boxes_.size(), 2u);
    // Brought back for the dialogs below and for TearDown.
    TApplication::create_global(nullptr);

    // Static so that the captureless handler can reach them; an empty answer plays the user
    // cancelling.
    static kvplatform::file_dialog_request seen;
    static std::optional<std::string> answer;
    auto previous = kvplatform::set_file_dialog_handler([](const kvplatform::file_dialog_request& request) {
        seen = request;
        return answer;
    });
    TSaveDialog save;
    save.file_name = "picture.png";
    save.initial_folder = "C:\\work";
    save.default_extension = "png";
    answer = std::string("C:\\work\\chosen.png");
    EXPECT_TRUE(save.execute());
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.file_name, "picture.png");
    EXPECT_EQ(seen.initial_folder, "C:\\work");
    EXPECT_EQ(seen.flags & OFN_OVERWRITEPROMPT, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(save.file_name, "C:\\work\\chosen.png");
    TOpenDialog open;
    open.file_name = "kept";
    answer.reset();
    EXPECT_FALSE(open.execute());
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(seen.flags & OFN_FILEMUSTEXIST, OFN_FILEMUSTEXIST);
    // Cancelling leaves the proposed name alone, while a successful run replaces it.
    EXPECT_EQ(open.file_name, "kept");

    // A proposed name of 150 kanji (300 bytes) is cut to the buffer on a character boundary;
    // an odd room leaves the last lead byte out rather than splitting it from its trail byte.
    std::string kanji;
    for (int i = 0; i < 150; ++i) kanji += "\x8a\xbf";
    for (const std::string& name : {kanji, "a" + kanji}) {
        open.file_name = name;
        EXPECT_FALSE(open.execute());
        EXPECT_LT(seen.file_name.size(), size_t{MAX_PATH});
        EXPECT_EQ(seen.file_name, name.substr(0, seen.file_name.size()));
        // MAX_PATH is 260 with the terminator, leaving 259 bytes. Pure kanji fill 129 * 2 = 258,
        // as one more byte would be half a character; with the leading "a" it is 1 + 258 = 259, an
        // exact fit.
        EXPECT_EQ(seen.file_name.size(), name.size() == kanji.size() ? 258u : 259u);
    }
    kvplatform::set_file_dialog_handler(previous);
}
