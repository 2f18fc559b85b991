#pragma once
// The modifier keys as the tool state holds them (the held modifier keys, paint/base), read by
// the fill tools: Shift makes the bucket close gaps, Alt makes the bucket erase and the wand
// deselect.

bool tool_shift_held();
bool tool_alt_held();
