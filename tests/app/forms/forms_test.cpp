// The picture and brush forms and their launchers: what each shows, what OK writes back and
// Cancel leaves alone, the web form's live sizes, the canvas-size placement, the geometry each
// keeps, and the renames recorded as one undo step under their command.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "app/app_fixture.h"
#include "app/base/app_text.h"
#include "app/core/dialog_launchers.h"
#include "app/form_answers.h"
#include "app/forms/name_forms.h"
#include "app/forms/picture_size_forms.h"
#include "app/forms/save_dialogs.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_set.h"
#include "paint/color/color_mgr.h"
#include "paint/formats/psd_names.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "platform/cp932.h"

namespace {

using namespace paint;

// The literals here are UTF-8 while names and keys in the program are code page 932 bytes, so
// expected values are converted before they are compared.
std::string sjis(const char* utf8)
{
    return kvplatform::utf8_to_cp932(utf8);
}

class FormsTest : public testing::Test {
protected:
    FormsTest()
    {
        fixture.start();
        pic = fixture.app->new_picture(1000, 600, 72, "");
    }
    // Many tests set a runner without the scoped guard, with lambdas that refer to their locals.
    // It is cleared here, while the application still exists.
    ~FormsTest() override { set_dialog_runner(nullptr); }

    c_app0& app() { return *fixture.app; }
    // Looks for the left edge alone as the sign that a form's place was written.
    bool stored(const std::string& key) { return get_layout_config()->find(key + ".left") != nullptr; }

