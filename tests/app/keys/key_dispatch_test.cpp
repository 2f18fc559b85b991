/*
 * Sends key presses and releases to the dispatcher under a fake clock and checks which commands
 * run, which tool or color is selected and what is kept in config/key2.dat. The helpers set the
 * time and the platform's key state before they pass the key on, so the length of a hold is the
 * difference between two time arguments. Bindings are loaded when the application starts and saved
 * when it stops, so the file tests prepare files before a start and read them after a stop. Clock,
 * command runner, modifiers and threshold are global and are put back after each test.
 */
#include "app/core/app_object.h"
#include "app/keys/key_dispatch.h"
#include "app/core/key_tables.h"
#include "app/app_fixture.h"
#include "paint/base/modifier_keys.h"
#include "paint/canvas/app_commands.h"
#include "paint/color/color_mgr.h"
#include "paint/seams/app_tool_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace paint;

DWORD g_key_clock = 0;
DWORD key_clock() { return g_key_clock; }
std::vector<int> g_commands_run;

// What the handlers of the commands the tests press do, recorded.
void record_command(int32_t id)
{
    g_commands_run.push_back(id);
    // Three commands also take effect, since a tool key can only be seen to spring back if the
    // tool really changed.
    if (id == 0x8C01)
        get_c_app0()->set_tool(TOOL_BRUSH);
    if (id == 0x8C02)
        get_c_app0()->set_tool(TOOL_ERASE);
    if (id == 0x9021)
        swap_colors();
}

std::string key2_script() { return std::string(KV_TESTS_DIR) + "/app/keys/key2_file.py"; }

