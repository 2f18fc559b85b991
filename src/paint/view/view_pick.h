#pragma once
// The eyedropper's screen forms and its setting; the view's own forms are PicView::pick_color_at,
// pick_layer_color and pick_layer_color_to_back (view_pick.cpp).

namespace paint {

// The desktop pixel at a screen point into the select colour, or into the back colour.
void pick_screen_color(int x, int y);
void pick_screen_color_to_back(int x, int y);

// "spuit_transparent_color" of the binary settings file: a transparent pixel picked from a layer
// switches the transparent-colour mode on.
bool spuit_transparent_color();

}  // namespace paint
