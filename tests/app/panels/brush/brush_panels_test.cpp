// The tip and texture pickers, the sample-brush list and the brush-set panel offscreen, against
// the application's real brush manager, colour manager, pictures and command dispatcher.
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/base/app_text.h"
#include "app/panels/brush/brush_sets.h"
#include "app/panels/brush/tip_picker.h"
#include "app/panels/brush/brush_controls.h"
#include "app/forms/name_forms.h"
#include "app/panels/brush/texture_picker.h"
#include "app/panels/brush/sample_brushes.h"
#include "app/panels/brush/slot_color.h"
#include "app/app_fixture.h"
#include "app/form_answers.h"
#include "paint/base/screen.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_set.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tools/tool_data.h"
#include "platform/cp932.h"

namespace brush_panels_test {

using namespace paint;

// These tests drive the brush panels offscreen through mouse clicks, direct calls to row handlers
// and programmatic list choices, then read the outcome from the shared brush manager, the current
// brush, the colour manager or grabbed pixels. The base fixture starts the application before a
// panel exists, and the picker tests put their tips and textures into the manager before building
// a grid. The brush-set tests derive from it and add one panel over the manager's first set.
// Dialogs are answered by scoped runners, so a form opened by a click is filled in and closed
// within that click.
class BrushPanelsTest : public testing::Test {
protected:
    BrushPanelsTest() { fixture.start(); }

    c_brush_mgr& mgr() { return *get_brush_mgr(); }
    // Gives the program's own bytes for a UTF-8 literal, so names held by slots, layers and
    // brushes can be compared byte for byte.
    static std::string cp932(const char* utf8) { return to_program(QString::fromUtf8(utf8)); }

    // Five tips (two named "a", one in "sub") and three textures (one in "sub").
    void add_resources()
    {
        // The order matters: the tests address tips by index, so 0 is the top-level "a", 2 the "a"
        // in "sub", 3 is "c" and 4 is "d", the other tip in "sub".
        const char* tips[][2] = {{"a", "/"}, {"b", "/"}, {"a", "sub"}, {"c", "/"}, {"d", "sub"}};
        for (const auto& tip : tips)
            mgr().add_bitmap_source(tip[0], fixture.png(std::string("brush_bitmap/") + tip[1] + "/" + tip[0] + ".png"),
                                    tip[1]);
        // Index 1, "t2", is the one texture in "sub"; the folder and click tests count on that.
        const char* textures[][2] = {{"t1", "/"}, {"t2", "sub"}, {"t3", "/"}};
        for (const auto& texture : textures)
            mgr().add_texture(texture[0], fixture.png(std::string("texture/") + texture[1] + "/" + texture[0] + ".png"),
                              texture[1]);
    }

    AppFixture fixture;
};

// ---------------------------------------------------------------------------- pickers

TEST_F(BrushPanelsTest, GridsPackAsManyCellsAsTheWidthHolds)
{
    add_resources();
    struct Case {
        bool textures;
        int width;
        // Tip cells are 32 pixels wide, so a width of 100 holds three and item 3 opens the second
        // row at (0, 32). At width 20 not even one fits, yet each row still takes one, which puts
        // item 3 at 3 * 32 = 96. Texture cells are 48 wide: two fit in 100 and one in 40.
        QPoint fourth;  // where item 3 lands (the third texture for the texture grid)
    } cases[] = {{false, 100, {0, 32}}, {false, 20, {0, 96}}, {true, 100, {0, 48}}, {true, 40, {0, 96}}};
    for (const Case& c : cases) {
        std::unique_ptr<CThumbnailGrid> grid;
        if (c.textures)
            grid = std::make_unique<QTextureCtrl>();
        else
            grid = std::make_unique<QBrushBitmapCtrl>();
        grid->resize(c.width, 400);
        grid->show();
        const int probe = c.textures ? 2 : 3;
        EXPECT_EQ(grid->items[probe]->pos(), c.fourth) << c.textures << " " << c.width;
        // Item 1 stands beside item 0 only when two whole cells fit: 100 is at least 64, giving
        // (32, 0), while 20 is less and gives (0, 32).
        EXPECT_EQ(grid->items[1]->pos(), c.width < grid->cell * 2 ? QPoint(0, grid->cell) : QPoint(grid->cell, 0));
    }
    // Two rows of tips in a grid 40 pixels high: the range runs to the rows' height less the
    // view's, a page is half the grid's height, a step one cell; scrolling moves every item.
    QBrushBitmapCtrl tips;
    tips.resize(100, 40);
    tips.show();
    QScrollBar* bar = tips.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 2 * 32 - tips.view->height());
    EXPECT_EQ(bar->pageStep(), 20);
    EXPECT_EQ(bar->singleStep(), 32);
    bar->setValue(10);
    // Item 3 opens the second row at y = 32, and a scroll of 10 lifts it to 22.
    EXPECT_EQ(tips.items[3]->pos(), QPoint(0, 22));
}

