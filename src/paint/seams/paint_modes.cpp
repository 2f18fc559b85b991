#include "paint/seams/paint_modes.h"

uint8_t layer_mask_edit_mode = 0;
uint8_t transparent_color_mode = 0;

bool is_transparent_color()
{
    return transparent_color_mode != 0;
}
