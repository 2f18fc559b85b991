/*
 * Builds a main window's menu bar and maintains its changing entries: recent files, save folders
 * and scripts. A command entry is a QAction whose data is a command id; triggering it goes through
 * its OrvoMenu to paint::run_command. The holder sets check marks and enabled states as its menu
 * opens and enables its entries again as it closes. The OrvoPaint constructor builds the menu bar
 * in one pass, so the docks named in the window menu must exist by then, and a holder must be
 * bound before it takes entries. Script entries wait until their menu is opened in window 0.
 */
#include "app/window/menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "app/base/app_dirs.h"
#include "app/commands/save_commands.h"
#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/command_texts.h"
#include "app/scripts/script_host.h"
#include "app/window/config_forms.h"
#include "paint/base/file_util.h"
#include "paint/base/string_list.h"
#include "paint/base/utility.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config_params.h"
#include "platform/cp932.h"

namespace {

QString qt_text(const std::string& cp932)
{
    return paint::from_program(cp932);
}

// An ampersand in either text marks the letter that Qt uses as the keyboard mnemonic.
QString pair_text(const char* japanese, const char* english)
{
    return paint::qt_text(japanese, english);
}

// A function-local static, so it exists from its first use on, whatever the order of static
// initialisation. While it is empty, OrvoPaint::about shows the ordinary message box.
about_runner& installed_about_runner()
{
    static about_runner runner;
    return runner;
}

about_qt_runner& installed_about_qt_runner()
{
    static about_qt_runner runner;
    return runner;
}

// One entry of a menu table: a command entry, or a separator (null texts).
struct entry {
    const char* japanese;
    const char* english;
    int id;
};
// add_entries recognises a separator by the null Japanese text alone, so a command entry needs a
// non-null one. The id here is not read.
constexpr entry separator{nullptr, nullptr, 0};

}  // namespace

// Hands back the runner that was installed before, so that a caller can put it back afterwards.
// Installing an empty runner returns about() to the message box.
about_runner set_about_runner(about_runner runner)
{
    return std::exchange(installed_about_runner(), std::move(runner));
}

about_qt_runner set_about_qt_runner(about_qt_runner runner)
{
    return std::exchange(installed_about_qt_runner(), std::move(runner));
}

// Must come before the first entry: the functions that add entries go through the menu pointer set
// here. Call it once for a holder, since a second call would leave the connections to the first
// menu in place.
void OrvoMenu::bind(QMenu* bound)
{
    menu = bound;
    connect(menu, &QMenu::aboutToShow, this, [this] { menu_show(); });
    connect(menu, &QMenu::aboutToHide, this, [this] { menu_hide(); });
}

// The command id is read from the action that sent the signal, so this works only when reached
// through a connection whose receiver is this holder. Called directly, sender() is null and
// nothing runs.
void OrvoMenu::exec_kv_cmd()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        paint::run_command(action->data().toInt());
}

// Brings the entries up to date just before they are seen, because nothing here updates them while
// the menu is closed. It covers the command actions listed in the holder; separators and actions
// added straight to the QMenu are not among them.
void OrvoMenu::menu_show()
{
    for (int i = 0; i < actions.size(); ++i) {
        const int id = actions[i]->data().toInt();
        // An action that was not made checkable shows no mark, whatever is passed here.
        actions[i]->setChecked(is_command_checked_for_menu(id));
        actions[i]->setEnabled(paint::is_command_enabled(id));
    }
}

// Qt ignores the shortcut of a disabled action. The states set by menu_show hold for the moment of
// opening, so leaving them would keep a shortcut dead after its command has become possible again.
void OrvoMenu::menu_hide()
{
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setEnabled(true);
}

// Starts without a parent, so the creator must give it an owner; add_new_picture_entries makes the
// menu its parent. The size and resolution are fixed here and do not follow later changes of the
// settings.
NewPicAction::NewPicAction(const QString& text, int width, int height, int resolution)
    : QAction(text, nullptr), width(width), height(height), resolution(resolution)
{
    connect(this, &QAction::triggered, this, [this] { new_pic(); });
}

void NewPicAction::new_pic()
{
    if (paint::c_app0* app = paint::get_c_app0())
        app->new_picture(width, height, resolution, "");
}

// The entry displays the form that shown_path returns, while the member keeps the path as it was
// given. open() and the search in add_recent_file use the kept one, so the displayed text must not
// be taken for the path.
OpenRecentAction::OpenRecentAction(const std::string& path)
    : QAction(qt_text(kvplatform::shown_path(path)), nullptr), path(path)
{
    connect(this, &QAction::triggered, this, [this] { open(); });
}

