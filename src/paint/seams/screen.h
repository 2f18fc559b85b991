#pragma once
// The native toolkit's screen object, as far as the settings code needs it: the screen size
// that picks the layout fallback and gives the window-size parameters their defaults.

class TScreen {
public:
    int screen_width = 0;
    int screen_height = 0;
};

// The published screen object, or null before the toolkit starts.
TScreen* get_toolkit_screen();
void set_toolkit_screen(TScreen* screen);
