#include "app/keys/key_state_sync.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>

#include "paint/base/modifier_keys.h"
#include "paint/tools/tool_data.h"
#include "platform/win32_input.h"
#include "platform/window_impl.h"

namespace {

// A key event's modifiers describe the state before a modifier key itself went down or up.
Qt::KeyboardModifiers modifiers_after_key(const QKeyEvent& key)
{
    Qt::KeyboardModifiers modifiers = key.modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (key.key()) {
    case Qt::Key_Shift:
        own = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        own = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        own = Qt::AltModifier;
        break;
    default:
        return modifiers;
    }
    return key.type() == QEvent::KeyRelease ? modifiers & ~own : modifiers | own;
}

// An input event stamps the platform's message time with its own (commands that drop stale
// input compare with it) and brings the held keys up to date; without one the time is now.
void apply_held_keys(const QInputEvent* event, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    if (event)
        kv_stamp_message_time(*event);
    else
        kv_stamp_message_time();
    kv_sync_key_state(modifiers, buttons);
    if (paint::c_tool_data* tools = get_tool_data()) {
        tools->poll_modifier_keys();
        return;
    }
    modifier_state& held = held_modifiers();
    held.shift = GetKeyState(VK_SHIFT) < 0;
    held.ctrl = GetKeyState(VK_CONTROL) < 0;
    held.alt = GetKeyState(VK_MENU) < 0;
}

}  // namespace

void release_held_keys()
{
    apply_held_keys(nullptr, Qt::NoModifier, Qt::NoButton);
}

void sync_key_state_from_event(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        apply_held_keys(mouse, mouse->modifiers(), mouse->buttons());
        return;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        apply_held_keys(wheel, wheel->modifiers(), wheel->buttons());
        return;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        const auto* tablet = static_cast<const QTabletEvent*>(event);
        apply_held_keys(tablet, tablet->modifiers(), tablet->buttons());
        return;
    }
    case QEvent::ApplicationStateChange:
        // Keys and buttons let go while another application has them never come back here: the
        // program leaves with none held, and a key still held shows again with its next event.
        if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            release_held_keys();
        return;
    case QEvent::ShortcutOverride:  // the press that follows, asked first
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        apply_held_keys(key, modifiers_after_key(*key), QApplication::mouseButtons());
        return;
    }
    default:
        return;
    }
}
