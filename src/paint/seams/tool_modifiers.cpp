/*
 * Each call queries held_modifiers() afresh; no key state is kept here.
 */
#include "paint/seams/tool_modifiers.h"

#include "paint/base/modifier_keys.h"

bool tool_shift_held() { return held_modifiers().shift; }

bool tool_alt_held() { return held_modifiers().alt; }