TEST_F(BrushPanelsTest, AFolderChoiceHidesOtherFoldersAndPacksTheRest)
{
    add_resources();
    QBrushBitmapCtrl2 panel;
    EXPECT_EQ(panel.folders->itemText(0), "all");
    // findText returns -1 for a missing entry, so a bound of 1 rejects both an absent "sub" and
    // one in the place of "all".
    ASSERT_GE(panel.folders->findText("sub"), 1);
    panel.resize(100, 300);
    panel.show();
    QBrushBitmapCtrl& grid = *panel.grid;
    // The handler is called directly, so the combo box's own current text plays no part in these
    // checks.
    panel.current_index_changed("sub");
    for (int i = 0; i < grid.items.size(); ++i)
        EXPECT_EQ(grid.items[i]->isVisible(), grid.item_folder(i) == "sub") << i;
    // The two "sub" tips, items 2 and 4, close up from the origin; hidden items leave no gaps.
    EXPECT_EQ(grid.items[2]->pos(), QPoint(0, 0));
    EXPECT_EQ(grid.items[4]->pos(), QPoint(32, 0));
    // The same folder again lays nothing out.
    grid.items[2]->move(50, 50);
    panel.current_index_changed("sub");
    // A new layout would have put the displaced item back at (0, 0), so its staying at (50, 50)
    // shows that none ran.
    EXPECT_EQ(grid.items[2]->pos(), QPoint(50, 50));
    panel.current_index_changed("all");
    for (int i = 0; i < grid.items.size(); ++i)
        EXPECT_TRUE(grid.items[i]->isVisible()) << i;
    EXPECT_EQ(grid.items[3]->pos(), QPoint(0, 32));
}

TEST_F(BrushPanelsTest, TheTexturePanelRefillsItsListForEveryFolderChoice)
{
    add_resources();
    QTextureCtrl2 panel;
    panel.resize(100, 300);
    panel.show();
    EXPECT_EQ(panel.textures->geometry(), QRect(0, 20, 100, 20));
    // The two rows of 20 pixels above the grid leave it 300 - 40 = 260.
    EXPECT_EQ(panel.grid->geometry(), QRect(0, 40, 100, 260));
    panel.current_index_changed("sub");
    EXPECT_EQ(panel.textures->model.rowCount(), 1);
    // Resets the model behind the panel's back to list every folder. The panel still counts "sub"
    // as chosen, so a row count of 1 afterwards can only come from a refill.
    panel.textures->model.set_folder("all");
    panel.current_index_changed("sub");
    EXPECT_EQ(panel.textures->model.rowCount(), 1) << "the folder already chosen refills the list too";
    EXPECT_FALSE(panel.grid->items[0]->isVisible());
}

