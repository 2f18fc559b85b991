// The menus of a main window offscreen: the whole menu bar of windows 0 and 1 in both languages
// against files typed from the menu tables, the refresh on opening and closing, shortcuts from
// the command table, the new-picture presets, the recent lists, the script menu and the about
// box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/commands/command_dispatcher.h"
#include "app/core/key_tables.h"
#include "app/forms/save_dialogs.h"
#include "app/window/main_window.h"
#include "app/scripts/script_host.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "paint/picture/pic.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "platform/cp932.h"
#include "platform/win32_dialogs.h"

namespace menus_test {

using namespace paint;

// Builds menu bars of real main windows and compares them as text, or finds single entries by menu
// position and command id and triggers them. Menus refresh on aboutToShow and aboutToHide, so the
// tests emit these signals themselves instead of opening a popup. Keys go through QTest to an
// active window, and dialogs are answered by replaceable handlers that each test puts back.
// Settings, files and key bindings have to be in place before the program starts or the window is
// made, depending on which of them reads the value.
void dump_menu(const QMenu& menu, const QString& indent, QString& out)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out += indent + "---\n";
        } else if (action->menu()) {
            out += indent + "[" + action->text() + "]\n";
            dump_menu(*action->menu(), indent + "  ", out);
        } else {
            out += indent + action->text();
            // The id is padded to four hex digits. toUpper also turns the x of the prefix into X,
            // so the prefix is put back: 0x908a becomes 0X908A and then 0x908A. The entry's own
            // text was added before and keeps its case.
            if (action->data().isValid())
                out += QString(" 0x%1").arg(action->data().toInt(), 4, 16, QChar('0')).toUpper().replace("0X", "0x");
            if (action->isCheckable())
                out += " checkable";
            out += "\n";
        }
    }
}

// Titles, entries, ids, separators, submenus and checkable flags of the whole menu bar.
QString dump_menu_bar(QMainWindow& window)
{
    QString out;
    // Each action of the bar must have a menu, since its pointer is used unchecked.
    for (QAction* action : window.menuBar()->actions()) {
        out += "[" + action->text() + "]\n";
        dump_menu(*action->menu(), "  ", out);
    }
    return out;
}

