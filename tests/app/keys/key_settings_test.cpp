// The modifier-click panel and the key-settings window offscreen, against the real tool data,
// key-binding tables, command table and settings.
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/panels/tool/modifier_click_panel.h"
#include "app/core/key_tables.h"
#include "app/keys/key_settings_window.h"
#include "app/app_fixture.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tools/key_data.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"

namespace key_settings_test {

using namespace paint;

// Windows virtual-key codes, the numbering that key_down takes and that indexes the second level
// of the record tables.
constexpr int kF5 = 0x74, kCtrl = 17, kShift = 16, kAlt = 18, kSpace = 32;

// Each test gets its own started application. The interface scale and the language are globals
// that outlive the fixture, so the destructor puts them back for the tests that follow.
class KeySettingsTest : public testing::Test {
protected:
    KeySettingsTest() { fixture.start(); }
    ~KeySettingsTest() override
    {
        params::gui_scale = 100;
        ui_language_japanese = 1;
    }

    // Looks the entry up afresh on each call, which matters after a restart of the application;
    // the result is the live entry, so a test can also write through it.
    static c_key_data* entry(const char* keys) { return get_tool_data()->find_key_data(keys, TOOL_NONE, 0); }
    // Returns the address of the application's own record. Comparing it with form.binding shows
    // that the form edits that record and not a copy.
    c_key_cmd2* record(int table, int key) { return fixture.app->keys.lists[table][key]; }
    static std::string title(const QKeyForm& form) { return form.windowTitle().toStdString(); }

    AppFixture fixture;
};

TEST_F(KeySettingsTest, TheModifierPanelAppliesTheStoredOrDefaultChoices)
{
    Key1Ctrl panel;
    // Tool ids in the panel's row order, parallel to keys: row 0 is "ctrl" with 36, row 4 is
    // "muhenkan" with 11.
    const int expected[] = {36, 37, 11, 10, 11};
    const char* keys[] = {"ctrl", "ctrl alt", "alt", "alt space", "muhenkan"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entry(keys[i])->temp_tool, expected[i]) << keys[i];
        EXPECT_EQ(panel.lists[i]->items->id_at(panel.lists[i]->currentIndex()), expected[i]);
    }
    EXPECT_EQ(panel.labels[4]->text().toStdString(), "無変換");
    EXPECT_EQ(panel.lists[4]->currentText().toStdString(), "スポイト");

    // "なし" on the alt row.
    panel.lists[2]->setCurrentIndex(0);
    // One choice has to reach two places: the live tool data and the stored setting.
    EXPECT_EQ(entry("alt")->temp_tool, 0);
    EXPECT_EQ(config_get_int(get_main_config(), "alt_click1", -1), 0);

    // A stored 0 leaves the tool data as it is; so does an id the list does not have.
    entry("alt")->temp_tool = 18;
    config_set_int(get_main_config(), "ctrl_click1", 999);
    // Building a panel is what applies the stored values, so a second one is built after the
    // settings changed. By now alt_click1 holds the 0 stored above, and the 18 written by hand
    // must survive.
    Key1Ctrl again;
    EXPECT_EQ(entry("alt")->temp_tool, 18);
    EXPECT_EQ(again.lists[2]->currentIndex(), 0);
    EXPECT_EQ(again.lists[0]->currentIndex(), 0);

    // A damaged value is read as the default.
    fixture.stop();
    // The file is written between stop and start, so that the new start reads the damaged text.
    fixture.write("config/kv.cfg", "ctrl_click1=abc\r\n");
    fixture.start();
    Key1Ctrl damaged;
    EXPECT_EQ(entry("ctrl")->temp_tool, 36);
}

TEST_F(KeySettingsTest, TheModifierPanelLaysOutItsRowsAtTheScale)
{
    Key1Ctrl panel;
    panel.resize(200, 200);
    panel.on_gui_scale(150);
    // The list takes the width the label leaves, 200 - 82 = 118, and the last row starts at 2 + 30
    // * 4 = 122.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel.labels[i]->geometry(), QRect(0, 2 + 30 * i, 82, 30));
        EXPECT_EQ(panel.lists[i]->geometry(), QRect(82, 2 + 30 * i, 118, 30));
    }
}

