#pragma once
// A window class whose procedure records every message it receives and then answers as
// DefWindowProcA does; tests read the record.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "platform/test_hooks.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

struct recorded_message {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    WINDOWPOS pos;  // a copy, for the position messages
    LONG time;      // GetMessageTime while the message was handled
};

class WindowTest : public ::testing::Test {
protected:
    static std::vector<recorded_message>& log() {
        static std::vector<recorded_message> messages;
        return messages;
    }
    static LRESULT WINAPI record(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        WINDOWPOS pos{};
        if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED) pos = *reinterpret_cast<const WINDOWPOS*>(lp);
        log().push_back({w, m, wp, lp, pos, GetMessageTime()});
        return DefWindowProcA(w, m, wp, lp);
    }
    static const char* class_name() {
        static const bool registered = [] {
            WNDCLASSA wc{CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, record, 0, 0, GetModuleHandleA(nullptr), nullptr, nullptr,
                         static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), nullptr, "kv_test_window"};
            return RegisterClassA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        return "kv_test_window";
    }
    // The messages of one kind, in order.
    static std::vector<recorded_message> of(UINT message) {
        std::vector<recorded_message> out;
        for (const recorded_message& m : log())
            if (m.message == message) out.push_back(m);
        return out;
    }
    static std::vector<UINT> kinds() {
        std::vector<UINT> out;
        for (const recorded_message& m : log()) out.push_back(m.message);
        return out;
    }

    void SetUp() override {
        // No key or button held, whatever input the tests before sent (a wheel turned with Ctrl).
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) kvplatform::set_key_down(key, false);
        host_ = new QWidget;
        host_->resize(400, 300);
        host_->show();
        log().clear();
    }
    void TearDown() override {
        delete host_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A visible child window of a foreign Qt widget.
    HWND child(int x, int y, int w, int h, HWND parent = nullptr) {
        if (!parent) parent = host();
        return CreateWindowExA(0, class_name(), "child", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    HWND host() { return kvplatform::window_for_widget(host_); }

    QWidget* host_ = nullptr;
};
