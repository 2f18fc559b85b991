/*
 * Routes reads and writes of the active colour through the installed accessors; get and set fall
 * back separately to the selected colour when their function is empty.
 */
#include "paint/seams/active_color.h"

#include <utility>

#include "paint/seams/stroke_options.h"

namespace paint {

namespace {

active_color_access& installed()
{
    static active_color_access access;
    return access;
}

}  // namespace

Rgb get_active_color()
{
    return installed().get ? installed().get() : selected_color();
}

void set_active_color(Rgb rgb)
{
    if (installed().set)
        installed().set(rgb);
    else
        set_selected_color(rgb);
}

active_color_access set_active_color_access(active_color_access access)
{
    // The swap leaves the replaced accessors in the parameter, ready to return.
    std::swap(installed(), access);
    return access;
}

}  // namespace paint
