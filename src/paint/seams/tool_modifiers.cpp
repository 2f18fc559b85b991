#include "paint/seams/tool_modifiers.h"

namespace {
bool g_shift = false;
bool g_alt = false;
}  // namespace

bool tool_shift_held()
{
    return g_shift;
}

bool tool_alt_held()
{
    return g_alt;
}

void set_tool_modifiers(bool shift, bool alt)
{
    g_shift = shift;
    g_alt = alt;
}