void OpenRecentAction::open()
{
    if (paint::c_app0* app = paint::get_c_app0())
        paint::open_picture_reporting(*app, path);
}

SaveToFolderAction::SaveToFolderAction(const std::string& folder)
    : QAction(qt_text(paint::ui_text("保存 ", "save ") + kvplatform::shown_path(folder)), nullptr), folder(folder)
{
    connect(this, &QAction::triggered, this, [this] { save_to(); });
}

// The picture is looked up at the click, not when the entry was made: one entry serves whichever
// picture is current then. Without a picture or an application object nothing happens.
void SaveToFolderAction::save_to()
{
    paint::c_app0* app = paint::get_c_app0();
    paint::Pic* pic = get_current_pic();
    if (app && pic)
        paint::save_picture_to_folder(*app, pic, folder);
}

// build_menus reads the member window_index to choose the menus, so it is called in the body,
// after the initialisers have set it and the base class has been constructed.
OrvoPaint::OrvoPaint(int window_index, QWidget* parent) : OrvoBase(parent), window_index(window_index)
{
    build_menus();
}

// Runs before the base classes take down the menu bar, so the menus still exist here. A QAction
// removes itself from the menus that show it when it is deleted, which leaves no dangling entries
// behind.
OrvoPaint::~OrvoPaint()
{
    delete_all(script_menus);
    // The recent and save-folder actions have no parent: the lists own them.
    delete_all(recent_actions);
    delete_all(save_folder_actions);
}

// A null holder is for a menu without command ids, such as the config menu: its entries then get
// no refresh on opening. The menu is returned in both cases so that the caller can add plain
// actions and connections.
QMenu* OrvoPaint::add_top_menu(OrvoMenu* holder, const char* japanese, const char* english)
{
    QMenu* menu = menuBar()->addMenu(pair_text(japanese, english));
    if (holder)
        holder->bind(menu);
    return menu;
}

// Makes the action and registers it with the holder, but does not put it into a menu; the callers
// do that. The holder is the action's parent and also lists it, which is how menu_show finds it.
// Checkability and shortcuts are read once, at creation.
QAction* OrvoPaint::make_command_action(OrvoMenu& holder, int id, const QString& text)
{
    auto* action = new QAction(text, &holder);
    action->setData(id);
    action->setVisible(true);
    action->setCheckable(is_command_checkable(id));
    QList<QKeySequence> shortcuts;
    get_command_shortcuts(shortcuts, id);
    action->setShortcuts(shortcuts);
    // The holder is the context object, so sender() inside exec_kv_cmd yields this action. With
    // another receiver the id could not be found.
    connect(action, &QAction::triggered, &holder, [&holder] { holder.exec_kv_cmd(); });
    holder.actions.push_back(action);
    return action;
}

void OrvoPaint::add_menu_item(OrvoMenu& holder, const char* japanese, const char* english, int id)
{
    holder.menu->addAction(make_command_action(holder, id, pair_text(japanese, english)));
}

void OrvoPaint::add_command_item(OrvoMenu& holder, int id)
{
    holder.menu->addAction(make_command_action(holder, id, get_command_text(id)));
}

// The returned menu has no holder yet. A caller that wants command entries in it binds it to an
// OrvoMenu of its own, which then refreshes them when the submenu opens.
QMenu* OrvoPaint::add_submenu(OrvoMenu& parent, const char* japanese, const char* english)
{
    return add_submenu_text(parent.menu, pair_text(japanese, english));
}

QMenu* OrvoPaint::add_submenu_text(QMenu* parent, const QString& text)
{
    return parent->addMenu(text);
}

namespace {

// Appends in table order to the end of the holder's menu. A menu can therefore be built in several
// calls, with submenus or plain actions added between them at the right place.
void add_entries(OrvoPaint& window, OrvoMenu& holder, std::initializer_list<entry> entries)
{
    for (const entry& e : entries) {
        if (!e.japanese)
            holder.menu->addSeparator();
        else
            window.add_menu_item(holder, e.japanese, e.english, e.id);
    }
}

}  // namespace

// The order of the calls is the order in the menu bar.
void OrvoPaint::build_menus()
{
    build_file_menu();
    build_edit_menu();
    build_image_menu();
    build_layer_menu();
    build_select_menu();
    build_view_menu();
    build_window_menu();
    build_script_menu();
    // Further windows do without these five menus, so their holders stay unbound there and must
    // not be used to add entries.
    if (window_index == 0) {
        build_color_menu();
        build_brush_menu();
        build_config_menu();
        build_help_menu();
        build_alpha_menu();
    }
    build_test_menu();
}

