/*
 * Runs the whole configuration through its life: loading fills process-wide variables from the
 * files of a temporary application folder, and destruction writes them back. Tests prepare files,
 * open a configuration, look at variables, stores or lookups, then close it and read what was
 * written. Order matters, since closing overwrites files and therefore has to come before a test
 * writes its own. The variables outlive a configuration, so a test that must not pass on leftovers
 * changes or restores them itself.
 */
#include "paint/settings/config.h"

#include "paint/base/screen.h"
#include "paint/seams/undo_limit.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>

using paint::c_config;

namespace {

// A configuration over a temporary application folder, published as the global one while it
// lives, with a screen of a chosen size.
class ConfigTest : public testing::Test {
protected:
    // The screen has to be in place before a configuration opens, because some defaults are taken
    // from its size.
    ConfigTest() { set_toolkit_screen(&screen); }
    // Closing here saves while the folder and the screen still exist and withdraws the global
    // pointer; the toolkit then lets go of the screen before that member dies.
    ~ConfigTest() override {
        close();
        set_toolkit_screen(nullptr);
    }

    // Closes the former configuration first, so that a second open reads what the first one wrote.
    // Publishing comes before load(), so code that runs during loading can already reach the
    // configuration.
    c_config& open() {
        close();
        config = std::make_unique<c_config>();
        set_config(config.get());
        config->load();
        return *config;
    }

    // Destroying the configuration writes the settings files.
    void close() {
        // The configuration is still published while its destructor writes, and the pointer is
        // cleared afterwards so that nobody finds a dead object through it.
        config.reset();
        set_config(nullptr);
    }

    // Splits at CR LF: "a\r\nb" gives a and b. Empty text gives no lines at all, while a line
    // break at the very end would give one more, empty line, so a stray break in a saved file
    // shows in the count.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= text.size() && !text.empty()) {
            const size_t end = text.find("\r\n", start);
            out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return out;
    }

    SettingsFolder folder;
    MessageBoxRecorder boxes;
    TraceRecorder trace;
    TScreen screen{1920, 1200};
    // Declared last and so destroyed first, while the folder it writes to is still there.
    std::unique_ptr<c_config> config;
};

TEST_F(ConfigTest, RegistryHoldsTheFullTableWithUniqueIds) {
    c_config& c = open();
    EXPECT_EQ(c.b_params.size(), 47);
    EXPECT_EQ(c.i_params.size(), 61);
    EXPECT_EQ(c.d_params.size(), 6);
    EXPECT_EQ(c.s_params.size(), 1);
    std::set<int> ids;
    for (int i = 0; i < c.b_params.size(); ++i) ids.insert(c.b_params[i]->id);
    for (int i = 0; i < c.i_params.size(); ++i) ids.insert(c.i_params[i]->id);
    for (int i = 0; i < c.d_params.size(); ++i) ids.insert(c.d_params[i]->id);
    for (int i = 0; i < c.s_params.size(); ++i) ids.insert(c.s_params[i]->id);
    // 47 + 61 + 6 + 1 records make 115, and the set drops repeats, so a smaller number means an id
    // used twice, be it in one list or across two.
    EXPECT_EQ(ids.size(), 115u);
    // Each list keeps the table's order.
    EXPECT_EQ(c.b_params[0]->id, 10101);
    EXPECT_EQ(c.b_params[6]->id, 10201);
    EXPECT_EQ(c.i_params[0]->id, 10110);
    EXPECT_EQ(c.i_params[c.i_params.size() - 1]->id, 30535);
    EXPECT_EQ(c.d_params[0]->id, 20003);
    EXPECT_EQ(c.d_params[c.d_params.size() - 1]->id, 30631);
}

TEST_F(ConfigTest, ConfigurationThatWasNeverLoadedWritesNothing) {
    { c_config unloaded; }
    // Saving depends on a load having taken place; otherwise an object made and dropped at once
    // would replace the user's files with values never read from them.
    EXPECT_FALSE(folder.exists("/config/kv.cfg"));
    EXPECT_FALSE(folder.exists("/config/config2.cfg"));
}