std::string python_output(const std::string& arguments)
{
    std::string out;
    if (FILE* pipe = popen(("/usr/bin/python3 '" + key2_script() + "' " + arguments).c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool same_rgb(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// An application with a test clock and recorded commands; keys go in as the main window sends them.
class KeyDispatchTest : public ::testing::Test {
protected:
    KeyDispatchTest()
    {
        previous_clock_ = kvplatform::set_time_source(key_clock);
        previous_runner_ = set_command_runner(record_command);
        reset_key_dispatch();
        held_modifiers() = modifier_state{};
        g_commands_run.clear();
        previous_threshold_ = params::tool_switch_time;
    }
    ~KeyDispatchTest() override
    {
        // Stops first, while the recorder and the test clock are still in place; it may be the
        // second stop, as some tests stop the application themselves.
        fixture.stop();
        params::tool_switch_time = previous_threshold_;
        reset_key_dispatch();
        held_modifiers() = modifier_state{};
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            kvplatform::set_key_down(key, false);
        set_command_runner(previous_runner_);
        kvplatform::set_time_source(previous_clock_);
    }
    void start()
    {
        fixture.start();
        set_command_runner(record_command);  // the application installs its own dispatcher
    }
    static void down(int key, DWORD at)
    {
        g_key_clock = at;
        kvplatform::set_key_down(key, true);
        app_key_down(key, key & 0xFF);
    }
    static void up(int key, DWORD at)
    {
        g_key_clock = at;
        kvplatform::set_key_down(key, false);
        app_key_up(key, key & 0xFF);
    }
    // Gives a reference into the running application's bindings: a change takes effect on the next
    // key, and the record must be fetched again after a restart.
    c_key_cmd2& record(key_table_index table, int key) { return *fixture.app->keys.lists[table][key]; }
    int selected_tool() const { return fixture.app->tool_data->tool; }

    AppFixture fixture;

private:
    kvplatform::time_source previous_clock_ = nullptr;
    command_runner previous_runner_ = nullptr;
    int previous_threshold_ = 0;
};

TEST_F(KeyDispatchTest, ToolKeySpringsBackOnlyAfterTheThresholdAndHeldIgnoresOtherKeys)
{
    start();
    // With the threshold at 500 ms, the press from 10000 to 10200 keeps the brush, and the one
    // from 20000 to 20700 goes back to the eraser.
    params::tool_switch_time = 500;
    fixture.app->set_tool(TOOL_ERASE);
    down('B', 10000);
    EXPECT_EQ(selected_tool(), TOOL_BRUSH);
    up('B', 10200);
    EXPECT_EQ(selected_tool(), TOOL_BRUSH);

    fixture.app->set_tool(TOOL_ERASE);
    g_commands_run.clear();
    down('B', 20000);
    down('B', 20100);  // auto-repeat
    down(VK_SHIFT, 20200);
    down('E', 20300);
    EXPECT_EQ(g_commands_run, std::vector<int>{0x8C01});
    // The platform has shift down, yet the dispatcher's own state does not: while B is held, other
    // presses are dropped, so E runs nothing either.
    EXPECT_FALSE(held_modifiers().shift);
    up('B', 20700);
    EXPECT_EQ(selected_tool(), TOOL_ERASE);
    up('E', 20800);
    up(VK_SHIFT, 20900);
    EXPECT_EQ(g_commands_run, std::vector<int>{0x8C01});
}

TEST_F(KeyDispatchTest, HoldCommandRunsOnceWhileRepeatingAndAgainAfterALongHold)
{
    start();
    down('X', 1000);
    down('X', 1100);
    down('X', 1200);
    EXPECT_EQ(g_commands_run, std::vector<int>{0x9021});
    up('X', 1600);
    // Released after 600 ms, the swap runs a second time and so undoes itself; the later 300 ms
    // hold is short and adds a single run, three in all.
    EXPECT_EQ(g_commands_run, (std::vector<int>{0x9021, 0x9021}));
    down('X', 3000);
    up('X', 3300);
    EXPECT_EQ(g_commands_run.size(), 3u);
}

TEST_F(KeyDispatchTest, TemporaryBindingRestoresOnReleaseExceptAfterADoubleTap)
{
    start();
    c_key_cmd2& y = record(kNoModifierTable, 'Y');
    y.active = y.temp = y.use_color = true;
    y.color[0] = 10, y.color[1] = 20, y.color[2] = 30;
    const Rgb before = app_get_select_color();
    const Rgb bound{10, 20, 30};

    down('Y', 10000);
    EXPECT_TRUE(same_rgb(app_get_select_color(), bound));
    up('Y', 10100);
    EXPECT_TRUE(same_rgb(app_get_select_color(), before));
    down('Y', 10250);  // within 300 ms of the last press
    // The second press came at 10250, 250 ms after the one at 10000, so this release leaves the
    // bound color in place.
    up('Y', 10300);
    EXPECT_TRUE(same_rgb(app_get_select_color(), bound));
    EXPECT_TRUE(g_commands_run.empty());
}

TEST_F(KeyDispatchTest, ReleasingAModifierSwitchesToTheBindingOfTheKeyStillHeld)
{
    start();
    c_key_cmd2& plain = record(kNoModifierTable, 'Y');
    c_key_cmd2& shifted = record(kShiftTable, 'Y');
    for (c_key_cmd2* r : {&plain, &shifted})
        r->active = r->temp = r->use_color = true;
    plain.color[0] = 1;
    shifted.color[0] = 2;
    const Rgb before = app_get_select_color();

    down(VK_SHIFT, 10000);
    down('Y', 10000);
    EXPECT_EQ(app_get_select_color().r, 2);
    // Y is still down, so the plain binding takes over at once, without a new press.
    up(VK_SHIFT, 10100);
    EXPECT_EQ(app_get_select_color().r, 1);
    up('Y', 10200);
    EXPECT_TRUE(same_rgb(app_get_select_color(), before));
}

TEST_F(KeyDispatchTest, ModifiersChooseTheTableAndInactiveRecordsFallThrough)
{
    start();
    for (key_table_index t : {kNoModifierTable, kCtrlTable, kShiftTable, kAltTable})
        record(t, 'K').active = true;
    // The pairs fix the precedence: alt beats shift and ctrl, and shift beats ctrl.
    const struct {
        std::vector<int> held;
        key_table_index table;
    } cases[] = {
        {{}, kNoModifierTable},
        {{VK_CONTROL}, kCtrlTable},
        {{VK_CONTROL, VK_MENU}, kAltTable},
        {{VK_SHIFT, VK_CONTROL}, kShiftTable},
        {{VK_SHIFT, VK_MENU}, kAltTable},
    };
    for (const auto& c : cases) {
        held_modifiers() = modifier_state{};
        for (int key : c.held)
            down(key, 100);
        EXPECT_EQ(find_key_binding('K'), &record(c.table, 'K'));
        for (int key : c.held)
            up(key, 200);
    }
    EXPECT_EQ(find_key_binding(256), nullptr);

    record(kCtrlTable, 'S').active = false;
    down(VK_CONTROL, 1000);
    down('S', 1000);
    up('S', 1100);
    // With the ctrl record for S inactive, the press falls through to command 0x8203 instead of
    // doing nothing.
    EXPECT_EQ(g_commands_run, std::vector<int>{0x8203});
    record(kCtrlTable, 'S').active = true;
    record(kCtrlTable, 'S').prior = true;
    down('S', 2000);
    EXPECT_EQ(g_commands_run.size(), 1u);
    EXPECT_TRUE(key_binding_has_priority());
    // Ctrl is down, but a binding marked prior hides it from the modifier match while it holds the
    // key.
    EXPECT_FALSE(match_modifier_keys("ctrl"));
    up('S', 2100);
    up(VK_CONTROL, 2100);
    EXPECT_FALSE(key_binding_has_priority());
    // Code 32 is the space bar, which counts as a modifier here.
    EXPECT_FALSE(is_non_modifier_key(32));
    EXPECT_TRUE(is_non_modifier_key('S'));
}

TEST_F(KeyDispatchTest, FreshFolderWritesTheDefaultFileAsBackupAndAtExit)
{
    start();
    const std::string backup = fixture.read("config/key2.dat.bak");
    // A 4-byte version and 1280 records of 95 bytes make 4 + 121600 = 121604.
    EXPECT_EQ(backup.size(), 121604u);
    fixture.stop();
    EXPECT_EQ(fixture.read("config/key2.dat"), backup);
    EXPECT_EQ(python_output("check '" + fixture.native("config/key2.dat") + "'"),
              "version 2 records 1280\nnone:67 none:68 none:69 none:70 none:71 none:82 none:84 none:86 none:87\n");
}

TEST_F(KeyDispatchTest, FileFromAnIndependentWriterLoadsAndActs)
{
    // The file has to be there before the start, which is when the bindings are loaded.
    QDir().mkpath(QString::fromStdString(fixture.native("config")));
    python_output("write '" + fixture.native("config/key2.dat") + "'");
    start();
    ASSERT_TRUE(record(kCtrlTable, 'B').active);
    fixture.app->set_tool(TOOL_BRUSH);
    down(VK_CONTROL, 5000);
    down('B', 5000);
    EXPECT_EQ(selected_tool(), TOOL_ERASE);
    up('B', 5100);
    EXPECT_EQ(selected_tool(), TOOL_BRUSH);
    up(VK_CONTROL, 5100);
    EXPECT_TRUE(g_commands_run.empty());
}

// Every version below 2 has records of 94 bytes.
TEST_F(KeyDispatchTest, VersionOneOrBelowLoadsWithoutTransparentAndIsSavedAsVersionTwo)
{
    start();
    fixture.stop();
    const std::string v2 = fixture.read("config/key2.dat");
    for (const int32_t version : {1, 0, -3}) {
        std::string old(4, '\0');
        std::memcpy(&old[0], &version, 4);
        // Copies each 95-byte record without its last byte, the transparent flag, to get the older
        // 94-byte layout.
        for (std::size_t pos = 4; pos + 95 <= v2.size(); pos += 95)
            old += v2.substr(pos, 94);
        // Q is code 81 in the first table, so its record begins at 4 + 81 * 94 = 7618. A reader
        // that stepped by 95 would look at 7699 and miss the mark.
        const std::size_t q_record = 4 + 81 * 94;
        old[q_record] = 1;                    // active
        old[q_record + 1 + 94] = 1;           // the next key's temp
        fixture.write("config/key2.dat", old);
        // Without a backup to fall back on, which a refused file would load instead.
        QFile::remove(QString::fromStdString(fixture.native("config/key2.dat.bak")));
        start();
        EXPECT_TRUE(record(kNoModifierTable, 'Q').active) << version;
        EXPECT_TRUE(record(kNoModifierTable, 'R').temp) << version;
        EXPECT_FALSE(record(kNoModifierTable, 'R').spare10) << version;
        EXPECT_TRUE(fixture.messages.empty()) << version;
        for (const auto& list : fixture.app->keys.lists)
            for (int i = 0; i < list.size(); ++i)
                EXPECT_FALSE(list[i]->transparent) << version;
        fixture.stop();
        const std::string saved = fixture.read("config/key2.dat");
        ASSERT_EQ(saved.size(), 121604u) << version;
        // The length is given because a string built from the literal alone would stop at the
        // first zero byte.
        EXPECT_EQ(saved.substr(0, 4), std::string("\x02\x00\x00\x00", 4)) << version;
    }
}

TEST_F(KeyDispatchTest, DamagedFileLoadsTheBackupOrKeepsTheDefaultsWithAMessage)
{
    start();
    fixture.stop();
    std::string good = fixture.read("config/key2.dat");
    good[4 + 81 * 95] = 1;  // Q active
    std::string damaged = good;
    damaged[4 + 70 * 95] = 1;  // F active, then cut short
    // 5000 bytes hold the version, 52 whole records and part of another, so the file ends inside a
    // record.
    damaged.resize(5000);

    fixture.write("config/key2.dat.bak", good);
    fixture.write("config/key2.dat", damaged);
    start();
    // Q is marked only in the backup, so finding it active proves which file was loaded.
    EXPECT_TRUE(record(kNoModifierTable, 'Q').active);
    EXPECT_FALSE(record(kNoModifierTable, 'F').active);
    EXPECT_TRUE(fixture.messages.empty());
    fixture.stop();

    QFile::remove(QString::fromStdString(fixture.native("config/key2.dat.bak")));
    fixture.write("config/key2.dat", damaged);
    start();
    EXPECT_EQ(fixture.messages, std::vector<std::string>{"confit\\key2.dat 読み込みエラー"});
    EXPECT_FALSE(record(kNoModifierTable, 'F').active);
    EXPECT_FALSE(fixture.read("config/key2.dat.bak").size() == 121604u);
}

TEST_F(KeyDispatchTest, FolderThatCannotBeWrittenStartsAndEndsWithTraces)
{
    // A directory under the file's name makes opening it for writing fail, even for a user with
    // full rights.
    QDir().mkpath(QString::fromStdString(fixture.native("config/key2.dat.bak")));
    kvplatform::clear_trace_buffer();
    start();
    EXPECT_NE(kvplatform::trace_buffer().find("key bindings not backed up"), std::string::npos);
    // Made after the start, so that loading is not disturbed and only the writes at exit fail.
    QDir().mkpath(QString::fromStdString(fixture.native("config/key2.dat")));
    QDir().mkpath(QString::fromStdString(fixture.native("config/key.txt")));
    EXPECT_NO_THROW(fixture.stop());
    EXPECT_NE(kvplatform::trace_buffer().find("key bindings not written"), std::string::npos);
    EXPECT_NE(kvplatform::trace_buffer().find("key list not written"), std::string::npos);
}

}  // namespace
