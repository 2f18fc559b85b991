/*
 * Derived fixtures call SetUp first and TearDown last, so their own windows live between the two.
 * TearDown also resets the process-wide settings, modifiers and key states a test may have
 * changed. QWidget needs an existing QApplication, so one must be running before a test starts.
 */
#pragma once
// The toolkit started for one test: the application and screen objects, a colour manager, a
// message-box handler that records the boxes, and a Qt widget to host windows.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "paint/color/color_mgr.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/toolkit_services.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_qt.h"

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        TApplication::create_global(GetModuleHandleA(nullptr));
        paint::set_color_mgr(&colours_);
        held_modifiers() = modifier_state{};
        // Captures this, so it has to be replaced before the test object dies; answering IDOK
        // keeps tests from waiting for a user.
        previous_box_ = kvplatform::set_message_box_handler([this](HWND, const char* text, const char* caption, UINT) {
            boxes_.push_back(std::string(text) + "|" + caption);
            return IDOK;
        });
        host_ = std::make_unique<QWidget>();
        host_->resize(400, 300);
        host_->show();
    }
    void TearDown() override {
        // The host goes first, while the application its child windows rely on still exists.
        host_.reset();
        kvplatform::set_message_box_handler(previous_box_);
        paint::set_color_mgr(nullptr);
        toolkit_config() = toolkit_settings{};
        held_modifiers() = modifier_state{};
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_NONCONVERT}) kvplatform::set_key_down(key, false);
        TApplication::destroy_global();
    }
    HWND host() { return kvplatform::window_for_widget(host_.get()); }
    static LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

    paint::ColorMgr colours_;
    std::vector<std::string> boxes_;
    kvplatform::message_box_handler previous_box_;
    std::unique_ptr<QWidget> host_;
};
