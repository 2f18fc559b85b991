// The program's windows as a person meets them (run under Xvfb), each test starting the program
// from a program folder of its own: the first start's dock arrangement at two window sizes and
// every dock's controls inside it, the progress window of a big picture named on the command
// line, the end of the program when its main window closes beside the script window, the script
// window wholly on the screen with and without a window manager, and the first window current
// again whenever a second one closes.
#include <QDir>
#include <algorithm>
#include <optional>
#include <utility>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "paint/formats/psd_pixels.h"
#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/cp932.h"
#include "xvfb/kovral_windows.h"
#include "xvfb/program_folder.h"
#include "xvfb/stopped_program.h"
#include "xvfb/x11_close.h"
#include "xvfb/x11_maps.h"
#include "xvfb/x11_tree.h"

namespace {

std::string rect_text(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The layer+ panel's current layer title: (0.6, 0.6, 1.0) at 70 % over the panel's grey.
bool layer_title_colour(QRgb c)
{
    return qBlue(c) > 220 && qRed(c) > 150 && qRed(c) < 200 && qGreen(c) > 150 && qGreen(c) < 200;
}

class OwnFolderProgramTest : public testing::Test {
protected:
    OwnFolderProgramTest()
    {
        EXPECT_TRUE(no_program_window_left()) << "a program window is left from before";
        EXPECT_TRUE(folder.ok) << "the program folder";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(files.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~OwnFolderProgramTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void write(const QString& tail, const std::string& bytes) const
    {
        const QString path = folder.path(tail);
        QDir().mkpath(path.section('/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    void start(const QStringList& arguments)
    {
        program.start(folder.program(), arguments);
        ASSERT_TRUE(program.waitForStarted());
    }
    QImage screenshot(const QString& window, const QString& name) const
    {
        run_helper("import", {"-window", window, files.filePath(name)});
        return QImage(files.filePath(name));
    }
    std::string write_png(const QString& name) const
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 50, 50));
        image.save(files.filePath(name), "PNG");
        return name.toStdString();
    }
    // Ends the program through its main window, answering a save question with the key when
    // one shows.
    int close_answering(const QString& window, const QString& key)
    {
        EXPECT_TRUE(close_x11_window(window.toULong()));
        QStringList windows = wait_for_windows_or_end(2, program);
        windows.removeAll(window);
        if (!windows.isEmpty()) {
            run_helper("xdotool", {"windowfocus", "--sync", windows[0]});
            run_helper("xdotool", {"key", "--window", windows[0], key});
        }
        program.waitForFinished(kStateLimitMs);
        if (program.state() != QProcess::NotRunning || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }

    // The program on a picture in a main window of 1024 x 768; the window, empty when it did not
    // show.
    QString start_on_picture()
    {
        write("qkv2b.ini", "[Kovral0]\ngeometry=@Rect(0 0 1024 768)\n");
        start({QString::fromStdString(write_png("a.png"))});
        const QStringList windows = wait_for_windows(1);
        return windows.size() == 1 ? windows[0] : QString();
    }

    void expect_layer_rows_at_first_start(QSize size);

    ProgramFolder folder;
    QTemporaryDir files;   // the person's files
    QProcess program;
};

// At the first start (no stored arrangement) the layer+ dock shows a whole layer row.
void OwnFolderProgramTest::expect_layer_rows_at_first_start(QSize size)
{
    write("qkv2b.ini", QString("[Kovral0]\ngeometry=@Rect(0 0 %1 %2)\n").arg(size.width()).arg(size.height()).toStdString());
    start({QString::fromStdString(write_png("a.png"))});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    // The left column holds the layer+ dock; its current layer's title is as high as a row with
    // its thumbnail (a squeezed tree shows at most a 20-pixel strip of it).
    int tallest = 0;
    QElapsedTimer waited;
    waited.start();
    while (tallest < 30 && waited.elapsed() < kStateLimitMs) {
        QThread::msleep(200);
        const QImage shot = screenshot(windows[0], "first.png");
        for (int x = 0; x < std::min(250, shot.width()); ++x)
            for (int y = 0, run = 0; y < shot.height(); ++y) {
                run = layer_title_colour(shot.pixel(x, y)) ? run + 1 : 0;
                tallest = std::max(tallest, run);
            }
    }
    EXPECT_GE(tallest, 30) << "a layer row in the layer+ dock";
    EXPECT_EQ(close_answering(windows[0], "n"), 0);
}

TEST_F(OwnFolderProgramTest, TheFirstStartShowsTheLayerRowsAtTheDefaultSize)
{
    expect_layer_rows_at_first_start({1380, 880});
}

TEST_F(OwnFolderProgramTest, TheFirstStartShowsTheLayerRowsOnASmallScreen)
{
    expect_layer_rows_at_first_start({1024, 768});
}

// Every window below `part` that shows, at any depth.
void windows_that_show(const x11_window& part, std::vector<const x11_window*>& found)
{
    for (const x11_window& child : part.children) {
        if (!child.shows)
            continue;
        found.push_back(&child);
        windows_that_show(child, found);
    }
}

// At the first start (the main window 700 x 500, no stored arrangement) every dock keeps its
// controls inside it. The program runs with a window of the X server for every widget, so the
// server knows where each control lies: the window's parts (docks, toolbars, menu bar, middle)
// do not overlap, and each control lies within the width of the part that holds it and below its
// top. Below its bottom it may go on: a dock shorter than its stack shows the first rows.
TEST_F(OwnFolderProgramTest, TheFirstStartShowsNoControlOutsideItsDock)
{
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("QT_USE_NATIVE_WINDOWS", "1");
    program.setProcessEnvironment(environment);
    start({});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    // The docks' contents are made as they show: the layout is read once it holds the window's
    // parts and their controls and two reads agree.
    std::vector<unsigned long> shown;
    std::vector<x11_window> parts;
    QString layout, last;
    size_t controls_shown = 0;
    QElapsedTimer waited;
    waited.start();
    do {
        last = layout;
        QThread::msleep(300);
        shown.clear();
        parts.clear();
        for (const x11_window& top : x11_screen_windows().children) {
            if (!top.shows)
                continue;
            shown.push_back(top.id);
            if (top.id == windows[0].toULong())
                for (const x11_window& part : top.children)
                    if (part.shows)
                        parts.push_back(part);
        }
        layout.clear();
        controls_shown = 0;
        for (const x11_window& part : parts) {
            std::vector<const x11_window*> controls;
            windows_that_show(part, controls);
            controls_shown += controls.size();
            for (const x11_window* control : controls)
                layout += QString::fromStdString(rect_text(control->rect)) + ";";
        }
    } while ((parts.size() < 10 || controls_shown <= 100 || layout != last) && waited.elapsed() < kStateLimitMs);
    // No window of the program shows beside the main window.
    EXPECT_EQ(shown, std::vector<unsigned long>{windows[0].toULong()});
    EXPECT_GE(parts.size(), 10u) << "the menu bar, two toolbars, the middle and the docks";
    for (size_t a = 0; a < parts.size(); ++a)
        for (size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(parts[a].rect.intersects(parts[b].rect)) << rect_text(parts[a].rect) << " " << rect_text(parts[b].rect);
    size_t seen = 0;
    for (const x11_window& part : parts) {
        std::vector<const x11_window*> controls;
        windows_that_show(part, controls);
        seen += controls.size();
        for (const x11_window* control : controls) {
            const QRect& r = control->rect;
            EXPECT_TRUE(r.left() >= part.rect.left() && r.right() <= part.rect.right() && r.top() >= part.rect.top())
                << rect_text(r) << " in " << rect_text(part.rect);
        }
    }
    EXPECT_GT(seen, 100u) << "the docks' controls";
    EXPECT_EQ(close_answering(windows[0], "n"), 0);
}

// What a look at the progress window over the main window showed.
struct progress_look {
    bool shows = false;         // the progress window still showed after the grab
    bool form_painted = false;  // its own face
    bool main_painted = false;  // the main window's menu bar behind it
};

// Whether the progress window shows its own face: its ground of one colour around the layer's
// name (10, 10, 200 x 20) and the bar (10, 34, 200 x 20), and the bar unlike the ground. Before it
// paints, the window shows whatever lay below it.
bool progress_face_painted(const QImage& face)
{
    const QRect name(10, 10, 200, 20), bar(10, 34, 200, 20);
    const QRgb ground = face.pixel(0, 0);
    int bar_drawn = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const bool on_ground = face.pixel(x, y) == ground;
            if (bar.contains(x, y))
                bar_drawn += !on_ground;
            else if (!name.contains(x, y) && !on_ground)
                return false;
        }
    return bar_drawn > bar.width() * bar.height() / 2;
}

// A picture named on the command line that takes a while to load: its progress window and the
// main window behind it paint while it loads. The window shows for a few hundred milliseconds on
// a fast machine, less than a look takes: the program is stopped the moment the window maps and
// looked at while it stands still; a window not painted yet gets a short run before the next look.
TEST_F(OwnFolderProgramTest, ABigPictureOnTheCommandLineShowsAPaintedProgressWindow)
{
    {
        paint::Pic pic(get_tile_mgr(), 4096, 2048);
        for (int i = 0; i < 8; ++i)
            fill_layer_rect(pic, pic.new_layer(i), 0, 0, 4096, 2048, 0xFF000000u | (0x1F2F3Fu * (i + 1)));
        ASSERT_TRUE(paint::save_picture_file(&pic, kvplatform::from_native_path(files.filePath("big.psd").toStdString())));
    }
    const QSize form_size(230, 60);
    x11_map_watch maps;
    ASSERT_TRUE(maps.ok()) << "the display";
    start({"big.psd"});
    const unsigned long form_id = maps.next_map(form_size, kStartLimitMs);
    ASSERT_NE(form_id, 0u) << "no progress window showed";
    const QString form = QString::number(form_id);
    {
        stopped_program held(program.processId());
        ASSERT_TRUE(held.stopped()) << "the program held";
        // One grab of the screen where the main window lies shows both windows at one moment.
        const auto look = [&] {
            progress_look seen;
            QStringList main = kovral_windows();
            main.removeAll(form);
            if (main.size() != 1)
                return seen;
            const QRect main_rect = window_rect(main[0]);
            const QRect form_rect = window_rect(form).translated(-main_rect.topLeft());
            QFile::remove(files.filePath("behind.png"));
            run_helper("import", {"-screen", "-window", main[0], files.filePath("behind.png")});
            const QImage behind(files.filePath("behind.png"));
            seen.shows = program_output("xwininfo", {"-id", form}).contains("IsViewable");
            if (behind.isNull() || !behind.rect().contains(form_rect))
                return seen;
            seen.form_painted = progress_face_painted(behind.copy(form_rect));
            int light = 0;
            for (int x = 0; x < behind.width(); ++x)
                light += qGray(behind.pixel(x, 5)) > 200;  // the menu bar
            seen.main_painted = light > behind.width() / 2;
            return seen;
        };
        progress_look seen = look();
        QElapsedTimer waited;
        waited.start();
        while (seen.shows && !(seen.form_painted && seen.main_painted) && waited.elapsed() < kStateLimitMs &&
               held.run_for(20))
            seen = look();
        EXPECT_TRUE(held.stopped()) << "the program held between looks";
        EXPECT_TRUE(seen.shows) << "the progress window closed before it and the main window painted";
        EXPECT_TRUE(seen.form_painted);
        EXPECT_TRUE(seen.main_painted);
    }
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(close_answering(windows[0], "n"), 0);
}

// A Script menu entry shows the script window and draws; closing the main window and answering
// No ends the program, the script window with it.
TEST_F(OwnFolderProgramTest, ClosingTheMainWindowBesideTheScriptWindowEndsTheProgram)
{
    write("script/menu/list.txt", "show.nas  test #show\r\n");
    write("script/menu/show.nas", "void test() {\n  show_script_window();\n  set_select_color(255, 0, 0);\n"
                                  "  draw_rect(get_active_canvas(), 10, 10, 100, 100);\n}\n");
    start({QString::fromStdString(write_png("a.png"))});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    const QString window = windows[0];
    run_helper("xdotool", {"windowfocus", "--sync", window});
    // The Script menu (its title 540-605 pixels from the left of the 700-pixel window); Down skips
    // its leading separator.
    ASSERT_TRUE(open_menu(program, window, 572, 10)) << "the Script menu";
    run_helper("xdotool", {"key", "Down", "Down", "Return"});
    ASSERT_TRUE(wait_until([] {
        return !program_output("xdotool", {"search", "--onlyvisible", "--name", "^script$"}).isEmpty();
    })) << "the script window";
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// Whether openbox manages the screen: the root names its check window, and that window (not one
// left named by a manager that has ended) carries openbox's name.
bool openbox_manages()
{
    const QString check = program_output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).section("window id # ", 1);
    return !check.isEmpty() && program_output("xprop", {"-id", check, "_NET_WM_NAME"}).contains("\"Openbox\"");
}

// A window manager (openbox) on the display for as long as the object lives; ok once it manages
// the screen.
class WindowManager {
public:
    WindowManager()
    {
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start("openbox", {"--sm-disable"});
        ok = manager.waitForStarted() && wait_until(openbox_manages);
    }
    ~WindowManager()
    {
        manager.terminate();
        if (!manager.waitForFinished(5000))
            manager.kill();
        manager.waitForFinished();
    }

    QProcess manager;
    bool ok = false;
};

bool holds_window(const x11_window& part, unsigned long id)
{
    return part.id == id ||
           std::any_of(part.children.begin(), part.children.end(), [id](const x11_window& c) { return holds_window(c, id); });
}

// Where the window shows with its frame: the top-level window that holds it (its own, or the
// frame a window manager made for it); empty when it does not show.
QRect frame_on_screen(const QString& window)
{
    for (const x11_window& top : x11_screen_windows().children)
        if (top.shows && holds_window(top, window.toULong()))
            return top.rect;
    return {};
}

// The script window, opened by a Script menu entry beside a main window that has room on its
// right and beside one too wide for that, without a window manager and under openbox: each time
// its frame lies wholly on the 1280 x 1024 screen, where there is room right of the main window's
// frame. (Under a manager the frame is not known before the window first shows; placed by its bare
// size the window went off the bottom, cutting its last line.)
TEST_F(OwnFolderProgramTest, TheScriptWindowOpensWhollyOnTheScreen)
{
    write("script/menu/list.txt", "show.nas  test #show\r\n");
    write("script/menu/show.nas", "void test() {\n  show_script_window();\n}\n");
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        bool managed;
        QSize main;
        bool room_on_the_right;
    };
    for (const Case& c : {Case{false, {700, 600}, true}, Case{false, {1100, 900}, false},
                          Case{true, {700, 600}, true}, Case{true, {1100, 900}, false}}) {
        SCOPED_TRACE(testing::Message() << (c.managed ? "openbox, " : "no manager, ") << c.main.width() << " x "
                                        << c.main.height());
        std::optional<WindowManager> manager;
        if (c.managed) {
            manager.emplace();
            ASSERT_TRUE(manager->ok) << "openbox";
        }
        write("qkv2b.ini", QString("[Kovral0]\ngeometry=@Rect(0 0 %1 %2)\n").arg(c.main.width()).arg(c.main.height()).toStdString());
        start({});
        const QStringList windows = wait_for_windows(1);
        ASSERT_EQ(windows.size(), 1);
        run_helper("xdotool", {"windowfocus", "--sync", windows[0]});
        // The Script menu's title; Down skips its leading separator.
        ASSERT_TRUE(open_menu(program, windows[0], 572, 10)) << "the Script menu";
        run_helper("xdotool", {"key", "Down", "Down", "Return"});
        QString script;
        ASSERT_TRUE(wait_until([&] {
            script = program_output("xdotool", {"search", "--onlyvisible", "--name", "^script$"});
            return !script.isEmpty();
        })) << "the script window";
        // Where the frames come to rest: the same in two reads 300 ms apart.
        QRect main, shown;
        wait_until([&] {
            QThread::msleep(300);
            const QRect previous_main = std::exchange(main, frame_on_screen(windows[0]));
            const QRect previous_shown = std::exchange(shown, frame_on_screen(script));
            return !shown.isEmpty() && main == previous_main && shown == previous_shown;
        });
        EXPECT_TRUE(screen.contains(shown)) << rect_text(shown) << " beside " << rect_text(main);
        if (c.room_on_the_right) {
            EXPECT_GT(shown.left(), main.right()) << rect_text(shown) << " beside " << rect_text(main);
        }
        EXPECT_EQ(close_answering(windows[0], "n"), 0);
    }
}

int pixels_where(const QImage& shot, bool (*holds)(QRgb))
{
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += holds(shot.pixel(x, y));
    return count;
}

// The dark text a menu popup shows once it has drawn: two grabs in a row agree and show some.
// A popup is found as soon as it maps, before it draws. -1 when it never settles.
template <class Grab>
int drawn_menu_text(Grab grab, bool (*text)(QRgb))
{
    int count = -1, previous = -2;
    wait_until([&] {
        previous = std::exchange(count, pixels_where(grab(), text));
        return count > 0 && count == previous;
    });
    return count > 0 && count == previous ? count : -1;
}

// A second main window (ビュー > 新規ﾋﾞｭｰ) made and closed ten times: each time the remaining
// window is current at once, so its layer panel lists the picture's layers and its view menu
// opens with its entries enabled, before anything else touches the window.
TEST_F(OwnFolderProgramTest, ASecondMainWindowClosedLeavesTheFirstCurrent)
{
    const QString first = start_on_picture();
    ASSERT_FALSE(first.isEmpty());
    // The layer panel's current layer row: (130, 130, 190).
    auto current_row = [](QRgb c) { return (c & 0xFFFFFF) == 0x8282BE; };
    // The text of an enabled menu entry is black; a disabled one is grey.
    auto black = [](QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; };
    ASSERT_TRUE(wait_until([&] { return pixels_where(screenshot(first, "start.png"), current_row) > 100; }))
        << "the layer panel at the start";
    // The view menu's title, about 275-345 pixels from the window's left; its text as it shows
    // with the picture's view current.
    auto view_menu_text = [&] {
        if (!open_menu(program, first, 310, 10))
            return -1;
        const QStringList popups = menu_popups(program);
        const int count =
            popups.size() == 1 ? drawn_menu_text([&] { return screenshot(popups[0], "menu.png"); }, black) : -1;
        run_helper("xdotool", {"key", "Escape"});
        return wait_until([&] { return menu_popups(program).isEmpty(); }) ? count : -1;
    };
    const int enabled_text = view_menu_text();
    ASSERT_GT(enabled_text, 0) << "the view menu at the start";
    for (int i = 0; i < 10; ++i) {
        run_helper("xdotool", {"windowfocus", "--sync", first});
        run_helper("xdotool", {"key", "alt+v"});
        ASSERT_TRUE(wait_until([&] { return !menu_popups(program).isEmpty(); })) << "the view menu, " << i;
        run_helper("xdotool", {"key", "Return"});
        ASSERT_EQ(wait_for_windows(2).size(), 2) << "the second window, " << i;
        QStringList both = kovral_windows();
        both.removeAll(first);
        ASSERT_EQ(both.size(), 1);
        ASSERT_TRUE(close_x11_window(both[0].toULong()));
        ASSERT_EQ(wait_for_windows(1).size(), 1) << "closed, " << i;
        EXPECT_TRUE(wait_until([&] { return pixels_where(screenshot(first, "after.png"), current_row) > 100; }))
            << "the layer panel lists the layers, " << i;
        EXPECT_EQ(view_menu_text(), enabled_text) << "every entry enabled, " << i;
    }
    EXPECT_EQ(close_answering(first, "n"), 0);
}

void move_to(const QString& window, QPoint p)
{
    run_helper("xdotool", {"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())});
}

void click_at(const QString& window, QPoint p)
{
    move_to(window, p);
    run_helper("xdotool", {"click", "1"});
}

void drag_across(const QString& window, QPoint from, QPoint to)
{
    move_to(window, from);
    run_helper("xdotool", {"mousedown", "1"});
    for (int i = 1; i <= 10; ++i)
        move_to(window, from + (to - from) * i / 10);
    run_helper("xdotool", {"mouseup", "1"});
}

// The same with nothing but the mouse and no window ever given the focus, as without a window
// manager, where the newest window is the current one. Each round opens two more windows from
// the first window's view menu and closes the older one first, while the newer is current, then
// the newer: after each close the first window shows the picture's layers, its view menu is as
// before, and its undo and redo buttons (one stroke undone of two) are both enabled.
TEST_F(OwnFolderProgramTest, SecondMainWindowsClosedWithoutFocusLeaveTheFirstCurrent)
{
    const QString first = start_on_picture();
    ASSERT_FALSE(first.isEmpty());
    // The layer panel's current layer row at the right: (130, 130, 190). New windows open at
    // (50, 50) with 700 x 500 pixels, clear of it and of the tool bar's undo and redo buttons.
    const QRect layer_panel(827, 260, 197, 300);
    auto current_row = [](QRgb c) { return (c & 0xFFFFFF) == 0x8282BE; };
    auto black = [](QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; };
    auto layers_listed = [&] {
        return pixels_where(screenshot(first, "layers.png").copy(layer_panel), current_row) > 100;
    };
    // The undo and redo buttons at the tool bar's left. An enabled button draws its icon's arrow
    // in grey 40; a disabled one greys it to 119 and lighter. Their state lags the commands' by
    // up to one 400 ms tick (they both show enabled until the first one), so the test waits for
    // the state it expects.
    const QRect undo_button(10, 28, 30, 20), redo_button(40, 28, 30, 20);
    auto shows_enabled = [](const QImage& shot, const QRect& button) {
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 80)
                    return true;
        return false;
    };
    auto buttons_show = [&](bool undo, bool redo) {
        const QImage shot = screenshot(first, "buttons.png");
        return shows_enabled(shot, undo_button) == undo && shows_enabled(shot, redo_button) == redo;
    };
    ASSERT_TRUE(wait_until(layers_listed)) << "the layer panel at the start";
    drag_across(first, {400, 300}, {600, 350});
    drag_across(first, {400, 400}, {600, 450});
    ASSERT_TRUE(wait_until([&] { return buttons_show(true, false); })) << "undo enabled";
    click_at(first, {27, 37});
    move_to(first, {500, 10});  // off the button, which shows the pointer over it
    ASSERT_TRUE(wait_until([&] { return buttons_show(true, true); })) << "redo enabled";
    // The view menu ("ビュー(&V)", about 360-420 pixels from the window's left) and its first
    // entry, "新規ﾋﾞｭｰ(&V)". Its text but for the last entry, "次のﾋﾞｭｰ", which only more than one
    // open view enables.
    const QPoint view_menu(390, 10);
    auto view_menu_text = [&] {
        if (!open_menu(program, first, view_menu.x(), view_menu.y()))
            return -1;
        const QStringList popups = menu_popups(program);
        if (popups.size() != 1)
            return -1;
        const int count = drawn_menu_text([&] {
            const QImage shot = screenshot(popups[0], "menu.png");
            return shot.copy(0, 0, shot.width(), shot.height() - 28);
        }, black);
        click_at(first, view_menu);
        return wait_until([&] { return menu_popups(program).isEmpty(); }) ? count : -1;
    };
    // The first entry's row in the popup. Each step waits for what the person would see before
    // the next: the popup drawn with the entry's text, then the entry highlighted under the
    // pointer, so that the click lands on it however busy the machine.
    auto entry_row = [&](const QString& popup) {
        const QImage shot = screenshot(popup, "entry.png");
        return shot.copy(0, 6, shot.width(), 12);
    };
    auto light = [](QRgb c) { return qGray(c) > 200; };
    auto changed = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    };
    auto new_view = [&](int count, QString& added) {
        const QStringList before = kovral_windows();
        ASSERT_TRUE(open_menu(program, first, view_menu.x(), view_menu.y())) << "the view menu did not open";
        QStringList popups;
        ASSERT_TRUE(wait_until([&] { return (popups = menu_popups(program)).size() == 1; }))
            << "popups open: " << popups.size();
        QImage plain;
        ASSERT_TRUE(wait_until([&] {
            plain = entry_row(popups[0]);
            return pixels_where(plain, black) > 20 && pixels_where(plain, light) > plain.width() * 6;
        })) << "the popup does not show its first entry";
        // The menu takes the pointer's first motion over it as the pointer's arrival and
        // highlights nothing for it; a later one highlights the entry. A busy program may merge
        // motions that come together, so the pointer keeps moving within the entry until it shows.
        move_to(popups[0], {40, 12});
        int moves = 0;
        ASSERT_TRUE(wait_until([&] {
            move_to(popups[0], {44 + moves++ % 2 * 4, 13});
            return changed(entry_row(popups[0]), plain) > 200;
        })) << "the first entry is not highlighted under the pointer";
        run_helper("xdotool", {"click", "1"});
        QStringList windows = wait_for_windows(count);
        ASSERT_EQ(windows.size(), count) << "the click on the highlighted entry showed no new window";
        for (const QString& id : before)
            windows.removeAll(id);
        ASSERT_EQ(windows.size(), 1) << "the new window among the others";
        added = windows[0];
    };
    const int enabled_text = view_menu_text();
    ASSERT_GT(enabled_text, 0) << "the view menu at the start";
    for (int i = 0; i < 10; ++i) {
        QString older, newer;
        ASSERT_NO_FATAL_FAILURE(new_view(2, older)) << "the second window, " << i;
        ASSERT_NO_FATAL_FAILURE(new_view(3, newer)) << "the third window, " << i;
        for (const QString& closed : {older, newer}) {
            const int left = closed == older ? 2 : 1;
            ASSERT_TRUE(close_x11_window(closed.toULong()));
            ASSERT_EQ(wait_for_windows(left).size(), left) << "closed, " << i;
            EXPECT_TRUE(wait_until(layers_listed)) << "the layer panel lists the layers, " << i << ", " << left;
            EXPECT_TRUE(wait_until([&] { return buttons_show(true, true); }))
                << "undo and redo enabled, " << i << ", " << left;
            EXPECT_EQ(view_menu_text(), enabled_text) << "every entry enabled, " << i << ", " << left;
        }
    }
    EXPECT_EQ(close_answering(first, "n"), 0);
}

}  // namespace
