#pragma once
// Holds KvpRootWidget.
// The windows of the plug-ins: every surface a plug-in draws on is a KvpRootWidget, which
// carries the window's binding record and paint record, turns its mouse, wheel, key, enter,
// leave, paint and resize events into the plug-in's callbacks and offers the plug-in six window
// services. A panel's root widget is the content of its KvpDockWidget; without a dock the same
// class is a plug-in's popup window. The plug-in draws into the widget through the platform's
// drawing stand-in while the widget's paint event runs.
#include <QWidget>

#include "plugin_api/kv_devu_api.h"

namespace paint {
class NPlugin;
}

class KvpRootWidget : public QWidget {
public:
    // Writes the binding (panel index, this widget, the program's functions), lets the plug-in
    // bind it and make its root control, and turns mouse tracking on.
    KvpRootWidget(paint::NPlugin* plugin, int panel_index, Qt::WindowFlags flags = Qt::WindowFlags());
    // Tells the plug-in first (on_window_destroyed).
    ~KvpRootWidget() override;
    KvpRootWidget(const KvpRootWidget&) = delete;
    KvpRootWidget& operator=(const KvpRootWidget&) = delete;

    static KvpRootWidget* from(KvpWindowBinding* record) { return static_cast<KvpRootWidget*>(record->host_widget); }

    paint::NPlugin* plugin = nullptr;
    KvpWindowBinding binding{};
    KvpPaintRecord paint_record{};
    // The plug-in draws into the window itself (the only mode the program uses).
    bool native = false;

    // In a dock: room for a few rows of a panel; the plug-in lays its controls out in what it gets.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct button_callbacks {
        void (*down)(const KvpMouseRecord*);
        void (*up)(const KvpMouseRecord*);
    };
    button_callbacks callbacks_of(Qt::MouseButton button) const;
    // Presses forwarded whose release has not come: a modal run or a popup opened from a press
    // takes the release, so the plug-in gets it once the button is found up.
    void release_lost_buttons(Qt::MouseButtons held, const QMouseEvent& event);
    // The callback gets the event's position, with the message time of the event.
    void forward_mouse(void (*callback)(const KvpMouseRecord*), const QMouseEvent& event);
    void forward_key(void (*callback)(const KvpKeyRecord*), QKeyEvent* event);

    Qt::MouseButtons pressed_;
};

// The three window services of the plug-ins.
void fill_host_ui_ops(KvHostUiOps& ops);

// Hides the open plug-in popup (telling the plug-in) when a window of the program loses the
// activation, unless the window that becomes active is that popup itself. The event filter calls
// it with the newly active window (null when the activation leaves the program).
void hide_plugin_popups_on_deactivate(QWidget* activated);
