#pragma once
// The zoom-step list the wheel and the zoom commands step through. A fixed list until the
// application core reads "\config\scale.txt": 0.0625, 0.125, 0.25, 0.3333, 0.5, 0.75, 1, 2, 4, 8
// and 16. Factors compare as int(value x 10000).

// The first factor above z / the last below it; z itself when there is none.
double next_zoom_step(double z);
double prev_zoom_step(double z);
// The largest / smallest factor.
double max_zoom_step();
double min_zoom_step();
