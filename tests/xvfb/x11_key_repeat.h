#pragma once
// Turns the X server's repeat of one key off while it lives, and back on after. X repeats a held
// key after a delay as a release and a press; when the program is behind its input, Qt can take
// such a release for a real one. A test of a key held for its own sake holds it without repeats.
// Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
class x11_key_repeat_off {
public:
    explicit x11_key_repeat_off(const char* keysym_name);
    ~x11_key_repeat_off();
    x11_key_repeat_off(const x11_key_repeat_off&) = delete;
    x11_key_repeat_off& operator=(const x11_key_repeat_off&) = delete;
    bool done() const { return keycode != 0; }

private:
    int keycode = 0;
};
