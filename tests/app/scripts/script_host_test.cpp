// The script host: the Script menu's lists, running entries in modules of their own, the
// messages of compile and run-time errors, the script API against the application, waiting for
// a click on a canvas, and the script strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>

#include "app/window/main_window.h"
#include "app/scripts/script_host.h"
#include "app/base/app_text.h"
#include "app/scripts/script_api.h"
#include "app/scripts/script_window.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/base/hsv.h"
#include "paint/base/utility.h"
#include "paint/blend/blend_func_data.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_registry.h"
#include "platform/crt_rand.h"
#include "platform/test_hooks.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_input.h"

namespace {

using namespace paint;
using paint::nas::c_menu_script;

// Source literals here are UTF-8, while the menu files, the trace and the file dialog's texts hold
// code page 932, so a Japanese literal has to pass through this before it is written or compared.
// The script window's text is the exception: it is compared as UTF-8.
std::string cp932(const char* utf8) { return kvplatform::utf8_to_cp932(utf8); }

// The lines of the debug trace since the test began that the scripts wrote (they begin with
// "@") or the host reported (they begin with "["), without what other writers left before them.
std::vector<std::string> trace_lines()
{
    std::vector<std::string> lines;
    std::istringstream in(kvplatform::trace_buffer());
    for (std::string line; std::getline(in, line);) {
        // Whatever stands before the first "@" or "[" is cut off, so a prefix on the trace line
        // does not disturb the comparisons. A line with neither character is dropped.
        const size_t at = line.find_first_of("@[");
        if (at != std::string::npos)
            lines.push_back(line.substr(at));
    }
    return lines;
}

// The whole line must match after its prefix is cut. Where just the start of a message is known,
// the tests search trace_lines() themselves.
bool traced(const std::string& line)
{
    const std::vector<std::string> lines = trace_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A host without an engine, for the menu lists.
class list_host : public nas::c_angel_script {
protected:
    // Drops what is reported, so the menu lists can be loaded without a script window.
    void report(const std::string&) override {}
};

// Menu lists ----------------------------------------------------------------------------------

TEST(ScriptMenuLineTest, FileFunctionAndTitle)
{
    // The entries give file, function and title in that order; the fourth field stays empty in the
    // rows and is not compared.
    const struct {
        const char* line;
        c_menu_script entry;
    } rows[] = {
        {"draw.nas  run # Draw it", {"draw.nas", "run", " Draw it", ""}},
        {"draw.nas\trun#x", {"draw.nas", "run", "x", ""}},
        {"draw.nas run", {"draw.nas", "run", "", ""}},
        {"draw.nas run() junk #t#u", {"draw.nas", "run", "t#u", ""}},
        {"", {"", "", "", ""}},
        {"#only a title", {"", "", "only a title", ""}},
    };
    // The title is everything after the first "#", with its leading space and any later "#" kept,
    // so "#t#u" gives "t#u". The function name ends at a space or a bracket: "run() junk" gives
    // "run". A tab separates the file from the function as well as spaces do.
    for (const auto& row : rows) {
        const c_menu_script got = nas::parse_menu_line(row.line);
        EXPECT_EQ(got.file, row.entry.file) << row.line;
        EXPECT_EQ(got.function, row.entry.function) << row.line;
        EXPECT_EQ(got.title, row.entry.title) << row.line;
    }
}

// An empty line must stay in the result because an entry's position decides its command id. The
// line break at the end adds no further line, so "a\r\n\r\nb\n" gives three.
TEST(ScriptMenuLineTest, EveryLineCountsAndCrLfEndsALine)
{
    EXPECT_EQ(nas::split_menu_lines("a\r\n\r\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(nas::split_menu_lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    // Empty text gives no lines at all, not one empty line; otherwise an empty list file would
    // take up an entry.
    EXPECT_TRUE(nas::split_menu_lines("").empty());
}

TEST(ScriptMenuListsTest, UserListThenListThenNumberedFilesUpToTheFirstGap)
{
    AppFixture files;
    files.write("script/menu/user_list.txt", "u.nas  go # User\n");
    files.write("script/menu/list.txt", "l.nas f\r\n\r\nm.nas g # M\r\n");
    // test01 and test03 are there but test02 is not, so the numbered search has to end after
    // test01 and leave test03 out.
    files.write("script/menu/test01.nas", "");
    files.write("script/menu/test03.nas", "");
    list_host host;
    // The folder is handed over with its closing backslash.
    nas::load_script_menu(host, files.path("script") + "\\");
    std::vector<std::string> got;
    for (int i = 0; i < host.menu_scripts.size(); ++i) {
        const c_menu_script& e = *host.menu_scripts[i];
        got.push_back(e.file + "|" + e.function + "|" + e.title);
    }
    // The empty line of list.txt shows up as "||" and keeps its place, so m.nas stays at index 3.
    // A numbered file gets the function "test" and a title without the leading zero, here "test1".
    EXPECT_EQ(got, (std::vector<std::string>{"u.nas|go| User", "l.nas|f|", "||", "m.nas|g| M", "test01.nas|test|test1"}));
}

// The blend key of four characters, the first in the lowest byte.
int32_t key(const char* text)
{
    // Going from the last character down leaves the first in the lowest byte: "sLit" is 73 4C 69
    // 74 in hex and gives 0x74694C73, the number the API test passes to get_blend_mode_name.
    // Exactly four bytes are read, so a shorter name must be padded, as in "ab\0\0".
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(text[i]);
    return int32_t(value);
}

TEST(ScriptBlendNamesTest, BothLanguagesCustomFunctionsAndUnknownKeys)
{
    EXPECT_EQ(nas::blend_mode_display_name(key("sLit")), cp932("ソフトライト"));
    EXPECT_EQ(nas::blend_mode_display_name(key("abcd")), "?");   // no application
    AppFixture fixture;
    fixture.start();
    // The registry receives the addresses of these two locals, so it has to be emptied before the
    // test returns. The short name is registered first, so the search has to get past it to reach
    // the other.
    c_blend_func_data custom{"abcdef"}, short_name{"ab"};
    registered_blend_funcs().push_back(&short_name);
    registered_blend_funcs().push_back(&custom);
    // A custom function is found by the first four characters of its name, and the whole name is
    // shown.
    EXPECT_EQ(nas::blend_mode_display_name(key("abcd")), "abcdef");
    // A name of fewer than four characters has no key of its own, so even the key padded with
    // zeros does not find it.
    EXPECT_EQ(nas::blend_mode_display_name(key("ab\0\0")), "?");
    EXPECT_EQ(nas::blend_mode_display_name(key("lbrn")), cp932("焼き込み（リニア)"));
    // The language is a global that later tests share, so it is set back to Japanese below.
    ui_language_japanese = 0;
    EXPECT_EQ(nas::blend_mode_display_name(key("lbrn")), "linear burn");
    EXPECT_EQ(nas::blend_mode_display_name(key("pass")), "pass");
    ui_language_japanese = 1;
    // Emptied while the two locals still exist; otherwise the registry would keep pointers to
    // objects that are gone.
    registered_blend_funcs().resize(0);
}

// The script window opens beside the main window: right, else left, level with its top and on
// the screen; with no room on either side, in the screen's bottom-right corner below the menu bar.
TEST(ScriptWindowPlaceTest, BesideTheMainWindowElseClearOfItsMenuBar)
{
    const QSize size(480, 240);
    const QRect screen(0, 0, 1280, 1024), second(1280, 0, 1280, 1024);
    struct placed {
        QRect main_window;
        int menu_bottom;
        QRect screen;
        QPoint at;
    };
    // With a window 480 wide and 240 high: the first case ends at 750, and 750 + 480 = 1230 fits
    // in 1280. The second ends at 1280, so it goes left to 790 - 480 = 310. The third would start
    // at 900 but is raised to 1024 - 240 = 784. In the sixth neither side has room; 784 would lie
    // above the menu's bottom, so the top becomes 800, and the x of 720 is the main window's right
    // edge, 1200, less 480.
    const placed cases[] = {
        {QRect(50, 50, 700, 500), 80, screen, QPoint(750, 50)},       // room to the right
        {QRect(790, 50, 490, 500), 80, screen, QPoint(310, 50)},      // to the left
        {QRect(50, 900, 700, 500), 930, screen, QPoint(750, 784)},    // its top kept on the screen
        {QRect(0, 0, 1280, 1024), 30, screen, QPoint(800, 784)},      // maximised
        {QRect(0, 0, 1280, 300), 30, screen, QPoint(800, 784)},
        {QRect(300, 0, 900, 900), 800, screen, QPoint(720, 800)},     // not over the menu bar
        {QRect(1330, 50, 700, 500), 80, second, QPoint(2030, 50)},    // on the main window's screen
    };
    for (const placed& c : cases)
        EXPECT_EQ(nas::script_window_place(c.main_window, c.menu_bottom, c.screen, size), c.at)
            << c.main_window.x() << "," << c.main_window.y() << " " << c.main_window.width();
}

// Running scripts -----------------------------------------------------------------------------

class ScriptHostTest : public testing::Test {
protected:
    // The trace buffer is shared by the whole process. Members are built before this body runs, so
    // what the fixture's construction wrote is cleared too, while lines written later by
    // fixture.start(), such as those of kv.nas, are kept.
    ScriptHostTest() { kvplatform::clear_trace_buffer(); }
    // The simulated key state outlives a test. Releasing Esc here covers a test that returns early
    // from an ASSERT, so the next test's scripts are not stopped by it.
    ~ScriptHostTest() override { kvplatform::set_key_down(VK_ESCAPE, false); }

    // The menu list of the entries (file, function), in order.
    void menu(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // Each pair becomes one line, so its position in the list is the index that run() takes.
        // The function name serves as the title too. The tests write the list before
        // fixture.start().
        std::string text;
        for (const auto& [file, function] : entries)
            text += file + "  " + function + " #" + function + "\r\n";
        fixture.write("script/menu/list.txt", text);
    }
    void script(const std::string& file, const std::string& code) { fixture.write("script/menu/" + file, code); }
    // 37120 is 0x9100, the id of the first entry. Going through the command, not the host
    // directly, also covers the way from an id to its entry.
    void run(int index) { run_script_menu_command(37120 + index); }
    nas::n_angel_script& host() { return *fixture.app->script_host; }

    AppFixture fixture;
};

// Lets a script pass a point inside a call. It takes up exactly one row, which shifts the rows in
// error messages: in loop.nas the endless loop is on row 6 because this line is row 1.
const char* kPoint = "kv_point pt(double x, double y) { kv_point p; p.x = x; p.y = y; return p; }\n";

// No list is written, so the entries come from the numbered files at index 0 and 1. Both files
// declare n and test(), which would clash in a shared module. The counts 1, 1, 2, 2 show that each
// module has its own n and survives from one run to the next.
TEST_F(ScriptHostTest, TwoFilesWithOneFunctionNameEachRunTheirOwnAndKeepTheirGlobals)
{
    script("test01.nas", "int n = 0;\nvoid test() { n++; kv_dputs(\"@one \" + n); }\n");
    script("test02.nas", "int n = 0;\nvoid test() { n++; kv_dputs(\"@two \" + n); }\n");
    fixture.start();
    for (int index : {0, 1, 0, 1})
        run(index);
    EXPECT_EQ(trace_lines(), (std::vector<std::string>{"@one 1", "@two 1", "@one 2", "@two 2"}));
}

TEST_F(ScriptHostTest, KvNasIsBuiltAtStartAndTheScriptMenuOfWindow0ListsTheEntries)
{
    // The initialiser of a global calls announce(), so the trace line appears while the module is
    // built, before any entry is run. The function is declared after its use on purpose.
    fixture.write("script/kv.nas", "int started = announce();\nint announce() { kv_dputs(\"@kv\"); return 1; }\n");
    fixture.write("script/menu/list.txt", "m.nas  test # " + cp932("描く") + "\r\n");
    script("m.nas", "void test() { kv_dputs(\"@menu\"); }\n");
    fixture.start();
    EXPECT_EQ(trace_lines(), std::vector<std::string>{"@kv"});

    TKovralForm* form = fixture.app->ui_mgr->new_main_form(0);
    auto* menu = form->findChild<QMenu*>("script_menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QString::fromUtf8("スクリプト"));
    // The menu is filled when it is about to show. Showing it twice proves that the second filling
    // replaces the entries and does not add them again.
    for (int shown = 0; shown < 2; ++shown)
        emit menu->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries.push_back(action);
    ASSERT_EQ(entries.size(), 1);
    // The space after "#" belongs to the title, so it appears in the menu text as well.
    EXPECT_EQ(entries[0]->text(), QString::fromUtf8(" 描く"));
    EXPECT_EQ(entries[0]->data().toInt(), 37120);
    entries[0]->trigger();
    EXPECT_EQ(trace_lines().back(), "@menu");
}

// The example the build places in the program folder, from its sources.
TEST_F(ScriptHostTest, TheShippedExampleDrawsARedFrameFromItsSubmenu)
{
    for (const char* name : {"list.txt", "sample.nas"}) {
        QFile source(QString(KV_SOURCE_DIR) + "/src/app/scripts/menu/" + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
        // The sources are stored as UTF-8, but the script folder is read as code page 932, so the
        // text is converted on the way.
        fixture.write(std::string("script/menu/") + name, kvplatform::utf8_to_cp932(source.readAll().toStdString()));
    }
    fixture.start();
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(0);
    // The script draws on the active canvas, so a picture has to be open before the entry is
    // triggered.
    Pic* pic = fixture.app->new_picture(64, 48, 72, "");
    ASSERT_NE(pic, nullptr);
    auto* menu = form->findChild<QMenu*>("script_menu");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QMenu* sample = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == QString::fromUtf8("サンプル"))
            sample = action->menu();
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->actions().size(), 1);
    EXPECT_EQ(sample->actions()[0]->text(), QString::fromUtf8("赤い枠"));
    sample->actions()[0]->trigger();
    Layer* layer = pic->current_layer();
    uint8_t edge[4], inside[4];
    // (10, 24) lies on the frame's left side at half height, and (32, 24) is the picture's centre.
    // Bytes 0 to 2 are red, green and blue, and byte 3 is the opacity, which must be above zero on
    // the frame and zero inside it.
    layer->pixel_at(edge, 10, 24);
    layer->pixel_at(inside, 32, 24);
    EXPECT_TRUE(edge[0] == 255 && edge[1] == 0 && edge[2] == 0 && edge[3] > 0);
    EXPECT_EQ(inside[3], 0);
}

TEST_F(ScriptHostTest, AMissingFileOrAnIndexOutsideRunsNothing)
{
    menu({{"gone.nas", "test"}});
    fixture.start();
    run(0);
    // A missing file is no error: nothing at all may have been traced, so each line found is
    // reported as a failure of its own.
    for (const std::string& line : trace_lines())
        ADD_FAILURE() << line;
    // The entry still gets a module with a source under the file's name, though there was no text
    // to load.
    EXPECT_NE(host().find_module("gone.nas")->find_source("gone.nas"), nullptr);
    // The list has one entry, so index 0 is the whole valid range. An index beside it throws a
    // message text instead of reading outside the list.
    EXPECT_THROW(run(1), const char*);
    EXPECT_THROW(run(-1), const char*);
}

TEST_F(ScriptHostTest, ErrorsNameTheFileAndTheRowInTheWindowAndTheTrace)
{
    menu({{"bad.nas", "test"}, {"oob.nas", "test"}});
    // Two empty lines and a string with an empty line inside come before the mistake.
    script("bad.nas", "// bad\r\n\r\n\r\nvoid test() {\r\n  no_such_function();\r\n}\r\n");
    // The string covers rows 2 to 4, which puts the bad index on row 7. Its length of 4 is a, two
    // line breaks and b, so the empty row inside it is neither lost nor doubled.
    script("oob.nas", "void test() {\n  string s = \"\"\"a\n\nb\"\"\";\n  kv_dputs(\"@len \" + s.length());\n"
                      "  array<int> a(2);\n  a[5] = 1;\n}\n");
    fixture.start();
    run(0);
    run(1);
    // The text after the row is the compiler's own wording, so just the start of the line is
    // compared.
    const std::string syntax = "[" + cp932("エラー ") + "] bad.nas(5): ";
    const std::string range = "[" + cp932("エラー ") + "] oob.nas(7): Index out of bounds";
    const std::vector<std::string> lines = trace_lines();
    // rfind from position 0 tests whether the line begins with the text. The count must be exactly
    // one: a mistake may not be reported twice.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(syntax, 0) == 0; }), 1);
    EXPECT_TRUE(traced("@len 4"));
    EXPECT_TRUE(traced(range));
    // The window is asserted first because its text is read through the pointer on the next line.
    ASSERT_NE(host().script_window(), nullptr);
    const std::string window = host().script_window()->text();
    EXPECT_NE(window.find("[エラー ] bad.nas(5): "), std::string::npos) << window;
    EXPECT_NE(window.find("[エラー ] oob.nas(7): Index out of bounds"), std::string::npos) << window;
}

TEST_F(ScriptHostTest, TheApiAgainstTheApplication)
{
    menu({{"api.nas", "main"}, {"brushless.nas", "test"}, {"again.nas", "test"}});
    // The canvas is fetched before any picture exists and so serves as the empty one. The other
    // empty handles come from a missing file and from layer index 99. The key 0x206C756D is "mul "
    // with its first character in the lowest byte. The colour is asked for at x = width, one past
    // the last column, and must come back white.
    script("api.nas", std::string(kPoint) + R"(
void main() {
  kv_canvas none_canvas = get_active_canvas();
  kv_image img = new_image(64, 32, 72);
  kv_cmd(KV_NEW_LAYER);
  kv_layer l = get_active_layer(img);
  set_name(l, "abc");
  set_opacity(l, 128);
  set_blend_mode(l, 0x206C756D);
  set_select_color(255, 0, 0);
  kv_canvas c = get_active_canvas();
  draw_line(c, pt(4, 16), pt(60, 16));
  draw_ellipse(c, 20, 4, 44, 28);
  kv_rgb edge = get_color(img, get_width(img), 0);
  kv_dputs("@edge " + edge.r + " " + edge.g + " " + edge.b);
  kv_dputs("@" + get_blend_mode_name(0x74694C73));
  kv_dputs("@blend " + get_blend_mode_name(0x12345678));
  kv_image none = open_image("missing.png");
  kv_layer no_layer = get_layer(img, 99);
  kv_rgb white = get_color(none, 0, 0);
  kv_point o = get_origin(none_canvas);
  kv_point m = get_mouse_point(none_canvas);
  kv_dputs("@neutral " + get_layer_count(none) + " " + get_width(none) + " " + get_height(none) + " ["
           + get_name(none) + "] " + get_id(get_active_layer(none)) + " " + white.r + white.g + white.b + " "
           + add_size(none, 1, 1, 1, 1) + " " + get_visible(no_layer) + " " + get_opacity(no_layer) + " "
           + get_blend_mode(no_layer) + " [" + get_name(no_layer) + "] " + get_level(no_layer) + " "
           + is_folder(no_layer) + is_open_folder(no_layer) + is_close_folder(no_layer) + is_group(no_layer)
           + " " + get_id(no_layer) + " " + get_scale(none_canvas) + " " + get_rotate(none_canvas) + " "
           + o.x + o.y + " " + get_width(none_canvas) + get_height(none_canvas) + " " + m.x + m.y + " "
           + get_mouse_input_status(none_canvas));
  kv_dputs("@to_s " + to_s(0.1) + " " + to_s(-7));
}
)");
    script("again.nas", "void test() {\n  kv_image again = open_image(get_kv_dir() + \"\\\\open.png\", 1);\n"
                        "  kv_dputs(\"@again \" + (get_name(again) == \"open.png\") + \" \" + get_layer_count(again));\n}\n");
    // Run below while no brush is current, to see the values the brush functions give in that
    // case.
    script("brushless.nas", "void test() { kv_dputs(\"@dparam \" + get_brush_dparam(3) + \" \" + get_brush_size()); }\n");
    fixture.start();
    run(0);

    Pic* pic = get_current_pic();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->width, 64);
    // One layer comes with the new picture and the other from KV_NEW_LAYER, which is the one that
    // was named and drawn on.
    ASSERT_EQ(pic->layer_count(), 2);
    Layer* layer = pic->current_layer();
    EXPECT_EQ(layer->name, "abc");
    EXPECT_EQ(layer->opacity, 128);
    EXPECT_EQ(std::memcmp(&layer->blend_key, "mul ", 4), 0);
    int red = 0;
    // The line runs from x 4 to 60; 48 pixels from its middle part are tested, so its ends do not
    // matter. More than 40 must be pure red, which leaves room for a few pixels that are not.
    for (int x = 8; x < 56; ++x) {
        uint8_t px[4];
        layer->pixel_at(px, x, 16);
        red += px[0] == 255 && px[1] == 0 && px[2] == 0 && px[3] > 0;
    }
    EXPECT_GT(red, 40);
    uint8_t rim[4];
    layer->pixel_at(rim, 20, 16);   // the ellipse's left end
    EXPECT_GT(rim[3], 0);
    EXPECT_TRUE(traced("@edge 255 255 255"));
    EXPECT_TRUE(traced("@" + cp932("ソフトライト")));
    EXPECT_TRUE(traced("@blend ?"));
    // Empty handles give neutral values and the script goes on: counts and sizes are 0, ids and
    // the level -1, names empty, the colour white, the scale 1, and angle, points and mouse status
    // 0.
    EXPECT_TRUE(traced("@neutral 0 0 0 [] -1 255255255 false false 0 0 [] -1 falsefalsefalsefalse -1 1 0 00 00 00 0"))
        << kvplatform::trace_buffer();

    // The picture is opened by the application first, so the script's open_image on the same path
    // finds it already open. It must return that picture without adding a view.
    Pic* opened = fixture.app->open_picture(fixture.png("open.png"));
    ASSERT_NE(opened, nullptr);
    const int views = fixture.app->count_views_of_picture(opened);
    run(2);
    EXPECT_TRUE(traced("@again true 1"));
    EXPECT_EQ(fixture.app->count_views_of_picture(opened), views);
    // Seventeen significant digits are enough to give back the same double, so 0.1 shows its
    // rounding, while a whole number is printed without a decimal part.
    EXPECT_TRUE(traced("@to_s 0.10000000000000001 -7"));

    // The brush is taken away for one run and put back before the checks, since the manager is
    // used by the rest of the program.
    c_brush* brush = get_brush_mgr()->current;
    get_brush_mgr()->current = nullptr;
    run(1);
    get_brush_mgr()->current = brush;
    EXPECT_TRUE(traced("@dparam 5 5"));
}

TEST_F(ScriptHostTest, AWaitingScriptGoesOnWithTheClickOrEscAndRefusesAnotherMeanwhile)
{
    menu({{"wait.nas", "test"}, {"other.nas", "test"}});
    // read_mouse_input suspends the script, so the lines after it run when the click or Esc
    // arrives, not within run().
    script("wait.nas", "void test() {\n  kv_canvas c = get_active_canvas();\n  read_mouse_input(c, \"click\");\n"
                       "  kv_point p = get_mouse_point(c);\n"
                       "  kv_dputs(\"@input \" + get_mouse_input_status(c) + \" \" + to_s(p.x) + \" \" + to_s(p.y));\n}\n");
    script("other.nas", "void test() { kv_dputs(\"@other\"); }\n");
    fixture.start();
    fixture.app->new_picture(100, 80, 72, "");
    CanvasView& view = *get_current_canvas_view();
    EXPECT_EQ(view.mouse_input_status, 0);

    // run() returns while the script is still waiting; the view's mode of 1 and its text show the
    // wait.
    run(0);
    EXPECT_EQ(view.mouse_input_mode, 1);
    EXPECT_EQ(view.mouse_input_text, "click");
    // A second entry is refused with one message. It is not queued either: "@other" is still
    // missing from the trace after the click.
    run(1);
    EXPECT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(view.mouse_input_mode, 1);
    EXPECT_TRUE(trace_lines().empty());

    // The press and the release are at different places, so the result shows which one counts: the
    // script must get the point where the button went down, in picture coordinates.
    double expected[2];
    view.screen_to_picture(30, 20, expected);
    view.left_down(30, 20, 0);
    view.left_up(35, 25, 0);
    EXPECT_EQ(view.mouse_input_mode, 0);
    EXPECT_EQ(trace_lines(), (std::vector<std::string>{"@input 1 " + double_to_string(expected[0]) + " " +
                                                        double_to_string(expected[1])}));

    run(0);
    // 27 is the Esc key. It also resumes the script, but with status 0 in place of 1. Just the
    // start of the line is compared, as the point is of no interest here.
    view.send_key_down(27, 0);
    EXPECT_EQ(view.mouse_input_mode, 0);
    EXPECT_EQ(trace_lines().back().rfind("@input 0 ", 0), 0u);
    // With the wait over, another entry is accepted again.
    run(1);
    EXPECT_EQ(trace_lines().back(), "@other");
}

TEST_F(ScriptHostTest, AScriptStartsNoEntryWhileItRunsAndAWaitWhoseCanvasWentEndsUnfinished)
{
    menu({{"nest.nas", "test"}, {"wait.nas", "test"}, {"other.nas", "test"}});
    // kv_cmd adds 0x8000 to its argument, so 37120 - 0x8000 = 4352 leads back to id 37120, this
    // very entry. If it were started from within itself, "@nest" would appear again.
    script("nest.nas", "void test() { kv_dputs(\"@nest\"); kv_cmd(37120 - 0x8000); }\n");
    script("wait.nas", "void test() { read_mouse_input(get_active_canvas()); kv_dputs(\"@resumed\"); }\n");
    script("other.nas", "void test() { kv_dputs(\"@other\"); }\n");
    fixture.start();
    fixture.app->new_picture(100, 80, 72, "");
    run(0);
    EXPECT_EQ(trace_lines(), std::vector<std::string>{"@nest"});

    CanvasView* view = get_current_canvas_view();
    run(1);
    ASSERT_EQ(view->mouse_input_mode, 1);
    // Makes the handle the script is waiting on invalid. The wait then no longer blocks: the next
    // entry runs without the refusal message, and "@resumed" is not traced because the waiting
    // script is given up.
    invalidate_canvas_handle(view);
    run(2);
    EXPECT_TRUE(fixture.messages.empty());
    EXPECT_EQ(trace_lines(), (std::vector<std::string>{"@nest", "@other"}));
}

TEST_F(ScriptHostTest, UtilitiesDialogsAndPictureSizes)
{
    menu({{"util.nas", "test"}});
    // The picture is 40 by 30. Adding nothing is refused, and so is taking 20 off both sides,
    // which would leave a width of 0. The last call adds 5 and 3 to the width and 1 and 2 to the
    // height, giving 48 by 33.
    script("util.nas", R"(void test() {
  srand(7);
  int a = rand(), b = rand();
  kv_dputs("@rand " + a + " " + b);
  kv_dputs("@file " + get_open_file_name());
  kv_dputs("@testf " + (testf(1) > 12.2 && testf(1) < 12.3) + " " + (time_get_time() >= 0));
  kv_time t = get_current_time();
  kv_dputs("@time " + (t.month >= 1 && t.month <= 12) + " " + get_current_time_string1().length());
  kv_image img = new_image(40, 30, 72);
  kv_dputs("@size " + add_size(img, 0, 0, 0, 0) + add_size(img, -20, 0, -20, 0) + add_size(img, 5, 1, 3, 2)
           + " " + get_width(img) + " " + get_height(img));
  kv_dputs("@refused " + get_layer_count(new_image(0, 10, 72)));
}
)");
    fixture.start();
    kvplatform::file_dialog_request asked;
    // Answers the file dialog with a fixed path and keeps the request for the checks. The handler
    // refers to a local of this test, so the previous one is put back right after the run.
    const auto previous = kvplatform::set_file_dialog_handler([&](const kvplatform::file_dialog_request& request) {
        asked = request;
        return std::optional<std::string>("C:\\pictures\\" + cp932("絵") + ".png");
    });
    run(0);
    kvplatform::set_file_dialog_handler(previous);
    // The script's srand and rand must give the same sequence as the program's own generator, so
    // it is seeded with the same 7 and asked for two numbers.
    kvplatform::crt_srand(7);
    const int a = kvplatform::crt_rand(), b = kvplatform::crt_rand();
    EXPECT_TRUE(traced("@rand " + std::to_string(a) + " " + std::to_string(b)));
    EXPECT_TRUE(traced("@file C:\\pictures\\" + cp932("絵") + ".png"));
    EXPECT_EQ(asked.title, cp932("開く"));
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].first, cp932("画像"));
    EXPECT_TRUE(traced("@testf true true"));
    EXPECT_TRUE(traced("@time true 11"));
    EXPECT_TRUE(traced("@size falsefalsetrue 48 33"));
    EXPECT_TRUE(traced("@refused 0"));
    // A width of 0 gives the one message; the refused add_size calls gave none.
    EXPECT_EQ(fixture.messages, std::vector<std::string>{"幅が0です"});
}