void OrvoPaint::build_file_menu()
{
    QMenu* menu = add_top_menu(&file_holder, "ファイル(&F)", "&file");
    // Connected in addition to the refresh made by bind, because the save-folder entries carry no
    // command id and are not in the holder's list.
    connect(menu, &QMenu::aboutToShow, this, [this] { file_menu_show(); });
    connect(menu, &QMenu::aboutToHide, this, [this] { file_menu_hide(); });
    add_entries(*this, file_holder,
                {{"新規(&N)...", "new(&N)...", 0x8201},
                 {"開く(&O)...", "open(&O)...", 0x8202},
                 separator,
                 {"閉じる(&C)", "close(&C)", 0x8208},
                 {"保存(&S)", "save(&S)", 0x8203},
                 {"別名で保存(&A)...", "save as(&A)...", 0x8204},
                 {"web用に保存...", "save web as...", 0x8206},
                 separator});
    add_new_picture_entries(menu);
    paint::c_app0* app = paint::get_c_app0();
    // Walks the list backwards, so its last path comes out on top: a, b, c gives the entries c, b,
    // a, and top_recent is c. Later files are inserted above that entry. Empty paths get no entry.
    if (app && app->recent_files)
        for (int i = app->recent_files->items.size() - 1; i >= 0; --i) {
            const std::string& path = *app->recent_files->items[i];
            if (path.empty())
                continue;
            auto* action = new OpenRecentAction(path);
            menu->addAction(action);
            recent_actions.push_back(action);
            if (!top_recent)
                top_recent = action;
        }
    // The separator is made only together with the folder block. Without one, folder_separator_
    // stays null, and add_recent_folder creates it when the first folder arrives.
    if (app && app->recent_folders && !app->recent_folders->items.empty()) {
        folder_separator_ = menu->addSeparator();
        for (int i = app->recent_folders->items.size() - 1; i >= 0; --i) {
            const std::string& folder = *app->recent_folders->items[i];
            if (folder.empty())
                continue;
            auto* action = new SaveToFolderAction(folder);
            menu->addAction(action);
            save_folder_actions.push_back(action);
            if (!top_save_folder)
                top_save_folder = action;
        }
    }
    // Made whether or not the lists above have entries, since it is the last fallback anchor when
    // a recent file or folder is added to an empty block.
    closing_separator_ = menu->addSeparator();
    menu->addSeparator();
    add_menu_item(file_holder, "終了(&X)", "exit(&X)", 0x8220);
}

// Offers the default size from the settings first, then one entry for each usable line of the
// preset file. Without the file, the default size is the only entry.
void OrvoPaint::add_new_picture_entries(QMenu* menu)
{
    using namespace paint::params;
    const int resolution = static_cast<int>(new_pic_resolution);
    // The menu keeps the entries it shows.
    auto add = [menu](NewPicAction* action) {
        action->setParent(menu);
        menu->addAction(action);
    };
    add(new NewPicAction(QString::number(new_pic_width) + " x " + QString::number(new_pic_height), new_pic_width,
                         new_pic_height, resolution));
    const std::string path = get_settings_dir_string() + "\\config\\preset_sizes.txt";
    if (!file_exists(path))
        return;
    TStringList lines;
    lines.load_from_file(path);
    for (int i = 0; i < lines.items.size(); ++i) {
        // Set to the defaults again for every line, so that values read from one preset do not
        // carry over into the next.
        int w = new_pic_width, h = new_pic_height, r = resolution;
        // A line that cannot be parsed is skipped. For the others, the line itself is the entry's
        // text.
        if (parse_preset_size(*lines.items[i], w, h, r))
            add(new NewPicAction(qt_text(*lines.items[i]), w, h, r));
    }
}

void OrvoPaint::build_edit_menu()
{
    add_top_menu(&edit_holder, "編集(&E)", "&edit");
    add_entries(*this, edit_holder,
                {{"取り消し", "undo", 0x8301},
                 {"やり直し", "redo", 0x8302},
                 separator,
                 {"カット(&T)", "cut(&T)", 0x8312},
                 {"コピー(&P)", "copy(&C)", 0x8311},
                 {"コピー(透明度付き)", "copy with alpha", 0x8326},
                 {"ペースト(&P)", "paste(&P)", 0x8313},
                 {"ペースト(透明度付き)", "paste with alpha", 0x8325},
                 {"消去(&E)", "erase(&E)", 0x8314},
                 separator,
                 {"塗りつぶし(&L)", "fill(&f)", 0x830A},
                 separator,
                 {"変形 拡大縮小回転", "transform", 0x8324},
                 separator,
                 {"メモリ開放 Undo", "clear undo", 0x8303}});
}

