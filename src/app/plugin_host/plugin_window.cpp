/*
 * Each window pairs a Qt widget with a binding record: the program fills in its services, the
 * plug-in its callbacks, and host_widget leads from the record back to the widget. Qt events
 * become records that go out through a callback when one is set; the services run the other way,
 * from the plug-in into the free functions here. Both directions share the manager's popups list,
 * which showing a popup replaces, hiding empties and a widget's destructor leaves.
 */
#include "app/plugin_host/plugin_window.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstring>

#include "app/core/windows.h"
#include "app/plugin_host/plugin_manager.h"
#include "platform/win32_qt.h"

namespace {

using paint::NPluginManager;

KvpRootWidget* widget_of(KvpWindowBinding* record)
{
    return KvpRootWidget::from(record);
}

// Fractions are cut toward zero: x 10.6 with width 5.9 gives 5 pixels from 10. The repaint is
// queued, not done during the call.
void update_rect(KvpWindowBinding* record, float x, float y, float width, float height)
{
    widget_of(record)->update(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                              static_cast<int>(height));
}

void show_popup_at(KvpWindowBinding* record, float x, float y, float width, float height)
{
    KvpRootWidget* widget = widget_of(record);
    widget->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    widget->show();
    widget->raise();
    // A popup recorded before is dropped from the record, not hidden.
    if (NPluginManager* manager = paint::get_plugin_manager()) {
        // Emptying the list first keeps it at one entry, also when the same popup is shown twice.
        manager->popups.resize(0);
        manager->popups.push_back(widget);
    }
}

int client_to_screen(KvpWindowBinding* record, float out[2])
{
    // Mapping the client point (0, 0) gives the widget's top-left corner on the screen. The output
    // is written whatever the result, so the caller has to look at the return value.
    POINT point{0, 0};
    const BOOL ok = ClientToScreen(kvplatform::window_for_widget(widget_of(record)), &point);
    out[0] = static_cast<float>(point.x);
    out[1] = static_cast<float>(point.y);
    return ok;
}

int window_origin(KvpWindowBinding*, float out[2])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    return 0;
}

void set_focus(KvpWindowBinding* record)
{
    KvpRootWidget* widget = widget_of(record);
    // The policy stays after this call, so later clicks into the widget take the focus too, while
    // Tab passes it by.
    widget->setFocusPolicy(Qt::ClickFocus);
    widget->setFocus();
}

int has_focus(KvpWindowBinding* record)
{
    return widget_of(record)->hasFocus() ? 1 : 0;
}

// The context must be the NPlugin pointer itself, because a cast from void* adjusts nothing. The
// popup comes back bound but hidden and unrecorded; show_popup_at places, shows and records it.
void* create_popup_window(void* host_context)
{
    auto* plugin = static_cast<paint::NPlugin*>(host_context);
    // Qt's drawer type means nothing on X11: a frameless tool window above the others, shown
    // without taking the activation from the main window.
    auto* popup = new KvpRootWidget(plugin, -2, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    return popup;
}

void hide_popups()
{
    NPluginManager* manager = paint::get_plugin_manager();
    if (!manager || manager->popups.size() == 0)
        return;
    for (int i = 0; i < manager->popups.size(); ++i)
        manager->popups[i]->hide();
    // With the list empty, a later deactivation finds nothing to close and sends no
    // on_popup_closed for these popups.
    manager->popups.resize(0);
}

// Looked up on each call, so the handle follows the current window; null when there is no windows
// object or no current window.
HWND get_main_window()
{
    paint::c_windows* windows = paint::get_windows();
    QWidget* form = windows ? windows->current_window() : nullptr;
    return form ? kvplatform::window_for_widget(form) : nullptr;
}

}  // namespace

KvpRootWidget::KvpRootWidget(paint::NPlugin* plugin, int panel_index, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), plugin(plugin)
{
    // The index, the widget and the services go in before bind_window and create_root, since the
    // plug-in may use them as soon as it holds the record.
    binding.panel_index = panel_index;
    binding.host_widget = this;
    binding.update_rect = update_rect;
    binding.show_popup_at = show_popup_at;
    binding.client_to_screen = client_to_screen;
    binding.window_origin = window_origin;
    binding.set_focus = set_focus;
    binding.has_focus = has_focus;
    if (plugin)
        plugin->bind_window(&binding, panel_index);
    // Tested only after the bind, which is the plug-in's chance to set it. Without a plug-in the
    // callbacks stay null and the event handlers skip them.
    if (binding.create_root)
        binding.create_root(&binding);
    // Without tracking, Qt sends moves only while a button is held: hovering would not reach the
    // plug-in, and release_lost_buttons would miss the moves that show a button is up.
    setMouseTracking(true);
    // The plug-in paints every pixel of the window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    native = true;
}