TEST_F(ConfigTest, EmptyFolderGivesEveryDefault) {
    c_config& c = open();
    using namespace paint::params;
    EXPECT_EQ(wand_tolerance, 32);
    EXPECT_EQ(gui_scale, 100);
    EXPECT_TRUE(compress_undo);
    EXPECT_EQ(paint::params::max_brush_size, 400.0);
    EXPECT_EQ(undo_count, 20);
    // Loading also hands the undo count to the undo stack, which works from its own limit.
    EXPECT_EQ(paint::undo_stack_limit, 20);
    EXPECT_EQ(dressup_scale, 1.0);
    EXPECT_EQ(wav_dir, "");
    EXPECT_EQ(c.scroll_step, 100);
    EXPECT_NE(c.command_table(), nullptr);
    EXPECT_FALSE(developer_mode);
    EXPECT_EQ(layer_opacity_display, 0);
    EXPECT_TRUE(c.layout_store()->entries().empty());
    EXPECT_FALSE(c.layout_store()->loaded);
    EXPECT_TRUE(boxes.texts.empty());
    // Compares each variable with the default in its own record, so a parameter added to the table
    // is covered here without a new line. Bool records hold their default as a number, hence the
    // comparison with 0 in the next loop.
    for (int i = 0; i < c.i_params.size(); ++i)
        EXPECT_EQ(*c.i_params[i]->variable, c.i_params[i]->default_value) << c.i_params[i]->id;
    for (int i = 0; i < c.b_params.size(); ++i)
        EXPECT_EQ(*c.b_params[i]->variable, c.b_params[i]->default_value != 0) << c.b_params[i]->id;
    for (int i = 0; i < c.d_params.size(); ++i)
        EXPECT_EQ(*c.d_params[i]->variable, c.d_params[i]->default_value) << c.d_params[i]->id;
}

TEST_F(ConfigTest, RecordsCarryLabelsLimitsAndDisplayMax) {
    c_config& c = open();
    const paint::c_i_param* opacity = c.find_i_param(10205);
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->label, sjis("不透明度"));
    EXPECT_EQ(opacity->min, 0);
    EXPECT_EQ(opacity->max, 256);
    EXPECT_EQ(opacity->default_value, 256);
    // The display scale is separate from the limit: opacity is stored up to 256 and carries 100
    // for display, while 10601 below carries 256.
    EXPECT_EQ(opacity->display_max, 100);
    EXPECT_EQ(opacity->variable, &paint::params::bucket_opacity);
    EXPECT_EQ(c.find_i_param(10601)->display_max, 256);
    EXPECT_EQ(c.find_b_param(10101)->label, sjis("すべてのﾚｲﾔｰを使用"));
    // The four full-width characters before it take two bytes each in Shift-JIS, so the half-width
    // part starts at byte 8 and takes one byte per character.
    EXPECT_EQ(c.find_b_param(10101)->label.substr(8, 4), "\xDA\xB2\xD4\xB0");  // half-width ﾚｲﾔｰ
    EXPECT_EQ(c.find_b_param(30590)->label, sjis("ベクター　自動選択解除"));
    EXPECT_EQ(c.find_b_param(30004)->label, "");
    EXPECT_EQ(c.find_d_param(30631)->min, 0.05);
    EXPECT_EQ(c.find_s_param(30440)->label, "wav dir");
    // These defaults follow the fixture's 1920 x 1200 screen; 30411 and 30418 both take its
    // height.
    EXPECT_EQ(c.find_i_param(30410)->default_value, 1920);
    EXPECT_EQ(c.find_i_param(30411)->default_value, 1200);
    EXPECT_EQ(c.find_i_param(30418)->default_value, 1200);
    EXPECT_EQ(c.find_i_param(99999), nullptr);
    EXPECT_EQ(c.find_b_param(10104), nullptr);  // an int id is no bool record
    EXPECT_EQ(c.find_d_param(10104), nullptr);
    EXPECT_EQ(c.find_s_param(10104), nullptr);
}