void OrvoPaint::build_image_menu()
{
    add_top_menu(&image_holder, "ｲﾒｰｼﾞ(&I)", "image(&I)");
    add_entries(*this, image_holder,
                {{"キャンバスサイズ(&C)...", "canvas size(&C)...", 0x8401},
                 {"選択範囲でキャンバスをトリミング", "canvas size select", 0x8404},
                 separator,
                 {"トーンカーブ(&V)...", "tone curve(&V)", 0x8402},
                 {"トーンカーブ HSV...", "tone curve HSV", 0x8403}});
}

void OrvoPaint::build_layer_menu()
{
    add_top_menu(&layer_holder, "ﾚｲﾔｰ(&L)", "&layer");
    add_entries(*this, layer_holder,
                {{"新規ﾚｲﾔｰ(&N)", "new layer(&N)", 0x8501},
                 {"新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer", 0x8507},
                 {"レイヤー色変更", "change layer color", 0x8516},
                 {"新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit", 0x8513},
                 {"新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit", 0x8514},
                 {"新規ｸﾞﾙｰﾌﾟﾌｫﾙﾀﾞ", "new group folder", 0x8539},
                 {"ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)", 0x8502},
                 {"フォルダを複製", "duplicate folder", 0x8517},
                 {"フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)", 0x8518},
                 {"ﾚｲﾔｰを削除(&L)", "delete layer(&L)", 0x8503},
                 separator,
                 {"下のﾚｲﾔｰと結合(&E)", "merge down(&E)", 0x8504},
                 {"乾燥", "dry", 0x8552},
                 separator});
    // The submenu has a holder of its own, so its entries are refreshed when it opens rather than
    // with the layer menu. The two submenus stand between two add_entries calls for layer_holder,
    // which fixes their place in the middle of the menu.
    layer_mask_holder.bind(add_submenu(layer_holder, "レイヤーマスク", "layer mask"));
    add_entries(*this, layer_mask_holder,
                {{"編集 レイヤーマスク", "paint layer mask", 0x8570},
                 {"選択範囲をレイヤーマスクにコピー", "select to layer mask", 0x8572},
                 {"選択範囲をレイヤーマスクに追加", "add selection to layer mask", 0x8575},
                 {"選択範囲をレイヤーマスクから削除", "subtract selection from layer mask", 0x8576},
                 {"レイヤーマスクを選択範囲にコピー", "layer mask to select", 0x8571},
                 {"レイヤーマスクを選択範囲に追加", "add layer mask to selection", 0x8573},
                 {"レイヤーマスクを選択範囲から削除", "subtract layer mask form selection", 0x8574}});
    convert_holder.bind(add_submenu(layer_holder, "変換", "convert"));
    add_entries(*this, convert_holder,
                {{"通常レイヤーに変換", "convert to normal layer", 0x8580},
                 {"8bitレイヤーに変換", "convert to 8bit layer", 0x8582}});
    add_entries(*this, layer_holder,
                {separator,
                 {"ﾚｲﾔｰを保存...", "save layer...", 0x8537},
                 {"ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer...", 0x8540},
                 {"ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer...", 0x8541},
                 separator,
                 {"線画抽出", "extract line", 0x8510},
                 {"左右反転", "invert h", 0x8511},
                 {"上下反転", "invert v", 0x8512},
                 {"アクティブレイヤーのみ表示", "show active layer", 0x8538}});
}

void OrvoPaint::build_select_menu()
{
    add_top_menu(&select_holder, "選択範囲(&S)", "&select");
    add_entries(*this, select_holder,
                {{"すべて選択(&A)", "select all(&A)", 0x8601},
                 {"選択解除(&D)", "deselect(&D)", 0x8602},
                 {"選択範囲を反転(&I)", "invert select(&I)", 0x8603},
                 {"選択範囲を拡張...", "modify expand...", 0x8610},
                 {"選択範囲を縮小...", "modify contract...", 0x8611},
                 {"選択範囲を拡張 1pixel", "modify expand 1pixel", 0x8630},
                 {"選択範囲を縮小 1pixel", "modify contract 1pixel", 0x8631},
                 separator,
                 {"選択範囲表示", "show select", 0x8613}});
}

