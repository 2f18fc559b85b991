/*
 * Starts and stops the brush manager on a prepared settings folder and checks what it reads and
 * writes. Files are read when a PublishedBrushMgr is created and written when it is destroyed, so
 * an inner block acts as one program run and the next manager as the following start. The folder
 * and any changed setting must be declared before the manager: locals are destroyed in reverse
 * order, and the closing save still needs them.
 */
#include "paint/brush/brush_set.h"

#include "paint/brush/brush_image_support.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_test_support.h"
#include "paint/seams/app_services.h"
#include "paint/seams/engine_tip_source.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace paint;

// Puts a setting back when the test ends.
template <class T>
class ScopedValue {
public:
    // saved_ takes the old value before the body overwrites the target.
    ScopedValue(T& target, T value) : target_(target), saved_(target) { target_ = value; }
    ~ScopedValue() { target_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& target_;
    T saved_;
};

// Only slot 0 is given, so the other slots keep their defaults, such as size 5.
std::string set_text(const std::string& name, double slot0_size) {
    return "name=" + name + "\r\nbrush[0].n1=" + std::to_string(slot0_size) + "\r\n";
}

void write_binary_set(const SettingsFolder& folder, const std::string& tail, const std::string& name) {
    c_config_file store;
    store.set_string("name", name);
    store.save_binary(folder.path(tail));
}

std::vector<std::string> set_names(const ptrvector<c_brush_set>& sets) {
    std::vector<std::string> names;
    for (int i = 0; i < sets.size(); ++i) names.push_back(sets[i]->name);
    return names;
}

TEST(BrushFilesTest, EmptyFolderStartsWithWorkingBrushesAndExitWritesWhatTheNextStartReads) {
    SettingsFolder folder;
    {
        PublishedBrushMgr mgr;
        ASSERT_EQ(mgr->tool_brushes.size(), 8);
        EXPECT_EQ(mgr->current_brush(), mgr->tool_brushes[0]);
        EXPECT_EQ(mgr->brush_sets.size(), 10);
        EXPECT_TRUE(mgr->sample_sets.empty());
        // Parameter 1 is the size, and the number in a key such as n2 is the parameter's index.
        mgr->set_param(mgr->tool_brushes[1], 2, 77);
        mgr->set_param(mgr->tool_brushes[1], 1, 33.5);
        mgr->tool_brushes[1]->set_string_param(202, "0 0 2048 3000 4096 4096");
        // This is the last brush of the last set, so its edits come back only if saving and
        // loading reach the end of both lists.
        mgr->brush_sets[9]->name = "mine";
        mgr->brush_sets[9]->brushes[39]->set_blend("beta", false);
        mgr->brush_sets[9]->brushes[39]->bitmap_folder = "D";
    }
    EXPECT_TRUE(folder.exists("/config/brush.cfg"));
    // The number is the index with a 0 put before it, so set 9 is 09 and set 10 would be 010.
    EXPECT_TRUE(folder.exists("/config/brushset09.cfgb"));
    EXPECT_FALSE(folder.exists("/config/brushset09.cfg"));
    EXPECT_FALSE(folder.exists("/config/brushset010.cfgb"));
    const std::string brush_cfg = folder.read("/config/brush.cfg");
    EXPECT_NE(brush_cfg.find("brush[1].n2=77\r\n"), std::string::npos);
    EXPECT_EQ(brush_cfg.find("bitmap_folder"), std::string::npos);  // tool brushes keep no folders

    PublishedBrushMgr mgr;
    const c_brush* eraser = mgr->tool_brushes[1];
    EXPECT_EQ(eraser->param(2).as_unsigned, 77u);
    EXPECT_EQ(eraser->size(), 33.5);
    EXPECT_EQ(eraser->curve(202), "0 0 2048 3000 4096 4096");
    EXPECT_EQ(mgr->tool_brushes[0]->param(2).as_unsigned, 32u);
    EXPECT_EQ(mgr->brush_sets[9]->name, "mine");
    EXPECT_EQ(mgr->brush_sets[9]->brushes[39]->blend(), "beta");
    EXPECT_EQ(mgr->brush_sets[9]->brushes[39]->bitmap_folder, "D");
    EXPECT_EQ(mgr->brush_sets[9]->brushes.size(), 40);
}

TEST(BrushFilesTest, BrushCfgKeepsKeysItDoesNotKnow) {
    SettingsFolder folder;
    folder.write("/config/brush.cfg", "brush[0].n2=200\r\nbrush[0].old_key=kept\r\nother=1\r\n");
    {
        // Starting and stopping rewrites the file; built from the brushes alone, it would lose
        // old_key and other.
        PublishedBrushMgr mgr;
        EXPECT_EQ(mgr->current_brush()->param(2).as_unsigned, 200u);
    }
    const std::string text = folder.read("/config/brush.cfg");
    EXPECT_NE(text.find("brush[0].old_key=kept\r\n"), std::string::npos);
    EXPECT_NE(text.find("other=1"), std::string::npos);
}

TEST(BrushFilesTest, ToolBrushTipsAreFoundByNameAndHandedOverOnToolChange) {
    SettingsFolder folder;
    write_plain_image(folder, "/brush_bitmap/first.bmp", 8, 8);
    write_plain_image(folder, "/brush_bitmap/tip.bmp", 8, 8);
    write_plain_image(folder, "/brush_bitmap/D/tip.bmp", 8, 8);
    // Two images share the name tip, so brush 1 needs its folder to reach the one in D, which is
    // record 2.
    folder.write("/config/brush.cfg", "brush[1].bitmap_file=tip\r\nbrush[1].bitmap_folder=D\r\nbrush[2].bitmap_file=gone\r\n");
    PublishedBrushMgr mgr;
    // The manager writes no folder into brush.cfg, but one found there selects its record.
    EXPECT_EQ(mgr->tool_brushes[1]->tip(), mgr->bitmap_sources[2]);
    EXPECT_NE(mgr->bitmap_sources[2]->bitmap, nullptr);
    EXPECT_EQ(mgr->tool_brushes[2]->tip(), nullptr);  // a missing tip leaves the brush without one
    EXPECT_EQ(mgr->tool_brushes[3]->tip(), mgr->bitmap_sources[0]);

    std::vector<BrushBitmap*> handed;
    // The recorder refers to the local vector, so the previous receiver goes back before the
    // ASSERT, which could leave the test early.
    const engine_tip_receiver previous = set_engine_tip_receiver([&](BrushBitmap* tip) { handed.push_back(tip); });
    mgr->select_tool_brush(tool_selection_eraser);
    mgr->select_tool_brush(tool_selection_brush);  // no tip: nothing to hand over
    set_engine_tip_receiver(previous);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], mgr->bitmap_sources[0]->bitmap);
}

