#pragma once
// The menu level of the main window: the window index the window manager gave it. The menus
// and their recent-file and save-to-folder entries come later; until then the two list
// operations change nothing.
#include <string>

#include "app/orvobase.h"

class OrvoPaint : public OrvoBase {
public:
    explicit OrvoPaint(int window_index, QWidget* parent = nullptr);

    void add_recent_file(const std::string& path);
    void add_recent_folder(const std::string& folder);

    int window_index;
};