KvpRootWidget::~KvpRootWidget()
{
    // The binding is a member, so it is still whole here; the plug-in must not use its pointer
    // after this call.
    if (binding.on_window_destroyed)
        binding.on_window_destroyed(&binding);
    // Leaves no dangling pointer in the list; the manager may already be gone when a widget dies
    // late.
    if (NPluginManager* manager = paint::get_plugin_manager())
        manager->popups.remove(this);
}

QSize KvpRootWidget::sizeHint() const
{
    return isWindow() ? QWidget::sizeHint() : QSize(200, 220);
}

QSize KvpRootWidget::minimumSizeHint() const
{
    // A floating dock folds to its title bar.
    const auto* dock = qobject_cast<const QDockWidget*>(parentWidget());
    // The 100 by 40 minimum holds only inside a docked dock. Otherwise Qt's own hint applies,
    // which without a layout sets no minimum.
    return !dock || dock->isFloating() ? QWidget::minimumSizeHint() : QSize(100, 40);
}

void KvpRootWidget::forward_mouse(void (*callback)(const KvpMouseRecord*), const QMouseEvent& event)
{
    // Stamped before the null test, so the message time moves on even when the plug-in takes no
    // such event.
    kvplatform::stamp_message_time(event);
    if (!callback)
        return;
    // The record lives on the stack, so the plug-in may read it only during the callback.
    KvpMouseRecord record{};
    record.x = static_cast<float>(event.pos().x());
    record.y = static_cast<float>(event.pos().y());
    record.binding = &binding;
    callback(&record);
}

namespace {

bool forwarded(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

KvpRootWidget::button_callbacks KvpRootWidget::callbacks_of(Qt::MouseButton button) const
{
    switch (button) {
    case Qt::LeftButton:
        return {binding.on_left_down, binding.on_left_up};
    case Qt::RightButton:
        return {binding.on_right_down, binding.on_right_up};
    case Qt::MiddleButton:
        return {binding.on_middle_down, binding.on_middle_up};
    default:
        return {nullptr, nullptr};
    }
}

void KvpRootWidget::release_lost_buttons(Qt::MouseButtons held, const QMouseEvent& event)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // With left and right recorded and only right still held, left gets its up callback and
        // right stays recorded.
        if (!(pressed_ & button) || (held & button))
            continue;
        // Cleared before the callback, so that events handled inside it cannot send the same
        // release again.
        pressed_ &= ~button;
        forward_mouse(callbacks_of(button).up, event);
    }
}

// Qt's default double-click handler calls this too, so a double click reaches the plug-in as two
// presses.
void KvpRootWidget::mousePressEvent(QMouseEvent* event)
{
    // Qt delivers the event accepted, so returning without ignore() stops a side button here
    // instead of passing it to the parent.
    if (!forwarded(event->button()))
        return;
    // Recorded before the callback, which may run a modal loop where moves already need to know of
    // this press.
    pressed_ |= event->button();
    const button_callbacks callbacks = callbacks_of(event->button());
    forward_mouse(callbacks.down, *event);
    // A form or menu the press opened took the release: the plug-in's press ends here.
    release_lost_buttons(QApplication::mouseButtons(), *event);
}

void KvpRootWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!forwarded(event->button()))
        return;
    // Otherwise the next move would find the button recorded but up and send a second release.
    pressed_ &= ~event->button();
    forward_mouse(callbacks_of(event->button()).up, *event);
}

void KvpRootWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Lost releases go first, so the plug-in sees the button come up before the move and does not
    // take it for a drag.
    release_lost_buttons(event->buttons(), *event);
    forward_mouse(binding.on_mouse_move, *event);
}