TEST_F(ScriptHostTest, ViewAndColourValuesAreKeptSound)
{
    menu({{"view.nas", "test"}});
    // sqrt(-1.0) is not a number, and a plain range comparison with it is false, so it needs its
    // own refusal. The scale stays 2 through -1, the non-number and 0, while 100 is brought down
    // to 16. One bad coordinate leaves the whole origin as it was. A hue of -30 must give the
    // colour of 330.
    script("view.nas", R"(void test() {
  kv_canvas c = get_active_canvas();
  set_scale(c, 2);
  set_scale(c, -1);
  set_scale(c, sqrt(-1.0));
  set_scale(c, 0);
  kv_dputs("@kept " + get_scale(c));
  set_scale(c, 100);
  kv_dputs("@top " + get_scale(c));
  set_rotate(c, 0.5);
  set_rotate(c, sqrt(-1.0));
  kv_point far; far.x = 3; far.y = sqrt(-1.0);
  kv_point before = get_origin(c);
  set_origin(c, far);
  kv_point after = get_origin(c);
  kv_dputs("@angle " + (get_rotate(c) == 0.5) + " origin " + (before.x == after.x && before.y == after.y));
  kv_hsv a; a.h = -30; a.s = 200; a.v = 180;
  kv_hsv b; b.h = 330; b.s = 200; b.v = 180;
  kv_rgb x = to_rgb(a), y = to_rgb(b);
  kv_dputs("@hue " + (x.r == y.r && x.g == y.g && x.b == y.b) + " " + x.r + " " + x.g + " " + x.b);
  kv_dputs("@esc " + is_esc_pressed());
}
)");
    fixture.start();
    fixture.app->new_picture(100, 80, 72, "");
    run(0);
    // The second run has Esc held from the start. The script is short, so it must still reach
    // is_esc_pressed and report true, not be stopped on the way.
    kvplatform::set_key_down(VK_ESCAPE, true);
    run(0);
    EXPECT_TRUE(traced("@kept 2"));
    EXPECT_TRUE(traced("@top 16"));
    EXPECT_TRUE(traced("@angle true origin true"));
    const Rgb rgb = hsv_to_rgb({330, 200, 180});
    EXPECT_TRUE(traced("@hue true " + std::to_string(rgb.r) + " " + std::to_string(rgb.g) + " " + std::to_string(rgb.b)));
    EXPECT_TRUE(traced("@esc false"));
    EXPECT_TRUE(traced("@esc true"));
}

