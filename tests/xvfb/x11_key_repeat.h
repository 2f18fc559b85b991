#pragma once
// Turns the X server's repeat of one key on while it lives (the key and the keyboard as a whole),
// and back to what it was after. X repeats a held key after a delay; a test of a key held for its
// own sake holds it past that delay with the repeat on, as every user has it.
// Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
class x11_key_repeat_on {
public:
    explicit x11_key_repeat_on(const char* keysym_name);
    ~x11_key_repeat_on();
    x11_key_repeat_on(const x11_key_repeat_on&) = delete;
    x11_key_repeat_on& operator=(const x11_key_repeat_on&) = delete;
    bool done() const { return keycode != 0; }

private:
    int keycode = 0;
    bool keyboard_was_on = true;
    bool key_was_on = true;
};