TEST_F(BrushPanelsTest, AClickedThumbnailBecomesTheBrushsTipAndTakesTheRedFrame)
{
    add_resources();
    // Starting from the top-level "a" gives the first cell the frame, so the click has to move it
    // to another cell whose tip has the same name.
    current_brush()->set_tip_bitmap("a", "/", true);
    QBrushBitmapCtrl2 panel;
    panel.resize(100, 300);
    panel.show();
    QBrushBitmapItem* top = static_cast<QBrushBitmapItem*>(panel.grid->items[0]);
    QBrushBitmapItem* sub = static_cast<QBrushBitmapItem*>(panel.grid->items[2]);
    // The grab renders the cell as painted; its corner pixel belongs to the frame, while (10, 10)
    // lies in the thumbnail.
    EXPECT_EQ(top->grab().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(current_brush()->tip(), mgr().bitmap_sources[2]) << "the sub-folder's tip of the same name";
    EXPECT_EQ(sub->grab().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_NE(top->grab().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_NE(sub->grab().toImage().pixelColor(10, 10), QColor(255, 0, 0)) << "the thumbnail inside the frame";

    QTextureCtrl2 textures;
    textures.resize(100, 300);
    textures.show();
    QTest::mouseClick(textures.grid->items[1], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(current_brush()->texture(), mgr().textures[1]);
    // A click in the grid also moves the texture list's current row, so both views agree on the
    // choice.
    EXPECT_EQ(textures.textures->currentText(), "t2");
}

// ---------------------------------------------------------------------------- sample brushes

TEST_F(BrushPanelsTest, ChoosingASampleLoadsItsBrushOnce)
{
    CBrushSampleList list;
    ASSERT_EQ(list.model->rowCount(), 67);
    EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);
    const QModelIndex pen = list.model->index(23, 0);
    // Pins row 23 to the preset whose values follow, so a reordered list stops here instead of
    // failing on each value.
    ASSERT_EQ(pen.data().toString(), QString::fromUtf8("Gペン 12_150"));
    list.setCurrentIndex(pen);
    EXPECT_EQ(current_brush_param(1, 0), 40);
    EXPECT_EQ(current_brush_string_param(201), "0 0 1856 563 3392 2662 4096 4096");
    EXPECT_EQ(current_brush_string_param(202), "0 0 1984 1945 4096 4096");
    EXPECT_EQ(current_brush_string_param(203), "0 0 3104 2304 4096 4096");
    // Moves the parameter away from the preset's 40, so a second load would show by putting 40
    // back.
    set_current_brush_param(1, 10);
    list.setCurrentIndex(pen);
    EXPECT_EQ(current_brush_param(1, 0), 10) << "the current row chosen again loads nothing";

    // Finds the preset by its text, not by a row number. The loop ends at the first match, and
    // with no match beta stays -1 and the assertion below stops the test.
    int beta = -1;
    for (int i = 0; i < brush_preset_count && beta < 0; ++i)
        if (std::string(brush_presets[size_t(i)].text).find("b.n8=beta|") != std::string::npos)
            beta = i;
    ASSERT_GE(beta, 0);
    CBrushBlendModeCtrl blend;
    list.setCurrentIndex(list.model->index(beta, 0));
    EXPECT_EQ(current_brush_string_param(8), "beta");
    // The brush keeps "beta" as its mode, but the blend control ends with no current row for it.
    EXPECT_EQ(blend.currentIndex(), -1);
}

// The sample brushes whose texts are known in full, typed into the test data; each loads as its
// text says.
TEST_F(BrushPanelsTest, SampleBrushTextsKnownInFullAreTheOnesLoaded)
{
    QFile file(QString(KV_SOURCE_DIR) + "/tests/data/brushes/sample_brushes.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CBrushSampleList list;
    int rows = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // A data line has three tab-separated fields: row number, name and preset text. Comments
        // and lines with another field count, such as the empty piece after a final newline, are
        // skipped.
        const QStringList fields = line.split('\t');
        if (line.startsWith('#') || fields.size() != 3)
            continue;
        ++rows;
        // Rows in the file count from 1. A field that is not a number converts to 0 and becomes
        // -1, which the range check below rejects.
        const int row = fields[0].toInt() - 1;
        SCOPED_TRACE(fields[1].toStdString());
        ASSERT_TRUE(row >= 0 && row < brush_preset_count);
        EXPECT_EQ(kvplatform::cp932_to_utf8(brush_presets[size_t(row)].name), fields[1].toStdString());
        EXPECT_EQ(kvplatform::cp932_to_utf8(brush_presets[size_t(row)].text), fields[2].toStdString());
        // Choosing the current row loads nothing, so another row is chosen first: row 1 when row 0
        // is under test, otherwise row 0.
        list.setCurrentIndex(list.model->index(row == 0 ? 1 : 0, 0));
        list.setCurrentIndex(list.model->index(row, 0));
        for (const QString& record : fields[2].split('|')) {
            // Everything after the first '=' is the value, so a value containing '=' stays whole.
            const QString key = record.section('=', 0, 0), value = record.section('=', 1);
            if (!key.startsWith("b.n") || key == "b.n8")
                continue;
            // The pressure switches (10) stand apart; curves and empty values read as text.
            const int n = key.mid(3).toInt();
            // Passed as the fallback for a parameter without a number. When it comes back, the
            // value is compared as a string instead.
            constexpr double kNoNumber = -12345;
            if (n == 10)
                EXPECT_EQ(current_brush()->prs_flags(), value.toUInt());
            else if (n >= 201 || value.isEmpty() || current_brush_param(n, kNoNumber) == kNoNumber)
                EXPECT_EQ(current_brush_string_param(n), value.toStdString()) << key.toStdString();
            else
                EXPECT_NEAR(current_brush_param(n, kNoNumber), value.toDouble(), 1e-9) << key.toStdString();
        }
    }
    // Keeps the test from passing emptily when the file has no usable lines.
    EXPECT_EQ(rows, 3);
}

// ---------------------------------------------------------------------------- brush sets

class BrushSetPanelTest : public BrushPanelsTest {
protected:
    // The base class and its fixture are complete before the panel member is built, so the panel
    // finds a running application and a filled manager.
    BrushSetPanelTest()
    {
        set = mgr().brush_sets[0];
        panel.resize(300, panel.preferred_height(300));
        panel.show();
    }

    // Looks the brush up in the set's present order, so after a move the same index gives a
    // different brush.
    c_custom_brush& slot(int i) { return *set->brushes[i]; }
    // Calls the row's handler directly, with a point in the row's own coordinates.
    void press_slot(int row) { panel.sets->rows[row]->on_left_down(2, 2); }
    // By number: 0 registers or updates, 1 deletes, 2 moves up and 3 moves down.
    QPushButton& button(int i) { return *panel.buttons[i]; }

    // Borrowed from the manager and not deleted here; the tests edit the same set that the panel
    // shows.
    c_brush_set* set;
    QBrushSetPanel panel;
};

TEST_F(BrushSetPanelTest, ButtonsFollowTheSlotPressed)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(button(i).isEnabled()) << i;
    EXPECT_EQ(panel.sets->rows.size(), user_brush_set_count());
    EXPECT_EQ(panel.list->rows.size(), mgr().brush_sets.size());
    // An empty name marks a slot as unregistered: button 0 then offers to register, and there is
    // nothing to delete.
    slot(1).set_name_text("");
    press_slot(1);
    EXPECT_TRUE(button(0).isEnabled());
    EXPECT_EQ(button(0).text(), QString::fromUtf8("登録"));
    EXPECT_FALSE(button(1).isEnabled());
    EXPECT_TRUE(button(2).isEnabled());
    EXPECT_TRUE(button(3).isEnabled());
    slot(0).set_name_text("x");
    press_slot(0);
    EXPECT_EQ(button(0).text(), QString::fromUtf8("更新"));
    EXPECT_TRUE(button(1).isEnabled());
    EXPECT_FALSE(button(2).isEnabled()) << "the first row cannot go up";
}

TEST_F(BrushSetPanelTest, ANamedSlotSwitchesToolColourLayerAndBrush)
{
    Pic* pic = fixture.app->new_picture(32, 32, 72, "");
    Layer* line = pic->new_layer(0);
    line->name = cp932("線画");
    Layer* other = pic->new_layer(1);
    // Another layer is made current first, so the later check on the line layer proves that the
    // press switched to it.
    pic->set_current_clayer(other);
    slot(2).set_name_text(cp932("ペン"));
    slot(2).set_tool_text(cp932("投げ縄"));
    slot(2).set_color_text("255,0,0");
    slot(2).set_layer_text(cp932("線画"));
    slot(2).set_size(17, false);
    press_slot(2);
    EXPECT_EQ(get_current_tool(), tool_lasso);
    EXPECT_EQ(current_brush(), mgr().tool_brush(tool_lasso));
    const Rgb red = get_select_color_rgb();
    EXPECT_EQ((std::vector<int>{red.r, red.g, red.b}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pic->current_layer(), line);
    EXPECT_EQ(current_brush_param(1, 0), 17);
    EXPECT_EQ(current_brush()->name_text(), cp932("ペン"));

    // The set's tool stands in for none.
    set->tool = cp932("消しゴム");
    slot(3).set_name_text("e");
    slot(3).set_tool_text(cp932("なし"));
    press_slot(3);
    EXPECT_EQ(get_current_tool(), tool_eraser);
}

TEST_F(BrushSetPanelTest, SlotColoursCountByTheirLowBytesOrSetNothing)
{
    // Components keep only their low byte, so 300 becomes 300 - 256 = 44, and spaces around a
    // number are accepted. A non-number, an empty component, or a count other than three makes the
    // whole text fail.
    struct Case {
        const char* text;
        bool ok;
        int r, g, b;
    } cases[] = {{"255,0,0", true, 255, 0, 0}, {"300,0,0", true, 44, 0, 0}, {"1, 2 ,3", true, 1, 2, 3},
                 {"a,0,0", false, 0, 0, 0},    {"1,,3", false, 0, 0, 0},   {"1,2", false, 0, 0, 0},
                 {"1,2,3,4", false, 0, 0, 0},  {"", false, 0, 0, 0}};
    for (const Case& c : cases) {
        // The output is compared only after a successful parse; its contents after a failure are
        // not pinned.
        unsigned char rgb[3] = {9, 9, 9};
        EXPECT_EQ(parse_slot_color(c.text, rgb), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{c.r, c.g, c.b})) << c.text;
        }
    }
    // Red starts at 1, so a bad text read as 0,0,0 would show as a change to 0.
    set_select_color_rgb(Rgb{1, 2, 3});
    slot(0).set_name_text("x");
    slot(0).set_color_text("a,0,0");
    press_slot(0);
    EXPECT_EQ(get_select_color_rgb().r, 1);
}

TEST_F(BrushSetPanelTest, UpdateStoresWithoutAFormAndRegisteringAsksForAName)
{
    slot(0).set_name_text("keep");
    press_slot(0);
    // Changed after the press, because pressing a named slot loads its settings into the current
    // brush and would overwrite the 23.
    set_current_brush_param(1, 23);
    {
        // The runner lasts only for this block; a form opened by the click would reach it and fail
        // the test.
        scoped_dialog_runner no_form([](CLayoutDialog&) {
            ADD_FAILURE() << "a named slot is updated without a form";
            return 0;
        });
        button(0).click();
    }
    EXPECT_EQ(slot(0).size(), 23);
    EXPECT_EQ(slot(0).name_text(), "keep");

    slot(1).set_name_text("");
    press_slot(1);
    scoped_dialog_runner answer(answer_form<c_custom_brush_form>([](c_custom_brush_form& form) {
        form.name_edit->setText("new");
        return true;
    }));
    button(0).click();
    EXPECT_EQ(slot(1).name_text(), "new");
    // Pressing the unnamed slot left the current brush as it was, so registering stores the same
    // 23.
    EXPECT_EQ(slot(1).size(), 23);
    EXPECT_EQ(button(0).text(), QString::fromUtf8("更新"));
    button(1).click();
    EXPECT_EQ(slot(1).name_text(), "");
    EXPECT_EQ(slot(1).size(), 23) << "deleting keeps the settings";
    EXPECT_FALSE(button(1).isEnabled());
}

TEST_F(BrushSetPanelTest, SlotsMoveUpAndDownWithinTheSet)
{
    const int last = panel.sets->rows.size() - 1;
    // Pointers are remembered, not contents, so the checks show that moves reorder the brush
    // objects themselves.
    std::vector<c_custom_brush*> before;
    for (int i = 0; i < set->brushes.size(); ++i)
        before.push_back(set->brushes[i]);
    // The ends hold: up from the first row and down from the last must leave the order as it was.
    press_slot(0);
    button(2).click();
    press_slot(last);
    button(3).click();
    for (int i = 0; i < set->brushes.size(); ++i)
        EXPECT_EQ(set->brushes[i], before[size_t(i)]) << i;
    press_slot(1);
    button(3).click();
    EXPECT_EQ(set->brushes[1], before[2]);
    EXPECT_EQ(set->brushes[2], before[1]);
    // The selection travels with the moved brush, so the next clicks act on it without a new
    // press.
    EXPECT_EQ(panel.sets->selected, 2);
    // The first click undoes the move down, from 2 to 1, and the second takes the brush on to 0.
    // The order becomes before[1], before[0], before[2].
    button(2).click();
    button(2).click();
    EXPECT_EQ(set->brushes[0], before[1]);
    EXPECT_EQ(set->brushes[1], before[0]);
    EXPECT_EQ(set->brushes.size(), int(before.size()));
}

TEST_F(BrushSetPanelTest, ADoubleClickedSetRowRunsTheSetFormAndASlotRowTheBrushForm)
{
    {
        // Scoped so that this runner is gone before the one for the brush form is installed.
        scoped_dialog_runner answer(answer_form<c_brush_set_form>([](c_brush_set_form& form) {
            form.name_edit->setText("inks");
            return true;
        }));
        panel.list->rows[0]->on_double_click(2, 2);
    }
    EXPECT_EQ(set->name, "inks");
    slot(4).set_name_text("old");
    press_slot(4);
    scoped_dialog_runner cancel(answer_form<c_custom_brush_form>([](c_custom_brush_form& form) {
        form.name_edit->setText("changed");
        // Returning false closes the form as Cancel, so the text typed above must be dropped.
        return false;
    }));
    panel.sets->rows[4]->on_double_click(2, 2);
    EXPECT_EQ(slot(4).name_text(), "old") << "Cancel changes nothing";
    EXPECT_EQ(button(0).text(), QString::fromUtf8("更新"));
}

// Text as the input method hands it to the focused field.
void type_committed(QWidget* field, const char* utf8)
{
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8(utf8));
    // sendEvent delivers before it returns, so the event can live on the stack and the field
    // already holds the text afterwards.
    QApplication::sendEvent(field, &typed);
}