TEST_F(ConfigTest, ExitWritesEveryParameterInKeyOrderAndTheOtherFiles) {
    open();
    close();
    const std::vector<std::string> kv = lines(folder.read("/config/kv.cfg"));
    ASSERT_EQ(kv.size(), 115u);
    // A strict comparison rules out repeated keys as well as wrong order.
    for (size_t i = 1; i < kv.size(); ++i) EXPECT_LT(kv[i - 1], kv[i]);
    EXPECT_NE(std::find(kv.begin(), kv.end(), "n10104=32"), kv.end());
    EXPECT_NE(std::find(kv.begin(), kv.end(), "n30520=400"), kv.end());
    // Bools are written as 1 and 0, and an empty string still gets its line, with nothing after
    // the equals sign.
    EXPECT_NE(std::find(kv.begin(), kv.end(), "n30532=1"), kv.end());
    EXPECT_NE(std::find(kv.begin(), kv.end(), "n30004=0"), kv.end());
    EXPECT_NE(std::find(kv.begin(), kv.end(), "n30440="), kv.end());
    EXPECT_NE(std::find(kv.begin(), kv.end(), "n30410=1920"), kv.end());
    EXPECT_TRUE(folder.exists("/config/layout.cfg"));
    EXPECT_EQ(folder.read("/config/layout.cfg"), "");
    EXPECT_EQ(folder.read("/config/config2.cfg"), "layer_opacity_display=0");
    // These two files are read at load but not written at exit, so they must not appear in a
    // folder that lacked them.
    EXPECT_FALSE(folder.exists("/config/ui.cfg"));
    EXPECT_FALSE(folder.exists("/kvconfig/kvconfig.cfgb"));
}

TEST_F(ConfigTest, SavedValuesLoadBackEqual) {
    open();
    using namespace paint::params;
    wand_tolerance = 99;
    compress_undo = false;
    dressup_scale = 0.1;  // needs all 17 digits to read back equal
    canvas_angle = 1.0 / 3.0;
    // Holds a backslash, a blank and an equals sign, which survive because a line is cut at its
    // first equals sign only.
    wav_dir = "sounds\\a b=c";
    layer_opacity_display = 1;
    // A key that no parameter owns must also pass through load and save.
    config->main_store()->set_string("other", "kept");
    config->layout_store()->set_int("panel.left", 12);
    close();
    EXPECT_NE(folder.read("/config/kv.cfg").find("n30631=0.10000000000000001"), std::string::npos);

    // Closing does not reset the variables, so without these zeros the checks below could pass on
    // values left from before.
    wand_tolerance = 0;
    dressup_scale = 0;
    canvas_angle = 0;
    c_config& c = open();
    EXPECT_EQ(wand_tolerance, 99);
    EXPECT_FALSE(compress_undo);
    EXPECT_EQ(dressup_scale, 0.1);
    EXPECT_EQ(canvas_angle, 1.0 / 3.0);
    EXPECT_EQ(wav_dir, "sounds\\a b=c");
    EXPECT_EQ(layer_opacity_display, 1);
    EXPECT_EQ(c.main_store()->get_string("other", ""), "kept");
    EXPECT_EQ(get_layout_config()->get_int("panel.left", 0), 12);
    EXPECT_EQ(get_main_config(), c.main_store());
}

