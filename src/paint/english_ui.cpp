#include "paint/english_ui.h"

// Weak until the application services that own the flag provide it.
__attribute__((weak)) unsigned char english_ui = 0;
