#pragma once
// Area app/core: the application object with its pictures, views, cursors, idle step and
// key-binding tables; the interfaces and hooks through which it and the areas above it reach
// higher ones (windows.h, plugin_events.h); and the helpers the panels and commands share
// (dialog launchers, view operations, channel to load, auto-save, the navigator hosts). It may
// use app/base, app/forms and the libraries below.
//
// Holds c_app0.
// The application object: the program's one long-lived owner of its services, pictures and
// views, and the place where the rest of the program finds them. Only c_paint_app is made; its
// constructor creates the services in order, and this class's destructor takes them down and
// writes back the recent lists. Everything here runs on the GUI thread.
//
// The application object is a chain of classes: CApp (core/app_handles.h) < c_app0 (this header) <
// c_paint_app (start/paint_app.h, which builds the services in order). It owns the services,
// pictures and views, its registries, handle tables and broadcasts, the idle step with idle
// handlers, timed user-interface objects and queued messages, opening and making pictures, the
// views and the current view, cursors, the zoom and brush-size steps and the recent lists. The
// navigator and layer-view windows TNaviCtrl and TLayerViewCtrl (native_hosts.h) are rendered by
// the idle step and reached by the current view. dialog_launchers.h opens the naming forms and
// applies a rename as one undo step under its command. The channel the channel panel's load buttons
// choose (channel_to_load.h) is kept with its picture's handle and forgotten when the channel
// leaves or the picture goes.
//
// The idle step. Each tick of the main window's idle timer (16 ms first, then 16 ms while a view
// moves by game controller or 3D mouse, else 100 ms) runs c_app0::on_idle: auto-save, every queued
// message (one queued meanwhile runs in the same step), the free-transform form alone while it
// runs, nothing more during a stroke; then the modifier keys, the deletion of views and pictures
// closed since the last step (never while a command, a message or a stroke runs, nor in a step
// nested in a modal loop), the budget (40 + 20 ms, 10 + 6 ms while a view moves, 300 + extra with
// the move tool, 40 for a filter preview then + 20), the brush engine's pressure tables, the views
// of the current picture, the spill store, the picture's background compression until 100 ms after
// the step began and its thumbnails, the plug-ins, the idle handlers within one 10 ms window, the
// floating docks, and the window manager's deferred deletions.
//
// Opening a file. A command-line argument, a dropped file (the event filter turns local URLs into
// code page 932 paths with "\") or the open dialog calls c_app0::open_picture: a path that expands
// to an open picture's folder + name answers that picture; a missing path or an extension other
// than ".psd", ".bmp", ".jpg", ".jpeg", ".png" (compared in lower case) opens nothing. A PSD goes
// through load_psd and initial_composite; an image through open_image_file, whose failure shows the
// codec's reason. The picture gets the folder and name of the expanded full path, an id, its
// working sheet and c_app_impl as listener; open_view makes a view in the current main window
// (making one when there is none) and makes it current (set_current_view tells the application
// listeners and the plug-ins, and moves the pictures' working sheets only on a change), and the
// full path goes to the end of the recent files.
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/app_handles.h"
#include "app/core/key_tables.h"
#include "paint/base/hsv.h"
#include "paint/base/ptrvector.h"
#include "paint/base/string_list.h"
#include "platform/win32_window.h"

class QKeyForm;
class TModalForm;
class c_brush_set_form;
class c_canvas_size_form;
class c_channel_option_form;
class c_custom_brush_form;
class c_layer_option_form;
class c_select_expand_form;

namespace paint {

class BrushEngine;
class CanvasView;
class ClipObject;
class ColorMgr;
class Filter;
class Layer;
class Pic;
class c_app_impl;
class c_app_message;
class c_cmd_info;
class c_config;
class c_idle_handler;
class c_temp_files;
class c_timer_ui;
class c_tool_data;
class c_ui_mgr;
class c_view;

class c_app0 : public CApp {
public:
    // Construction steps 1 to 3: the registries, the lists and the key tables; from the end of
    // this constructor on, get_c_app0 answers the object.
    c_app0();
    // The destruction steps (see the source); get_c_app0 answers null afterwards.
    ~c_app0() override;

