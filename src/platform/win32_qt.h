#pragma once
// Where windows meet Qt widgets. A Qt widget that is not a toolkit window gets a window handle
// of its own kind (a foreign window) so that it can be a parent of toolkit windows; it lives
// as long as the widget. None of this asks Qt for a native window.
#include "platform/win32_window.h"

class QInputEvent;
class QKeyEvent;
class QWidget;

namespace kvplatform {

// The event type with which a message sent to a foreign widget's handle reaches the widget's
// QWidget::nativeEvent, the message being a MSG; a widget that answers true handles it, with
// the result it stores.
constexpr char kNativeMessageType[] = "windows_generic_MSG";

// The handle of a widget: a toolkit window's own, or the widget's foreign handle (made on
// first request). Null for null.
HWND window_for_widget(QWidget* widget);
// The widget behind a handle (the toolkit window's widget or the foreign widget); null for an
// invalid handle.
QWidget* widget_for_window(HWND window);

// For Qt widgets that forward their events as toolkit windows do: the Windows virtual-key code
// of a key event (from the Qt key, never the X keysym), and the stamps of the time of the
// message being handled (GetMessageTime): the current time, or when an input event happened.
int virtual_key_for_event(const QKeyEvent& event);
void stamp_message_time();
void stamp_message_time(const QInputEvent& event);

}  // namespace kvplatform
