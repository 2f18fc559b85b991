/*
 * Holds one global pointer to the tool data, which it does not own, and maps tool numbers to
 * cursor ids.
 */
#include "app/seams/tool_state.h"

namespace paint {

namespace {

c_tool_data* published_tool_data = nullptr;

}  // namespace

c_tool_data* get_tool_data()
{
    return published_tool_data;
}

void set_tool_data(c_tool_data* data)
{
    published_tool_data = data;
}

int tool_cursor_id(int tool)
{
    switch (tool) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 10;
    case 5: return 8;
    case 6: return 9;
    case 7: return 13;
    case 8: return 12;
    case 9: return 1;
    case 10: return 2;
    case 11: return 11;
    // Tool 9 and numbers outside 1 to 11 share cursor 1, so tool 17 gets 1.
    default: return 1;
    }
}

bool is_layer_edit_tool(int tool)
{
    return tool == 2 || tool == 3 || tool == 8 || tool == 17 || tool == 33;
}

}  // namespace paint
