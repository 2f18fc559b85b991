#pragma once
// The canvas window: the toolkit window that hosts a canvas view. It hands mouse, wheel and
// tablet-proximity messages to the view, repaints it from its cells, sizes its buffers, and keeps
// the picture in place on screen while the main window rearranges its docks (hold and release).
// GUI thread only.
#include <cstdint>

#include "core/vcvcl/tctrl.h"
#include "paint/view/view_host.h"

class QWidget;

namespace paint {

class CanvasView;
class Pic;
class TCUI;
class c_view;
struct c_view_transform;

// How the canvas view reaches its window.
class tcui_host final : public view_host {
public:
    explicit tcui_host(TCUI* window) : window_(window) {}
    HWND window() const override;
    bool has_parent() const override;
    int client_width() const override;
    int client_height() const override;
    TCanvas* canvas() const override;
    TControl* control() const override;

private:
    TCUI* window_;
};

class TCUI : public sgui::TWinControl2 {
public:
    // Made without erasing its background and without taking the focus when clicked.
    TCUI();
    // The hosted view is not deleted here: the view holder deletes it.
    ~TCUI() override;

    void handle_message(TMessage& message) override;
    void on_paint() override;
    void on_set_cursor() override;
    void on_resize() override;
    void on_left_down(int x, int y, WPARAM flags) override;
    void on_left_up(int x, int y, WPARAM flags) override;
    void on_right_down(int x, int y, WPARAM flags) override;
    void on_right_up(int x, int y, WPARAM flags) override;
    void on_left_drag(int x, int y, WPARAM flags) override;
    void on_right_drag(int x, int y, WPARAM flags) override;
    void on_hover(int x, int y, WPARAM flags) override;

    // Around a change of the main window's docks: hold remembers where the picture origin is on
    // the screen (with redraw off, the view draws nothing meanwhile); the next resize after
    // either scrolls the picture back there and switches the redraw widget's drawing on.
    void hold_screen_position(QWidget* redraw_widget, bool redraw_off);
    void release_screen_position();

    view_host* host() { return &host_; }

    CanvasView* view = nullptr;
    Pic* picture = nullptr;
    c_view* owner = nullptr;
    int32_t hold_state = 0;  // 0 none, 1 held, 2 released for restoring
    int32_t hold_valid = 0;
    int32_t held_point[2] = {0, 0};
    TCUI* hold_owner = nullptr;
    QWidget* redraw_widget = nullptr;

private:
    // The new centre that puts the picture origin back at the held screen point for a client
    // of w x h; the picture origin when the hold cannot be used.
    void restored_centre(int w, int h, double out[2]);
    // The picture origin through the transform, truncated, on the screen; false when the mapping
    // failed.
    bool origin_on_screen(const c_view_transform& t, int out[2]);

    tcui_host host_{this};
};

}  // namespace paint