TEST_F(KeySettingsTest, AKeyShowsItsRecordFromTheTableTheDispatchUses)
{
    QKeyForm form;
    EXPECT_EQ(title(form), "キー設定2 設定するキーを押してください");
    // Filled in before the key press, because the form loads its boxes from the record when the
    // key goes down.
    record(kCtrlTable, kF5)->active = true;
    record(kCtrlTable, kF5)->use_tool = true;
    record(kCtrlTable, kF5)->tool = TOOL_BUCKET;

    form.key_down(kCtrl);
    form.key_down(kF5);
    EXPECT_EQ(title(form), "ctrl + F5");
    EXPECT_EQ(form.binding, record(kCtrlTable, kF5));
    EXPECT_TRUE(form.effective_box->isChecked());
    EXPECT_TRUE(form.tool_part->check->isChecked());
    EXPECT_EQ(form.tool_part->preview->text, tool_display_name(TOOL_BUCKET));
    // With Ctrl released the same key selects the record of another table, which was left
    // inactive, so the box must clear again.
    form.key_up(kCtrl);
    form.key_down(kF5);
    EXPECT_EQ(form.binding, record(kNoModifierTable, kF5));
    EXPECT_EQ(title(form), "F5");
    EXPECT_FALSE(form.effective_box->isChecked());

    // Ctrl and Shift together: the shift table, whose record the dispatch fires.
    form.key_down(kCtrl);
    form.key_down(kShift);
    form.key_down('A');
    EXPECT_EQ(form.binding, record(kShiftTable, 'A'));
    EXPECT_EQ(title(form), "shift + A");
    // Ctrl and Shift are still held here, so this also checks that the alt table goes before both
    // of the others.
    form.key_down(kAlt);
    form.key_down('A');
    EXPECT_EQ(form.binding, record(kAltTable, 'A'));
    form.key_up(kAlt);
    form.key_up(kShift);
    form.key_up(kCtrl);

    // Space and the modifiers select nothing and re-show the title of the last key.
    c_key_cmd2* before = form.binding;
    // A marker text: the title can only match below if the key press really writes it again.
    form.setWindowTitle("x");
    form.key_down(kSpace);
    EXPECT_EQ(form.binding, before);
    // The prefix belongs to the moment A was selected; Alt has been released since.
    EXPECT_EQ(title(form), "alt + A");

    // Above 255: a name, and nothing to edit.
    form.key_down(0x1234);
    EXPECT_EQ(form.binding, nullptr);
    // With no record bound, the clicks must do nothing to any record and not follow the null
    // pointer. The box itself still toggles.
    form.color_part->update_button->click();
    form.effective_box->click();
    EXPECT_TRUE(form.effective_box->isChecked());
}

TEST_F(KeySettingsTest, AModifierBeforeAnyKeyTitlesOnlyThePrefix)
{
    QKeyForm form;
    form.key_down(kCtrl);
    EXPECT_EQ(title(form), "ctrl + ");
    EXPECT_EQ(form.label->text().toStdString(), "ctrl + ");
    EXPECT_EQ(form.binding, nullptr);
}

TEST_F(KeySettingsTest, KeyNamesAndTheCommandOfTheKey)
{
    const std::pair<int, const char*> names[] = {{'A', "A"}, {0xBB, ";"}, {0x09, "Tab;"}, {0x6A, "*"},
                                                 {0x6D, "-"}, {0x60, "num0"}, {0x7B, "F12"}, {0xE2, "\\"}};
    for (const auto& [key, name] : names)
        EXPECT_EQ(key_form_key_name(key), name) << key;
    // Key names are in the program's code page, so the arrow is converted from UTF-8 before
    // comparing.
    EXPECT_EQ(key_form_key_name(0x25), kvplatform::utf8_to_cp932("←"));

    QKeyForm form;
    // Ctrl+Z undoes in the command table; F5 alone names nothing.
    form.key_down(kCtrl);
    form.key_down('Z');
    const std::string command = command_name_for_key('Z', true, false, false);
    // An empty name would let the label check below pass without showing any command.
    ASSERT_FALSE(command.empty());
    EXPECT_EQ(form.label->text(), from_program("ctrl + Z " + command));
    form.key_up(kCtrl);
    form.key_down(kF5);
    EXPECT_EQ(form.label->text(), from_program("F5 " + command_name_for_key(kF5, false, false, false)));
    // Searches for the first letter without a command instead of assuming one. The loop stops at
    // Z, and the assertion after it catches the case where Z has a command too.
    int free_key = 'A';
    while (!command_name_for_key(free_key, false, false, false).empty() && free_key < 'Z')
        ++free_key;
    ASSERT_TRUE(command_name_for_key(free_key, false, false, false).empty());
    form.key_down(free_key);
    // The label is the key name, a space and the command, so an empty command leaves the trailing
    // space.
    EXPECT_EQ(form.label->text().toStdString(), std::string(1, char(free_key)) + " ");
}

