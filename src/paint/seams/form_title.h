#pragma once
// The title of the current main window. The main window is not built into this library: the
// title goes to an installed handler, and nowhere when none is installed (no window).
#include <functional>
#include <string>

// Sets the current main window's title from 8-bit text; does nothing without a window.
void set_current_form_title(const std::string& text);
// Installs the receiver of the title (the main window); an empty function removes it.
void set_form_title_handler(std::function<void(const std::string&)> handler);
