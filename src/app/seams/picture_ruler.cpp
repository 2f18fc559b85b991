/*
 * Flips the picture's ruler flag first and notifies afterwards, so that listeners reading the flag
 * see the new state.
 */
#include "app/seams/picture_ruler.h"

#include "paint/picture/pic.h"
#include "paint/seams/app_listener.h"

void toggle_picture_ruler(paint::Pic* pic)
{
    if (!pic)
        return;
    pic->ruler_shown = pic->ruler_shown ? 0 : 1;
    for_each_app_listener([](paint::AppListener& listener, const void*) { listener.on_ruler_state_changed(); },
                          nullptr);
}
