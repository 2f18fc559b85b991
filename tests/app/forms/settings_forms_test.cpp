// The configuration menu's forms: what each shows, what OK writes, that Cancel writes nothing,
// and the settings editor with its embedded choices; files checked with independent readers.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/form_answers.h"
#include "app/window/main_window.h"
#include "app/window/config_forms.h"
#include "app/forms/settings_editor.h"
#include "app/window/window_manager.h"
#include "common/program_output.h"
#include "core/cslider.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"

namespace settings_forms_test {

using namespace paint;

// Runs the python program with the file's path; its trimmed output.
std::string python_says(const std::string& program, const std::string& file)
{
    // The status starts at -1, which stands for a program that did not finish. A script that ends
    // with an error prints its traceback to the other channel, so its output is empty and the
    // caller's comparison fails.
    int status = -1;
    const QString said = program_output("python3", {"-c", QString::fromStdString(program), QString::fromStdString(file)},
                                        QProcess::SeparateChannels, &status);
    EXPECT_NE(status, -1) << "python3 did not end";
    return said.toStdString();
}

class SettingsFormsTest : public testing::Test {
protected:
    SettingsFormsTest() { fixture.start(); }
    // The runners set in these tests refer to their locals, so the last one is removed before the
    // fixture goes down.
    ~SettingsFormsTest() override { set_dialog_runner(nullptr); }

    bool stored(const std::string& key) { return get_layout_config()->find(key + ".left") != nullptr; }

    AppFixture fixture;
};

// Sets known values, changes the fields of each form, cancels, and compares. The values differ
// from what the runner enters (12 against 30, 5 against 77), so anything written would show.
TEST_F(SettingsFormsTest, CancelWritesNothing)
{
    TKovralForm* window = fixture.app->ui_mgr->new_main_form(-1);
    params::brush_set_count = 12;
    params::dialog_option_30022 = true;
    params::tablet_value_30011 = 5;
    layer_opacity_display = 0;
    // This flag is taken as found; toggling its box gives the opposite, so either starting state
    // works.
    const bool fold = window->docks[0]->auto_fold;
    int runs = 0;
    // Every field changed before Cancel.
    set_dialog_runner([&](CLayoutDialog& dialog) {
        ++runs;
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            box->toggle();
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            edit->setText("77");
        // The program's widgets carry no meta-object of their own: found by their C++ type.
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            // Tried on each child widget, since findChildren can filter only by types that have a
            // meta-object.
            if (auto* slider = dynamic_cast<CSlider*>(widget))
                slider->set_value(30);
            // Entry 1 stands for another value than the 0 set above, so a write despite Cancel
            // would be seen.
            if (auto* select = dynamic_cast<kv::EditSelectInt*>(widget))
                select->setCurrentIndex(1);
        }
        dialog.cancel_clicked();
        return dialog.result();
    });
    // The fold form needs a window and is wrapped in a lambda; the others are plain functions and
    // fit as they are.
    const std::function<void()> forms[] = {run_config_layer_form, run_config_brush_set_form, run_config_tablet_form,
                                           [&] { run_config_tool_window_fold_form(window); }, run_config_ime_form};
    for (const auto& run : forms)
        run();
    // Shows that each form really opened. Without it, the checks below would also pass if nothing
    // had run.
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(params::brush_set_count, 12);
    EXPECT_TRUE(params::dialog_option_30022);
    EXPECT_EQ(params::tablet_value_30011, 5);
    EXPECT_EQ(layer_opacity_display, 0);
    EXPECT_EQ(window->docks[0]->auto_fold, fold);
    for (const char* key : {"config_brush_set_form", "config_ime_form", "config_tablet_form", "config_tool_window_fold"})
        EXPECT_FALSE(stored(key)) << key;
}

