#pragma once
// The few services of the application object that the settings code calls: the application
// folder, the message box, and the language flag. Plain forms for
// now; the application object takes them over when it exists.
//
// The seams: stand-ins in this folder for services that areas above the engine own, each kept where
// the engine includes it. The application installs its answers while it exists: app_services
// (program folder, message box), app_picture_services (current picture and canvas view, set by
// set_current_view, and the recent-file hook), app_registry (handle tables the application object
// holds), app_listener (the listener registry it broadcasts over), zoom_steps
// ("\config\scale.txt"), app_tool_services (the cursor map of "/cursor/" and the views' cursor
// sink), ui_mgr_services (the window manager's view counter, a new view holder's tab, the cursor of
// the window showing a view), form_title and the view's set_view_transform_hook. The canvas views
// fill canvas_view_services.h, the colour manager color_services.h, the brush engine fill_engine.h
// and engine_tip_source.h, the plug-in host the plugin_*_notify.h sinks. Without an owner each
// answers a plain value, as the engine's own tests use them.
#include <string>

// The application folder (the folder of the executable) as an 8-bit path with "\" separators
// and no separator at the end.
std::string get_app_dir_string();
// Points the application folder elsewhere (tests use a temporary folder); an empty text
// returns to the folder of the executable.
void set_app_dir_string(const std::string& dir);

// A modal message box with the product caption; true on a non-zero answer.
bool show_message_box(const std::string& text, unsigned flags);

// Non-zero selects the English member of every text pair; nothing sets it, so Japanese stands.
extern unsigned char english_ui;

// Set by the command "Save brush as text when finished (Only once.)": the brush sets written at
// exit go out as text once, whatever the save-brushes-as-text setting says.
extern bool save_brush_text_once;