// The layer's pixels, for comparing before and after.
std::vector<uint8_t> layer_pixels(Layer* layer, int width, int height)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t px[4];
            layer->pixel_at(px, x, y);
            // Four bytes a pixel, row by row, so two results for the same size can be compared
            // directly.
            out.insert(out.end(), px, px + 4);
        }
    return out;
}

TEST_F(ScriptHostTest, ScriptStrokesAreTiedTogetherAndClosedWhenTheRunEnds)
{
    menu({{"stray.nas", "test"}, {"open.nas", "test"}, {"twice.nas", "test"}});
    const std::string common = std::string(kPoint) + "kv_canvas c() { return get_active_canvas(); }\n";
    // Nothing here may leave a mark: a line and an end without a begin, an ellipse from x 10 to 10
    // with no width, and a rectangle from y 5 to 5 with no height.
    script("stray.nas", common + "void test() {\n  draw_line_prs_(c(), pt(5, 5), 1, pt(40, 40), 1);\n"
                                 "  end_draw_line_(c());\n  draw_ellipse(c(), 10, 5, 10, 40);\n"
                                 "  draw_rect(c(), 5, 5, 40, 5);\n}\n");
    // Begins a stroke and returns without ending it, so the host has to close it when the run is
    // over.
    script("open.nas", common + "void test() {\n  begin_draw_line_(c());\n"
                                "  draw_line_prs_(c(), pt(5, 30), 1, pt(60, 30), 1);\n}\n");
    // Begins twice before one end, then leaves another stroke open and fails on a bad index. The
    // stroke must be closed after a run-time error just as after a normal return.
    script("twice.nas", common + "void test() {\n  begin_draw_line_(c());\n  begin_draw_line_(c());\n"
                                 "  draw_line_prs_(c(), pt(5, 50), 1, pt(60, 50), 0.5);\n  end_draw_line_(c());\n"
                                 "  array<int> a(1);\n  begin_draw_line_(c());\n  a[3] = 0;\n}\n");
    fixture.start();
    Pic* pic = fixture.app->new_picture(64, 64, 72, "");
    Layer* first = pic->current_layer();
    Layer* second = pic->new_layer(1);
    // The strokes go to the second layer at first, so the later switch to the first layer proves
    // that no stroke still holds the picture.
    pic->set_current_layer(second);
    ASSERT_EQ(pic->current_layer(), second);

    const std::vector<uint8_t> blank = layer_pixels(second, 64, 64);
    run(0);
    EXPECT_EQ(layer_pixels(second, 64, 64), blank);

    run(1);
    // If the stroke were still open, the picture would count as being painted on after the script
    // had gone.
    EXPECT_FALSE(pic_is_painting(pic));
    uint8_t px[4];
    second->pixel_at(px, 32, 30);
    EXPECT_GT(px[3], 0);
    pic->set_current_layer(first);
    EXPECT_EQ(pic->current_layer(), first);

    run(2);
    EXPECT_FALSE(pic_is_painting(pic));
    first->pixel_at(px, 32, 50);
    EXPECT_GT(px[3], 0);
}