// Names typed into the set and brush forms are held in code page 932, '?' for a character it
// lacks, and so reach the brush-set file and brush.cfg, which read back as code page 932.
TEST_F(BrushSetPanelTest, TypedSetAndBrushNamesAreCodePage932InTheirFiles)
{
    // The é and the simplified 线 have no place in code page 932 and each becomes one '?', while 稿
    // and 線画 survive.
    const std::string held = cp932("Caf? ?稿 線画");
    {
        scoped_dialog_runner answer(answer_form<c_brush_set_form>([](c_brush_set_form& form) {
            // The form opens with the set's present name, and committed text is inserted into what
            // is there, so the field is emptied first. The brush form further down opens for an
            // unnamed slot and needs no clearing.
            form.name_edit->clear();
            type_committed(form.name_edit, "Café 线稿 線画");
            return true;
        }));
        panel.list->rows[0]->on_double_click(2, 2);
    }
    EXPECT_EQ(set->name, held);
    slot(1).set_name_text("");
    press_slot(1);
    {
        scoped_dialog_runner answer(answer_form<c_custom_brush_form>([](c_custom_brush_form& form) {
            type_committed(form.name_edit, "Café 线稿 線画");
            return true;
        }));
        button(0).click();
    }
    EXPECT_EQ(slot(1).name_text(), held);
    // The slot has a name only now, so this press is the one that loads it and carries the name to
    // the current brush.
    press_slot(1);
    EXPECT_EQ(current_brush()->name_text(), held);

    // The files as the manager writes them at exit.
    mgr().save_brush_sets();
    mgr().save_tool_brushes();
    // A separate set is filled from the file, so the checks see what was written and not the
    // manager's copy in memory.
    c_brush_set reread(set->brushes.size());
    reread.load(user_brush_set_path(0));
    EXPECT_EQ(reread.name, held);
    EXPECT_EQ(reread.brushes[1]->name_text(), held);
    bool whole = false;
    const std::string cfg = kvplatform::cp932_to_utf8_replacing(fixture.read("config/brush.cfg"), &whole);
    EXPECT_TRUE(whole) << "brush.cfg reads as code page 932 throughout";
    // The pattern starts at the dot, so it matches whatever prefix the record has, and the line
    // end shows that nothing follows the name.
    EXPECT_NE(cfg.find(".n100=Caf? ?稿 線画\r\n"), std::string::npos) << cfg;
}