// Values outside a parameter's limits are held to them, so a damaged undo count cannot reach
// the undo stack.
TEST_F(ConfigTest, LoadedValuesAreClampedToTheirLimits) {
    // Finite numbers go to the nearer limit: 1e300 becomes 800 and -7 becomes 0. Those that are
    // not finite take the default instead, so -inf gives 400 and not the lower limit.
    const struct {
        const char* line;
        int id;
        double expected;
    } cases[] = {
        {"n30003=-1", 30003, 5},     {"n30003=99", 30003, 50},   {"n10104=300", 10104, 255},
        {"n10104=-7", 10104, 0},     {"n30535=10", 30535, 50},   {"n30520=1e300", 30520, 800},
        {"n30631=0", 30631, 0.05},   {"n30520=nan", 30520, 400}, {"n30520=-inf", 30520, 400},
        {"n10503=61", 10503, 60},    {"n10110=0", 10110, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Closing writes kv.cfg, so it has to happen before the case's line goes in; left to
        // open(), it would overwrite that line.
        close();
        folder.write("\\config\\kv.cfg", c.line);
        c_config& cfg = open();
        // The id belongs to either the int or the double list; a null from the first lookup sends
        // it to the second.
        const double value = cfg.find_i_param(c.id) ? *cfg.find_i_param(c.id)->variable
                                                    : *cfg.find_d_param(c.id)->variable;
        EXPECT_EQ(value, c.expected);
    }
    close();
    folder.write("\\config\\kv.cfg", "n30003=-1");
    open();
    // The undo stack must receive the clamped 5, not the -1 from the file.
    EXPECT_EQ(paint::undo_stack_limit, 5);
}

TEST_F(ConfigTest, ScreenSizedDefaultsReadBackUnclamped) {
    screen = TScreen{2560, 1440};
    open();
    close();
    // The second load reads the sizes from the file that the first close wrote, so the limits of
    // these parameters must leave room for a screen of 2560 x 1440.
    c_config& c = open();
    EXPECT_EQ(*c.find_i_param(30410)->variable, 2560);
    EXPECT_EQ(*c.find_i_param(30411)->variable, 1440);
}

TEST_F(ConfigTest, JunkAndTruncatedValuesKeepDefaultsAndAreTraced) {
    // Mixes bad lines with good ones: one bad value must not stop the rest, so n30003=3 is still
    // read and raised to 5, and n10207=12 is taken as it is. The blank in "n10204= 40" is kept by
    // the line parser and makes the number malformed.
    folder.write("\\config\\kv.cfg",
                 "n10104=abc\r\nn30520=4x00\r\nn10105\r\nn10103=\r\nn30532=yes\r\nn10204= 40\r\n"
                 "n30003=3\r\nn10207=12\r\ndev_mode=on\r\nn30631");
    folder.write("\\config\\config2.cfg", "layer_opacity_display=one");
    c_config* c = nullptr;
    ASSERT_NO_THROW(c = &open());
    using namespace paint::params;
    EXPECT_EQ(wand_tolerance, 32);
    EXPECT_EQ(paint::params::max_brush_size, 400.0);
    EXPECT_EQ(wand_size, 30);
    EXPECT_EQ(wand_expand, 0);
    EXPECT_TRUE(compress_undo);
    EXPECT_EQ(bucket_tolerance, 32);
    EXPECT_EQ(undo_count, 5);
    EXPECT_EQ(bucket_size, 12);
    EXPECT_EQ(dressup_scale, 1.0);
    EXPECT_FALSE(developer_mode);
    EXPECT_EQ(layer_opacity_display, 0);
    // n10105 and n30631 are not in this list: without an equals sign they never became entries, so
    // there was no value to complain about.
    for (const char* key : {"n10104", "n30520", "n10103", "n30532", "n10204", "dev_mode",
                            "layer_opacity_display"})
        EXPECT_NE(trace.text().find(key), std::string::npos) << key;
    EXPECT_EQ(c->command_id_for_key(0, false, false, false), 0x8000);
}

TEST_F(ConfigTest, UnreadableSettingsFileLeavesDefaults) {
    // A folder in the file's place makes the text loader throw; load() has to catch that, trace
    // the file's name and go on with defaults.
    folder.make_dir("/config/kv.cfg");
    ASSERT_NO_THROW(open());
    EXPECT_EQ(paint::params::wand_tolerance, 32);
    EXPECT_NE(trace.text().find("kv.cfg"), std::string::npos);
}

TEST_F(ConfigTest, FileThatCannotBeWrittenAtExitSparesTheOthers) {
    open();
    paint::params::wand_tolerance = 77;
    // A folder under the side file's name makes this one save fail.
    folder.make_dir("/config/kv.cfg.kvtmp");
    // Written after the load, so the file says 50 while memory says 77; reading 50 again shows
    // that the failed save left it alone.
    folder.write("\\config\\kv.cfg", "n10104=50");
    // The save runs in a destructor, where an escaping exception would end the process, so a
    // failure has to be held inside and the remaining files still written.
    ASSERT_NO_THROW(close());
    EXPECT_EQ(folder.read("/config/kv.cfg"), "n10104=50");
    EXPECT_EQ(folder.read("/config/config2.cfg"), "layer_opacity_display=0");
    EXPECT_TRUE(folder.exists("/config/layout.cfg"));
}

TEST_F(ConfigTest, UndoCountsAreWrittenFromTheUndoLimitAtExit) {
    open();
    paint::params::undo_count = 33;
    paint::params::undo_count_old = 7;
    // Three different numbers show the source: both keys must carry the live limit 42, not the 33
    // or 7 in the parameters.
    paint::undo_stack_limit = 42;
    close();
    const std::string kv = folder.read("/config/kv.cfg");
    EXPECT_NE(kv.find("n30002=42"), std::string::npos);
    EXPECT_NE(kv.find("n30003=42"), std::string::npos);
}

TEST_F(ConfigTest, DeveloperModeAndOpacityDisplayComeFromTheirFiles) {
    // Any value other than 0 should switch the mode on, so 2 serves as well as 1.
    folder.write("\\config\\kv.cfg", "dev_mode=2");
    folder.write("\\config\\config2.cfg", "layer_opacity_display=1");
    open();
    EXPECT_TRUE(developer_mode);
    EXPECT_EQ(layer_opacity_display, 1);
}

TEST_F(ConfigTest, LayoutFallsBackByScreenSize) {
    // The 1280 layout needs its file and a screen of at least 1280 x 1024, the 1024 layout at
    // least 1024 x 768. 1280 x 800 is too low for the first and takes the second; 1023 x 1024 is
    // one pixel too narrow for both and gets an empty layout.
    const struct {
        int width, height;
        bool have1280;
        const char* expected;
    } cases[] = {
        {1920, 1200, true, "1280"}, {1920, 1200, false, "1024"}, {1280, 1024, true, "1280"},
        {1280, 800, true, "1024"},  {1024, 768, true, "1024"},   {1024, 600, true, ""},
        {1279, 1024, true, "1024"}, {1023, 1024, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.have1280 ? " with 1280" : " without 1280"));
        // A new application folder for each case, so the layout.cfg saved by one case cannot stop
        // the fallback in the next.
        SettingsFolder fresh;
        fresh.write("\\config\\layout1024.cfg", "from=1024");
        if (c.have1280) fresh.write("\\config\\layout1280.cfg", "from=1280");
        // The toolkit keeps a pointer to this member, so assigning to it is enough to change the
        // screen size.
        screen = TScreen{c.width, c.height};
        c_config& cfg = open();
        EXPECT_EQ(cfg.layout_store()->get_string("from", ""), c.expected);
        // Has to come before fresh goes out of scope, because the save goes to the folder that is
        // current at that moment.
        close();
        // The layout always goes back under its own name.
        EXPECT_EQ(fresh.read("/config/layout.cfg"), *c.expected ? std::string("from=") + c.expected : "");
    }
}