// A canvas whose picture another new picture has left behind is still drawn on by every drawing
// function, each stroke one undo step, and so is a stroke left open across the new picture; the
// script goes on, and the picture left behind is left without its working sheet again.
TEST_F(ScriptHostTest, DrawingOnAPictureThatIsNoLongerCurrentLandsAndTheScriptGoesOn)
{
    menu({{"behind.nas", "test"}});
    // One stroke begins on the first picture and goes on after new_image has made another one
    // current: its first part runs from x 68 to 92, its second from 92 to 124. All the later calls
    // use the same old canvas.
    script("behind.nas", std::string(kPoint) + R"(
void test() {
  new_image(128, 64, 72);
  kv_canvas c = get_active_canvas();
  set_select_color(255, 0, 0);
  begin_draw_line_(c);
  draw_line_prs_(c, pt(68, 32), 1, pt(92, 32), 1);
  new_image(32, 32, 72);
  draw_line_prs_(c, pt(92, 32), 1, pt(124, 32), 1);
  end_draw_line_(c);
  draw_ellipse(c, 4, 4, 60, 60);
  draw_line(c, pt(4, 32), pt(60, 32));
  draw_rect(c, 68, 4, 124, 60);
  fill_ellipse(c, 84, 20, 108, 44);
  select_rect(c, 0, 0, 16, 16);
  kv_dputs("@went on " + get_width(get_active_image()));
}
)");
    fixture.start();
    run(0);
    EXPECT_TRUE(traced("@went on 32")) << kvplatform::trace_buffer();
    Pic* second = get_current_pic();
    ASSERT_EQ(fixture.app->open_pictures.size(), 2);
    // The pictures are listed in the order they were made, so the one left behind is at index 0.
    Pic* first = fixture.app->open_pictures[0];
    ASSERT_NE(first, second);
    EXPECT_FALSE(pic_is_painting(first));
    EXPECT_EQ(first->sheet()->bitmap, nullptr);
    EXPECT_NE(second->sheet()->bitmap, nullptr);
    const struct {
        int x, y;
        const char* what;
    } marks[] = {{4, 20, "ellipse"}, {32, 32, "line"}, {68, 10, "rectangle"}, {72, 32, "open stroke, before"},
                 {116, 32, "open stroke, after"},
                 {96, 32, "filled ellipse"}};
    for (const auto& mark : marks) {
        uint8_t px[4];
        first->current_layer()->pixel_at(px, mark.x, mark.y);
        EXPECT_TRUE(px[0] == 255 && px[1] == 0 && px[2] == 0 && px[3] > 0) << mark.what;
    }
    EXPECT_TRUE(first->has_selection) << "the selected rectangle";
    // The six records are the open stroke, the ellipse, the line, the rectangle, the filled
    // ellipse and the selection. The stroke that spans the new picture counts once, though it was
    // drawn in two parts.
    EXPECT_EQ(first->undo_stacks().undo.size(), 1 + 6) << "the bottom marker and one record a call";
}


