/*
 * Embeds a control's native window in a Qt widget by replacing the window's procedure with
 * host_window_proc, which passes some messages to Qt's window and then calls the saved procedure.
 * attach obtains and hooks the window at Polish; the later resize, show, focus and modal events
 * act on it only while hosted is set. Teardown may begin with the host, the control or the window
 * itself, and each path restores or clears the shared hosted and previous_proc.
 */
#include "core/vcvcl/twinhost.h"

#include <QEvent>

#include "platform/win32_input.h"
#include "platform/win32_qt.h"

TWinHost::TWinHost(sgui::TWinControl2* hosted_control, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), control(hosted_control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (control) control->watchers.push_back(static_cast<TControlWatcher*>(this));
}

TWinHost::~TWinHost() {
    if (control) control->watchers.remove(static_cast<TControlWatcher*>(this));
    // The old procedure goes back before DestroyWindow, so the messages of the destruction no
    // longer run through host_window_proc and this half-destroyed host.
    restore_proc();
    if (created && IsWindow(hosted)) DestroyWindow(hosted);
}

void TWinHost::control_gone() {
    // Must precede forget_window, which clears the two fields this call needs.
    restore_proc();
    forget_window();
    control = nullptr;
}

void TWinHost::restore_proc() {
    if (previous_proc && IsWindow(hosted)) SetWindowLongPtrA(hosted, GWLP_WNDPROC, previous_proc);
}

HWND TWinHost::create_native_window(HWND parent, HINSTANCE) {
    if (control) hosted = control->set_parent_window(parent);
    return hosted;
}

void TWinHost::attach() {
    const HWND own = kvplatform::window_for_widget(this);
    if (!hosted) {
        hosted = create_native_window(own, GetModuleHandleA(nullptr));
        if (IsWindow(hosted) && GetParent(hosted) != own) SetParent(hosted, own);
        else if (!IsWindow(hosted)) hosted = nullptr;
        created = hosted != nullptr;
    }
    if (!hosted) return;
    // A set previous_proc means the window is already hooked. Hooking it twice would save
    // host_window_proc as its own predecessor, and each message would then call itself without
    // end.
    if (!previous_proc && GetParent(hosted) == own) {
        previous_proc = GetWindowLongPtrA(hosted, GWLP_WNDPROC);
        SetWindowLongPtrA(hosted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinHost::host_window_proc));
        if (GetWindowLongPtrA(hosted, GWL_STYLE) & WS_TABSTOP) setFocusPolicy(Qt::StrongFocus);
    }
}

bool TWinHost::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Polish: attach(); break;
    case QEvent::WindowBlocked:
        if (hosted) EnableWindow(hosted, FALSE);
        break;
    case QEvent::WindowUnblocked:
        if (hosted) EnableWindow(hosted, TRUE);
        break;
    default: break;
    }
    return QWidget::event(e);
}

LRESULT WINAPI TWinHost::host_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A window procedure has no object, so the host is looked up through the parent window; this
    // works only while the window is a direct child of the widget's window.
    auto* host = dynamic_cast<TWinHost*>(kvplatform::widget_for_window(GetParent(hwnd)));
    if (!host) return DefWindowProcA(hwnd, msg, wParam, lParam);
    const HWND own = kvplatform::window_for_widget(host);
    if (msg == WM_KEYDOWN && wParam == VK_TAB) SendMessageA(own, WM_KEYDOWN, wParam, lParam);
    if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) SendMessageA(own, msg, wParam, lParam);
    if (msg == WM_LBUTTONDOWN && hwnd != GetFocus() && (host->focusPolicy() & Qt::ClickFocus))
        host->setFocus(Qt::MouseFocusReason);
    // Read before forget_window zeroes the field, since WM_NCDESTROY must still reach the
    // control's own procedure.
    const auto previous = reinterpret_cast<WNDPROC>(host->previous_proc);
    if (msg == WM_NCDESTROY) host->forget_window();  // destroyed by its control: nothing to undo
    return previous ? CallWindowProcA(previous, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

void TWinHost::forget_window() {
    hosted = nullptr;
    previous_proc = 0;
    created = false;
}

void TWinHost::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (hosted) SetFocus(hosted);
}

void TWinHost::fit(UINT flags) {
    if (hosted) SetWindowPos(hosted, nullptr, 0, 0, width(), height(), flags);
}

void TWinHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fit(0);
}

void TWinHost::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fit(SWP_SHOWWINDOW);
}

bool TWinHost::nativeEvent(const QByteArray& type, void* message, long* result) {
    const auto* msg = static_cast<const MSG*>(message);
    if (type == kvplatform::kNativeMessageType && msg && msg->message == WM_SETFOCUS && hosted &&
        msg->hwnd == kvplatform::window_for_widget(this)) {
        SetFocus(hosted);
        // Stops Qt from handling the message further after the focus has moved on.
        return true;
    }
    return QWidget::nativeEvent(type, message, result);
}