TEST_F(BrushSetPanelTest, ADroppedSetRowGoesBeforeOrAfterByHalves)
{
    ASSERT_GE(mgr().brush_sets.size(), 4);
    QBrushSetList& list = *panel.list;
    // A local screen records the cursor changes. It must be swapped out again at the end, before
    // it goes out of scope.
    TScreen screen;
    TScreen* previous = get_toolkit_screen();
    set_toolkit_screen(&screen);
    const auto drop = [&](int from, int onto, bool lower) {
        QBrushSetListItem* row = list.rows[from];
        QBrushSetListItem* target = list.rows[onto];
        // The drop point is in list coordinates: 1 pixel below the target's top edge for the upper
        // half, 2 above its bottom edge for the lower.
        const QPoint point(target->x() + 5, target->y() + (lower ? target->height() - 2 : 1));
        row->on_left_down(5, 2);
        row->on_left_drag(5, point.y() - row->y());
        // A drop on the row itself may stay within the 10 pixels, so the drag cursor is not
        // expected there.
        if (from != onto) {
            EXPECT_EQ(get_toolkit_screen()->cursor_id, 4) << "a drag of more than 10 pixels";
        }
        // Handlers take row coordinates, so an upward drag gives a negative y and a downward one a
        // y beyond the row's height.
        const QPoint local = point - row->pos();
        row->on_left_up(local.x(), local.y());
        EXPECT_EQ(get_toolkit_screen()->cursor_id, 1);
    };
    c_brush_set* s0 = mgr().brush_sets[0];
    c_brush_set* s1 = mgr().brush_sets[1];
    c_brush_set* s2 = mgr().brush_sets[2];
    // Dropped on the lower half of row 2, s0 goes after s2: s0 s1 s2 becomes s1 s2 s0.
    drop(0, 2, true);
    EXPECT_EQ(mgr().brush_sets[2], s0);
    EXPECT_EQ(mgr().brush_sets[0], s1);
    EXPECT_EQ(list.rows[2]->set, s0) << "the rows follow the manager";
    EXPECT_EQ(list.selected, 2) << "the shown set stays selected";
    // Dropped on the upper half of row 1, s0 goes before s2, giving s1 s0 s2.
    drop(2, 1, false);
    EXPECT_EQ(mgr().brush_sets[1], s0);
    EXPECT_EQ(mgr().brush_sets[2], s2);
    drop(1, 1, true);
    EXPECT_EQ(mgr().brush_sets[1], s0);
    // Pressing another row shows its set.
    list.rows[3]->on_left_down(2, 2);
    EXPECT_EQ(panel.sets->set, mgr().brush_sets[3]);
    set_toolkit_screen(previous);
}

}  // namespace brush_panels_test
