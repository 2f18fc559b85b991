#include "paint/english_ui.h"

unsigned char english_ui = 0;
