// Part of c_app0.
// The application's cursors: the map of the "/cursor/" folder, the cursor of each tool, and the
// cursor every view shows.
#include "app/core/app_object.h"
#include "app/core/app_listener.h"
#include "paint/tools/tool_data.h"
#include "paint/canvas/c_view.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "platform/win32_input.h"

namespace paint {

HCURSOR c_app0::get_cursor(int id) const
{
    if (!app_impl)
        return nullptr;
    auto found = app_impl->cursors.find(id);
    return found == app_impl->cursors.end() ? app_impl->default_cursor : found->second;
}

HCURSOR c_app0::get_tool_cursor(int tool) const
{
    return get_cursor(tool_cursor_id(tool));
}

int c_app0::view_cursor_for(const Pic* pic, int id) const
{
    const Layer* layer = pic ? pic->current_layer() : nullptr;
    if (layer && !layer->visible && !params::hidden_layer_keeps_cursor && is_layer_edit_tool(get_current_tool()))
        return 3;
    return id;
}

void c_app0::set_cursor_id(int id)
{
    cursor_id = id;
    for (int i = 0; i < open_views.size(); ++i)
        open_views[i]->set_cursor(view_cursor_for(open_views[i]->picture, id));
}

}  // namespace paint
