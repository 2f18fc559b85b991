#pragma once
// The modifier keys as the tool state reports them to the fill tools: Shift makes the bucket
// close gaps, Alt makes the bucket erase and the wand deselect. Plain flags until the tool state
// exists.

bool tool_shift_held();
bool tool_alt_held();
void set_tool_modifiers(bool shift, bool alt);
