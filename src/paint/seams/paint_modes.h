#pragma once
// The program-wide painting modes that the picture reads when a paint operation begins. Plain
// flags for now: the layer-mask panel and the colour manager take them over when they exist.
#include <cstdint>

// Set while the layer mask, not the layer, is the painting target.
extern uint8_t layer_mask_edit_mode;
// The colour manager's transparent-colour mode (painting erases).
extern uint8_t transparent_color_mode;

// True while the transparent-colour mode is on.
bool is_transparent_color();