    AppFixture fixture;
    Pic* pic = nullptr;
};

// A tool text that matches no entry shows as no choice (-1), and OK without a new choice must
// leave it as it was instead of blanking it. The second half runs the same path with a known key,
// which selects entry 7 and also survives OK.
TEST_F(FormsTest, BrushSetKeepsAnUnknownToolKey)
{
    c_brush_set set(0);
    set.name = sjis("ペン");
    set.tool = "brush";   // the English text is no key
    int index = 0;
    QString shown;
    const scoped_dialog_runner runner(answer_form<c_brush_set_form>([&](c_brush_set_form& form) {
        // The values are noted here and checked after the run; the same runner serves the second
        // run and overwrites them.
        index = form.tool_list->currentIndex();
        shown = form.name_edit->text();
        form.name_edit->setText("線画");
        return true;
    }));
    EXPECT_EQ(run_brush_set_form(&set), 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(shown, "ペン");
    EXPECT_EQ(set.tool, "brush");
    EXPECT_EQ(set.name, sjis("線画"));

    set.tool = sjis("バケツ");
    run_brush_set_form(&set);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(set.tool, sjis("バケツ"));
}

TEST_F(FormsTest, ToolListShowsTheLanguageAndStoresTheJapaneseKey)
{
    const unsigned char language = ui_language_japanese;
    // The flag matters while the form is built, since that is when the list gets its texts. It is
    // restored at once, so the run below happens in the former language with English entries still
    // showing.
    ui_language_japanese = 0;
    c_brush_set_form form;
    ui_language_japanese = language;
    ASSERT_EQ(form.tool_list->count(), 8);
    EXPECT_EQ(form.tool_list->itemText(1), "brush");
    EXPECT_EQ(form.tool_list->itemText(7), "bucket");
    c_brush_set set(0);
    set.tool = sjis("なし");
    const scoped_dialog_runner runner(answer_form<c_brush_set_form>([](c_brush_set_form& f) {
        f.tool_list->setCurrentIndex(1);
        return true;
    }));
    // Runs this local form, not the application's own. Entry 1 reads "brush" but must be stored as
    // the Japanese key, so that a brush set does not depend on the language it was edited in.
    EXPECT_EQ(form.run(&set), 1);
    EXPECT_EQ(set.tool, sjis("ブラシ"));
}

TEST_F(FormsTest, CustomBrushOffersTheLayersFromTheTopAndTheSelectColour)
{
    // A folder takes two places in the stack: its end at 1 and the folder itself at 2. The layer
    // added at 2 goes between them and pushes the folder up to 3.
    Layer* folder_end = pic->new_folder(1);
    ASSERT_NE(folder_end, nullptr);
    pic->layer_at(2)->name = "Folder";
    Layer* inner = pic->new_layer(2);
    inner->name = sjis("線画");
    set_select_color_rgb(Rgb{255, 128, 0});
    c_custom_brush brush;
    // Neither this layer name nor the colour below is among the entries offered. Both must still
    // show as the current text, so that opening the form does not lose them.
    brush.set_layer_text("Lines");
    brush.set_color_text("1,2,3");
    brush.set_tool_text(sjis("消しゴム"));
    QStringList layers;
    const scoped_dialog_runner runner(answer_form<c_custom_brush_form>([&](c_custom_brush_form& form) {
        for (int i = 0; i < form.layer_list->count(); ++i)
            layers << form.layer_list->itemText(i);
        // The name shown is the launcher's second argument; the brush itself was given none.
        EXPECT_EQ(form.name_edit->text(), "given");
        EXPECT_EQ(form.tool_list->currentIndex(), 2);
        EXPECT_EQ(form.layer_list->currentText(), "Lines");
        // The list offers just the select colour, while the edit text still holds the brush's own.
        EXPECT_EQ(form.color_list->count(), 1);
        EXPECT_EQ(form.color_list->itemText(0), "255,128,0");
        EXPECT_EQ(form.color_list->currentText(), "1,2,3");
        form.color_list->setCurrentIndex(0);
        // Entry 1 counts from the top of the stack, which makes it the layer inside the folder.
        form.layer_list->setCurrentIndex(1);
        form.tool_list->setCurrentIndex(3);
        form.name_edit->setText("ink");
        return true;
    }));
    EXPECT_EQ(run_custom_brush_form(&brush, "given"), 1);
    // Three entries for four places in the stack: the folder's end is left out, and the rest run
    // from top to bottom.
    EXPECT_EQ(layers, QStringList({"Folder", "線画", "レイヤー1"}));
    EXPECT_EQ(brush.name_text(), "ink");
    EXPECT_EQ(brush.layer_text(), sjis("線画"));
    EXPECT_EQ(brush.color_text(), "255,128,0");
    EXPECT_EQ(brush.tool_text(), sjis("選択ブラシ"));
}

// The three fields follow one another by the picture's 1000 by 600. A typed width of 50 gives a
// scale of 50 / 1000 = 5 percent and a height of 600 * 0.05 = 30.
TEST_F(FormsTest, WebFormSizesFollowTheTypedWidthAndThePickedScale)
{
    c_save_web_form form;
    QString after_typing, scale_after_typing, bad_typing;
    set_dialog_runner(answer_form<c_save_web_form>([&](c_save_web_form& f) {
        EXPECT_EQ(f.width_edit->text(), "1000");
        EXPECT_EQ(f.scale_box->currentText(), "100");
        f.width_edit->clear();
        // Sent as keys because Qt reports textEdited for typing but not for setText.
        QTest::keyClicks(f.width_edit, "50");
        after_typing = f.height_edit->text();
        scale_after_typing = f.scale_box->currentText();
        f.height_edit->clear();   // a cleared field changes nothing else
        // A lone minus sign is no number, so the width must stay at the 50 typed before.
        QTest::keyClicks(f.height_edit, "-");
        bad_typing = f.width_edit->text();
        f.scale_box->setCurrentIndex(f.scale_box->findText("33.3"));
        return true;
    }));
    EXPECT_EQ(form.run(pic), 1);
    EXPECT_EQ(after_typing, "30");
    EXPECT_EQ(scale_after_typing, "5");
    EXPECT_EQ(bad_typing, "50");
    EXPECT_EQ(form.width, 333);
    // 33.3 percent of 600 is 199.8, and the fraction is cut off, not rounded.
    EXPECT_EQ(form.height, 199);
    // Picking the same preset again next time still sets the sizes.
    set_dialog_runner(answer_form<c_save_web_form>([&](c_save_web_form& f) {
        f.scale_box->setCurrentIndex(f.scale_box->findText("50"));
        return true;
    }));
    EXPECT_EQ(form.run(pic), 1);
    // Half of the picture's size, not of the 333 by 199 that the first run left in the form.
    EXPECT_EQ(form.width, 500);
    EXPECT_EQ(form.height, 300);
}

TEST_F(FormsTest, CanvasSizeFormPlacesItsFieldsAndKeepsWhatWasTyped)
{
    c_canvas_size_form& form = *app().canvas_size_form;
    // Called directly, so the layout is computed for a known size whatever the window has. The
    // middle column at 135 is halfway between 20 and 250, and the button ends 10 short of the
    // right edge: 390 + 100 + 10 = 500.
    form.on_resize(500, 180);
    const struct {
        QWidget* label;
        QWidget* edit;
        QPoint label_at, edit_at;
    } places[] = {
        {form.left_label, form.left_edit, {20, 75}, {20, 95}},
        {form.right_label, form.right_edit, {250, 75}, {250, 95}},
        {form.top_label, form.top_edit, {135, 20}, {135, 40}},
        {form.bottom_label, form.bottom_edit, {135, 130}, {135, 150}},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.label->geometry(), QRect(p.label_at, QSize(100, 20)));
        // Each edit starts 20 below its label, which is the label's height, so the two touch
        // without overlapping.
        EXPECT_EQ(p.edit->geometry(), QRect(p.edit_at, QSize(100, 20)));
    }
    EXPECT_EQ(form.ok_button->geometry(), QRect(390, 10, 100, 20));

    QString shown;
    set_dialog_runner(answer_form<c_canvas_size_form>([&](c_canvas_size_form& f) {
        shown = f.left_edit->text();
        f.left_edit->setText("12");
        // Text that is no number counts as a margin of 0 and does not stop OK.
        f.bottom_edit->setText("x");
        return true;
    }));
    EXPECT_EQ(form.run_modal(), 1);
    EXPECT_EQ(shown, "0");
    EXPECT_EQ(form.add_left, 12);
    EXPECT_EQ(form.add_bottom, 0);
    // The same form is run again: it opens with the 12 from the last OK, not reset to 0.
    EXPECT_EQ(form.run_modal(), 1);
    EXPECT_EQ(shown, "12");
}

// Each form is run twice, Cancel first and OK second. The order matters, because a key once
// written stays in the layout and would hide whether Cancel wrote it.
TEST_F(FormsTest, NewImageFormStoresItsPlaceAlsoWhenCancelledTheOthersOnlyOnOk)
{
    c_brush_set set(0);
    c_custom_brush brush;
    AlphaChannel* channel = pic->new_alpha_channel();
    const struct {
        const char* key;
        std::function<void()> run;
    } forms[] = {
        {"new_image_dialog", [&] { app().new_picture_dialog(); }},
        {"canvas_size_form", [&] { app().change_canvas_size(pic); }},
        {"select_expand_form", [&] { app().expand_selection_dialog(); }},
        {"brush_set_form", [&] { run_brush_set_form(&set); }},
        {"custom_brush_form", [&] { run_custom_brush_form(&brush, ""); }},
        {"layer_option_form", [&] { edit_layer_name(pic->current_layer()); }},
        {"channel_option_form", [&] { run_channel_option_form(pic, channel); }},
        {"save_web_form", [&] { c_save_web_form().run(pic); }},
    };
    bool ok = false;
    // Takes the common base class, as the forms in the table differ in type. The flag is captured
    // by reference and switches the button between runs.
    set_dialog_runner([&](CLayoutDialog& d) {
        // Cleared first, so the value returned comes from this click and not from an earlier run
        // of the same form.
        d.setResult(0);
        if (ok)
            d.ok_clicked();
        else
            d.cancel_clicked();
        return d.result();
    });
    // The selection dialog is opened without a picture argument, so the current one has to be set.
    set_current_pic(pic);
    for (const auto& f : forms) {
        ok = false;
        f.run();
        // After Cancel the new-image form is the one exception that has its place stored.
        EXPECT_EQ(stored(f.key), std::string(f.key) == "new_image_dialog") << f.key;
        ok = true;
        f.run();
        EXPECT_TRUE(stored(f.key)) << f.key;
    }
}

// Three runs: OK at (300, 250) stores the place, Cancel after a move to (40, 60) must not, and the
// third shows where the form opens next.
TEST_F(FormsTest, MovedThenCancelledFormOpensWhereItWasBefore)
{
    c_brush_set set(0);
    QRect at_start;
    bool ok = true;
    QPoint move_to(300, 250);
    set_dialog_runner(answer_form<c_brush_set_form>([&](c_brush_set_form& f) {
        // Read before the move and overwritten by each run, so the final check sees the opening
        // place of the third.
        at_start = f.geometry();
        f.move(move_to);
        return ok;
    }));
    run_brush_set_form(&set);
    const QRect stored_place = app().brush_set_form->geometry();
    EXPECT_EQ(stored_place.topLeft(), QPoint(300, 250));
    ok = false;
    move_to = QPoint(40, 60);
    run_brush_set_form(&set);
    run_brush_set_form(&set);
    EXPECT_EQ(at_start, stored_place);
}

TEST_F(FormsTest, UnreadableStoredPlaceOpensTheNewImageFormAtItsOwn)
{
    // One value is no number and the other is a width no window can have. The form must then use
    // its built-in place as a whole, without a message to the user.
    get_layout_config()->set_string("new_image_dialog.left", "abc");
    get_layout_config()->set_string("new_image_dialog.width", "0");
    QRect shown;
    const scoped_dialog_runner runner(answer_form<c_new_image_dialog>([&](c_new_image_dialog& f) {
        shown = f.geometry();
        return true;
    }));
    EXPECT_NE(app().new_picture_dialog(), nullptr);
    EXPECT_TRUE(fixture.messages.empty());
    EXPECT_EQ(shown, QRect(200, 200, 300, 200));
}

TEST_F(FormsTest, EachFormOpensTheInputMethodOfItsNameAsItsSettingSays)
{
    // The settings are global, so they are put back at the end. The checks in between are EXPECTs,
    // which do not leave the test early.
    const bool saved[] = {params::dialog_option_30021, params::dialog_option_30022, params::dialog_option_30023};
    c_brush_set set(0);
    c_custom_brush brush;
    AlphaChannel* channel = pic->new_alpha_channel();
    set_dialog_runner([](CLayoutDialog& d) {
        d.setResult(0);
        d.cancel_clicked();
        return d.result();
    });
    for (const bool on : {true, false}) {
        params::dialog_option_30021 = params::dialog_option_30022 = params::dialog_option_30023 = on;
        run_brush_set_form(&set);
        run_custom_brush_form(&brush, "");
        edit_layer_name(pic->current_layer());
        run_channel_option_form(pic, channel);
        // Built inside the loop so that the expected flag follows this round's setting. The
        // channel form expects false in both rounds: none of the three settings turns it on.
        const struct {
            KVDialog* form;
            QWidget* target;
            bool opens;
        } forms[] = {
            {app().brush_set_form.get(), app().brush_set_form->name_edit, on},
            {app().custom_brush_form.get(), app().custom_brush_form->name_edit, on},
            {app().layer_option_form.get(), app().layer_option_form->name_edit, on},
            {app().channel_option_form.get(), app().channel_option_form->name_edit, false},
        };
        for (const auto& f : forms) {
            EXPECT_EQ(f.form->ime_target, f.target);
            EXPECT_EQ(f.form->auto_ime, f.opens) << on;   // the runner never painted
        }
    }
    params::dialog_option_30021 = saved[0];
    params::dialog_option_30022 = saved[1];
    params::dialog_option_30023 = saved[2];
}

// The form object lives on between runs and keeps the last accepted name, so a cancelled text must
// reach neither the layer nor that field.
TEST_F(FormsTest, CancelledLayerNameKeepsTheNameOfTheLastOk)
{
    Layer* layer = pic->current_layer();
    QString typed = "First";
    bool ok = true;
    set_dialog_runner(answer_form<c_layer_option_form>([&](c_layer_option_form& f) {
        f.name_edit->setText(typed);
        return ok;
    }));
    edit_layer_name(layer);
    typed = "Second";
    ok = false;
    edit_layer_name(layer);
    EXPECT_EQ(app().layer_option_form->name, "First");
    EXPECT_EQ(layer->name, "First");
}

// A typed name is the layer's in code page 932, '?' for a character it lacks; its Unicode name
// keeps what was typed. Undone, the name is the one before again with the form it had.
TEST_F(FormsTest, ATypedNameIsCodePage932AndKeepsWhatWasTypedInItsUnicodeName)
{
    Layer* layer = pic->current_layer();
    const std::string before = layer->name;
    set_dialog_runner(answer_form<c_layer_option_form>([](c_layer_option_form& f) {
        f.name_edit->clear();
        // Plain letters go in as keys, and the rest as text committed by an input method, which is
        // how Japanese normally arrives.
        QTest::keyClicks(f.name_edit, "Caf");
        QInputMethodEvent typed;   // the rest as the input method gives it
        typed.setCommitString(QString::fromUtf8("é 表"));
        QApplication::sendEvent(f.name_edit, &typed);
        return true;
    }));
    edit_layer_name(layer);
    // The é has no code in page 932 and becomes '?'. The 表 has one, but its second byte is 0x5C,
    // the backslash, so code that treats the name byte by byte would damage it.
    EXPECT_EQ(layer->name, kvplatform::utf8_to_cp932("Caf? 表"));
    EXPECT_EQ(psd_layer_name_to_write(*layer), layer->name);
    EXPECT_EQ(psd_layer_unicode_name_to_write(*layer), std::u16string(u"Café 表"));
    // The colour mode is written as a suffix to the Unicode name, which must still start with the
    // typed text and not with the '?' version.
    layer->set_color_mode(COLOR_MODE_8BIT);
    EXPECT_EQ(psd_layer_unicode_name_to_write(*layer), std::u16string(u"Café 表[8bit][#0,0,0]"));
    // Undo takes back the rename but not the colour mode, so the old name comes out with the
    // suffix still on it.
    pic->undo();
    EXPECT_EQ(layer->name, before);
    EXPECT_EQ(psd_layer_unicode_name_to_write(*layer), QString::fromStdString(kvplatform::cp932_to_utf8(before) + "[8bit][#0,0,0]").toStdU16String());
}

// A channel name and the brush form's layer and colour texts are held in code page 932 too,
// '?' for a character it lacks.
TEST_F(FormsTest, TypedChannelNamesAndBrushTextsAreCodePage932)
{
    AlphaChannel* channel = pic->new_alpha_channel();
    set_dialog_runner(answer_form<c_channel_option_form>([](c_channel_option_form& f) {
        f.name_edit->clear();
        QInputMethodEvent typed;
        // The simplified 线 is missing from code page 932 while 稿 is in it, so one word yields both
        // a lost and a kept character.
        typed.setCommitString(QString::fromUtf8("Café 线稿 線画"));
        QApplication::sendEvent(f.name_edit, &typed);
        return true;
    }));
    run_channel_option_form(pic, channel);
    EXPECT_EQ(channel->name, sjis("Caf? ?稿 線画"));

    c_custom_brush brush;
    set_dialog_runner(answer_form<c_custom_brush_form>([](c_custom_brush_form& f) {
        // Both lists accept free text, which takes the same conversion as a name.
        f.layer_list->setEditText(QString::fromUtf8("线稿"));
        f.color_list->setEditText(QString::fromUtf8("é"));
        return true;
    }));
    run_custom_brush_form(&brush, "");
    EXPECT_EQ(brush.layer_text(), sjis("?稿"));
    EXPECT_EQ(brush.color_text(), "?");
}

// Sees which command runs on the picture while a layer or channel is renamed.
struct RenameWatch : PicListener {
    // Reads the command at the moment of the notice, since it is back to 0 once the rename is
    // done.
    void layer_changed(Layer* layer, int32_t) override { seen.push_back(layer->picture()->running_command); }
    void alpha_channel_name_changed(AlphaChannel* channel) override { seen.push_back(channel->pic->running_command); }
    std::vector<int32_t> seen;
};

// Comparing with a vector of one element checks two things at once: the rename ran under its own
// command, and it was reported exactly once.
TEST_F(FormsTest, RenamesAreOneUndoStepUnderTheirCommand)
{
    Layer* layer = pic->current_layer();
    const std::string before = layer->name;
    RenameWatch watch;
    // The picture now refers to a local object, so it must be removed again before the test ends.
    pic_add_listener(pic, &watch);
    set_dialog_runner(answer_form<c_layer_option_form>([](c_layer_option_form& f) {
        EXPECT_TRUE(modal_dialog_open());
        f.name_edit->setText("Ink");
        return true;
    }));
    edit_layer_name(layer);
    EXPECT_FALSE(modal_dialog_open());
    EXPECT_EQ(layer->name, "Ink");
    EXPECT_EQ(watch.seen, std::vector<int32_t>{0x8536});
    EXPECT_EQ(pic->running_command, 0);
    pic->undo();
    EXPECT_EQ(layer->name, before);

    AlphaChannel* channel = pic->new_alpha_channel();
    // Set directly, without an undo record, so this is the name that undo has to come back to.
    channel->name = "Alpha";
    // Counted after the channel was made, so that only what the form adds makes a difference.
    const int records = pic->undo_stacks().undo.size();
    QString typed = "Mask";
    bool ok = false;
    set_dialog_runner(answer_form<c_channel_option_form>([&](c_channel_option_form& f) {
        // Holds in both runs: the text typed before Cancel must not be shown the next time.
        EXPECT_EQ(f.name_edit->text(), "Alpha");
        f.name_edit->setText(typed);
        return ok;
    }));
    run_channel_option_form(pic, channel);
    EXPECT_EQ(channel->name, "Alpha");
    EXPECT_EQ(pic->undo_stacks().undo.size(), records);
    ok = true;
    // Drops the notices gathered so far, the layer's rename among them.
    watch.seen.clear();
    run_channel_option_form(pic, channel);
    EXPECT_EQ(channel->name, "Mask");
    EXPECT_EQ(watch.seen, std::vector<int32_t>{0x8618});
    EXPECT_EQ(pic->running_command, 0);
    pic->undo();
    EXPECT_EQ(channel->name, "Alpha");
    pic_remove_listener(pic, &watch);
}

// With no object to edit, or no application to own the form, the launchers return 2 and open
// nothing. That keeps the case apart from the 1 of an accepted form.
TEST_F(FormsTest, LaunchersWithoutTheirObjectRunNoForm)
{
    int runs = 0;
    // Counts and answers 1, so a form opened by mistake fails both the count and the result.
    set_dialog_runner([&](CLayoutDialog&) { return ++runs, 1; });
    EXPECT_EQ(run_brush_set_form(nullptr), 2);
    EXPECT_EQ(run_custom_brush_form(nullptr, "x"), 2);
    run_channel_option_form(pic, nullptr);
    run_channel_option_form(nullptr, pic->new_alpha_channel());
    edit_layer_name(nullptr);
    EXPECT_EQ(runs, 0);
    // From here on the application is gone, and even a valid brush set must give 2.
    fixture.stop();
    c_brush_set set(0);
    EXPECT_EQ(run_brush_set_form(&set), 2);
    EXPECT_EQ(runs, 0);
}

}  // namespace
