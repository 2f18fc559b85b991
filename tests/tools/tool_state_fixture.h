#pragma once
// A published tool state with the default modifier-key table over a current picture, and the
// keys pressed through the platform's key state as the toolkit's messages would leave it.
#include <gtest/gtest.h>

#include <initializer_list>

#include "paint/base/modifier_keys.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_listener.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/command_recorder.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tools/tool_data.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"

// A pending multi-click path's listener, as the tool controller registers it.
class PendingPath : public paint::CommandRecorder {
public:
    void command_started(int32_t, paint::CommandRecorder*) override {}
};

class ToolStateTest : public testing::Test {
protected:
    ToolStateTest() : pic(get_tile_mgr(), 64, 64) {
        data.init_default_key_data();
        set_tool_data(&data);
        set_current_pic(&pic);
        paint::params::stroke_eraser = true;  // the line eraser's default
        release_all();
    }
    ~ToolStateTest() override {
        release_all();
        set_current_pic(nullptr);
        set_current_canvas_view(nullptr);
        set_tool_data(nullptr);
        canvas_view_hooks() = canvas_view_access{};
        space_scroll_option = false;
        set_key_binding_priority(0);
        paint::params::stroke_eraser = true;
        paint::tool_modes::lasso = 2;
        paint::tool_modes::shape = 3;
        paint::tool_modes::vec_shape = 6;
        paint::tool_modes::gradation = 1;
        paint::tool_modes::spuit = 1;
        paint::tool_modes::subtract = 0;
    }

    // Presses the keys in order, each reaching the tool state.
    void hold(std::initializer_list<int> keys) {
        for (int key : keys) {
            kvplatform::set_key_down(key, true);
            data.on_key_down(key);
        }
    }
    void release(int key) {
        kvplatform::set_key_down(key, false);
        data.on_key_up(key);
    }
    void release_all() {
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, VK_NONCONVERT, VK_CONVERT})
            kvplatform::set_key_down(key, false);
        held_modifiers() = modifier_state{};
        data.update_temp_tool(paint::TOOL_NONE);
    }

    paint::Pic pic;
    paint::c_tool_data data;
};