// A script that never ends stops on Esc, leaving the picture and its undo history as it left
// them, and the next entry runs; a script that reads Esc itself is stopped only when Esc is held.
TEST_F(ScriptHostTest, EscStopsAScriptThatNeverEndsAndTheProgramGoesOn)
{
    menu({{"loop.nas", "test"}, {"poll.nas", "test"}, {"after.nas", "test"}});
    script("loop.nas", std::string(kPoint) + "void test() {\n  kv_canvas c = get_active_canvas();\n"
                                             "  begin_draw_line_(c);\n  draw_line_prs_(c, pt(5, 30), 1, pt(60, 30), 1);\n"
                                             "  while (true) {}\n}\n");
    // The loop stands on one row and calls is_esc_pressed each time round, which marks the script
    // as one that handles Esc itself.
    script("poll.nas", "void test() {\n  while (true) { is_esc_pressed(); }\n}\n");
    script("after.nas", "void test() { kv_dputs(\"@after\"); }\n");
    fixture.start();
    Pic* pic = fixture.app->new_picture(64, 64, 72, "");
    const int steps = pic->undo_stacks().undo.size();
    // run() does not return while the script loops, so the key has to be down before the call.
    kvplatform::set_key_down(VK_ESCAPE, true);
    run(0);
    EXPECT_FALSE(pic_is_painting(pic));
    uint8_t px[4];
    pic->current_layer()->pixel_at(px, 32, 30);
    EXPECT_GT(px[3], 0) << "the line drawn before the loop stays";
    // Stopping the script closes its open stroke as an ordinary one, which adds a single undo
    // step.
    EXPECT_EQ(pic->undo_stacks().undo.size(), steps + 1);
    const std::string stopped = "[" + cp932("エラー ") + "] loop.nas(6): " + cp932("Esc でスクリプトを止めました");
    EXPECT_TRUE(traced(stopped)) << kvplatform::trace_buffer();

    QElapsedTimer held;
    held.start();
    run(1);
    // Both clocks count whole milliseconds, so their counts of the same time can differ by one.
    EXPECT_GE(held.elapsed(), 2000 - 1) << "a script that reads Esc gets it first";
    EXPECT_TRUE(traced("[" + cp932("エラー ") + "] poll.nas(2): " + cp932("Esc でスクリプトを止めました")));
    // Esc is let go so that the last entry is not affected by it.
    kvplatform::set_key_down(VK_ESCAPE, false);
    run(2);
    EXPECT_TRUE(traced("@after"));
}

