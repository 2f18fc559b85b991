#pragma once
// The few services of the application object that the settings code calls: the application
// folder, the message box, and the language flag. Plain forms for
// now; the application object takes them over when it exists.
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