TEST(BrushFilesTest, ToolBrushTipComesBackAsTheFirstOfItsName) {
    SettingsFolder folder;
    write_plain_image(folder, "/brush_bitmap/tip.bmp", 8, 8);
    write_plain_image(folder, "/brush_bitmap/D/tip.bmp", 8, 8);
    {
        PublishedBrushMgr mgr;
        // The folder holds for this run only: brush.cfg stores just the name, so the next start
        // finds two matches and takes the first, in the root folder.
        mgr->tool_brushes[1]->set_tip_bitmap("tip", "D", false);
        EXPECT_EQ(mgr->tool_brushes[1]->tip_folder(), "D");
    }
    PublishedBrushMgr mgr;
    EXPECT_EQ(mgr->tool_brushes[1]->tip(), mgr->bitmap_sources[0]);
    EXPECT_EQ(mgr->tool_brushes[1]->tip_folder(), "/");
}

TEST(BrushFilesTest, SetFormFollowsTheTextSetting) {
    SettingsFolder folder;
    // Set 0 exists in both forms under different names, which shows the file that was read; set 1
    // exists as text only.
    folder.write("/config/brushset00.cfg", set_text("from text", 12));
    write_binary_set(folder, "\\config\\brushset00.cfgb", "from binary");
    folder.write("/config/brushset01.cfg", set_text("only text", 14));
    {
        // With the setting off the binary file wins, and text is read where there is no binary
        // file.
        ScopedValue<bool> text(params::save_brush_as_text, false);
        PublishedBrushMgr mgr;
        EXPECT_EQ(mgr->brush_sets[0]->name, "from binary");
        EXPECT_EQ(mgr->brush_sets[1]->name, "only text");
        EXPECT_EQ(mgr->brush_sets[1]->brushes[0]->size(), 14.0);
        EXPECT_EQ(mgr->brush_sets[1]->brushes[1]->size(), 5.0);
    }
    // Set 1 came from text but is saved in the form the setting asks for.
    EXPECT_TRUE(folder.exists("/config/brushset01.cfgb"));
    {
        // The first run left binary files behind, yet set 0 now comes from its untouched text
        // file.
        ScopedValue<bool> text(params::save_brush_as_text, true);
        PublishedBrushMgr mgr;
        EXPECT_EQ(mgr->brush_sets[0]->name, "from text");
        EXPECT_EQ(mgr->brush_sets[2]->name, "");
        mgr->brush_sets[2]->name = "written as text";
    }
    EXPECT_NE(folder.read("/config/brushset02.cfg").find("name=written as text"), std::string::npos);
}

TEST(BrushFilesTest, OneShotTextSaveReplacesTheBinaryFiles) {
    SettingsFolder folder;
    ScopedValue<bool> text(params::save_brush_as_text, false);
    {
        PublishedBrushMgr mgr;
        mgr->brush_sets[3]->name = "kept";
    }
    ASSERT_TRUE(folder.exists("/config/brushset03.cfgb"));
    {
        ScopedValue<bool> once(save_brush_text_once, true);
        PublishedBrushMgr mgr;
    }
    EXPECT_TRUE(folder.exists("/config/brushset03.cfg"));
    // A binary file left behind would win at the next start and hide the text just written, since
    // the text setting is off.
    EXPECT_FALSE(folder.exists("/config/brushset03.cfgb"));
    {
        PublishedBrushMgr mgr;
        EXPECT_EQ(mgr->brush_sets[3]->name, "kept");  // read from the text file
    }
    EXPECT_TRUE(folder.exists("/config/brushset03.cfgb"));  // the setting is still off
}