void OrvoPaint::build_view_menu()
{
    add_top_menu(&view_holder, "ビュー(&V)", "&view");
    add_entries(*this, view_holder,
                {{"新規ﾋﾞｭｰ(&V)", "new view(&V)", 0x8B01},
                 {"新規ﾀﾌﾞ", "new tab", 0x8B03},
                 {"左右反転ﾋﾞｭｰ", "mirror vie", 0x8B02},
                 separator,
                 {"ズームイン(&I)", "zoom in(&I)", 0x8B12},
                 {"ズームアウト(&O)", "zoom out(&O)", 0x8B13},
                 {"等倍(&A)", "100%(&A)", 0x8B14},
                 {"全体表示 0°", "view whole rotate reset", 0x8B16},
                 {"全体表示", "view whole", 0x8B15},
                 {"回転リセット", "rotate reset", 0x8B17},
                 separator,
                 {"左右反転", "mirror", 0x8B20},
                 {"上下反転", "mirror vert", 0x8B21},
                 separator,
                 {"アンチエイリアス", "antialias", 0x8B22},
                 {"高画質A(高速なPC向け)", "HQ A", 0x8B26},
                 {"高画質B", "HQ B", 0x8B27},
                 separator,
                 {"定規", "ruler", 0x8B24},
                 {"定規 軸変更", "ruler change axis", 0x8B25},
                 {"保存 消失点1", "save vp1", 0x8B71},
                 {"保存 消失点2", "save vp2", 0x8B72},
                 {"保存 消失点3", "save vp3", 0x8B73},
                 {"保存 消失点4", "save vp4", 0x8B74},
                 {"読み込み 消失点1", "load vp1", 0x8B61},
                 {"読み込み 消失点2", "load vp2", 0x8B62},
                 {"読み込み 消失点3", "load vp3", 0x8B63},
                 {"読み込み 消失点4", "load vp4", 0x8B64},
                 separator,
                 {"左右対称 軸", "mirror axis", 0x8B51},
                 {"回転対称 中心", "brush rotate center", 0x8B50},
                 separator,
                 {"次のﾋﾞｭｰ", "next view", 0x8B23}});
}

void OrvoPaint::build_window_menu()
{
    QMenu* menu = add_top_menu(&window_holder, "ウィンドウ(&W)", "&window");
    connect(menu, &QMenu::aboutToShow, this, [this] { window_menu_show(); });
    add_menu_item(window_holder, "キー設定2", "key", 0x8D21);
    menu->addSeparator();
    // Each inner list is one block of the menu, with a separator between blocks. The dock pointers
    // are followed right away for their show_action, so none may be null at this point.
    const std::initializer_list<NDockWidget*> groups[] = {
        {color_dock, color_list_dock, rgb_slider_dock, hsv_slider_dock, swatch_dock},
        {brush_dock, brush_mix_dock, brush_rot_dock, brush_prs_dock, brush_prs_curve_dock, brush_ex_dock},
        {brush_set_dock, sample_brush_dock, brush_bitmap_dock, texture_bitmap_dock},
        {layer_dock, layer_mask_dock, channel_dock, navi_dock, navi2_dock, layer_view_dock, tool_box_dock,
         tool_option_dock, ruler_dock, key1_dock},
    };
    for (size_t g = 0; g < std::size(groups); ++g) {
        if (g > 0)
            menu->addSeparator();
        for (NDockWidget* dock : groups[g])
            menu->addAction(dock->show_action);
    }
    // Plug-in docks follow the last block without a separator. Only those present in plugin_docks
    // at this moment get an entry.
    for (int i = 0; i < plugin_docks.size(); ++i)
        menu->addAction(plugin_docks[i]->show_action);
    menu->addSeparator();
}

// Creates the menu without its scripts; script_menu_show fills it at the first opening that finds
// the script engine.
void OrvoPaint::build_script_menu()
{
    QMenu* menu = add_top_menu(&script_holder, "スクリプト", "script");
    menu->setObjectName("script_menu");
    menu->addSeparator();
    connect(menu, &QMenu::aboutToShow, this, [this] { script_menu_show(); });
}

void OrvoPaint::build_color_menu()
{
    add_top_menu(&color_holder, "色(&C)", "&color");
    // These entries take their text from the command table by id instead of a text pair given
    // here.
    for (int id : {0x9051, 0x9052, 0x9053, 0x9054})
        add_command_item(color_holder, id);
}

