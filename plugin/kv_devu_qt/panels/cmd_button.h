#pragma once
// Buttons that stand for one command of the program: the release of a press that began on the
// button runs the command, and every idle tick asks the program whether the command is enabled
// (a disabled command fades the button, which then takes no press). CmdButton shows a label and
// closes the popups after running (so a menu entry closes its menu); CmdBitmapButton shows the
// command's icon, scaled with the layer panel's scale.
#include <memory>

#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lbutton.h"

namespace kvdevu {

class CmdButton : public LButton, public IdleHandler {
public:
    explicit CmdButton(int command) : command_id(command) {}

    void on_idle(const LIdleEvent* e) override;
    void on_released() override;

    int command_id;  // relative to 0x8000
};

class CmdBitmapButton : public LButton, public IdleHandler {
public:
    explicit CmdBitmapButton(int command) : command_id(command) {}

    void on_idle(const LIdleEvent* e) override;
    void on_released() override;
    void create_resources(LGraphics* g) override;
    void release_resources() override;
    void on_paint(LGraphics* g) override;

    int command_id;
};

// 18 x 18 at the button's position, with an empty label.
std::shared_ptr<CmdButton> make_cmd_button(int command_id);
std::shared_ptr<CmdBitmapButton> make_cmd_bitmap_button(int command_id);

// Follows the command's enabled state: stores it in the control and repaints on a change.
void follow_command_enabled(LControl& button, int command_id);

}  // namespace kvdevu