TEST(BrushFilesTest, SetCountTwelveReadsAndWritesSetsTenAndEleven) {
    SettingsFolder folder;
    // Twelve sets have the indexes 0 to 11, so brushset012.cfg lies just outside and is not
    // loaded.
    ScopedValue<int> count(params::brush_set_count, 12);
    ScopedValue<bool> text(params::save_brush_as_text, true);
    folder.write("/config/brushset010.cfg", set_text("ten", 10));
    folder.write("/config/brushset011.cfg", set_text("eleven", 11));
    folder.write("/config/brushset012.cfg", set_text("twelve", 12));
    {
        PublishedBrushMgr mgr;
        ASSERT_EQ(mgr->brush_sets.size(), 12);
        EXPECT_EQ(mgr->brush_sets[10]->name, "ten");
        EXPECT_EQ(mgr->brush_sets[11]->name, "eleven");
        // Files are numbered by position in the list, so swapping the last two sets swaps the
        // names held in files 010 and 011.
        mgr->move_brush_set_before(mgr->brush_sets[11], mgr->brush_sets[10]);
    }
    EXPECT_NE(folder.read("/config/brushset010.cfg").find("name=eleven"), std::string::npos);
    EXPECT_NE(folder.read("/config/brushset011.cfg").find("name=ten"), std::string::npos);
}

TEST(BrushFilesTest, OnlySampleSetZeroAndTheBrushSetFolderAreRead) {
    SettingsFolder folder;
    folder.write("/config/samplebs00.cfg", set_text("sample", 9));
    folder.write("/config/samplebs01.cfg", set_text("never", 9));
    folder.write("/brush_set/b.cfg", set_text("b", 9));
    folder.write("/brush_set/a.cfg", set_text("a", 9));
    folder.write("/brush_set/c.txt", set_text("not a set", 9));
    {
        PublishedBrushMgr mgr;
        // Sample file 00 comes first, then the .cfg files of brush_set by name, though b was
        // created before a. Sample file 01 and the .txt file are left out.
        EXPECT_EQ(set_names(mgr->sample_sets), (std::vector<std::string>{"sample", "a", "b"}));
        EXPECT_EQ(mgr->sample_sets[0]->brushes[0]->size(), 9.0);
        mgr->sample_sets[0]->name = "changed";
    }
    EXPECT_EQ(folder.read("/config/samplebs00.cfg"), set_text("sample", 9));  // never written
}

TEST(BrushFilesTest, DamagedFilesSpoilOnlyWhatTheyHold) {
    SettingsFolder folder;
    ScopedValue<bool> text(params::save_brush_as_text, true);
    // One bad value rejects the whole brush: brush[1] has n2=1x, so its valid n3=50 is dropped too
    // and n3 stays 20. Brush 0 still loads.
    folder.write("/config/brush.cfg", "brush[0].n2=100\r\nbrush[1].n2=1x\r\nbrush[1].n3=50\r\nbrush[2].n1=oops\r\n");
    // A comma is not accepted as the decimal sign, so slot 0 is rejected while slot 1 still loads.
    folder.write("/config/brushset00.cfg", "name=damaged\r\nbrush[0].n3=2,5\r\nbrush[1].n3=30\r\n");
    // Set 1 has no text file, so this binary one is tried although the text setting is on. It
    // fails as a whole, and the set keeps its defaults.
    folder.write("/config/brushset01.cfgb", "not a settings store at all");
    // Both recorders must exist before the manager, because errors are reported while it loads.
    TraceRecorder trace;
    MessageBoxRecorder boxes;
    PublishedBrushMgr mgr;
    EXPECT_EQ(mgr->tool_brushes[0]->param(2).as_unsigned, 100u);
    EXPECT_EQ(mgr->tool_brushes[1]->param(2).as_unsigned, 50u);  // as init made the eraser
    EXPECT_EQ(mgr->tool_brushes[1]->param(3).as_double, 20.0);
    EXPECT_EQ(mgr->tool_brushes[2]->size(), 5.0);
    EXPECT_EQ(mgr->brush_sets[0]->name, "damaged");
    EXPECT_EQ(mgr->brush_sets[0]->brushes[0]->param(3).as_double, 20.0);
    EXPECT_EQ(mgr->brush_sets[0]->brushes[1]->param(3).as_double, 30.0);
    EXPECT_EQ(mgr->brush_sets.size(), 10);
    EXPECT_EQ(mgr->brush_sets[1]->name, "");
    const std::string lines = trace.text();
    EXPECT_NE(lines.find("load brush error brush[1] " + folder.path("\\config\\brush.cfg")), std::string::npos);
    EXPECT_NE(lines.find("load brush error brush[2] "), std::string::npos);
    EXPECT_NE(lines.find("load brush error brush[0] " + folder.path("\\config\\brushset00.cfg")), std::string::npos);
    EXPECT_NE(lines.find("load brush set error " + folder.path("\\config\\brushset01.cfgb")), std::string::npos);
    // Four load errors are traced, but the user sees a single message box.
    EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace
