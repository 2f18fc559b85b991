#pragma once
// The native toolkit's screen object: the cursor id that scoped cursor changes write (1 normal,
// 2 busy, 4 drag), and the screen size that picks the settings' layout fallback and gives the
// window-size parameters their defaults. The toolkit creates and publishes it.

class TScreen {
public:
    int screen_width = 0;
    int screen_height = 0;
    int cursor_id = 1;
};

// The published screen object, or null before the toolkit starts.
TScreen* get_toolkit_screen();
void set_toolkit_screen(TScreen* screen);
