/*
 * Shows message boxes through an exchangeable handler. MessageBoxA passes the call to the
 * installed handler, or else prints the text and answers the default button. The Qt handler and
 * that fallback both take their button ids from buttons_of, so they agree on which buttons a type
 * has and in what order.
 */
#include "platform/win32_msgbox.h"

#include "platform/cp932.h"
#include "platform/win32_qt.h"
#include "platform/win32_trace.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct handler_state {
    std::mutex mutex;
    kvplatform::message_box_handler handler;
};

// Allocated once and not deleted, so the mutex and handler stay usable while other static objects
// are being destroyed at exit.
handler_state& state() {
    static handler_state* s = new handler_state;
    return *s;
}

// The order matters: the default-button flag is an index into this list, and the first id is the
// fallback. An unlisted type gets a lone OK.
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

int show_qt_message_box(HWND owner, const char* text, const char* caption, UINT type) {
    QMessageBox box(widget_for_window(owner));
    box.setWindowTitle(QString::fromStdString(cp932_to_utf8(caption ? caption : "")));
    box.setText(QString::fromStdString(cp932_to_utf8(text ? text : "")));
    // The debug trace keeps what the person was told.
    OutputDebugStringA((std::string("message box: ") + (text ? text : "") + "\n").c_str());
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<int> ids = buttons_of(type);
    // Runs parallel to ids, so the index of the clicked button is also the index of its id.
    std::vector<QPushButton*> buttons;
    for (int id : ids) {
        QMessageBox::StandardButton standard = QMessageBox::Ok;
        switch (id) {
        case IDCANCEL: standard = QMessageBox::Cancel; break;
        case IDABORT: standard = QMessageBox::Abort; break;
        case IDRETRY: standard = QMessageBox::Retry; break;
        case IDIGNORE: standard = QMessageBox::Ignore; break;
        case IDYES: standard = QMessageBox::Yes; break;
        case IDNO: standard = QMessageBox::No; break;
        default: break;
        }
        buttons.push_back(box.addButton(standard));
    }
    // The flag's bits 8 to 11 hold a zero-based index: MB_DEFBUTTON2 is 0x100 and gives 1.
    // MB_DEFBUTTON3 on a Yes/No box gives 2, past its two buttons, and falls back to the first.
    const size_t chosen_default = (type & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[chosen_default < buttons.size() ? chosen_default : 0]);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return ids[i];
    // Reached when none of the added buttons was clicked. OK/Cancel then answers IDCANCEL; a list
    // that does not end in Cancel answers its first id.
    return ids.size() > 1 && ids.back() == IDCANCEL ? IDCANCEL : ids[0];
}

int default_message_box_button(UINT type) {
    std::vector<int> buttons = buttons_of(type);
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

}  // namespace kvplatform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // The handler is copied under the lock and called after it is released. A box may stay open
    // for long, and a handler that itself calls MessageBoxA or set_message_box_handler would
    // deadlock on the non-recursive mutex.
    kvplatform::message_box_handler handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        handler = state().handler;
    }
    // Null strings become empty ones here, so a handler can read both without checking.
    if (handler) return handler(owner, text ? text : "", caption ? caption : "", type);
    std::fprintf(stderr, "[%s] %s\n", kvplatform::cp932_to_utf8(caption ? caption : "").c_str(),
                 kvplatform::cp932_to_utf8(text ? text : "").c_str());
    return kvplatform::default_message_box_button(type);
}