QString golden(const QString& name)
{
    // A file that cannot be opened fails here by name and then reads as empty text, so the
    // comparison fails as well.
    QFile file(QString(KV_SOURCE_DIR) + "/tests/data/menus/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Menus are found by position, for instance 0 for File, 4 for Select and 7 for scripts, so a menu
// inserted into the bar shifts the indexes in these tests.
QMenu* top_menu(QMainWindow& window, int index)
{
    return window.menuBar()->actions()[index]->menu();
}

// Looks at the menu's own entries and not into submenus. The validity check matters because an
// entry without data would read as id 0. Null when the id is not there.
QAction* entry_with_id(QMenu& menu, int id)
{
    for (QAction* action : menu.actions())
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    return nullptr;
}

class MenusTest : public testing::Test {
protected:
    // Both values are globals that would carry over into the next test.
    ~MenusTest() override
    {
        ui_language_japanese = 1;
        params::save_brush_as_text = false;
    }

    TKovralForm* window() { return fixture.app->ui_mgr->new_main_form(-1); }
    // Changes the command table of the running configuration, so it is called after start() and
    // before window(), whose menu then shows the shortcut.
    static void bind_ctrl_z_to_undo()
    {
        key_binding ctrl_z;
        ctrl_z.ctrl = 1;
        ctrl_z.vk = 'Z';
        get_config()->command_table()->set_command(0x8301, "undo", ctrl_z);
    }

    AppFixture fixture;
};

TEST_F(MenusTest, TheMenuBarsOfWindowsZeroAndOneInBothLanguagesMatchTheTables)
{
    for (const char* language : {"ja", "en"}) {
        // Each language gets a program of its own, and the language is set before the start so
        // that all texts are taken in it.
        AppFixture local;
        ui_language_japanese = std::string(language) == "ja";
        local.start();
        TKovralForm* first = local.app->ui_mgr->new_main_form(-1);
        TKovralForm* second = local.app->ui_mgr->new_main_form(-1);
        ASSERT_EQ(second->window_index, 1);
        EXPECT_EQ(dump_menu_bar(*first), golden(QString("window0_%1.txt").arg(language))) << language;
        EXPECT_EQ(dump_menu_bar(*second), golden(QString("window1_%1.txt").arg(language))) << language;
        // The second window's script menu stays empty even with entries.
        nas::n_angel_script::instance()->add_menu_script("a.nas", "f", "tools/blur");
        emit top_menu(*second, 7)->aboutToShow();
        EXPECT_EQ(top_menu(*second, 7)->actions().size(), 1);
        local.stop();
    }
}

TEST_F(MenusTest, SavingBrushesAsTextDropsItsAlphaEntry)
{
    params::save_brush_as_text = true;
    fixture.start();
    // Set on both sides of the start, so it holds for the window whatever the start does to the
    // parameter.
    params::save_brush_as_text = true;
    TKovralForm* form = window();
    QMenu* alpha = top_menu(*form, 12);
    EXPECT_EQ(entry_with_id(*alpha, 0x908A), nullptr);
    const QList<QAction*> actions = alpha->actions();
    ASSERT_GE(actions.size(), 2);
    // With the entry gone nothing is left between or after the last two separators, so they end
    // the menu side by side.
    EXPECT_TRUE(actions[actions.size() - 1]->isSeparator());
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
}

TEST_F(MenusTest, OpeningAMenuTakesTheCommandsStateAndClosingEnablesEverything)
{
    fixture.start();
    TKovralForm* form = window();
    QMenu* select = top_menu(*form, 4);
    QAction* show_select = entry_with_id(*select, 0x8613);
    QAction* select_all = entry_with_id(*select, 0x8601);
    ASSERT_TRUE(show_select && select_all);
    // The option's state is read, not assumed, so the test holds for either starting value.
    const bool shown = params::view_option_30403;
    emit select->aboutToShow();
    EXPECT_EQ(show_select->isChecked(), shown);
    EXPECT_FALSE(select_all->isEnabled()) << "no picture to select in";
    emit select->aboutToHide();
    // A disabled QAction ignores its shortcut too, so entries left disabled after closing would
    // block their keys until the menu is opened again.
    EXPECT_TRUE(select_all->isEnabled());
    run_command(0x8613);
    emit select->aboutToShow();
    EXPECT_EQ(show_select->isChecked(), !shown);
    emit select->aboutToHide();
    // The command toggles a global option; running it a second time restores it.
    run_command(0x8613);
}

TEST_F(MenusTest, AShortcutFromTheCommandTableUndoesOneStep)
{
    fixture.start();
    bind_ctrl_z_to_undo();
    TKovralForm* form = window();
    EXPECT_EQ(entry_with_id(*top_menu(*form, 1), 0x8301)->shortcut(), QKeySequence("Ctrl+Z"));
    Pic* pic = fixture.app->new_picture(32, 32, 72, "");
    // Selecting and deselecting give at least two undo steps, so a single undo can be told from
    // one that empties the stack.
    pic->select_all();
    pic->deselect();
    const int steps = pic->undo_stacks().undo.size();
    ASSERT_GE(steps, 2);
    // Qt runs shortcuts for the active window, which an offscreen window does not reliably become
    // by itself.
    QApplication::setActiveWindow(form);
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pic->undo_stacks().undo.size(), steps - 1);
}

// Keys typed into the window reach the key dispatch before the menus' shortcuts: a binding on A
// (whose entry carries the shortcut A) takes effect and the entry does not run, while a tool key
// is held Ctrl+Z undoes nothing, and a key without a binding runs its entry's command once.
TEST_F(MenusTest, KeysReachTheKeyDispatchBeforeTheMenuShortcuts)
{
    fixture.start();
    bind_ctrl_z_to_undo();
    TKovralForm* form = window();
    QAction* dry = entry_with_id(*top_menu(*form, 3), 0x8552);
    ASSERT_NE(dry, nullptr);
    EXPECT_EQ(dry->shortcut(), QKeySequence("A")) << "the menu still shows the key";
    int dried = 0;
    // Counts runs of the menu entry itself, apart from what the key binding does to the tool.
    QObject::connect(dry, &QAction::triggered, [&] { ++dried; });
    // A reference into the live table for keys without modifiers, so the changes below take effect
    // at once.
    c_key_cmd2& a = *fixture.app->keys.lists[kNoModifierTable]['A'];
    a.active = a.use_tool = true;
    a.tool = TOOL_SPUIT;
    // Starting from another tool makes the change to TOOL_SPUIT visible; the same is done again
    // before the second key.
    fixture.app->set_tool(TOOL_BRUSH);
    QApplication::setActiveWindow(form);
    form->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form);

    QTest::keyClick(form, Qt::Key_A);
    EXPECT_EQ(fixture.app->tool_data->tool, TOOL_SPUIT);
    EXPECT_EQ(dried, 0);
    // The same from a widget in a dock that passes its keys on to the window.
    NDockWidget* dock = form->find_dock("tool_box_panel");
    ASSERT_NE(dock, nullptr);
    // A focus_mode of 0 is what lets the dock pass its keys on to the window.
    ASSERT_EQ(dock->focus_mode, 0);
    // A child on the stack is destroyed when the test body ends, before the fixture takes down the
    // window, and leaves its parent by then, so the dock never deletes it.
    QWidget field(dock);
    field.setFocusPolicy(Qt::StrongFocus);
    field.show();
    field.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &field);
    fixture.app->set_tool(TOOL_BRUSH);
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(fixture.app->tool_data->tool, TOOL_SPUIT);
    EXPECT_EQ(dried, 0);

    Pic* pic = fixture.app->new_picture(32, 32, 72, "");
    // Gives the held-key check a step that a stray undo would remove.
    pic->select_all();
    const int steps = pic->undo_stacks().undo.size();
    form->setFocus();
    // Pressed without a release, so E counts as held until the keyRelease below.
    QTest::keyPress(form, Qt::Key_E);
    EXPECT_EQ(fixture.app->tool_data->tool, TOOL_ERASE);
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pic->undo_stacks().undo.size(), steps) << "a held tool key ignores every other key";
    QTest::keyRelease(form, Qt::Key_E);
    // The same key with nothing held removes exactly one step, though both the key dispatch and
    // the menu entry know Ctrl+Z.
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pic->undo_stacks().undo.size(), steps - 1) << "one undo, not one each from the menu and the keys";
}

