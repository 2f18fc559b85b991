/*
 * Keeps one process-wide screen pointer; the setter replaces it without deleting.
 */
#include "paint/base/screen.h"

namespace {

TScreen* toolkit_screen = nullptr;

}  // namespace

TScreen* get_toolkit_screen() { return toolkit_screen; }

void set_toolkit_screen(TScreen* screen) { toolkit_screen = screen; }
