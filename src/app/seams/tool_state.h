#pragma once
// The tool state as far as the application core uses it, until the tools land: the selected
// tool, the held temporary tool (40 stands for the eraser), the stroke mode, and the cursor of
// each tool.
namespace paint {

class c_tool_data {
public:
    // Stores the selected tool.
    void set_tool(int tool) { selected_tool = tool; }
    // Reads the held modifier keys; nothing to read until the tools land.
    void poll_modifier_keys() {}
    // The table of held-key temporary tools; empty until the tools land.
    void init_default_key_data() {}

    int selected_tool = 2;
    int temp_tool = 0;
    int stroke_mode = 1;
};

// The tool data, or null outside the application's life.
c_tool_data* get_tool_data();
void set_tool_data(c_tool_data* data);

// The cursor of the tool: 3 hand, 4 brush, 5 eraser, ..., 1 for tools without one of their own.
int tool_cursor_id(int tool);
// True for the tools that change layer pixels.
bool is_layer_edit_tool(int tool);

}  // namespace paint