void OrvoPaint::build_brush_menu()
{
    add_top_menu(&brush_holder, "ブラシ", "brush");
    add_entries(*this, brush_holder,
                {{"Vesk補正 品質 低", "vesk correct LQ", 0x9071},
                 {"Vesk補正 品質 中", "vesk correct MQ", 0x9075},
                 {"Vesk補正 品質 高", "vesk correct HQ", 0x907A},
                 separator,
                 {"ブラシ 筆圧 間隔", "brush prs spacing", 0x90A3},
                 {"ブラシ 筆圧 補充", "brush prs supplement", 0x90A2},
                 {"ブラシ 筆圧 ジッター", "brush prs jitter", 0x90A0},
                 {"ブラシ 筆圧 格子", "brush prs lattice", 0x90A1},
                 separator,
                 {"ブラシ レイヤー透明度 ジッター", "brush layer-alpha jitter", 0x90B0},
                 separator,
                 {"ブラシ設定をコピー", "copy brush param", 0x9093},
                 {"ブラシ設定を貼り付け", "paste brush param", 0x9092},
                 separator,
                 {"サンプル Veskペン4 補正弱", "sample vesk-pen4 correct weak", 0x8901},
                 {"サンプル Veskペン4", "sample vesk-pen4", 0x8902},
                 separator,
                 {"ST BRUSHのバッファをクリア", "clear st brush buffer", 0x909A}});
}

void OrvoPaint::build_config_menu()
{
    // No holder: the entries below stand for member functions, not command ids, so there is
    // nothing to check or enable on opening.
    QMenu* menu = add_top_menu(nullptr, "設定", "config");
    const struct {
        const char* japanese;
        const char* english;
        void (OrvoPaint::*slot)();
    } items[] = {
        {"レイヤー", "layer", &OrvoPaint::config_layer},
        {"ブラシセット", "brushset", &OrvoPaint::config_brush_set},
        {"タブレット", "tablet", &OrvoPaint::config_tablet},
        {"ツールウィンドウ折りたたみ", "tool window fold", &OrvoPaint::config_tool_window_fold},
        {"IME", "IME", &OrvoPaint::config_ime},
    };
    for (const auto& item : items) {
        QAction* action = menu->addAction(pair_text(item.japanese, item.english));
        // The member pointer is copied into the lambda because the items table is gone once this
        // function returns, long before a click.
        connect(action, &QAction::triggered, this, [this, slot = item.slot] { (this->*slot)(); });
    }
}

void OrvoPaint::build_help_menu()
{
    QMenu* menu = add_top_menu(&help_holder, "ヘルプ(&H)", "&help");
    // The two about entries are plain actions outside the holder's list, so they stay enabled.
    // They are added before the table to stand at the top.
    connect(menu->addAction(pair_text("Qtについて", "about Qt")), &QAction::triggered, this, [this] { about_qt(); });
    connect(menu->addAction(pair_text("Kovralについて", "about Kovral")), &QAction::triggered, this, [this] { about(); });
    add_entries(*this, help_holder,
                {separator, {"音声OFF", "sound off", 0x8E15}, {"音声ON", "sound on", 0x8E16}, {"保存", "save", 0x8214}});
}

void OrvoPaint::build_alpha_menu()
{
    add_top_menu(&alpha_holder, "α", "alpha");
    add_entries(*this, alpha_holder,
                {{"ショートカットキー一覧", "shortcut keys", 0x9002},
                 {"xinput", "xinput", 0x9045},
                 {"線消しゴムを使用する", "use line eraser", 0x9082},
                 {"ブラシをスタンプ風に利用する", "brush stamp", 0x9083},
                 {"スペースキー+カーソル移動でスクロールする", "Space key + cursor move to scroll", 0x908B},
                 separator,
                 {"GUI 縮小", "GUI scale down", 0x9016},
                 {"GUI 拡大", "GUI scale up", 0x9017},
                 separator,
                 {"反転コピー 右→左", "mirror copy right to left", 0x901B},
                 {"反転コピー 左→右", "mirror copy left to right", 0x901A},
                 separator,
                 {"コマ割りガイドツール", "koma guide", 0x8C60},
                 {"コマ割りガイド 削除", "clear koma guide", 0x9085},
                 separator});
    // Each of the three submenus gets its own holder, and with it its own refresh of check marks
    // on opening.
    auto_save_holder.bind(add_submenu(alpha_holder, "自動保存", "auto save"));
    add_entries(*this, auto_save_holder,
                {{"なし", "none", 0x90C0},
                 {"5分", "5min", 0x90C1},
                 {"10分", "10min", 0x90C2},
                 {"15分", "15min", 0x90C3},
                 {"20分", "20min", 0x90C4}});
    correct_s_holder.bind(add_submenu(alpha_holder, "補正S", "Correct S"));
    add_entries(*this, correct_s_holder,
                {{"0", "0", 0x90D0}, {"5", "5", 0x90D1}, {"10", "10", 0x90D2}, {"15", "15", 0x90D3}, {"20", "20", 0x90D4}});
    temp_tool_holder.bind(add_submenu(alpha_holder, "ツール一時切り替え", "temp tool change"));
    add_entries(*this, temp_tool_holder, {{"なし", "none", 0x90CA}, {"300", "300", 0x90CB}, {"500", "500", 0x90CC}});
    add_entries(*this, alpha_holder,
                {separator,
                 {"左右対称", "symmetry", 0x906A},
                 {"分割 なし", "div none", 0x9061},
                 {"分割 2x2", "div 2x2", 0x9062},
                 {"分割 4x4", "div 4x4", 0x9063},
                 {"分割 4x4 B", "div 4x4 B", 0x9064},
                 {"分割 切り抜き", "div crop", 0x9060},
                 {"着せ替え書きだし", "output kisekae", 0x9068},
                 {"着せ替え補助", "support kisekae", 0x9069},
                 separator,
                 {"temp dir(要再起動)", "temp dir", 0x9081},
                 separator});
    // Decided once, while the menu is built: a later change of the setting neither adds nor
    // removes the entry.
    if (!paint::params::save_brush_as_text)
        add_menu_item(alpha_holder, "終了時にブラシをテキストで保存(一度だけ)",
                      "Save brush as text when finished (Only once.)", 0x908A);
    alpha_holder.menu->addSeparator();
}