// A start-up script whose initialiser never ends is stopped after a few seconds with a message in
// the script window; the program starts and runs the menu's entries.
TEST_F(ScriptHostTest, AStartUpScriptThatRunsTooLongIsStopped)
{
    // The loop runs inside the initialiser of n, so fixture.start() cannot return before the host
    // stops it. The time taken by start() is therefore the script's time limit plus the start
    // itself.
    fixture.write("script/kv.nas", "int forever() {\n  while (true) {}\n  return 1;\n}\nint n = forever();\n");
    menu({{"after.nas", "test"}});
    script("after.nas", "void test() { kv_dputs(\"@after\"); }\n");
    QElapsedTimer started;
    started.start();
    fixture.start();
    EXPECT_GE(started.elapsed(), 2500);
    EXPECT_LT(started.elapsed(), 10000);
    ASSERT_NE(host().script_window(), nullptr);
    const std::string window = host().script_window()->text();
    // The message gives the start-up script's source as test.nas, although the file written is
    // kv.nas. Row 2 is the endless loop.
    EXPECT_NE(window.find("test.nas(2): 起動時のスクリプトが長すぎるので止めました"), std::string::npos) << window;
    run(0);
    EXPECT_TRUE(traced("@after"));
}

// Entries past the script block's 255 ids are left out of the menu, with a trace of what was.
TEST_F(ScriptHostTest, TheScriptMenuStopsAtTheLastIdOfItsBlock)
{
    std::string list;
    // 257 lines against 255 ids leave two entries over: entry255 and entry256. The script file
    // need not exist, as filling the menu does not run anything.
    for (int i = 0; i < 257; ++i)
        list += "s.nas  test #entry" + std::to_string(i) + "\r\n";
    fixture.write("script/menu/list.txt", list);
    fixture.start();
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(0);
    auto* menu = form->findChild<QMenu*>("script_menu");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries.push_back(action);
    ASSERT_EQ(entries.size(), 255);
    EXPECT_EQ(entries.back()->text(), "entry254");
    // The ids start at 0x9100, so the last entry, at index 254, has 0x9100 + 0xFE = 0x91FE.
    EXPECT_EQ(entries.back()->data().toInt(), 0x91FE);
    EXPECT_NE(kvplatform::trace_buffer().find("script menu: 2 entries left out from \"entry255\""), std::string::npos);
}

