// The swatch panel: its layout, clicks with and without modifiers through QTest and the
// program's key-state filter, the ".act" palettes read and written (also by Python), and saves
// that fail leaving the previous file.
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "app/panels/colour/color_fixture.h"
#include "app/panels/colour/color_controls.h"
#include "app/panels/colour/swatch_panel.h"
#include "paint/base/failing_stream.h"
#include "platform/win32_input.h"
#include "platform/test_hooks.h"

namespace {

using paint::Rgb;

// Makes palette bytes that differ from place to place: 7 is odd, so the values repeat only after
// 256 bytes, and a read shifted by a byte or a channel shows. Another seed gives another file. The
// tests run palettes from file to page, through clicks to the colour manager, and back to file.
// Making a control fills the shared pages from the program folder, and destroying it saves them.
// Files are therefore written before the control is made, entries changed by hand after it, and
// saved results read once it is gone.
std::string bytes_of(int count, int seed)
{
    std::string bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

class SwatchTest : public ColorPanelTest {
protected:
    SwatchTest()
    {
        // The pages outlive a control and a test, so each test starts by clearing what an earlier
        // one left in them.
        for (int page = 0; page < kSwatchTabs; ++page)
            std::fill(swatch_page(page), swatch_page(page) + kSwatchEntries, paint::Color{});
    }
    // The key state belongs to the process, not to the fixture. Ctrl left held would make the next
    // test's plain clicks store colours instead of picking them.
    ~SwatchTest() override { kvplatform::set_key_down(VK_CONTROL, false); }

    // Entries set before this call are lost, since the new control loads its pages: white where
    // there is no file. The caller owns the control, and letting it go triggers the save.
    std::unique_ptr<QTSwatchControl> panel(int width)
    {
        auto control = std::make_unique<QTSwatchControl>();
        control->resize(width, 208);
        control->show();  // a shown widget gets its resize events at once, as in a dock
        return control;
    }
    // The centre of cell k of the shown body.
    static QPoint cell(const QTSwatchBody& body, int k)
    {
        // Uses the body's current layout: with 16 columns of 11 pixels, cell 17 is column 1, row
        // 1, and its centre is (16, 16). Also works for cells past entry 255.
        return QPoint((k % body.columns) * body.cell_width + body.cell_width / 2,
                      (k / body.columns) * body.cell_height + body.cell_height / 2);
    }
    static void click(QTSwatchBody* body, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // The modifiers travel with the mouse event, and the fixture's event filter turns them
        // into the key state that the body reads.
        QTest::mouseClick(body, Qt::LeftButton, keys, at);
    }
};

TEST_F(SwatchTest, TheLayoutFollowsWidthAndScale)
{
    // Columns are the width divided by the cell size, at least 1; rows are 256 divided by the
    // columns, rounded up. Width 165 gives 165 / 11 = 15 columns and 18 rows, so the body is 15 *
    // 11 + 1 = 166 by 18 * 11 + 1 = 199, the extra pixel closing the grid. The tabs are rows + 6 =
    // 24 high.
    const struct {
        int scale, width, cell, columns, rows, body_w, body_h, tabs_h;
    } cases[] = {
        {100, 180, 11, 16, 16, 177, 177, 22},
        {100, 20, 11, 1, 256, 12, 2817, 262},  // narrower than two cells: one column
        {100, 165, 11, 15, 18, 166, 199, 24},
        {200, 180, 22, 8, 32, 177, 705, 38},
    };
    for (const auto& c : cases) {
        auto control = panel(c.width);
        if (c.scale != 100) {
            // The first layout has already shrunk the control from 180 to 177, so the table's
            // width is set again before the scale changes.
            control->resize(c.width, 208);
            control->on_gui_scale(c.scale);
        }
        const QTSwatchBody& body = *control->body;
        EXPECT_EQ(body.cell_width, c.cell) << c.width;
        EXPECT_EQ(body.cell_height, c.cell);
        EXPECT_EQ(body.columns, c.columns) << c.width;
        EXPECT_EQ(body.rows, c.rows);
        EXPECT_EQ(body.size(), QSize(c.body_w, c.body_h)) << c.width;
        EXPECT_EQ(control->tab_row->height(), c.tabs_h);
        EXPECT_EQ(body.pos(), QPoint(0, c.tabs_h));
        EXPECT_EQ(control->tab_row->tabs[4]->geometry(), QRect(4 * (c.columns + 6), 0, c.columns + 6, c.rows + 6));
        // The preview has one pixel for each cell, which is why the tabs change size with the
        // columns and rows.
        EXPECT_EQ(control->tab_row->tabs[4]->preview->size(), QSize(c.columns, c.rows));
        // The wider of body and tabs decides: at width 20 the body is 12 wide but the five tabs
        // need 5 * (1 + 6) = 35.
        EXPECT_EQ(control->size(), QSize(std::max(c.body_w, 5 * (c.columns + 6)), c.tabs_h + c.body_h)) << c.width;
    }
}

TEST_F(SwatchTest, ClicksPickOrStoreWholeEntriesByTheKeysHeld)
{
    auto control = panel(180);
    QTSwatchBody* body = control->body;
    paint::Color* page = swatch_page(0);
    // Filled after the control is made, or loading would overwrite it. Each entry has its own red
    // and green, so a neighbour picked by mistake shows.
    for (int k = 0; k < kSwatchEntries; ++k) {
        const Rgb rgb{uint8_t(k), uint8_t(255 - k), uint8_t(k / 2)};
        page[k] = paint::Color{rgb, paint::rgb_to_hsv(rgb)};
    }
    // Shift takes entry k for the front and k + 1 for the back. -1 means that the colour must keep
    // its marker.
    const struct {
        Qt::KeyboardModifiers keys;
        int k, front, back;  // entries expected as the front and back colours afterwards
    } cases[] = {
        {Qt::NoModifier, 10, 10, -1},
        {Qt::ShiftModifier, 20, 20, 21},
        {Qt::ShiftModifier, 255, 255, 255},  // the last cell: both colours entry 255
        {Qt::AltModifier, 30, -1, 30},
        {Qt::ShiftModifier | Qt::AltModifier, 40, 40, -1},  // not exactly one: the front colour
    };
    for (const auto& c : cases) {
        // Markers, red 1 in front and red 2 behind, that match none of the entries clicked here,
        // so an untouched colour can be told from a picked one.
        colours.set_select_rgb(Rgb{1, 1, 1});
        colours.set_back_color(paint::Color{Rgb{2, 2, 2}, paint::Hsv{0, 0, 2}});
        click(body, cell(*body, c.k), c.keys);
        EXPECT_EQ(body->selected, c.k);
        const Rgb front = colours.get_select_rgb(), back = colours.get_back_rgb();
        EXPECT_EQ(front.r, c.front < 0 ? 1 : page[c.front].rgb.r) << c.k;
        EXPECT_EQ(front.g, c.front < 0 ? 1 : page[c.front].rgb.g) << c.k;
        EXPECT_EQ(back.r, c.back < 0 ? 2 : page[c.back].rgb.r) << c.k;
        EXPECT_EQ(back.b, c.back < 0 ? 2 : page[c.back].rgb.b) << c.k;
    }
    // The whole entry goes across, hue included, and the colour link is not applied.
    colours.set_link(true);
    // A hue that does not belong to (50, 205, 25), whose own lies near 112. If the click passed on
    // only the RGB and worked the hue out again, 77 would be lost.
    page[50].hsv.hue = 77;
    // Read after the link is switched on, so that a difference later can come only from the click.
    const paint::Color back_before = colours.color_slots[colours.back_index()];
    click(body, cell(*body, 50));
    EXPECT_EQ(colours.get_select_hsv().hue, 77);
    EXPECT_EQ(colours.get_back_rgb().r, back_before.rgb.r);

    // Ctrl (with Shift too: Ctrl wins) stores the front colour into the cell without telling anyone.
    colours.set_select_rgb(Rgb{9, 8, 7});
    // Made after the front colour is set, so the count covers just the storing clicks.
    struct Counter : paint::QColorListener {
        int told = 0;
        void on_color(paint::Color, int) override { ++told; }
    } counter;
    // The cast gives both list items one type, which the loop's auto needs.
    for (const auto keys : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // Cleared on each pass, so the second click cannot pass on what the first one stored.
        page[60] = paint::Color{};
        click(body, cell(*body, 60), keys);
        EXPECT_EQ(page[60].rgb.r, 9);
        EXPECT_EQ(page[60].rgb.b, 7);
        EXPECT_EQ(page[60].hsv.hue, colours.get_select_hsv().hue);
    }
    EXPECT_EQ(counter.told, 0);
    EXPECT_EQ(colours.get_select_rgb().r, 9);
    // The key state follows every event: a later plain click picks again.
    click(body, cell(*body, 10));
    EXPECT_EQ(colours.get_select_rgb().r, 10);
}

TEST_F(SwatchTest, ClicksOutsideTheCellsAreClamped)
{
    auto control = panel(165);  // 15 columns, 18 rows: the last row holds cells 255 to 269
    QTSwatchBody* body = control->body;
    swatch_page(0)[255] = paint::Color{Rgb{5, 6, 7}, paint::rgb_to_hsv(Rgb{5, 6, 7})};
    // The column and row are clamped first, then the index. (170, 5) is column 15, held to 14; (5,
    // 400) is row 36, held to 17, which gives 17 * 15 = 255; cell 269 exists in the grid but has
    // no entry, so it becomes 255.
    const struct {
        QPoint at;
        int index;
    } cases[] = {{cell(*body, 269), 255}, {QPoint(164, 198), 255}, {QPoint(0, 0), 0}, {QPoint(170, 5), 14}, {QPoint(5, 400), 255}};
    for (const auto& c : cases) {
        // Called directly, because some of these points lie outside the widget.
        body->on_left_down(c.at.x(), c.at.y());
        EXPECT_EQ(body->selected, c.index) << c.at.x() << "," << c.at.y();
    }
    EXPECT_EQ(colours.get_select_rgb().b, 7);
}

TEST_F(SwatchTest, AClickShowsInTheGrabbedBodyAndFrontBackSwatch)
{
    auto control = panel(180);
    CFBColorCtrl swatch;
    swatch_page(0)[17] = paint::Color{Rgb{0, 200, 100}, paint::rgb_to_hsv(Rgb{0, 200, 100})};
    click(control->body, cell(*control->body, 17));
    EXPECT_EQ(pixel(swatch, 6, 6), 0x00C864u);
    const QImage body = control->body->grab().toImage();
    EXPECT_EQ(body.pixel(cell(*control->body, 17)) & 0xFFFFFF, 0x00C864u);
    // Grid lines run at multiples of the cell size: 44 is 4 * 11, and 176 is 16 * 11, the closing
    // line.
    EXPECT_EQ(body.pixel(44, 50) & 0xFFFFFF, 0xA0A0A0u);  // grid lines
    EXPECT_EQ(body.pixel(50, 44) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(body.pixel(176, 176) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(body.pixel(12, 11) & 0xFFFFFF, 0xFF0000u);      // the selected cell's frame (cell 17 at 11, 11)
    // Beyond entry 255 the cells are light grey.
    auto narrow = panel(165);
    // 15 columns by 18 rows make 270 cells, so 14 of them have no entry behind them.
    const QImage grey = narrow->body->grab().toImage();
    EXPECT_EQ(grey.pixel(cell(*narrow->body, 260)) & 0xFFFFFF, QColor(Qt::lightGray).rgb() & 0xFFFFFF);
}

TEST_F(SwatchTest, TabsSwitchThePageAndShowPreviews)
{
    auto control = panel(180);
    swatch_page(2)[0] = paint::Color{Rgb{255, 0, 0}, paint::Hsv{0, 255, 255}};
    swatch_page(0)[1] = paint::Color{Rgb{0, 0, 255}, paint::Hsv{240, 255, 255}};
    QTSwatchTab* first = control->tab_row->tabs[0];
    QTSwatchTab* third = control->tab_row->tabs[2];
    // The selected tab is sunken, its preview at (4, 4); the others raised, at (2, 2).
    QImage image = first->grab().toImage();
    // With one pixel per cell and the preview at (4, 4), x 5 is entry 1, the blue one.
    EXPECT_EQ(image.pixel(5, 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(0, 5) & 0xFFFFFF, 0x141414u);
    image = third->grab().toImage();
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(0, 5) & 0xFFFFFF, 0xF0F0F0u);
    QTest::mouseClick(third, Qt::LeftButton);
    EXPECT_EQ(control->tab_row->selected, 2);
    // Compares addresses: the body works on the shared page itself, so a stored colour needs no
    // copying back.
    EXPECT_EQ(control->body->page, swatch_page(2));
    EXPECT_EQ(third->grab().toImage().pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
    click(control->body, cell(*control->body, 0));
    EXPECT_EQ(colours.get_select_rgb().r, 255);
}

TEST_F(SwatchTest, PalettesAreReadWhateverTheFileHolds)
{
    // A full palette is 256 * 3 = 768 bytes. Of 900 bytes the last 132 are ignored; 300 bytes fill
    // 100 entries and the rest become white.
    const std::string full = bytes_of(768, 3), longer = bytes_of(900, 5), part = bytes_of(300, 11);
    program.write("config/cols00.act", full);
    program.write("config/cols01.act", longer);
    program.write("config/cols02.act", part);
    QDir().mkpath(QString::fromStdString(program.native("config/cols03.act")));  // there, but cannot be read
    // Tab 4's file is missing.
    auto control = panel(180);
    // The file holds RGB alone, so the HSV is expected to be worked out from it on loading. The
    // test on k comes before any byte is read, so an empty string is not indexed. A failed ASSERT
    // ends this page's check, not the whole test.
    const auto expect_page = [](int page, const std::string& bytes, int from_file) {
        for (int k = 0; k < kSwatchEntries; ++k) {
            const paint::Color& c = swatch_page(page)[k];
            const Rgb want = k < from_file ? Rgb{uint8_t(bytes[3 * k]), uint8_t(bytes[3 * k + 1]), uint8_t(bytes[3 * k + 2])}
                                           : Rgb{255, 255, 255};
            ASSERT_EQ(c.rgb.r, want.r) << page << ":" << k;
            ASSERT_EQ(c.rgb.g, want.g) << page << ":" << k;
            ASSERT_EQ(c.rgb.b, want.b) << page << ":" << k;
            const paint::Hsv hsv = paint::rgb_to_hsv(want);
            ASSERT_EQ(c.hsv.hue, hsv.hue);
            ASSERT_EQ(c.hsv.saturation, hsv.saturation);
            ASSERT_EQ(c.hsv.value, hsv.value);
        }
    };
    expect_page(0, full, 256);
    expect_page(1, longer, 256);
    expect_page(2, part, 100);
    expect_page(3, "", 0);
    expect_page(4, "", 0);
}

TEST_F(SwatchTest, EveryTabIsSavedAtTheEndAndOneFailureStopsNoOther)
{
    program.write("config/cols00.act", bytes_of(768, 1));
    {
        auto control = panel(180);
        // A folder in the way of the third palette makes its save fail in the middle of the run,
        // so the tabs after it show whether saving goes on.
        QDir().mkpath(QString::fromStdString(program.native("config/cols02.act")));  // cannot be replaced
        colours.set_select_rgb(Rgb{12, 34, 56});
        // The click below skips the event filter, so Ctrl is set in the key state by hand.
        kvplatform::set_key_down(VK_CONTROL, true);
        control->body->on_left_down(cell(*control->body, 100).x(), cell(*control->body, 100).y());
        kvplatform::set_key_down(VK_CONTROL, false);
    }
    // Entry 100 starts at byte 3 * 100 = 300, and 12, 34, 56 are 0C, 22, 38 in hexadecimal.
    EXPECT_EQ(program.read("config/cols00.act").substr(300, 3), std::string("\x0C\x22\x38", 3));
    EXPECT_EQ(program.read("config/cols00.act").substr(0, 300), bytes_of(768, 1).substr(0, 300));
    for (const char* name : {"config/cols01.act", "config/cols03.act", "config/cols04.act"})
        EXPECT_EQ(program.read(name), std::string(768, '\xFF')) << name;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(program.native("config/cols02.act"))).isDir());
    // The failed save must not leave its temporary file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(program.native("config/cols02.act.kvtmp"))));
    // The folder is made when missing.
    QDir(QString::fromStdString(program.native("config"))).removeRecursively();
    { auto control = panel(180); }
    EXPECT_EQ(program.read("config/cols04.act").size(), 768u);
}

TEST_F(SwatchTest, AFailedSaveLeavesThePreviousFileByteForByte)
{
    const std::string before = bytes_of(768, 9);
    program.write("config/cols00.act", before);
    auto control = panel(180);
    QTSwatchTab* tab = control->tab_row->tabs[0];
    // Changes the first byte from 9 to 1, so even a save that got one byte into the real file
    // would show.
    swatch_page(0)[0] = paint::Color{Rgb{1, 2, 3}, paint::Hsv{}};
    const std::string path = palette_path(0);
    // The limits are all below 768, so each save has to fail: at the start, part of the way, or
    // one byte short.
    for (const int limit : {0, 100, 767}) {
        EXPECT_FALSE(tab->save(path, [limit](const std::string& p) { return new FailingStream(p, limit); }));
        EXPECT_EQ(program.read("config/cols00.act"), before) << limit;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(program.native("config/cols00.act.kvtmp"))));
    }
    // An opener that throws must come back as false, not as an exception. The return type is
    // spelled out because a body that only throws would be deduced as void.
    EXPECT_FALSE(tab->save(path, [](const std::string&) -> t_stream* { throw "open error"; }));
    EXPECT_EQ(program.read("config/cols00.act"), before);
    EXPECT_TRUE(tab->save(path));
    // The new entry 0 is in the file and entry 1 still has its old bytes.
    EXPECT_EQ(program.read("config/cols00.act").substr(0, 6), std::string("\x01\x02\x03", 3) + before.substr(3, 3));
}

TEST_F(SwatchTest, PalettesCrossWithAnIndependentReaderAndWriter)
{
    // The shell returns 0 only when python3 starts and runs, so the test is skipped where it is
    // not installed.
    if (std::system("python3 -c 'pass' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::string folder = program.native("config");
    QDir().mkpath(QString::fromStdString(folder));
    // Python writes tab 1: entry k = (k, 255 - k, (3 k) mod 256).
    const std::string writer = "python3 -c \"open('" + folder +
                               "/cols01.act','wb').write(bytes(b for k in range(256) for b in (k, 255 - k, 3 * k % 256)))\"";
    // Has to finish before the control is made, as that is when the tabs read their files.
    ASSERT_EQ(std::system(writer.c_str()), 0);
    {
        auto control = panel(180);
        QTest::mouseClick(control->tab_row->tabs[1], Qt::LeftButton);
        const QImage body = control->body->grab().toImage();
        // Entry 77, for example, must show as (77, 178, 231). The mask drops the alpha that qRgb
        // adds.
        for (const int k : {0, 1, 77, 200, 255})
            EXPECT_EQ(body.pixel(cell(*control->body, k)) & 0xFFFFFF, qRgb(k, 255 - k, 3 * k % 256) & 0xFFFFFF) << k;
        colours.set_select_rgb(Rgb{200, 100, 50});
        click(control->body, cell(*control->body, 42), Qt::ControlModifier);
    }
    // Python reads what the program wrote at the end: 768 bytes, the stored colour at entry 42.
    const std::string reader = "python3 -c \"d = open('" + folder +
                               "/cols01.act','rb').read(); import sys; sys.exit(0 if len(d) == 768 and tuple(d[126:129]) == "
                               "(200, 100, 50) and tuple(d[3:6]) == (1, 254, 3) else 1)\"";
    // Runs after the scope above has destroyed the control and so saved the tab. Entry 42 is bytes
    // 126 to 128; entry 1 at bytes 3 to 5 shows that the others kept their values.
    EXPECT_EQ(std::system(reader.c_str()), 0);
}

}  // namespace