// The first two runs of digits are width and height and a third is the resolution, wherever they
// stand: the 4 of "A4" counts as a run, so that line gives width 4, height 2480 and resolution
// 3508. Fewer than two runs, or one too large for an int such as 99999999999, make the line fail.
TEST(PresetSizeTest, LinesGiveTheirFirstRunsOfDigits)
{
    const struct {
        const char* line;
        bool ok;
        int width, height, resolution;
    } cases[] = {
        {"A4 2480 3508 350", true, 4, 2480, 3508},
        {"1024 768", true, 1024, 768, -1},
        {"1920x1080 350dpi", true, 1920, 1080, 350},
        {"no digits here", false, 0, 0, 0},
        {"99999999999 x 600", false, 0, 0, 0},
        {"640 x 99999999999", false, 0, 0, 0},
        {"800", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The resolution starts at -1 and must stay so when there is no third run, as with "1024
        // 768". The outputs of a failed line are not compared.
        int w = 7, h = 7, r = -1;
        EXPECT_EQ(parse_preset_size(c.line, w, h, r), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(w, c.width) << c.line;
        EXPECT_EQ(h, c.height) << c.line;
        EXPECT_EQ(r, c.resolution) << c.line;
    }
}

TEST_F(MenusTest, PresetLinesBecomeNewPictureEntries)
{
    // The last two lines cannot be parsed and must give no entry, so three of the five appear.
    fixture.write("config/preset_sizes.txt", "A4 2480 3508 350\r\n1024 768\r\n1920x1080 350dpi\r\nnone\r\n99999999999 x 600\r\n");
    fixture.start();
    TKovralForm* form = window();
    QStringList entries;
    for (QAction* action : top_menu(*form, 0)->actions())
        if (auto* preset = dynamic_cast<NewPicAction*>(action))
            entries << QString("%1 %2x%3@%4").arg(preset->text()).arg(preset->width).arg(preset->height).arg(preset->resolution);
    // A line without a third number, and the fixed 800 x 800 entry, take the resolution from the
    // settings.
    const int dpi = static_cast<int>(params::new_pic_resolution);
    EXPECT_EQ(entries, (QStringList{QString("800 x 800 800x800@%1").arg(dpi), "A4 2480 3508 350 4x2480@3508",
                                    QString("1024 768 1024x768@%1").arg(dpi), "1920x1080 350dpi 1920x1080@350"}));
}

QStringList file_menu_texts(TKovralForm& form)
{
    QStringList texts;
    for (QAction* action : top_menu(form, 0)->actions())
        texts << (action->isSeparator() ? "---" : action->text());
    return texts;
}

TEST_F(MenusTest, RecentEntriesMoveToTheTopWithoutDoubles)
{
    fixture.start();
    TKovralForm* form = window();
    form->add_recent_file("a.psd");
    QStringList texts = file_menu_texts(*form);
    // The later checks count from this index, which stays that of the top recent entry as long as
    // the entries above it do not change.
    const int first = texts.indexOf("a.psd");
    EXPECT_EQ(texts[first - 1], "800 x 800") << "the first entry follows the new-picture entries";
    // The two separators in a row enclose the folder list, which is still empty.
    EXPECT_EQ(texts.mid(first + 1, 3), (QStringList{"---", "---", QString::fromUtf8("終了(&X)")}));
    form->add_recent_file("b.psd");
    form->add_recent_file("c.psd");
    EXPECT_EQ(file_menu_texts(*form).mid(first, 3), (QStringList{"c.psd", "b.psd", "a.psd"}));
    // Adding the top entry again changes nothing, while "a.psd" moves up from third place: c, b, a
    // becomes a, c, b.
    form->add_recent_file("c.psd");
    form->add_recent_file("a.psd");
    EXPECT_EQ(file_menu_texts(*form).mid(first, 3), (QStringList{"a.psd", "c.psd", "b.psd"}));
    // Five additions of three different files leave three entries.
    EXPECT_EQ(form->recent_actions.size(), 3);
    // Folders follow the same rule: d, e and d again give d and then e.
    form->add_recent_folder("d\\");
    form->add_recent_folder("e\\");
    form->add_recent_folder("d\\");
    EXPECT_EQ(file_menu_texts(*form).mid(first + 3, 6),
              (QStringList{"---", QString::fromUtf8("保存 d/"), QString::fromUtf8("保存 e/"), "---", "---",
                           QString::fromUtf8("終了(&X)")}));
    // Paths show as the system writes them; the entries keep the program's form.
    form->add_recent_file("\\tmp\\x\\q.psd");
    // In cp932 the second byte of this character is 0x5C, the same as a backslash. Turning
    // separators byte by byte would break it, so the text must come back whole between the
    // slashes.
    form->add_recent_folder(kvplatform::utf8_to_cp932("\\表\\"));
    EXPECT_EQ(file_menu_texts(*form)[first], "/tmp/x/q.psd");
    EXPECT_TRUE(file_menu_texts(*form).contains(QString::fromUtf8("保存 /表/")));
    // The label is converted for display, but the path used to open the file keeps its
    // backslashes.
    EXPECT_EQ(static_cast<OpenRecentAction*>(form->top_recent)->path, "\\tmp\\x\\q.psd");
    // Saving into a folder needs a picture.
    emit top_menu(*form, 0)->aboutToShow();
    EXPECT_FALSE(form->save_folder_actions[0]->isEnabled());
    fixture.app->new_picture(8, 8, 72, "");
    // Entries take their state on opening, so the signal is needed again after the picture is
    // made.
    emit top_menu(*form, 0)->aboutToShow();
    EXPECT_TRUE(form->save_folder_actions[0]->isEnabled());
}

// The File menu's save-to-folder entries, one a line.
std::string save_folder_texts(TKovralForm& form)
{
    // Keeps the entries that start with the save prefix, in menu order, so one string shows both
    // the order and any double.
    return file_menu_texts(form).filter(QRegularExpression(QString::fromUtf8("^保存 "))).join('\n').toStdString();
}

// An Open and a Save As in one folder, each dialog answered as a person would, list the folder
// once; so do a list written by older versions that named it in both separator forms, and one
// more folder's Open after the restart.
TEST_F(MenusTest, OneFolderOpenedAndSavedInIsOneSaveToFolderEntry)
{
    fixture.start();
    TKovralForm* form = window();
    QDir().mkpath(QString::fromStdString(fixture.native("art")));
    const std::string png = fixture.png("art/a.png");
    // The open dialog is answered with a file in the folder and the save dialog with another name
    // in the same folder, so both report one folder. The handlers hold references to locals and
    // are put back before the test goes on.
    const auto previous_open = kvplatform::set_file_dialog_handler(
        [&](const kvplatform::file_dialog_request&) { return std::optional<std::string>(png); });
    const qt_file_runner previous_save = set_qt_file_runner([&](const qt_file_request&) {
        return std::optional<QString>(QString::fromStdString(fixture.native("art/b.png")));
    });
    run_command(0x8202);   // open
    run_command(0x8204);   // save as
    kvplatform::set_file_dialog_handler(previous_open);
    set_qt_file_runner(previous_save);
    const std::string art = "保存 " + fixture.native("art");
    EXPECT_EQ(save_folder_texts(*form), art);
    EXPECT_EQ(fixture.app->recent_folders->items.size(), 1);
    // The exit writes the recent lists, so the program is stopped before the file below is
    // replaced.
    fixture.stop();

    const std::string art_slash = kvplatform::utf8_to_cp932(fixture.native("art"));
    // Four lines name two folders: the first with backslashes, then with slashes and one at the
    // end, and once more after the other folder. The first mention decides the place, so the
    // doubles vanish and art stays on top.
    fixture.write("config/recent_folders.txt", fixture.path("art") + "\r\n" + art_slash + "/\r\n" +
                                                   fixture.path("other") + "\r\n" + fixture.path("art") + "\r\n");
    fixture.start();
    form = window();
    const std::string other = "保存 " + fixture.native("other");
    EXPECT_EQ(save_folder_texts(*form), art + "\n" + other);
    // The slash form must be recognised as the listed folder. It is already on top, so only the
    // next call changes the order, to other and then art.
    fixture.app->add_recent_folder(art_slash);
    fixture.app->add_recent_folder(fixture.path("other"));
    EXPECT_EQ(save_folder_texts(*form), other + "\n" + art);
    EXPECT_EQ(fixture.app->recent_folders->items.size(), 2);
}

TEST_F(MenusTest, EmptyRecentListsAddNothingToTheFileMenuAfterARestart)
{
    fixture.start();
    // The menu before any recent entry is what the restarted program must show again.
    const QStringList first = file_menu_texts(*window());
    // Stopped before the files are written, since the exit writes them too.
    fixture.stop();
    // What the exit writes for empty lists.
    fixture.write("config/recent_files.txt", "");
    // An empty file must read as no entry, not as one blank path that would show as an entry.
    fixture.write("config/recent_folders.txt", "");
    fixture.start();
    EXPECT_EQ(file_menu_texts(*window()), first);
    EXPECT_EQ(fixture.app->recent_folders->items.size(), 0);
    EXPECT_EQ(fixture.app->recent_files->items.size(), 0);
}

TEST_F(MenusTest, ScriptTitlesShareFolderSubmenus)
{
    fixture.start();
    TKovralForm* form = window();
    // "表" is 0x95 0x5C and "ソ" 0x83 0x5C; 0x81 0x2F is a two-byte character ending in "/".
    for (const std::string& title : {std::string("tools/colour/invert"), std::string("tools/blur"),
                                     std::string("a\x81\x2F" "b"), std::string("top")})
        nas::n_angel_script::instance()->add_menu_script("a.nas", "f", title);
    QMenu* script = top_menu(*form, 7);
    // Emitted twice on purpose: the menu is filled anew each time, so the dump would hold doubles
    // if the old entries stayed.
    emit script->aboutToShow();
    emit script->aboutToShow();
    QString out;
    dump_menu(*script, "", out);
    // Ids count up from 0x9100 in the order the scripts were added. Both tools titles share one
    // submenu, and the 0x2F inside the two-byte character does not split its title. The literal is
    // broken before the b, which would otherwise be read as one more digit of the hex escape.
    EXPECT_EQ(out, QString("---\n[tools]\n  [colour]\n    invert 0x9100\n  blur 0x9101\n") +
                       QString::fromStdString(kvplatform::cp932_to_utf8(std::string("a\x81\x2F" "b"))) +
                       " 0x9102\ntop 0x9103\n");
    // A lead byte at the very end stands alone.
    form->add_script_menu_item(std::string("x/\x81"), 0x9110);
    // The three submenus are tools, colour and x, so the slash before the lone lead byte still
    // separated folder and title.
    EXPECT_EQ(form->script_menus.size(), 3);
}

TEST_F(MenusTest, TheAboutBoxNamesTheProgramAndVersion)
{
    fixture.start();
    TKovralForm* form = window();
    QString title, text;
    // The runner replaces the box, so nothing waits for a person to close it, and it keeps the
    // title and text for the checks. It refers to locals, so the previous one goes back right
    // after the call.
    about_runner previous = set_about_runner([&](QWidget*, const QString& t, const QString& x) {
        title = t;
        text = x;
    });
    form->about();
    set_about_runner(previous);
    EXPECT_EQ(title, "Kovral");
    EXPECT_TRUE(text.contains("Kovral"));
    EXPECT_TRUE(text.contains("ver1.37"));
}

}  // namespace menus_test