// Numbers printed at any width and precision give their whole text, and a string or array larger
// than a script may hold stops that script with its message; the next entry runs.
TEST_F(ScriptHostTest, LargeNumbersGiveTheirTextAndHugeSizesStopTheScript)
{
    // Each text is placed after "string s = ", so it may go on with further statements. Widths
    // such as 4294967270 lie just below 2^32, where adding a few characters in 32 bits would wrap
    // to a small size. Doubling one character 27 times would give 2^27 bytes, twice the 64 MiB
    // limit. The insert position 3 lies behind the end of "ab". The arrays would need 400 and 160
    // million bytes.
    const std::vector<std::pair<std::string, std::string>> stopping = {
        {"wide_int.nas", "formatInt(5, \"\", 4294967270)"},
        {"wide_uint.nas", "formatUInt(5, \"l\", 4000000000)"},
        {"wide_float.nas", "formatFloat(5, \"\", 4294967250)"},
        {"precise.nas", "formatFloat(1, \"\", 0, 100000000)"},
        {"resize.nas", "\"\"; s.resize(100000000)"},
        {"double.nas", "\"x\"; for (int i = 0; i < 27; ++i) s += s"},
        {"insert.nas", "\"ab\"; s.insert(3, \"x\")"},
        {"array.nas", "\"\"; array<int> a; a.resize(100000000)"},
        {"array_made.nas", "\"\"; array<double> b(20000000)"},
    };
    std::vector<std::pair<std::string, std::string>> entries = {{"format.nas", "test"}};
    for (const auto& [file, code] : stopping) {
        entries.push_back({file, "test"});
        // The expression stands on row 2, which is the row each message must name. The trace after
        // it would show that the script had not been stopped.
        script(file, "void test() {\n  string s = " + code + ";\n  kv_dputs(\"@not stopped \" + s.length());\n}\n");
    }
    menu(entries);
    // "-1.000E+300" has 11 characters and is padded to 12 on the left, hence two spaces after
    // "@exp", while "l" pads on the right. A precision of 200 gives "1." and 200 digits, 202 in
    // all. With "0" the filling goes between the sign and the digits: -0000042.
    script("format.nas", R"(void test() {
  kv_dputs("@float " + formatFloat(1e300));
  kv_dputs("@exp " + formatFloat(-1e300, "E+", 12, 3) + "|" + formatFloat(1.5, "l", 6, 2) + "|");
  kv_dputs("@digits " + formatFloat(1.5, "", 0, 200).length() + " " + formatFloat(1.5, "0", 300).length());
  kv_dputs("@int " + formatInt(-42, "0", 8) + " " + formatInt(255, "H") + " " + formatUInt(18446744073709551615));
  kv_dputs("@wide " + formatInt(7, "l", 100000).length());
})");
    fixture.start();
    // The entries run one after another in the same host, so each also shows that the stopped
    // script before it did no lasting harm.
    for (int index = 0; index < int(entries.size()); ++index)
        run(index);
    // 1e300 written out has 301 digits, which fits here with its closing zero.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", 1e300);
    EXPECT_TRUE(traced("@float " + std::string(digits)));
    EXPECT_TRUE(traced("@exp  -1.000E+300|1.50  |"));
    EXPECT_TRUE(traced("@digits 202 300"));
    EXPECT_TRUE(traced("@int -0000042 FF 18446744073709551615"));
    EXPECT_TRUE(traced("@wide 100000"));
    const std::string error = "[" + cp932("エラー ") + "] ";
    for (const auto& [file, code] : stopping) {
        // The expected message depends on the kind of limit: a position outside the string, an
        // array too large, or, for the remaining ones, a string that would grow too long.
        const std::string text = file == "insert.nas"  ? "Out of range"
                                 : file.rfind("array", 0) == 0 ? "Out of memory"
                                                                : "String too long (more than 64 MiB)";
        EXPECT_TRUE(traced(error + file + "(2): " + text)) << code;
    }
    for (const std::string& line : trace_lines())
        EXPECT_EQ(line.find("@not stopped"), std::string::npos) << line;
}