TEST_F(ConfigTest, OwnLayoutFileSuppressesTheFallback) {
    folder.write("\\config\\layout.cfg", "own=1");
    folder.write("\\config\\layout1280.cfg", "from=1280");
    c_config& c = open();
    EXPECT_EQ(c.layout_store()->get_string("own", ""), "1");
    // The fallback replaces a missing file; it is not merged into one that exists.
    EXPECT_EQ(c.layout_store()->find("from"), nullptr);
}

TEST_F(ConfigTest, SettersWriteVariablesWithoutClampingAndRejectUnknownIds) {
    c_config& c = open();
    // The variables are process-wide and later tests read them: put back what this test sets.
    const int wand_tolerance = paint::params::wand_tolerance;
    const double max_brush_size = paint::params::max_brush_size;
    const bool compress_undo = paint::params::compress_undo;
    c.set_number_param(10104, 40.9);
    // The fraction is cut toward zero, so 40.9 gives 40 and -3.7 gives -3. The latter also lies
    // below the limit of 0 that loading enforces, which shows that the setter does not clamp.
    EXPECT_EQ(paint::params::wand_tolerance, 40);
    c.set_number_param(10104, -3.7);
    EXPECT_EQ(paint::params::wand_tolerance, -3);
    c.set_number_param(30520, 600.5);
    EXPECT_EQ(paint::params::max_brush_size, 600.5);
    c.set_bool_param(30532, false);
    EXPECT_FALSE(paint::params::compress_undo);
    // True when the call throws the C string "error". The text is compared, since equal literals
    // need not share an address; an exception of another type passes through and fails the test.
    auto throws_error = [](auto&& f) {
        try {
            f();
        } catch (const char* e) {
            return std::strcmp(e, "error") == 0;
        }
        return false;
    };
    EXPECT_TRUE(throws_error([&] { c.set_number_param(99999, 1); }));
    // The number setter searches the int and double records and the bool setter the bool ones, so
    // an id of the wrong kind is as unknown as 99999.
    EXPECT_TRUE(throws_error([&] { c.set_number_param(30532, 1); }));  // bool id
    EXPECT_TRUE(throws_error([&] { c.set_bool_param(10104, true); }));  // int id
    paint::params::wand_tolerance = wand_tolerance;
    paint::params::max_brush_size = max_brush_size;
    paint::params::compress_undo = compress_undo;
}