TEST_F(SettingsFormsTest, BrushSetSliderShowsWholeNumbersAndWritesOne)
{
    params::brush_set_count = 15;
    set_dialog_runner(answer_form<c_config_brush_set_form>([](c_config_brush_set_form& form) {
        EXPECT_EQ(form.slider->value, 15);
        EXPECT_EQ(form.slider->minimum, 10);
        EXPECT_EQ(form.slider->maximum, 40);
        // The slider can show one decimal. Here that is off, and the caption must contain no
        // point.
        EXPECT_EQ(form.slider->one_decimal, 0);
        EXPECT_FALSE(form.slider->caption_text().contains('.'));
        // The slider takes a fraction, but the parameter gets 23: the fraction is cut off, as
        // rounding would give 24.
        form.slider->set_value(23.7);
        return true;
    }));
    run_config_brush_set_form();
    EXPECT_EQ(params::brush_set_count, 23);
    EXPECT_TRUE(stored("config_brush_set_form"));
}

// Edits 0, 1 and 2 belong to values 30011, 30012 and 30013. They are given one text that is no
// number, one normal value and one that is too large.
TEST_F(SettingsFormsTest, TabletAndImeFormsWriteTheirFields)
{
    params::tablet_option_30005 = true;
    params::tablet_option_30010 = false;
    // A negative value is valid here and must be shown with its sign.
    params::tablet_value_30012 = -40;
    set_dialog_runner(answer_form<c_config_tablet_form>([](c_config_tablet_form& form) {
        EXPECT_EQ(form.screen_edits[1]->text().toStdString(), "-40");
        EXPECT_TRUE(form.use_tablet_coord->isChecked());
        form.screen_edits[0]->setText("abc");
        form.screen_edits[1]->setText("1920");
        form.screen_edits[2]->setText("99999999");
        form.specify_screen->setChecked(true);
        form.use_tablet_coord->setChecked(false);
        return true;
    }));
    run_config_tablet_form();
    // "abc" reads as 0, 1920 passes unchanged, and 99999999 is held at the upper limit of 60000.
    EXPECT_EQ(params::tablet_value_30011, 0);
    EXPECT_EQ(params::tablet_value_30012, 1920);
    EXPECT_EQ(params::tablet_value_30013, 60000);
    // The two boxes are switched in opposite directions, so swapped or fixed values would be
    // noticed.
    EXPECT_TRUE(params::tablet_option_30010);
    EXPECT_FALSE(params::tablet_option_30005);

    params::dialog_ime_on = false;
    params::dialog_option_30023 = true;
    set_dialog_runner(answer_form<c_config_ime_form>([](c_config_ime_form& form) {
        // Box 3 must open checked from its setting. Boxes 0 and 3 then change in opposite
        // directions, which ties each to its own parameter.
        EXPECT_TRUE(form.boxes[3]->isChecked());
        form.boxes[0]->setChecked(true);
        form.boxes[3]->setChecked(false);
        return true;
    }));
    run_config_ime_form();
    EXPECT_TRUE(params::dialog_ime_on);
    EXPECT_FALSE(params::dialog_option_30023);
}

TEST_F(SettingsFormsTest, TheTabletFormsTitleFollowsThePointer)
{
    // Being built is enough: the form's timer runs without the form being shown.
    c_config_tablet_form form;
    QCursor::setPos(1024, 768);
    QElapsedTimer clock;
    clock.start();
    // The title changes on a timer tick, so the loop must let events run, which qWait does. Two
    // seconds leave room for about 40 ticks of 50 ms, and the loop ends as soon as the text is
    // right.
    while (form.windowTitle() != "1024,768" && clock.elapsed() < 2000)
        QTest::qWait(10);
    EXPECT_EQ(form.windowTitle().toStdString(), "1024,768");
    EXPECT_EQ(form.timer.interval(), 50);
}

