#pragma once
// The held modifier keys follow every mouse and key event the program receives, whatever widget
// it reaches (on Windows the system keeps this key state for every window): Shift, Ctrl and Alt
// as GetKeyState reports them, and the modifier flags of the tool data with them. So a Ctrl-click
// on a panel of a dock sees Ctrl as a click on the canvas does. The program's event filter
// (start/event_filter.h) runs it for every event of the application.
class QEvent;

// Applies the Shift, Ctrl and Alt (and mouse buttons) of a mouse, wheel, tablet or key event and
// stamps the platform's message time with its arrival; when the program stops being the active
// application, no key or button is held any more; nothing for other events.
void sync_key_state_from_event(const QEvent* event);

// No key or mouse button is held any more, in the platform's key state and the tool data.
void release_held_keys();