TEST_F(ConfigTest, KeyLookupsGoThroughTheCommandTable) {
    c_config& c = open();
    paint::key_binding ctrl_n;
    ctrl_n.ctrl = 1;
    ctrl_n.vk = 'N';
    paint::key_binding shift_s;
    shift_s.shift = 1;
    shift_s.vk = 'S';
    // The first slot is left empty and Ctrl+N sits in the second, so the lookup has to pass over
    // an empty binding and go on.
    c.command_table()->set_command(0x8201, "new", paint::key_binding{}, ctrl_n);
    c.command_table()->set_command(0x8204, "save as", shift_s);
    EXPECT_EQ(c.command_id_for_key('N', true, false, false), 0x8201);
    // 0x8000 is the answer for a key without a command, so callers get an id in either case.
    EXPECT_EQ(c.command_id_for_key('Y', false, false, false), 0x8000);  // no built-in binding
    EXPECT_EQ(c.command_id_for_key('S', false, true, false), 0x8204);
    // Alt comes on top of the stored Shift+S, and one extra modifier is enough to miss.
    EXPECT_EQ(c.command_id_for_key('S', false, true, true), 0x8000);
    EXPECT_EQ(c.command_id_for_key(0, false, false, false), 0x8000);
    EXPECT_EQ(c.command_for_key('N', true, false, false)->name, "new");
    EXPECT_EQ(command_name_for_key('S', false, true, false), "save as");
    EXPECT_EQ(command_name_for_key('Y', false, false, false), "");
}

TEST_F(ConfigTest, NamedOptionsReadTheBinaryAndUiStores) {
    EXPECT_TRUE(cfgb_get_bool("create_bak_file", true));  // no configuration yet
    EXPECT_EQ(uicfg_get_int("slider_height", 21), 21);
    paint::c_config_file options;
    options.set_int("create_bak_file", 0);
    options.set_int("thumbnail_size", 128);
    options.set_string("bak_file_folder", "bak");
    options.set_string("preview_size", "big");
    folder.make_dir("/kvconfig");
    // The options file has to be complete before open(), since the configuration reads it while
    // loading.
    options.save_binary(folder.path("\\kvconfig\\kvconfig.cfgb"));
    folder.write("\\config\\ui.cfg", "slider_font_name=MS Gothic\r\nslider_height=18");
    open();
    EXPECT_FALSE(cfgb_get_bool("create_bak_file", true));
    EXPECT_TRUE(cfgb_get_bool("create_thumbnail", true));
    EXPECT_EQ(cfgb_get_int("thumbnail_size", 0), 128);
    // Unlike the store's own get_int, which throws on such text, the named lookup falls back to
    // the caller's default.
    EXPECT_EQ(cfgb_get_int("preview_size", 64), 64);  // not a number
    EXPECT_EQ(cfgb_get_string("bak_file_folder", ""), "bak");
    EXPECT_EQ(uicfg_get_string("slider_font_name", ""), "MS Gothic");
    EXPECT_EQ(uicfg_get_int("slider_height", 0), 18);
    EXPECT_EQ(uicfg_get_int("slider_font_size", 9), 9);
    close();
    // The file still says 128, but with the configuration gone there is no store to ask, so the
    // default returns.
    EXPECT_EQ(cfgb_get_int("thumbnail_size", 5), 5);
}

TEST_F(ConfigTest, WrongBinaryVersionIsReportedAndLeavesOptionsAtDefaults) {
    // Version 2 and a count of 0. The explicit length is needed because the zero bytes would
    // otherwise end the string after its first byte.
    folder.write("\\kvconfig\\kvconfig.cfgb", std::string("\x02\0\0\0\0\0\0\0", 8));
    open();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], sjis("読み込みエラー ") + folder.os_path("\\kvconfig\\kvconfig.cfgb"));
    EXPECT_EQ(boxes.captions[0], "Kovral");
    EXPECT_EQ(cfgb_get_int("thumbnail_size", 96), 96);
}

TEST_F(ConfigTest, ByIdStringsLiveInTheMainStore) {
    open();
    // The table's single string record is 30440, so this id has no variable behind it; the text
    // lives only as an entry in the main store and is saved along with it.
    config_set_string_by_id(30701, "C:\\pictures");
    EXPECT_EQ(config_get_string_by_id(30701, ""), "C:\\pictures");
    close();
    EXPECT_NE(folder.read("/config/kv.cfg").find("n30701=C:\\pictures"), std::string::npos);
}

}  // namespace

// Uses no fixture, so it also depends on earlier tests having withdrawn their configuration: a
// pointer left behind stops it at the first check.
TEST(PublishedConfig, NoConfigurationMeansNoStores) {
    ASSERT_EQ(get_config(), nullptr);
    EXPECT_EQ(get_main_config(), nullptr);
    EXPECT_EQ(get_layout_config(), nullptr);
}