void KvpRootWidget::wheelEvent(QWheelEvent* event)
{
    kvplatform::stamp_message_time(*event);
    // Taken here always, so that it never reaches the dock or the window.
    event->accept();
    if (!binding.on_wheel)
        return;
    const QPoint angle = event->angleDelta();
    KvpWheelRecord record{};
    // Cut to whole pixels like the mouse records: 10.7 becomes 10.
    record.x = std::trunc(static_cast<float>(event->position().x()));
    record.y = std::trunc(static_cast<float>(event->position().y()));
    // The single-axis delta of the system's wheel message: the vertical one, else the horizontal.
    record.delta = static_cast<float>(angle.y() != 0 ? angle.y() : angle.x());
    record.binding = &binding;
    binding.on_wheel(&record);
}

// Auto-repeat is not filtered, so a held key calls the plug-in again and again.
void KvpRootWidget::forward_key(void (*callback)(const KvpKeyRecord*), QKeyEvent* event)
{
    kvplatform::stamp_message_time(*event);
    if (!callback)
        return;
    KvpKeyRecord record{};
    record.qt_key = event->key();
    record.native_virtual_key = kvplatform::virtual_key_for_event(*event);
    record.binding = &binding;
    callback(&record);
}

void KvpRootWidget::keyPressEvent(QKeyEvent* event)
{
    forward_key(binding.on_key_down, event);
}

void KvpRootWidget::keyReleaseEvent(QKeyEvent* event)
{
    forward_key(binding.on_key_up, event);
}

// A plain QEvent carries no time of its own, so the stamp is made without an event.
void KvpRootWidget::enterEvent(QEvent*)
{
    kvplatform::stamp_message_time();
    if (binding.on_mouse_enter)
        binding.on_mouse_enter(&binding);
}

void KvpRootWidget::leaveEvent(QEvent*)
{
    kvplatform::stamp_message_time();
    if (binding.on_mouse_leave)
        binding.on_mouse_leave(&binding);
}

void KvpRootWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    kvplatform::stamp_message_time();
    if (binding.on_resize)
        binding.on_resize(&binding, static_cast<float>(width()), static_cast<float>(height()));
    // Queued after on_resize, so the plug-in knows the new size before it paints.
    update();
}

void KvpRootWidget::paintEvent(QPaintEvent* event)
{
    kvplatform::stamp_message_time();
    const QRect area = event->rect();
    // Given as x, y, width and height, not as two corners: 30 by 10 pixels at (10, 20) gives 10,
    // 20, 30, 10.
    paint_record.dirty_rect[0] = static_cast<float>(area.x());
    paint_record.dirty_rect[1] = static_cast<float>(area.y());
    paint_record.dirty_rect[2] = static_cast<float>(area.width());
    paint_record.dirty_rect[3] = static_cast<float>(area.height());
    if (!binding.on_paint)
        return;
    // The record is kept between paints and handed out writable, so these fields are set again
    // each time.
    paint_record.draw_text = nullptr;
    paint_record.fill_rect = nullptr;
    paint_record.draw_rect = nullptr;
    paint_record.push_clip = nullptr;
    paint_record.pop_clip = nullptr;
    paint_record.painter = nullptr;
    paint_record.window = kvplatform::window_for_widget(this);
    paint_record.binding = &binding;
    paint_record.mode = 1;
    std::memset(paint_record.reserved1, 0, sizeof paint_record.reserved1);
    std::memset(paint_record.reserved2, 0, sizeof paint_record.reserved2);
    binding.on_paint(&paint_record);
    event->accept();
}

void fill_host_ui_ops(KvHostUiOps& ops)
{
    ops.create_popup_window = create_popup_window;
    ops.hide_popups = hide_popups;
    ops.get_main_window = get_main_window;
}

void hide_plugin_popups_on_deactivate(QWidget* activated)
{
    NPluginManager* manager = paint::get_plugin_manager();
    if (!manager || manager->popups.size() == 0)
        return;
    // Under an X11 window manager a click into the popup may activate it: that must not close it.
    for (int i = 0; i < manager->popups.size(); ++i)
        if (activated && manager->popups[i] == activated->window())
            return;
    // The record is emptied first: a plug-in told of the close may open another popup.
    ptrvector<KvpRootWidget> closing;
    for (int i = 0; i < manager->popups.size(); ++i)
        closing.push_back(manager->popups[i]);
    manager->popups.resize(0);
    for (int i = 0; i < closing.size(); ++i) {
        // Hidden before the callback, so the plug-in hears of a popup that is already off the
        // screen. The widget is not deleted, which keeps its binding valid for the call.
        closing[i]->hide();
        if (closing[i]->binding.on_popup_closed)
            closing[i]->binding.on_popup_closed(&closing[i]->binding);
    }
}