TEST_F(SettingsFormsTest, FoldFormListsTheDocksAndItsFlagReachesTheSettingsFile)
{
    TKovralForm* window = fixture.app->ui_mgr->new_main_form(-1);
    // Gives at least one dock that must show an unchecked box, so a form that checks every box
    // fails.
    window->find_dock("color_panel")->auto_fold = false;
    set_dialog_runner(answer_form<c_config_tool_window_fold>([&](c_config_tool_window_fold& form) {
        EXPECT_EQ(form.geometry(), QRect(100, 100, 200, 800));
        // The boxes follow the order of the docks, so the same index is used for both below.
        EXPECT_EQ(static_cast<int>(form.boxes.size()), window->docks.size());
        for (int i = 0; i < window->docks.size(); ++i) {
            EXPECT_EQ(form.boxes[static_cast<size_t>(i)]->text(), window->docks[i]->title);
            EXPECT_EQ(form.boxes[static_cast<size_t>(i)]->isChecked(), window->docks[i]->auto_fold);
        }
        // Found through the dock it belongs to, which does not depend on the order or on the
        // title's language.
        for (auto* box : form.boxes)
            if (box->dock->name == "brush_panel")
                box->setChecked(false);
        return true;
    }));
    run_config_tool_window_fold_form(window);
    EXPECT_FALSE(window->find_dock("brush_panel")->auto_fold);
    // OK changes the dock in memory; this call brings the flag into the file read next.
    window->save_settings();
    // Key names keep their case and are percent-decoded, as the brackets may be stored in coded
    // form. The raw parser is needed so that '%' is not taken as a substitution. A missing key
    // ends the script without output.
    EXPECT_EQ(python_says("import configparser, sys, urllib.parse\n"
                          "c = configparser.RawConfigParser(); c.optionxform = str; c.read(sys.argv[1])\n"
                          "print(next(v for s in c.sections() for k, v in c.items(s)"
                          " if urllib.parse.unquote(k) == 'brush_panel[0].auto_fold'))\n",
                          fixture.native("qkv2b.ini")),
              "false");
}

TEST_F(SettingsFormsTest, SettingsEditorChoicesKeepOrWriteTheirValue)
{
    int setting = 7;  // matches neither item
    // The form made below becomes the editor's parent, and Qt then deletes the editor with it, so
    // it must not be deleted here as well.
    auto* editor = new kv::KVEdit;
    editor->add_text("value ");
    editor->add_select_int("a", 0, "b", 1, &setting);
    ASSERT_EQ(editor->selects.size(), 1u);
    // With a value that fits neither item the choice shows the first one. OK on an untouched
    // choice must still leave the 7 and not write the 0 on display.
    EXPECT_EQ(editor->selects[0]->currentIndex(), 0);
    // The embedded choice takes one position in the text and is read as '?': six characters of
    // "value " and one more make seven.
    EXPECT_EQ(kvedit::range_text(editor->editor(), 0, 7).toStdString(), "value ?");
    c_config_edit form(editor);
    set_dialog_runner([](CLayoutDialog& dialog) {
        dialog.ok_clicked();
        return dialog.result();
    });
    EXPECT_EQ(form.run_modal(), 1);
    EXPECT_EQ(setting, 7);
    EXPECT_EQ(editor->parentWidget(), &form);
    // A margin of 20 on every side: the editor ends 20 before the OK button and 20 above the lower
    // edge.
    EXPECT_EQ(editor->geometry(), QRect(20, 20, form.ok_button->x() - 40, form.height() - 40));

    // The program's one editor: the layer opacity shown as whole numbers, written at exit.
    layer_opacity_display = 0;
    set_dialog_runner(answer_form<c_config_edit>([](c_config_edit& form) {
        EXPECT_EQ(kvedit::range_text(form.editor->editor(), 0, 11), QString::fromUtf8("レイヤー透明度表示 ?"));
        EXPECT_EQ(form.editor->selects[0]->itemText(1), QString::fromUtf8("整数"));
        // Unlike the untouched choice above, a picked one must write its value on OK.
        form.editor->selects[0]->setCurrentIndex(1);
        return true;
    }));
    run_config_layer_form();
    EXPECT_EQ(layer_opacity_display, 1);
    // Stopping the application writes the configuration, so the file can be read only after this.
    fixture.stop();
    // Reads the file without the program's own parser. A missing key raises an error, which leaves
    // the output empty and fails the comparison.
    EXPECT_EQ(python_says("import sys\n"
                          "d = dict(l.split('=', 1) for l in open(sys.argv[1], encoding='latin-1').read().splitlines()"
                          " if '=' in l)\n"
                          "print(d['layer_opacity_display'])\n",
                          fixture.native("config/config2.cfg")),
              "1");
}

}  // namespace settings_forms_test
