#pragma once
// The program-wide painting modes that the picture reads when a paint operation begins. The
// layer-mask target is the application's layer-mask edit mode, which its "編集 レイヤーマスク"
// command flips; the transparent-colour mode is the colour manager's when one is installed
// (color_services.h).
#include <cstdint>

// Set while the layer mask, not the layer, is the painting target.
extern uint8_t layer_mask_edit_mode;
// The transparent-colour mode without a colour manager (painting erases).
extern uint8_t transparent_color_mode;

// True while the transparent-colour mode is on.
bool is_transparent_color();
// Switches it (the colour manager tells its listeners and the plug-ins).
void set_transparent_color(bool on);