    HDC create_compatible_dc() override;
    // Stores the id and shows it in every open view (the hand over a hidden layer that a
    // layer-editing tool would paint on, unless parameter 30004 is on).
    virtual void set_cursor_id(int id);

    // Pictures and views (pictures.cpp).
    Pic* open_picture(const std::string& path);
    Pic* open_picture_dialog();
    Pic* find_open_picture_by_path(const std::string& path) const;
    Pic* new_picture(int width, int height, double resolution, const std::string& name);
    Pic* new_picture_dialog();
    Pic* new_picture_quick();
    void open_view(Pic* pic, int kind);
    void close_view(c_view* view);
    int count_views_of_picture(const Pic* pic) const;
    void set_current_view(c_view* view);
    void set_tool(int tool);
    void set_selection_visible(bool visible);
    c_view* current_view() const { return current_view_; }
    // The cursor the current tool gives a view of the picture.
    int view_cursor_for(const Pic* pic, int id) const;

    // The idle step and the timed objects (idle_step.cpp).
    void on_idle(uint8_t* done);
    void tick_timed_ui();
    void add_idle_handler(c_idle_handler* handler, int priority);
    void remove_idle_handler(c_idle_handler* handler);
    void add_timer_ui(c_timer_ui* object);
    void remove_timer_ui(c_timer_ui* object);
    void add_app_message(c_app_message* message);
    // True while a command runs; pictures and views closed meanwhile wait for a later step.
    int command_depth = 0;

    // Saves to the picture's folder and name, or through save as when it has none; the failure
    // message when the file could not be written (commands/save_commands.cpp).
    bool save_picture(Pic* picture);

    // Recent lists and the steps over the zoom and brush-size lists.
    void add_recent_file(const std::string& path);
    void add_recent_folder(const std::string& folder);

    // The key dispatch (keys/app_keys.cpp): every key press and release of a main window.
    void on_key_down(int key);
    void on_key_up(int key);
    // True when a press of the key (with the held modifiers) is the key dispatch's: a tool key
    // is held (every key is ignored then), a binding is in force or the key has one, or the
    // command table has the combination. Menu shortcuts give way to such keys.
    bool takes_key(int key) const;

    // Cursors (app_cursors.cpp).
    HCURSOR get_cursor(int id) const;
    HCURSOR get_tool_cursor(int tool) const;

    // Dock panels and windows.
    void toggle_tool_windows();
    void show_tool_windows();
    // Makes the key-settings window on first use, then shows it (keys/app_keys.cpp).
    void show_key_form();

    // Picture commands with a dialog (picture_commands.cpp): the canvas-size form, the trim to
    // the selection's bounds, and shrinking and growing the selection by at most 50 pixels.
    void change_canvas_size(Pic* pic);
    void trim_to_selection(Pic* pic);
    void contract_selection_dialog();
    void expand_selection_dialog();

    // The clipboard (clipboard/clipboard.cpp): copies of the current layer's selected pixels, 24
    // bits composited on white or 32 bits as stored (cut erases them), and the paste into a new
    // layer above the current one; null when nothing was pasted.
    void copy_to_clipboard(Pic* pic);
    void copy_to_clipboard_with_alpha(Pic* pic);
    void cut_to_clipboard(Pic* pic);
    Layer* paste_clipboard(Pic* pic, int with_alpha);

    // Broadcasts (app_broadcasts.cpp).
    void broadcast_ruler_state();
    void broadcast_tool_mode(int tool, int mode);

