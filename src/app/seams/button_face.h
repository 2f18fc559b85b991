#pragma once
// The system's button-face colour for the inactive document tabs, (200, 200, 200) until the
// colour manager, which reads it at start-up, lands.
#include "paint/base/hsv.h"

inline paint::Rgb tab_button_face()
{
    return paint::Rgb{200, 200, 200};
}