void OrvoPaint::build_test_menu()
{
    QMenu* menu = add_top_menu(&test_holder, "test", "test");
    connect(menu->addAction("test"), &QAction::triggered, this, [this] { test(); });
}

namespace {

// Inserts the action before the anchor, or appends it when there is none.
void insert_before(QMenu* menu, QAction* anchor, QAction* action)
{
    menu->insertAction(anchor, action);
}

// Returns the first match or null. A list's order is not the menu's order, since new actions go to
// the end of the list but to the top of their block, so a position found here says nothing about
// the place in the menu.
template <class Action, class Matches>
Action* find_entry(ptrvector<Action>& list, Matches matches)
{
    for (int i = 0; i < list.size(); ++i)
        if (matches(*list[i]))
            return list[i];
    return nullptr;
}

}  // namespace

// Moves the file's entry to the top of the recent block, or makes one there. With c, b, a shown,
// adding a takes it out and inserts it before c, giving a, c, b; adding d gives d, c, b, a.
void OrvoPaint::add_recent_file(const std::string& path)
{
    QMenu* menu = file_holder.menu;
    OpenRecentAction* action =
        find_entry(recent_actions, [&](const OpenRecentAction& entry) { return entry.path == path; });
    // More than a shortcut: the top entry would be its own anchor below. Once removed, it could no
    // longer mark a place, and Qt would append it at the end of the menu.
    if (action && action == top_recent)
        return;
    // An empty list starts after the new-picture entries, before the save-to-folder entries.
    QAction* anchor = top_recent ? top_recent : folder_separator_ ? folder_separator_ : closing_separator_;
    if (action) {
        // removeAction only takes the entry out of the menu; the object lives on in the list and
        // is inserted again below.
        menu->removeAction(action);
    } else {
        action = new OpenRecentAction(path);
        recent_actions.push_back(action);
    }
    insert_before(menu, anchor, action);
    top_recent = action;
}

// Works like add_recent_file, for the block of save folders below the recent files.
void OrvoPaint::add_recent_folder(const std::string& folder)
{
    QMenu* menu = file_holder.menu;
    // One entry for a folder, whichever dialog reported it in whichever form.
    SaveToFolderAction* action = find_entry(
        save_folder_actions, [&](const SaveToFolderAction& entry) { return kvplatform::same_path(entry.folder, folder); });
    // As with recent files, an entry already on top must not be removed and then used as its own
    // anchor.
    if (action && action == top_save_folder)
        return;
    // The first folder brings the separator with it. From then on it is also the anchor for a
    // first recent file, which keeps files above folders.
    if (!folder_separator_) {
        folder_separator_ = new QAction(menu);
        folder_separator_->setSeparator(true);
        insert_before(menu, closing_separator_, folder_separator_);
    }
    // With no folder entry yet, the new one goes before the closing separator and so lands
    // directly below the folder separator.
    QAction* anchor = top_save_folder ? top_save_folder : closing_separator_;
    if (action) {
        menu->removeAction(action);
    } else {
        action = new SaveToFolderAction(folder);
        save_folder_actions.push_back(action);
        // A new entry gets its state at once, since file_menu_show sets it only when the menu
        // opens.
        action->setEnabled(current_picture() != nullptr);
    }
    insert_before(menu, anchor, action);
    top_save_folder = action;
}

