#pragma once
// A Qt widget that hosts a toolkit control's window: the window is made at the widget's first
// polish as a child of the widget's window and kept sized to the widget; focus is passed into
// it (also when the host's own window gets WM_SETFOCUS), Tab and Alt keys typed in it reach Qt
// too, and a modal Qt dialog disables it. The host watches its control: a control deleted first
// (its view closed before the host was ever polished) is let go with its window, so that nothing
// the host does later, a polish request posted at its making included, reaches it.
#include <QWidget>

#include "core/vcvcl/tctrl.h"

class TWinHost : public QWidget, private TControlWatcher {
public:
    TWinHost(sgui::TWinControl2* hosted_control, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Puts the previous window procedure back and destroys the window the host attached; the
    // control itself stays alive (its owner deletes it).
    ~TWinHost() override;

    virtual HWND create_native_window(HWND parent, HINSTANCE instance);
    static LRESULT WINAPI host_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    sgui::TWinControl2* control;  // null once the control went
    LONG_PTR previous_proc = 0;
    bool created = false;
    HWND hosted = nullptr;

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A WM_SETFOCUS reaching the host's own window moves the focus into the hosted window.
    bool nativeEvent(const QByteArray& type, void* message, long* result) override;

private:
    // Puts the window's procedure back and forgets control and window.
    void control_gone() override;
    void restore_proc();
    void attach();
    void forget_window();
    void fit(UINT flags);
};
