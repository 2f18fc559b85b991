#pragma once
// Switching a picture's ruler display, until the rulers land with their own toggle: the
// picture's flag flips and the application's listeners hear that the ruler state changed.
namespace paint {
class Pic;
}

// Nothing for a null picture.
void toggle_picture_ruler(paint::Pic* pic);