// Slashes in the title name submenus: "a/b/c" puts the entry c into submenu b of submenu a, making
// whichever of the two is not there yet. A title without a slash goes straight into the script
// menu.
void OrvoPaint::add_script_menu_item(const std::string& title, int id)
{
    // Starts with one empty part, so parts.back() is valid from the first character on and for an
    // empty title.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        // The byte after a lead byte is copied without being looked at, so a two-byte character
        // stays whole. A lead byte at the very end of the title has no partner and is copied
        // alone.
        if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(c)) && i + 1 < title.size()) {
            parts.back() += c;
            parts.back() += title[++i];
        } else if (c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    OrvoMenu* holder = &script_holder;
    std::string path;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // Submenus are compared by their whole path, not by name: "a/x/" and "b/x/" are different
        // menus although both show x.
        path += parts[i] + "/";
        c_script_menu* found = nullptr;
        for (int k = 0; k < script_menus.size() && !found; ++k)
            if (script_menus[k]->path == path)
                found = script_menus[k];
        if (!found) {
            auto* sub = new OrvoMenu;
            // Owned by the window, so the holder and the actions that are its children go with it
            // at the latest.
            sub->setParent(this);
            sub->bind(add_submenu_text(holder->menu, qt_text(parts[i])));
            found = new c_script_menu{path, sub};
            script_menus.push_back(found);
        }
        holder = found->holder;
    }
    const std::string& last = parts.back();
    // The action belongs to the innermost holder, whose menu shows it; that holder also refreshes
    // it.
    holder->menu->addAction(make_command_action(*holder, id, qt_text(last)));
}

void OrvoPaint::config_layer() { paint::run_config_layer_form(); }
void OrvoPaint::config_brush_set() { paint::run_config_brush_set_form(); }
void OrvoPaint::config_tablet() { paint::run_config_tablet_form(); }
void OrvoPaint::config_tool_window_fold() { paint::run_config_tool_window_fold_form(this); }
void OrvoPaint::config_ime() { paint::run_config_ime_form(); }

// A folder entry saves the current picture, so without one the whole block is greyed out.
// menu_show does not reach these entries, as they are not in the holder's list.
void OrvoPaint::file_menu_show()
{
    const bool enabled = current_picture() != nullptr;
    for (int i = 0; i < save_folder_actions.size(); ++i)
        save_folder_actions[i]->setEnabled(enabled);
}

void OrvoPaint::file_menu_hide() {}

void OrvoPaint::script_menu_show()
{
    // Only window 0 lists scripts, and it does so once.
    if (window_index != 0 || script_menu_built)
        return;
    // Leaves before the flag is set, so an opening without a script engine does not count and the
    // next one tries again.
    if (!paint::nas::n_angel_script::instance())
        return;
    // Set before the loop, so the early return for too many entries does not lead to a second
    // filling with duplicates.
    script_menu_built = true;
    // The script block holds 255 ids; entries past it would run nothing.
    constexpr int kFirstScriptId = 0x9100, kLastScriptId = 0x91FE;
    const int count = script_menu_entry_count();
    for (int i = 0; i < count; ++i) {
        // The id is the first id plus the entry's position. With 300 entries, i = 255 would give
        // 0x91FF, one past the last id, so 45 entries are left out and the trace names the first
        // of them.
        if (kFirstScriptId + i > kLastScriptId) {
            debug_print_line("script menu: " + std::to_string(count - i) + " entries left out from \"" +
                             script_menu_entry_title(i) + "\" on (the menu holds " +
                             std::to_string(kLastScriptId - kFirstScriptId + 1) + ")");
            return;
        }
        add_script_menu_item(script_menu_entry_title(i), kFirstScriptId + i);
    }
}

// The docks' show actions belong to the docks and are not in the holder's list, so they are
// brought up to date separately.
void OrvoPaint::window_menu_show()
{
    update_dock_actions();
}

void OrvoPaint::about_qt()
{
    if (installed_about_qt_runner())
        installed_about_qt_runner()(this);
    else
        QMessageBox::aboutQt(this);
}

// An installed runner replaces the message box entirely and receives the same title and text.
void OrvoPaint::about()
{
    const QString title = "Kovral";
    const QString text = "Kovral ver1.37";
    if (installed_about_runner())
        installed_about_runner()(this, title, text);
    else
        QMessageBox::about(this, title, text);
}

void OrvoPaint::test() {}
