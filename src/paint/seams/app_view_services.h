#pragma once
// What the view commands ask of the application and its window manager: a new main window,
// another view of a picture, and the number of open views. The application and the window
// manager install their answers while they exist; without them nothing opens and no view is
// counted.
namespace paint {
class Pic;
}

struct app_view_hooks {
    void (*new_main_window)() = nullptr;               // the lowest free window number
    void (*open_view)(paint::Pic* pic, int kind) = nullptr;  // 0 native canvas, 1 Qt canvas
    int (*open_view_count)() = nullptr;
};
app_view_hooks& app_view_services();

void app_new_main_window();
void app_open_view(paint::Pic* pic, int kind);
int app_open_view_count();