    // Fields, in the order of the application's table.
    std::unique_ptr<c_app_impl> app_impl;
    // The forms kept for the application's life, so that each shows what was typed last.
    std::unique_ptr<c_canvas_size_form> canvas_size_form;
    std::unique_ptr<c_select_expand_form> select_expand_form;
    std::unique_ptr<c_brush_set_form> brush_set_form;
    std::unique_ptr<c_custom_brush_form> custom_brush_form;
    std::unique_ptr<c_layer_option_form> layer_option_form;
    std::unique_ptr<c_channel_option_form> channel_option_form;
    // The key-settings window, made on first use with the function that deletes it.
    std::unique_ptr<QKeyForm, void (*)(QKeyForm*)> key_form{nullptr, nullptr};
    TModalForm* modal_form = nullptr;             // the free-transform dialog while it runs
    bool tool_windows_hidden = false;
    ptrvector<c_view> open_views;                 // owned; the current view last
    ptrvector<c_view> closed_views;               // owned; deleted by the next idle step
    std::unique_ptr<c_temp_files> temp_files;
    std::unique_ptr<ClipObject> clip_source;      // the pixels of the last copy or cut
    ptrvector<Pic> open_pictures;                 // owned
    ptrvector<Pic> closed_pictures;               // owned; deleted by the next idle step
    int32_t next_id = 0;
    ptrvector<c_timer_ui> timer_uis;
    ptrvector<c_app_message> app_messages;        // owned while queued
    ptrvector<c_idle_handler> idle_handlers;
    std::unique_ptr<TStringList> zoom_steps;
    std::unique_ptr<TStringList> recent_files;
    std::unique_ptr<TStringList> recent_folders;
    std::unique_ptr<TStringList> brush_sizes;
    Filter* filter_preview = nullptr;
    int32_t cursor_id = 0;
    int32_t spring_tool = 0;               // the tool before a held tool key; 0 none
    uint32_t key_time = 0;                 // when the tool key or hold command was pressed
    c_cmd_info* held_command = nullptr;    // the hold command whose key is down
    key_tables keys;                       // the key-binding tables

    // The services, each also published for the global accessors.
    std::unique_ptr<c_config> config;
    std::unique_ptr<c_tool_data> tool_data;
    std::unique_ptr<ColorMgr> color_mgr;
    std::unique_ptr<BrushEngine> brush_engine;
    // The window manager; its maker, above this area, gives the function that deletes it.
    std::unique_ptr<c_ui_mgr, void (*)(c_ui_mgr*)> ui_mgr{nullptr, nullptr};

protected:
    // Writes a list file; a folder that cannot be written leaves a trace line.
    static void write_list(const TStringList& list, const std::string& path);

private:
    void delete_closed();
    void place_on_clipboard(Pic* pic, int bits, bool cut);
    bool deletion_allowed() const;

    c_view* current_view_ = nullptr;
    int idle_depth_ = 0;
};

// The application object from construction step 3 to destruction step 9; null otherwise.
c_app0* get_c_app0();
// The application object once it is complete (construction step 18); null otherwise.
c_app0* get_complete_app();
// Used by the application object itself.
void set_c_app0(c_app0* app);
void set_complete_app(c_app0* app);

// The canvas view of the current view; null without one.
CanvasView* get_current_canvas_view_fwd();
// The current picture through its base interface; null without one.
class CPicture;
CPicture* get_current_cpicture();
// The select and back colours as red, green, blue; black and white without a colour manager.
Rgb app_get_select_color();
Rgb app_get_back_color();
// The picture's current layer; null for a null picture.
class Layer;
Layer* current_layer_of(Pic* pic);
// The zoom list; null without the application. The zoom steps over it are the engine's
// (paint/seams/zoom_steps.h), which the application points at it.
TStringList* get_zoom_list();
// The brush-size steps (x itself without the application).
double next_brush_size(double x);
double prev_brush_size(double x);

// The GUI scale to every listener, then the relayout pass to every listener.
void broadcast_gui_scale();
// A view's zoom, rotation or scroll changed: every listener is told, and a linked view that is
// none of the open views is dropped (the engine then copies the transform to a linked view).
class PicView;
void on_view_transform_changed_in_app(PicView* view);
// Stores the ruler type (0 also clears the brush engine's ruler) and tells every listener.
void set_ruler_type(int type);
int get_ruler_type();
// open_picture for the command line, dropped files and the open command: a file that the PSD
// reader rejects shows a message naming it, damaged ("error") or not supported ("nop"), and
// opens nothing; one the reader has already told the person about gets no second message.
Pic* open_picture_reporting(c_app0& app, const std::string& path);
// The plug-in host's open and new-picture operations.
Pic* open_picture_for_plugin(const std::string& path);
struct new_picture_description {
    std::string folder;
    std::string name;
    double resolution = 72.0;
};
Pic* new_picture_for_plugin(int width, int height, const new_picture_description* description);

}  // namespace paint
