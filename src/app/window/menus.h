#pragma once
// Holds OrvoPaint and its menu pieces (OrvoMenu, NewPicAction, OpenRecentAction, SaveToFolderAction).
// The menu level of the main window: the menu bar with one command action per entry (the action
// carries the command id; opening a menu sets each entry's checked and enabled state from its
// command, closing it enables them all again, and a triggered entry goes to the dispatcher), the
// new-picture entries from the parameters and "\config\preset_sizes.txt", the recent-file and
// save-to-folder entries, the script menu, the configuration forms and the about boxes.
//
// A menu command. OrvoPaint::build_menus makes every entry with make_command_action: a QAction
// whose data is the command id, checkable and with shortcuts as the command manager (command_texts)
// says, owned by the menu's OrvoMenu holder and triggering its exec_kv_cmd, which hands the id to
// run_command. Opening a menu (aboutToShow) runs the holder's menu_show: each entry's check from
// is_command_checked_for_menu and its enabled state from is_command_enabled; closing it (menu_hide)
// enables every entry again, so a shortcut always reaches the dispatcher, which checks the state
// itself. The file menu also refreshes its save-to-folder entries, the window menu its dock entries
// (update_dock_actions), and the script menu of window 0 fills itself from the script host's titles
// on its first opening (add_script_menu_item, folders cut at "/" outside two-byte characters).
// Command buttons (CCmdButton) refresh their enabled state on the 400 ms tick instead.
#include <QAction>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/window/dock_window.h"
#include "app/window/preset_sizes.h"

class QMenu;

// The command actions of one menu.
class OrvoMenu : public QObject {
public:
    // Stores the menu and follows its opening and closing.
    void bind(QMenu* menu);
    void exec_kv_cmd();
    // Every action's checked and enabled state from its command.
    void menu_show();
    // Every action enabled again.
    void menu_hide();

    ptrvector<QAction> actions;  // not owned: the actions are the holder's children
    QMenu* menu = nullptr;
};

class NewPicAction : public QAction {
public:
    NewPicAction(const QString& text, int width, int height, int resolution);
    // A new picture of this size and resolution, without a name.
    void new_pic();

    int width;
    int height;
    int resolution;
};

class OpenRecentAction : public QAction {
public:
    explicit OpenRecentAction(const std::string& path);
    void open();

    std::string path;
};

class SaveToFolderAction : public QAction {
public:
    explicit SaveToFolderAction(const std::string& folder);
    // Saves the current picture through the save dialog that starts in the folder.
    void save_to();

    std::string folder;
};


// The about boxes go through a replaceable runner (tests answer without a person). Installing
// an empty one restores the Qt boxes; the one replaced is returned.
using about_runner = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
about_runner set_about_runner(about_runner runner);
using about_qt_runner = std::function<void(QWidget* parent)>;
about_qt_runner set_about_qt_runner(about_qt_runner runner);

class OrvoPaint : public OrvoBase {
public:
    struct c_script_menu {
        std::string path;
        OrvoMenu* holder;
    };

    explicit OrvoPaint(int window_index, QWidget* parent = nullptr);
    ~OrvoPaint() override;

    void build_menus();
    QAction* make_command_action(OrvoMenu& holder, int id, const QString& text);
    // Texts are UTF-8 here and pass through code page 932 like every 8-bit text of the menus.
    void add_menu_item(OrvoMenu& holder, const char* japanese, const char* english, int id);
    void add_command_item(OrvoMenu& holder, int id);
    QMenu* add_submenu(OrvoMenu& parent, const char* japanese, const char* english);
    QMenu* add_submenu_text(QMenu* parent, const QString& text);

    void add_recent_file(const std::string& path);
    void add_recent_folder(const std::string& folder);
    // One script entry; the title (8-bit) is cut into folders at "/" bytes outside two-byte
    // characters.
    void add_script_menu_item(const std::string& title, int id);

    void config_brush_set();
    void config_tablet();
    void config_tool_window_fold();
    void config_layer();
    void config_ime();
    void file_menu_show();
    void file_menu_hide();
    void script_menu_show();
    void window_menu_show();
    void about_qt();
    void about();
    void test();

    int window_index;
    bool script_menu_built = false;
    OrvoMenu file_holder, edit_holder, image_holder, layer_holder, select_holder, view_holder, window_holder,
        script_holder, color_holder, brush_holder, help_holder, alpha_holder, test_holder, layer_mask_holder,
        convert_holder, auto_save_holder, correct_s_holder, temp_tool_holder;
    QAction* top_recent = nullptr;
    QAction* top_save_folder = nullptr;
    ptrvector<c_script_menu> script_menus;
    ptrvector<OpenRecentAction> recent_actions;
    ptrvector<SaveToFolderAction> save_folder_actions;

private:
    void build_file_menu();
    void build_edit_menu();
    void build_image_menu();
    void build_layer_menu();
    void build_select_menu();
    void build_view_menu();
    void build_window_menu();
    void build_script_menu();
    void build_color_menu();
    void build_brush_menu();
    void build_config_menu();
    void build_help_menu();
    void build_alpha_menu();
    void build_test_menu();
    QMenu* add_top_menu(OrvoMenu* holder, const char* japanese, const char* english);
    void add_new_picture_entries(QMenu* menu);

    // The file menu's separator before the save-to-folder entries (null until there is one)
    // and its first closing separator.
    QAction* folder_separator_ = nullptr;
    QAction* closing_separator_ = nullptr;
};