TEST_F(KeySettingsTest, UpdateButtonsAndBoxesEditTheRecordInPlace)
{
    QKeyForm form;
    form.key_down('Q');
    c_key_cmd2* b = record(kNoModifierTable, 'Q');
    ASSERT_EQ(form.binding, b);
    // The record must start inactive, or the click below could not show that updating a part also
    // activates the whole record.
    ASSERT_FALSE(b->active);

    set_select_color_rgb(Rgb{10, 20, 30});
    form.color_part->update_button->click();
    EXPECT_TRUE(b->active && b->use_color);
    EXPECT_TRUE(form.effective_box->isChecked());
    EXPECT_TRUE(form.color_part->check->isChecked());
    EXPECT_EQ(b->color[0], 10);
    EXPECT_EQ(b->color[2], 30);
    EXPECT_EQ(form.color_part->preview->rgb[1], 20);

    form.brush_part->update_button->click();
    EXPECT_TRUE(b->use_brush);
    EXPECT_FALSE(b->brush_text.empty());

    // No picture: the layer button stores nothing.
    form.layer_part->update_button->click();
    EXPECT_FALSE(b->use_layer);

    // The button copies the application's current tool, so the tool is set first.
    fixture.app->set_tool(TOOL_LASSO);
    form.tool_part->update_button->click();
    EXPECT_EQ(b->tool, TOOL_LASSO);
    // ">" opens the menu without blocking; its one entry sets the ruler move.
    form.tool_part->select_button->click();
    EXPECT_TRUE(form.tool_part->menu.isVisible());
    ASSERT_EQ(form.tool_part->menu.actions().size(), 1);
    EXPECT_EQ(form.tool_part->menu.actions()[0]->text().toStdString(), "定規 移動");
    form.tool_part->menu.actions()[0]->trigger();
    form.tool_part->menu.hide();
    EXPECT_EQ(b->tool, TOOL_RULER_MOVE);
    EXPECT_EQ(form.tool_part->preview->text, kvplatform::utf8_to_cp932("定規 移動"));

    // Each click toggles. The first two boxes go from off to on, while the tool box and the
    // effective box were switched on by the update buttons and go off.
    form.temp_box->click();
    form.prior_box->click();
    form.tool_part->check->click();
    form.effective_box->click();
    EXPECT_TRUE(b->temp && b->prior);
    EXPECT_FALSE(b->use_tool);
    EXPECT_FALSE(b->active);
}

TEST_F(KeySettingsTest, TheWindowKeepsItsPlaceOnAMoveOnly)
{
    c_config_file* layout = get_layout_config();
    ASSERT_NE(layout, nullptr);
    // Stored before the form is built, since the constructor reads the place from this file.
    layout->set_string("key_form.top2", "x");
    QKeyForm form;
    EXPECT_EQ(form.geometry(), QRect(10, 40, 250, 180)) << "a damaged value is read as the default";
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.resize(300, 200);
    EXPECT_EQ(layout->get_int("key_form.width2", -1), -1);
    form.move(50, 60);
    // Delivers the events still queued before the window is shown.
    QApplication::sendPostedEvents();
    form.show();
    QApplication::processEvents();
    // For the position only the presence of a value is checked. The width of 300 shows that a move
    // stores the size along with it.
    EXPECT_NE(layout->get_int("key_form.left2", -1), -1);
    EXPECT_NE(layout->get_int("key_form.top2", -1), -1);
    EXPECT_EQ(layout->get_int("key_form.width2", -1), 300);
}

TEST_F(KeySettingsTest, TheLayoutTruncatesEachProduct)
{
    // Set before the form is built, so that its layout uses this scale from the start.
    params::gui_scale = 150;
    QKeyForm form;
    form.show();
    QApplication::processEvents();
    // 10 x 1.5 = 15, 30 x 1.5 = 45, 200 x 1.5 = 300, 25 x 1.5 = 37.
    EXPECT_EQ(form.tool_part->geometry(), QRect(15, 15 + 6 * 45, 300, 37));
    EXPECT_EQ(form.temp_box->geometry(), QRect(90, 60, 150, 30));
    // Measured within the part, not the window: 300 - 120 = 180 from the part's left edge.
    EXPECT_EQ(form.tool_part->select_button->geometry(), QRect(300 - 120, 0, 60, 37));
}

TEST_F(KeySettingsTest, TheCommandOpensOneWindowAndKeysReachIt)
{
    fixture.app->show_key_form();
    QKeyForm* form = fixture.app->key_form.get();
    ASSERT_NE(form, nullptr);
    // A second call while the window exists must keep the same object rather than replace it.
    fixture.app->show_key_form();
    EXPECT_EQ(fixture.app->key_form.get(), form);
    // A real Qt key event, so the translation from Qt::Key_F5 to the virtual-key code 0x74 is
    // covered as well.
    QTest::keyClick(form, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(form->last_key, kF5);
    EXPECT_EQ(title(*form), "F5");
}

}  // namespace key_settings_test