// Values outside what the program holds are refused or brought in at the script's calls, and a
// file that cannot be read gives its message and -1 without ending the script.
std::vector<int32_t> g_script_commands;
// Stands in for the program's command runner and notes the id without carrying the command out.
void record_script_command(int32_t id) { g_script_commands.push_back(id); }

TEST_F(ScriptHostTest, OutsideValuesAndDamagedFilesLeaveTheScriptRunning)
{
    menu({{"open.nas", "test"}, {"edge.nas", "test"}});
    script("open.nas", R"(void test() {
  kv_dputs("@open " + get_width(open_image(get_kv_dir() + "\\broken.psd")));
}
)");
    // A resolution of 40000 is brought down to 32767, and the origin to 1e7 on either side. kv_cmd
    // adds 32768 to its argument: for 2147483647 that would overflow, so nothing may be sent,
    // while 2147483647 - 32768 lands exactly on the largest id.
    script("edge.nas", R"(void test() {
  kv_image big = new_image(10, 10, 40000);
  kv_dputs("@made " + get_width(big));
  kv_canvas c = get_active_canvas();
  kv_point far; far.x = 1e18; far.y = -1e300;
  set_origin(c, far);
  kv_point o = get_origin(c);
  kv_dputs("@origin " + (o.x == 1e7) + " " + (o.y == -1e7));
  set_rotate(c, 4e6);
  kv_dputs("@angle " + get_rotate(c));
  kv_cmd(2147483647);
  kv_cmd(2147483647 - 32768);
  kv_dputs("@end");
}
)");
    // Begins with the signature of a PSD file but has no header after it, so it is recognised by
    // its start and then cannot be read.
    fixture.write("broken.psd", "8BPS and nothing more");
    fixture.start();
    // Replaced for the two runs so that the large id is recorded and not acted on; the previous
    // runner is put back before the checks.
    const command_runner previous = set_command_runner(record_script_command);
    run(0);
    run(1);
    set_command_runner(previous);
    EXPECT_TRUE(traced("@open 0"));
    EXPECT_EQ(fixture.messages.size(), 1u);
    // The check before it does not end the test, so an empty list is caught here and counts as a
    // failure instead of being indexed.
    EXPECT_NE(fixture.messages.empty() ? std::string::npos : fixture.messages[0].find("broken.psd"), std::string::npos);
    EXPECT_TRUE(traced("@made 10"));
    ASSERT_NE(get_current_pic(), nullptr);
    // The resolution is kept with 16 bits after the point: 32767 * 65536 = 2147418112 still fits
    // in 32 signed bits, whereas 40000 * 65536 would not.
    EXPECT_EQ(get_current_pic()->resolution[0], 32767 * 65536);
    EXPECT_TRUE(traced("@origin true true"));
    EXPECT_TRUE(traced("@angle 0"));
    ASSERT_NE(get_current_canvas_view(), nullptr);
    EXPECT_EQ(get_current_canvas_view()->rotation_tenths(), 0) << "the view's tenths of a degree hold the angle";
    // One id, not two: the call that would have overflowed sent nothing.
    EXPECT_EQ(g_script_commands, std::vector<int32_t>{2147483647});
    EXPECT_TRUE(traced("@end"));
}

}  // namespace
