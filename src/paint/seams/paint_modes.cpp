/*
 * Holds two mode flags and routes the transparent one to the colour source when installed. The
 * plain flag is then neither read nor written, so its old value returns once the source goes.
 */
#include "paint/seams/paint_modes.h"

#include "paint/seams/color_services.h"

uint8_t layer_mask_edit_mode = 0;
uint8_t transparent_color_mode = 0;

bool is_transparent_color()
{
    const paint::color_source* source = paint::installed_color_source();
    return source ? source->transparent() : transparent_color_mode != 0;
}

void set_transparent_color(bool on)
{
    if (const paint::color_source* source = paint::installed_color_source())
        source->set_transparent(on);
    else
        transparent_color_mode = on ? 1 : 0;
}
