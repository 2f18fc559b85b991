#include "platform/win32_msgbox.h"

#include "platform/cp932.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct handler_state {
    std::mutex mutex;
    kvplatform::message_box_handler handler;
};

handler_state& state() {
    static handler_state* s = new handler_state;
    return *s;
}

std::vector<int> buttons_of(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

}  // namespace

namespace kvplatform {

message_box_handler set_message_box_handler(message_box_handler handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::swap(state().handler, handler);
    return handler;
}

int default_message_box_button(UINT type) {
    std::vector<int> buttons = buttons_of(type);
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

}  // namespace kvplatform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    kvplatform::message_box_handler handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        handler = state().handler;
    }
    if (handler) return handler(owner, text ? text : "", caption ? caption : "", type);
    std::fprintf(stderr, "[%s] %s\n", kvplatform::cp932_to_utf8(caption ? caption : "").c_str(),
                 kvplatform::cp932_to_utf8(text ? text : "").c_str());
    return kvplatform::default_message_box_button(type);
}
